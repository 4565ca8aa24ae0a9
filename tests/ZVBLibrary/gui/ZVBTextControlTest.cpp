/*
 * Exercises the editor's text controls in a test window: value texts bound to a parameter, the
 * version text and the editable field. Pointer and wheel input goes in through the window, while
 * typed keys are queued in the scripted dialogs beforehand. Results are read from the parameter,
 * from the control's stored text and from drawn pixels. Where a result shows only after an update,
 * the test runs Idle or Render before reading it.
 */
#include "ZVBControlsTestSupport.h"
#include "ZVBGuiTestSupport.h"
#include "tests/platform/gui/ScriptedDialogsFixture.h"

#include <cmath>
#include <cstring>
#include <string>

namespace ZVBTest
{
namespace
{

using zvbguitest::DecodeBackground;
using ZVBLibrary::ZVBTextControl;
using ZVBLibrary::ZVBTextEdit;
using ZVBLibrary::ZVBVersionTextControl;

class TextTest : public ScriptedDialogsTest
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(host.Open(), 1);
        host.Idle();
        text = host.editor->text;
        ASSERT_NE(text, nullptr);
    }
    ZVBTextControl* Make(int32_t tag, uint32_t style = 0)
    {
        auto* control =
            new ZVBTextControl(gui::Rect(150, 300, 250, 320), host.editor, tag, gui::Color(255, 255, 255),
                               gui::TextAlign::kCenter, gui::kNormalFont,
                               ZVBLibrary::ZVBPictureList::GetBitmap(kBackgroundId), style, false);
        host.editor->AddControl(control);
        return control;
    }
    float Decay() const { return host.Parameter(ZVBTestProduct::kDecay)->GetNormalized(); }
    // Text pixels (near white; the background never is) of a row between two columns.
    int CountWhite(int32_t y, int32_t left, int32_t right) const
    {
        int white = 0;
        for (int32_t x = left; x < right; ++x)
        {
            const uint32_t p = host.window.GetPixel(x, y);
            // All three channels must reach 200: 0xffffff counts, 0xffff00 does not. The right
            // column is left out, so two halves that meet at the middle count no pixel twice.
            white += ((p >> 16) & 255u) >= 200 && ((p >> 8) & 255u) >= 200 && (p & 255u) >= 200 ? 1 : 0;
        }
        return white;
    }

    ControlsHost host;
    ZVBTextControl* text = nullptr;
};

TEST_F(TextTest, CurvesAreKeptPerControlAndBadOnesRefused)
{
    ASSERT_TRUE(text->SetLogCurve(100.0f, 3.0f));
    EXPECT_NEAR(text->MapCurve(100.0f, 1), 1.0f, 1e-6f);
    EXPECT_NEAR(text->MapCurve(0.0f, 1), 0.0f, 1e-6f);
    // The curve is (2^(e * x / n) - 1) / (2^e - 1). With n = 100 and e = 3, x = 50 gives (2.828 -
    // 1) / 7 = 0.261. Direction 1 goes from units to the 0 to 1 range, 0 goes back, and 2 answers
    // 0.
    EXPECT_NEAR(text->MapCurve(50.0f, 1), (std::pow(2.0f, 1.5f) - 1.0f) / 7.0f, 1e-6f);
    EXPECT_NEAR(text->MapCurve(1.0f, 0), 100.0f, 1e-4f);
    EXPECT_EQ(text->MapCurve(0.5f, 2), 0.0f);

    ZVBTextControl* other = Make(ZVBTestProduct::kDecay);
    ASSERT_TRUE(other->SetLogCurve(10.0f, 1.0f)); // the first control keeps its own curve
    EXPECT_NEAR(text->MapCurve(50.0f, 1), (std::pow(2.0f, 1.5f) - 1.0f) / 7.0f, 1e-6f);
    EXPECT_NEAR(other->MapCurve(10.0f, 1), 1.0f, 1e-6f);

    ZVBTextControl* linear = Make(ZVBTestProduct::kDecay);
    // An exponent of 0 would make the divisor 2^0 - 1 = 0, and n = 0 would divide the position by
    // 0. A refused call leaves the control without a curve.
    for (auto [n, e] :
         {std::pair{100.0f, 0.0f}, {100.0f, -1.0f}, {0.0f, 3.0f}, {NAN, 3.0f}, {100.0f, INFINITY}})
    {
        EXPECT_FALSE(linear->SetLogCurve(n, e)) << n << " " << e;
        EXPECT_FALSE(linear->HasCurve());
    }
}

