/*
 * Presses the radio buttons of a test editor with simulated mouse input and checks two results:
 * the value of the bound parameter and the pixels drawn. Clicks go through the window and so pass
 * the editor's normal hit testing; a few calls go straight to OnMouseButtonRadio to check one
 * press or release on its own. Each test has its own host, so window and parameters start fresh.
 */
#include "ZVBControlsTestSupport.h"
#include "ZVBGuiTestSupport.h"

namespace ZVBTest
{
namespace
{

using ZVBLibrary::ZVBRadioButton;

constexpr uint32_t kRed = 0xffff0000u;
constexpr uint32_t kGreen = 0xff00ff00u;

class RadioTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(host.Open(), 1);
        host.Idle();
        for (ZVBRadioButton* radio : host.editor->radios)
            ASSERT_NE(radio, nullptr);
    }
    // The mode number is also the index into kRadioAt: 0 toggle, 1 momentary, 2 radio, 3 bit
    // toggle.
    gui::Point On(int32_t mode) const { return kRadioAt[mode].Offset(2, 1); }
    float Value(int32_t id) const { return host.Parameter(id)->GetValue(); }

    ControlsHost host;
};

TEST_F(RadioTest, EachModeChangesItsParameterByItsRule)
{
    // Toggle: each press flips; Link's button shows off (red) then on (green).
    EXPECT_EQ(host.window.GetPixel(On(0).x, On(0).y), kRed);
    host.Click(On(0));
    EXPECT_FLOAT_EQ(Value(ZVBTestProduct::kLink), 1.0f);
    EXPECT_EQ(host.window.GetPixel(On(0).x, On(0).y), kGreen);
    host.Click(On(0));
    EXPECT_FLOAT_EQ(Value(ZVBTestProduct::kLink), 0.0f);

    // Momentary: on while held.
    host.window.Press(On(1), gui::kLButton);
    host.Idle();
    EXPECT_FLOAT_EQ(Value(kMomentary), 1.0f);
    host.window.Release();
    host.Idle();
    EXPECT_FLOAT_EQ(Value(kMomentary), 0.0f);

    // Radio: writes its value; on while the parameter holds it.
    host.Click(On(2));
    EXPECT_FLOAT_EQ(Value(kChoice), 2.0f);
    EXPECT_TRUE(host.editor->radios[2]->IsOn());

    // Bit toggle with 6: 2 gives 6, 6 gives 0.
    host.Set(kBits, 2.0f);
    host.Idle();
    // 2 shares only one bit with 6, and that is enough for the button to be on. The click then
    // sets both bits; a plain exclusive-or would give 2 ^ 6 = 4.
    EXPECT_TRUE(host.editor->radios[3]->IsOn());
    host.Click(On(3));
    EXPECT_FLOAT_EQ(Value(kBits), 6.0f);
    host.Click(On(3));
    EXPECT_FLOAT_EQ(Value(kBits), 0.0f);
    EXPECT_FALSE(host.editor->radios[3]->IsOn());

    // No wheel for radio buttons.
    EXPECT_FALSE(host.window.Wheel(On(2), 3.0f));
    EXPECT_FLOAT_EQ(Value(kChoice), 2.0f);
    EXPECT_TRUE(host.window.SavePng(guitest::SnapshotPath("RadioButtons")));
}

TEST_F(RadioTest, TogglesFromTheMiddleAndIgnoresUnknownModes)
{
    gui::DrawContext context(host.window.GetImage(), &host.window);
    ZVBRadioButton* toggle = host.editor->radios[0];
    // 0.5 lies between off and on, and the press takes it to 0; flipping with 1 - value would
    // leave it at 0.5.
    toggle->SetValue(0.5f);
    EXPECT_EQ(toggle->OnMouseButtonRadio(context, On(0), 1), 1);
    EXPECT_FLOAT_EQ(toggle->GetValue(), 0.0f);
    EXPECT_EQ(toggle->OnMouseButtonRadio(context, On(0), 0), 1); // release: nothing
    EXPECT_FLOAT_EQ(toggle->GetValue(), 0.0f);

    auto* odd = ZVBRadioButton::Create(host.editor, 100, 100, kChoice, kButtonId, 0, 4, false);
    ASSERT_NE(odd, nullptr);
    // The bitmap is 8 by 8 with the off image above the on image, so one state is 4 high.
    EXPECT_EQ(odd->getViewSize(), gui::Rect(100, 100, 108, 104)); // half the one-bitmap height
    host.Click(gui::Point(101, 101));
    EXPECT_FLOAT_EQ(Value(kChoice), 0.0f);

    // Unbound: nothing drawn, radio and bit presses change nothing.
    auto* unbound = ZVBRadioButton::Create(host.editor, 120, 100, 999, kButtonId, 0, 3, false);
    ASSERT_NE(unbound, nullptr);
    EXPECT_EQ(unbound->OnMouseButtonRadio(context, gui::Point(121, 101), 1), 1);
    EXPECT_EQ(ZVBRadioButton::Create(host.editor, 0, 0, kChoice, kBrokenId, 0, 0, false), nullptr);
}

TEST_F(RadioTest, TwoBitmapsDrawTheOffImageFromTheControlsPosition)
{
    auto* button = ZVBRadioButton::Create(host.editor, 200, 120, ZVBTestProduct::kLink, kButtonId,
                                          kBackgroundId, 0, true);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getViewSize(), gui::Rect(200, 120, 208, 128)); // the full on height
    host.window.Render();
    // The background encodes each pixel's own coordinates, so (203, 125) shows that the off image
    // is read from the control's place and not from the picture's top left corner.
    EXPECT_EQ(zvbguitest::DecodeBackground(host.window.GetPixel(203, 125)), gui::Point(203, 125));
    host.Click(gui::Point(203, 125));
    EXPECT_EQ(host.window.GetPixel(203, 125), kGreen); // the on image's lower half
    EXPECT_EQ(host.window.GetPixel(203, 121), kRed);
}

} // namespace
} // namespace ZVBTest
