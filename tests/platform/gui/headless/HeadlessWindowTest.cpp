/*
 * Puts real view trees into a headless window and checks what comes back, as pixels or as values
 * the views recorded. The tests build a window, lay a frame of the same size over it, add views,
 * and then play the user through calls on the window: render, press, wheel, key, idle. The frame
 * is declared after the window it points to, so it is destroyed first. Nothing runs between those
 * calls, so a test sees their effect as soon as they return.
 */
#include "platform/gui/headless/HeadlessPlatform.h"

#include <gtest/gtest.h>

#include "platform/gui/GuiBitmap.h"
#include "platform/gui/GuiView.h"
#include "tests/platform/gui/GuiTestSupport.h"

#include <fstream>
#include <iterator>

using namespace platform::gui;
using platform::gui::headless::HeadlessWindow;

namespace
{

// A view that paints itself one colour and records the presses it gets.
class Patch : public View
{
public:
    Patch(const Rect& size, Color color) : View(size), m_color(color) {}
    void draw(DrawContext& context) override
    {
        context.SetFillColor(m_color);
        context.FillRect(getViewSize());
        setDirty(false);
    }
    // Keeps the buttons from both sources, the argument and the drawing context, so a test can
    // tell whether the two agree.
    MouseResult mouse(DrawContext& context, Point where, int32_t buttons) override
    {
        m_lastButtons = buttons;
        m_lastPoint = where;
        m_contextButtons = context.GetMouseButtons();
        return MouseResult::kHandled;
    }
    Color m_color;
    // Zero means that no press has arrived, which the press test relies on for the view
    // underneath.
    int32_t m_lastButtons = 0;
    int32_t m_contextButtons = 0;
    Point m_lastPoint;
};

TEST(HeadlessWindowTest, SnapshotWritesTheRenderedPixels)
{
    HeadlessWindow window(40, 30);
    Frame frame(Rect(0, 0, 40, 30), &window);
    frame.addView(new Patch(Rect(0, 0, 40, 30), Color(20, 20, 20)));
    frame.addView(new Patch(Rect(5, 5, 15, 10), Color(250, 120, 0)));
    window.Render();
    const std::string path = guitest::SnapshotPath("headless-window");
    ASSERT_TRUE(window.SavePng(path));

    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    Bitmap* reread = Bitmap::FromPng(bytes.data(), bytes.size());
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->GetWidth(), 40);
    // Right and bottom edges are exclusive: the small patch covers x 5 to 14 and y 5 to 9. So (5,
    // 5) is its first pixel and (15, 10) already shows the patch below.
    EXPECT_EQ(reread->GetPixel(5, 5), Color(250, 120, 0).ToArgb());
    EXPECT_EQ(reread->GetPixel(15, 10), Color(20, 20, 20).ToArgb());
    reread->Forget();
}

TEST(HeadlessWindowTest, ScriptedPressReachesTheTopmostViewWithItsButtons)
{
    HeadlessWindow window(40, 30);
    Frame frame(Rect(0, 0, 40, 30), &window);
    auto* below = new Patch(Rect(0, 0, 40, 30), kBlack);
    auto* above = new Patch(Rect(10, 10, 20, 20), kWhite);
    frame.addView(below);
    frame.addView(above);
    window.Press(Point(12, 12), kLButton | kShift);
    EXPECT_EQ(above->m_lastButtons, kLButton | kShift);
    EXPECT_EQ(above->m_contextButtons, kLButton | kShift);
    EXPECT_EQ(above->m_lastPoint, Point(12, 12));
    EXPECT_EQ(below->m_lastButtons, 0);
    window.Release();
    // x 30 is past the upper view's right edge at 20, so this press falls through to the lower
    // one.
    window.Press(Point(30, 25), kRButton);
    EXPECT_EQ(below->m_lastButtons, kRButton);
}

TEST(HeadlessWindowTest, DamageIsRepaintedAndClockAndTipAreScripted)
{
    HeadlessWindow window(40, 30);
    Frame frame(Rect(0, 0, 40, 30), &window);
    auto* patch = new Patch(Rect(0, 0, 40, 30), Color(1, 1, 1));
    frame.addView(patch);
    window.Render();
    // Setting the field marks nothing as damaged; only the Invalidate call does. The patch fills
    // its whole area when drawn, so the old colour at (4, 4) shows that painting was clipped to
    // the damage.
    patch->m_color = Color(9, 9, 9);
    window.Invalidate(Rect(0, 0, 4, 4));
    EXPECT_EQ(window.GetDamage(), Rect(0, 0, 4, 4));
    window.Paint();
    EXPECT_EQ(window.GetPixel(3, 3), Color(9, 9, 9).ToArgb());
    EXPECT_EQ(window.GetPixel(4, 4), Color(1, 1, 1).ToArgb());
    EXPECT_TRUE(window.GetDamage().IsEmpty());

    const uint64_t start = window.NowMilliseconds();
    EXPECT_GT(start, uint64_t(UINT32_MAX)); // times past 32 bits from the first test on
    window.AdvanceClock(1500);
    EXPECT_EQ(window.NowMilliseconds(), start + 1500);

    window.ShowToolTip(Point(3, 4), "tip");
    EXPECT_TRUE(window.IsToolTipShown());
    EXPECT_EQ(window.GetToolTipText(), "tip");
    window.HideToolTip();
    EXPECT_FALSE(window.IsToolTipShown());
}

TEST(HeadlessWindowTest, ViewsThatThrowDoNotTakeTheWindowDown)
{
    // Throws ints as well as a standard exception, so a handler for std::exception alone would not
    // pass.
    class Thrower : public View
    {
    public:
        using View::View;
        void draw(DrawContext&) override { throw 42; }
        MouseResult mouse(DrawContext&, Point, int32_t) override { throw std::bad_alloc(); }
        bool onWheel(DrawContext&, Point, float) override { throw 1; }
        int32_t onKeyDown(const KeyEvent&) override { throw 2; }
        void update(DrawContext&) override { throw 3; }
    };
    HeadlessWindow window(20, 20);
    Frame frame(Rect(0, 0, 20, 20), &window);
    auto* thrower = new Thrower(Rect(0, 0, 20, 20));
    frame.addView(thrower);
    frame.setModalView(thrower);
    EXPECT_NO_THROW(window.Render());
    EXPECT_NO_THROW(window.Press(Point(5, 5), kLButton));
    // A throwing handler is reported as an event nobody took: false for the wheel, -1 for the key.
    EXPECT_FALSE(window.Wheel(Point(5, 5), 1.0f));
    EXPECT_EQ(window.Key(KeyEvent{'a', 0, 0}), -1);
    EXPECT_NO_THROW(window.Idle());
}

} // namespace