TEST_F(TextTest, DragRangesAndTheFineDrag)
{
    EXPECT_FLOAT_EQ(Make(kSteps, ZVBLibrary::kZVBTextIntegerRange)->GetDragRange(), 11.0f);
    for (float units : {0.0f, NAN, -5.0f, 0.5f})
    {
        text->SetDragRange(units);
        EXPECT_FLOAT_EQ(text->GetDragRange(), 1.0f) << units;
    }
    // With 100 units, a drag of 30 pixels upwards moves 30 / 100 = 0.3, and the fine modifier
    // makes it 0.3 * 0.2 = 0.06.
    text->SetDragRange(100.0f);

    struct Case
    {
        int32_t buttons;
        bool invert;
        float moved;
    } cases[] = {{gui::kLButton, false, 0.3f},
                 {gui::kLButton | gui::kControl, false, 0.06f}, // the fine modifier: x 0.2
                 {gui::kLButton, true, -0.3f}};
    const gui::Point at = kTextRect.TopLeft().Offset(50, 10);
    for (const Case& c : cases)
    {
        host.Parameter(ZVBTestProduct::kDecay)->SetNormalized(0.5f);
        text->SetInvert(c.invert);
        // The cases press the same point, so the clock moves on a second to keep two presses from
        // counting as a double click.
        host.window.AdvanceClock(1000);
        host.window.Press(at, c.buttons);
        host.Idle();
        host.window.MovePointer(at.Offset(0, -30));
        host.Idle();
        host.window.Release();
        host.Idle();
        EXPECT_NEAR(Decay(), 0.5f + c.moved, 1e-4f) << c.buttons << " " << c.invert;
    }
    text->SetInvert(false);

    // The wheel: one notch is one drag unit; along a curve from the curve's position.
    host.Parameter(ZVBTestProduct::kDecay)->SetNormalized(0.5f);
    EXPECT_TRUE(host.window.Wheel(at, 10.0f));
    EXPECT_NEAR(Decay(), 0.6f, 1e-4f);
    EXPECT_FALSE(host.window.Wheel(at, NAN));
    text->SetLogCurve(100.0f, 3.0f);
    host.Parameter(ZVBTestProduct::kDecay)->SetNormalized(0.0f);
    EXPECT_TRUE(host.window.Wheel(at, 50.0f));
    // The curve position for 0 is 0, so 50 units lead to position 50 and the parameter gets the
    // curve's value there, about 0.261 and not 0.5.
    EXPECT_NEAR(Decay(), (std::pow(2.0f, 1.5f) - 1.0f) / 7.0f, 1e-4f);
}

TEST_F(TextTest, DrawsTheValueWithItsUnitOverTheBackgroundAtItsPlace)
{
    host.window.Render();
    EXPECT_TRUE(host.window.SavePng(guitest::SnapshotPath("TextControls")));
    // The corner shows the editor picture taken at the control's own position.
    EXPECT_EQ(DecodeBackground(host.window.GetPixel(kTextRect.left + 1, kTextRect.top + 1)),
              gui::Point(kTextRect.left + 1, kTextRect.top + 1));
    // "100.0ms" in white, centred: as much text left of the middle as right of it.
    const int32_t y = (kTextRect.top + kTextRect.bottom) / 2;
    const int32_t middle = (kTextRect.left + kTextRect.right) / 2;
    int left = 0, right = 0;
    for (int32_t row = kTextRect.top; row < kTextRect.bottom; ++row)
    {
        left += CountWhite(row, kTextRect.left, middle);
        right += CountWhite(row, middle, kTextRect.right);
    }
    // Some text has to be found first, as two empty halves would also be equal. Glyphs differ in
    // shape, so the halves may differ by a quarter of their sum: 40 and 60 pass, since 20 is
    // within 25.
    EXPECT_GT(left, 10);
    EXPECT_NEAR(left, right, (left + right) / 4);
    EXPECT_EQ(CountWhite(y, kTextRect.left, kTextRect.left + 20), 0);

    // Without style 1 the text fills its rectangle first.
    ZVBTextControl* opaque = Make(ZVBTestProduct::kDecay, 0);
    gui::DrawContext context(host.window.GetImage(), &host.window);
    // The fill takes the colour set on the context, and (151, 301) is just inside the rectangle
    // that Make uses.
    context.SetFillColor(gui::Color(1, 2, 3));
    opaque->draw(context);
    EXPECT_EQ(host.window.GetPixel(151, 301) & 0xffffffu, 0x010203u);
}

// A value text of 255 bytes and a nested draw from inside the text.
ZVBTextControl* g_drawnAgain = nullptr;
// LongText is passed as a plain function with no user data, so these two globals hand it the
// control and the context to draw with.
gui::DrawContext* g_context = nullptr;
// Fills the buffer to its last byte and so leaves no room for a unit added after it. Needs a size
// of at least 1.
float LongText(char* out, size_t size, float value, int32_t)
{
    std::memset(out, 'x', size - 1);
    out[size - 1] = '\0';
    if (g_drawnAgain != nullptr)
        g_drawnAgain->draw(*g_context); // skipped, not thrown
    return value;
}

