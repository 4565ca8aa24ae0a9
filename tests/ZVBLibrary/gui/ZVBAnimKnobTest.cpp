/*
 * Checks the rotary knob and the multi-state button inside an opened editor. The fixture opens the
 * editor, takes the knob the editor made and lends the tests a draw context. Several tests call
 * the mouse handlers directly with that context, while the last one sends a press and a release
 * through the window and idles the host. The controls work on parameters of the hosted product, so
 * a test can set a value on one side and read the result on the other.
 */
#include "ZVBEditorTestSupport.h"

#include "ZVBLibrary/gui/ZVBAnimKnob.h"
#include "ZVBLibrary/gui/ZVBMultiStateButton.h"

namespace ZVBTest
{
namespace
{

using ZVBLibrary::ZVBAnimKnob;
using ZVBLibrary::ZVBRotaryMapper;

TEST(ZVBRotaryMapper, KnobAnglesRunClockwiseFromTheBottom)
{
    // The centre is (50, 50) and y grows downward, so (50, 90) lies straight below it. From there
    // the angle grows over the left (90) and the top (180) to the right (270); straight down gives
    // 1, not 0.
    ZVBRotaryMapper::SetupRotary(gui::Rect(0, 0, 100, 100), 0, 359, -180, false);
    struct Case
    {
        gui::Point point;
        int32_t angle;
    } cases[] = {{{50, 90}, 1}, {{10, 50}, 90}, {{50, 10}, 180}, {{90, 50}, 270}};
    for (const Case& c : cases)
        EXPECT_EQ(ZVBRotaryMapper::AngleAt(c.point), c.angle) << c.point.x << "," << c.point.y;
}

class KnobTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(host.Open(), 1);
        host.Idle();
        knob = host.editor->knob;
        ASSERT_NE(knob, nullptr);
        knob->SetPixelRange(100.0f);
    }
    // One circular drag step to the point.
    void DragTo(gui::Point where)
    {
        // A circular drag is judged by the pointer's position, so the movement argument stays
        // empty. The linear test does the reverse: the position is fixed and the movement counts.
        gui::Point dummy;
        knob->OnMouseDragKnob(*Context(), where, dummy);
    }
    gui::DrawContext* Context()
    {
        // Made on first use, after SetUp has opened the editor, and kept for later calls in the
        // same test.
        if (!context)
            context = std::make_unique<gui::DrawContext>(host.window.GetImage(), &host.window);
        return context.get();
    }
    gui::Point Centre() const
    {
        const gui::Rect& r = knob->getViewSize();
        return gui::Point(r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2);
    }

    EditorHost host;
    ZVBAnimKnob* knob = nullptr;
    // Declared after host so that it is destroyed first; it draws into the image of host's window.
    std::unique_ptr<gui::DrawContext> context;
};

TEST_F(KnobTest, CircularArcsMapToSteps)
{
    const gui::Point c = Centre();
    DragTo(c.Offset(0, 4)); // straight down: angle 1
    EXPECT_NEAR(knob->GetValue(), 0.0f, 0.011f);
    DragTo(c.Offset(0, -4)); // straight up: angle 180, half the range
    EXPECT_NEAR(knob->GetValue(), 0.5f, 0.011f);

    // The arc runs from 300 through the bottom to 60, which leaves a dead zone from 60 to 300 with
    // its middle at 180. A point in it snaps to an end of the range: about 100 is nearer to 60,
    // the arc's end, and gives 1, while 180 itself already counts towards the start and gives 0.
    knob->SetAngles(300.0f, 60.0f); // an arc across the bottom
    DragTo(c.Offset(0, -4));        // 180: dead zone, upper half
    EXPECT_FLOAT_EQ(knob->GetValue(), 0.0f);
    DragTo(c.Offset(-4, -1)); // about 100: dead zone, lower half
    EXPECT_FLOAT_EQ(knob->GetValue(), 1.0f);
}

TEST_F(KnobTest, LinearDragsAccumulatePastTheEnds)
{
    host.hosted.Dispatch(platform::vst::effSetEditKnobMode, 0, 2);
    knob->SetValue(1.0f);
    knob->OnMouseButtonKnob(*Context(), Centre(), 1);
    knob->OnMouseDragKnob(*Context(), Centre(), gui::Point(0, -50));
    // The value starts at its maximum, so the 50 pixels upward cannot show. They must still be
    // remembered: 50 up and 50 down cancel out and leave 1. If the first drag were cut off at the
    // end and forgotten, this one would pull the value below 1.
    knob->OnMouseDragKnob(*Context(), Centre(), gui::Point(0, 50));
    EXPECT_FLOAT_EQ(knob->GetValue(), 1.0f);
}

TEST_F(KnobTest, WheelStepsAndFrames)
{
    // Ten steps cover the range, so one notch adds 0.1 and takes 0.5 to 0.6. A NaN distance is
    // refused with false.
    knob->SetWheelSteps(10.0f);
    host.Parameter(ZVBTestProduct::kDecay)->SetNormalized(0.5f);
    EXPECT_TRUE(knob->onWheel(*Context(), Centre(), 1.0f));
    EXPECT_NEAR(knob->GetValue(), 0.6f, 1e-6f);
    EXPECT_FALSE(knob->onWheel(*Context(), Centre(), std::nanf("")));

    knob->SetValue(1.0f);
    EXPECT_EQ(knob->GetFrameIndex(), artwork::kKnobFrames - 1);
    knob->SetFlags(ZVBLibrary::kZVBKnobReverse, true);
    EXPECT_EQ(knob->GetFrameIndex(), 0);

    // Flag 4: every value set, also from the host, invalidates the knob's area.
    knob->SetFlags(ZVBLibrary::kZVBKnobInvalidate, true);
    // Painting first clears what is pending, so the damage read below comes from the host's new
    // value.
    host.window.Paint();
    host.hosted.SetParameter(ZVBTestProduct::kDecay, 0.2f);
    host.editor->UpdateControls(-1);
    const gui::Rect damage = host.window.GetDamage();
    EXPECT_LE(damage.left, knob->getViewSize().left);
    EXPECT_GE(damage.right, knob->getViewSize().right);
}