class UnitText : public ZVBTextControl
{
public:
    using ZVBTextControl::ComposeValueText;
    using ZVBTextControl::ZVBTextControl;
};

TEST_F(TextTest, TheUnitIsBoundedAndANestedDrawIsSkipped)
{
    auto* control = new UnitText(gui::Rect(150, 330, 250, 350), host.editor, ZVBTestProduct::kDecay,
                                 gui::Color(255, 255, 255), gui::TextAlign::kLeft, gui::kNormalFont,
                                 ZVBLibrary::ZVBPictureList::GetBitmap(kBackgroundId), 0, true);
    host.editor->AddControl(control);
    control->SetValueConverter(LongText);
    char buffer[16];
    control->ComposeValueText(buffer, sizeof(buffer));
    EXPECT_EQ(std::strlen(buffer), sizeof(buffer) - 1);

    gui::DrawContext context(host.window.GetImage(), &host.window);
    g_drawnAgain = control;
    g_context = &context;
    EXPECT_NO_THROW(control->draw(context));
    // The control stays in the editor but the context ends with this test, so a later draw must
    // not follow these pointers.
    g_drawnAgain = nullptr;
}

TEST_F(TextTest, AVersionTextHiddenTwiceNeedsTwoShows)
{
    ZVBVersionTextControl* version = host.editor->version;
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->getViewSize(), gui::Rect::FromSize(kVersionAt.x, kVersionAt.y, 100, 20));
    const gui::Point corner(kVersionAt.x + 100, kVersionAt.y + 20); // edges included
    EXPECT_FALSE(version->hitTest(corner, gui::kLButton));          // shown: presses pass below
    version->HideText();
    version->HideText();
    version->ShowText();
    EXPECT_EQ(version->GetHideCount(), 1);
    EXPECT_TRUE(version->hitTest(corner, gui::kLButton)); // hidden: its area takes presses
    host.window.Render();
    EXPECT_EQ(CountWhite(kVersionAt.y + 10, kVersionAt.x, kVersionAt.x + 100), 0);
    version->ShowText();
    host.Idle();
    EXPECT_GT(CountWhite(kVersionAt.y + 10, kVersionAt.x, kVersionAt.x + 100), 0);
    // If the count went to -1, the next HideText would only bring it back to 0 and the text would
    // stay visible.
    version->ShowText(); // never below 0
    EXPECT_EQ(version->GetHideCount(), 0);

    // Held: the text freezes while the left button is down.
    version->SetHoldEnabled(true);
    host.window.SetButtons(gui::kLButton);
    // Idle runs after each button change so that the control has seen the new state when SetText
    // is called.
    host.Idle();
    version->SetText("changed");
    EXPECT_STREQ(version->GetText(), "Version 1.0");
    host.window.SetButtons(0);
    host.Idle();
    version->SetText(nullptr);
    EXPECT_STREQ(version->GetText(), "");
    const std::string huge(100000, 'v');
    version->SetText(huge.c_str());
    EXPECT_EQ(std::strlen(version->GetText()), huge.size());
    host.window.Render();
}

TEST_F(TextTest, TheTextFieldStoresItsTextAndTakesTypedEntries)
{
    ZVBTextEdit* field = host.editor->field;
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetBackgroundOffset(), kFieldAt);
    field->SetText("Hall");
    EXPECT_STREQ(field->GetText(), "Hall");
    host.Idle();
    EXPECT_STREQ(field->GetFieldText(), "Hall");
    field->SetText("");
    EXPECT_STREQ(field->GetText(), "");
    field->SetText(nullptr);
    EXPECT_STREQ(field->GetText(), "");

    // A double click opens the entry box sized for 24 characters; what is typed (cut to
    // 255 bytes) becomes the text and reaches the parameter's listeners.
    m_dialogs.TypeKeys(std::string(300, 'n') + "\r");
    const gui::Point at = kFieldAt.Offset(5, 5);
    host.Click(at);
    host.window.AdvanceClock(50);
    // The entry box opens, takes the queued keys and closes within this click, so the text is
    // already stored when it returns.
    host.Click(at);
    ASSERT_EQ(m_dialogs.ShownEntries().size(), 1u);
    const auto& box = m_dialogs.ShownEntries()[0].rect;
    EXPECT_EQ(box.right - box.left, 2 + 2 + 7 * 24); // the fixed metrics of the scripted set
    EXPECT_EQ(std::strlen(field->GetText()), 255u);
    host.Idle();
    EXPECT_STREQ(field->GetFieldText(), field->GetText());
    host.window.Render();
    EXPECT_TRUE(host.window.SavePng(guitest::SnapshotPath("TextField")));
}

} // namespace
} // namespace ZVBTest