TEST_F(KnobTest, FactoriesRefuseStripsTheyCannotCut)
{
    // Each refusal has its own cause: a picture that cannot be used, a strip of 8 rows that cannot
    // hold 9 frames, and no editor.
    EXPECT_EQ(ZVBAnimKnob::Create(host.editor, 0, 0, 0, kBrokenId, 10, 0, 360, 0, 0, 0), nullptr);
    EXPECT_EQ(ZVBAnimKnob::Create(host.editor, 0, 0, 0, kButtonId, 9, 0, 360, 0, 0, 0), nullptr); // 8 rows
    EXPECT_EQ(ZVBAnimKnob::Create(nullptr, 0, 0, 0, kStripId, 10, 0, 360, 0, 0, 0), nullptr);
}

TEST_F(KnobTest, MultiStateButtonWrapsAndSurvivesAnEmptyRange)
{
    auto* button = ZVBLibrary::ZVBMultiStateButton::Create(host.editor, 80, 80, ZVBTestProduct::kLink,
                                                           kButtonId, 2, 0, 0, 0);
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->IsTextEntryEnabled());
    ZVBLibrary::ZVBParameterBase* link = host.Parameter(ZVBTestProduct::kLink);
    link->SetValue(1.0f);
    // Link stands at its top state, 1, so the press wraps it to 0. The drag after it returns 1 but
    // leaves the value alone.
    button->OnMouseButtonKnob(*Context(), gui::Point(81, 81), 1);
    EXPECT_FLOAT_EQ(link->GetValue(), 0.0f);
    EXPECT_EQ(button->OnMouseDragKnob(*Context(), gui::Point(), gui::Point(0, -40)), 1);
    EXPECT_FLOAT_EQ(link->GetValue(), 0.0f);

    // Wet is -49..0: floor of the range; a press at the top wraps to the bottom.
    auto* wet = ZVBLibrary::ZVBMultiStateButton::Create(host.editor, 90, 90, ZVBTestProduct::kWet, kButtonId,
                                                        2, 0, 0, 0);
    ASSERT_NE(wet, nullptr);
    host.Parameter(ZVBTestProduct::kWet)->SetValue(0.0f);
    wet->OnMouseButtonKnob(*Context(), gui::Point(91, 91), 1);
    EXPECT_FLOAT_EQ(host.Parameter(ZVBTestProduct::kWet)->GetValue(), -49.0f);

    // One state only (hi = lo): the button stays at 0 instead of dividing by zero.
    constexpr int32_t kSingle = 40;
    host.Program()->AddParameter(new ZVBLibrary::ZVBStdParameter<float>(kSingle, 2.0f, 2.0f, 2.0f, "Single",
                                                                        "", "%.1f", "%.1f", 0, 0));
    auto* single =
        ZVBLibrary::ZVBMultiStateButton::Create(host.editor, 100, 100, kSingle, kButtonId, 2, 0, 0, 0);
    ASSERT_NE(single, nullptr);
    single->OnMouseButtonKnob(*Context(), gui::Point(101, 101), 1);
    // The control's value is normalized and reads 0, while the parameter keeps its plain value of
    // 2.
    EXPECT_FLOAT_EQ(single->GetValue(), 0.0f);
    EXPECT_FLOAT_EQ(host.Parameter(kSingle)->GetValue(), 2.0f);
}

TEST_F(KnobTest, MultiStateButtonShowsItsPressedImageUntilReleaseOrBriefly)
{
    // The button's frames are red above green; the pressed image is the test strip, whose
    // frames all carry green 0x80.
    int32_t x = 200;
    // Green sits in bits 8 to 15 of the pixel. x is captured by reference, so the sample point
    // follows the button of the current round.
    const auto green = [this, &x] { return (host.window.GetPixel(x + 1, 201) >> 8) & 0xff; };
    for (const bool briefly : {false, true})
    {
        x += 20;
        auto* button = ZVBLibrary::ZVBMultiStateButton::Create(
            host.editor, x, 200, ZVBTestProduct::kLink, kButtonId, 2,
            briefly ? uint32_t{ZVBLibrary::kZVBKnobPressBriefly} : 0u, 0, 0);
        ASSERT_NE(button, nullptr);
        button->SetPressedBitmap(ZVBLibrary::ZVBPictureList::GetBitmap(kStripId));
        // The first round leaves Link at 1. Without this reset the second press would wrap to 0
        // and end on the red frame instead of the green one.
        host.Parameter(ZVBTestProduct::kLink)->SetValue(0.0f);
        host.Idle();
        host.window.AdvanceClock(1000);
        host.window.Press(gui::Point(x + 1, 201), gui::kLButton);
        EXPECT_EQ(button->IsPressedShown(), !briefly) << briefly;
        EXPECT_EQ(green(), briefly ? 0xffu : 0x80u) << briefly; // flag 8: back to state 1 at once
        host.window.Release();
        host.Idle();
        EXPECT_FALSE(button->IsPressedShown());
        EXPECT_EQ(green(), 0xffu) << briefly;
        EXPECT_FLOAT_EQ(host.Parameter(ZVBTestProduct::kLink)->GetValue(), 1.0f);
    }
}

} // namespace
} // namespace ZVBTest
