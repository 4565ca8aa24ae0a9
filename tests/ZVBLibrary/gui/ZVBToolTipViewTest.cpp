/*
 * Checks when a tool tip appears and goes away, on a headless window whose clock the tests advance
 * by hand. A control carries the tip as its companion; on idle passes the tip compares pointer and
 * time, and after a second of rest inside its area the window shows the tag. Messages sent to the
 * frame travel down to the tip and can hide the tag or keep it away.
 */
#include "ZVBLibrary/gui/ZVBToolTipView.h"

#include <gtest/gtest.h>

#include "ZVBLibrary/gui/ZVBFrame.h"
#include "ZVBLibrary/gui/ZVBViewContainer.h"
#include "platform/gui/headless/HeadlessPlatform.h"
#include "tests/ZVBLibrary/gui/ZVBGuiTestSupport.h"

using namespace ZVBLibrary;
using platform::gui::headless::HeadlessWindow;

namespace
{

// Not zero and not the same in x and y, so a point left in window coordinates or with its axes
// swapped shows up.
constexpr gui::Point kScreenOrigin(100, 200);

// A frame with a page holding one control and its tip over (20, 20)-(60, 40).
class ZVBToolTipViewTest : public testing::Test
{
protected:
    // The tip becomes the control's companion before the control is added, and so enters the page
    // along with it. The window is declared before the frame and so outlives it, as both frame and
    // tip hold its address.
    ZVBToolTipViewTest()
        : m_window(120, 100, kScreenOrigin), m_frame(gui::Rect(0, 0, 120, 100), &m_window, nullptr)
    {
        m_page = new ZVBSubView(gui::Rect(0, 0, 120, 100), nullptr);
        m_control = new zvbguitest::Probe(gui::Rect(20, 20, 60, 40));
        m_tip = new ZVBToolTipView();
        m_tip->InitToolTip(m_control->getViewSize(), 0x1000008, "Version 1.0.2", 0, &m_window);
        m_control->SetCompanion(m_tip);
        m_page->addView(m_control);
        m_frame.addView(m_page);
    }

    // Rests the pointer at p for the given time, one update pass every 10 ms.
    void Rest(gui::Point p, uint64_t milliseconds)
    {
        m_window.MovePointer(p);
        m_window.Idle();
        // The last step is cut short to hit the exact time: 999 ms is 99 steps of 10 and one of 9.
        // The Idle before the loop starts the wait; resting again at the same point carries it on.
        for (uint64_t t = 0; t < milliseconds; t += 10)
        {
            m_window.AdvanceClock(std::min<uint64_t>(10, milliseconds - t));
            m_window.Idle();
        }
    }

    HeadlessWindow m_window;
    ZVBFrame m_frame;
    ZVBSubView* m_page;
    zvbguitest::Probe* m_control;
    ZVBToolTipView* m_tip;
};

TEST_F(ZVBToolTipViewTest, ShowsAfterOneSecondOfRestSixteenPixelsFromThePointer)
{
    Rest(gui::Point(30, 25), 999);
    EXPECT_FALSE(m_window.IsToolTipShown());
    Rest(gui::Point(30, 25), 2);
    ASSERT_TRUE(m_window.IsToolTipShown());
    EXPECT_EQ(m_window.GetToolTipText(), "Version 1.0.2");
    // The pointer is at (30, 25), so the tag is at (100 + 30 + 16, 200 + 25 + 16) = (146, 241) on
    // the screen.
    EXPECT_EQ(m_window.GetToolTipPoint(), gui::Point(kScreenOrigin.x + 30 + 16, kScreenOrigin.y + 25 + 16));
    Rest(gui::Point(30, 25), 3000);
    EXPECT_EQ(m_window.GetToolTipShowCount(), 1); // shown once, not again every pass
}

TEST_F(ZVBToolTipViewTest, LeavingHidesAndComingBackRestartsTheWait)
{
    Rest(gui::Point(30, 25), 600);
    Rest(gui::Point(90, 90), 10);
    // The two rests add up to 1200 ms, but only the 600 since the return count. Another 500 makes
    // 1100 and shows the tip.
    Rest(gui::Point(30, 25), 600);
    EXPECT_FALSE(m_window.IsToolTipShown());
    Rest(gui::Point(30, 25), 500);
    ASSERT_TRUE(m_window.IsToolTipShown());
    Rest(gui::Point(61, 25), 10);
    EXPECT_FALSE(m_window.IsToolTipShown());
}

TEST_F(ZVBToolTipViewTest, WaitAcrossThe32BitMillisecondBoundaryIsOneSecond)
{
    // The clock sits just below 2^32 ms (49.7 days; ticks x 1000 / 60 in 32 bits wrapped
    // much earlier): a due time computed in 32 bits would wrap and show the tip at once.
    m_window.AdvanceClock((uint64_t(1) << 32) - m_window.NowMilliseconds() % (uint64_t(1) << 32) - 500);
    // The wait starts at 2^32 - 500 and is due at 2^32 + 500, which in 32 bits would be just 500
    // and already past.
    Rest(gui::Point(30, 25), 990);
    EXPECT_FALSE(m_window.IsToolTipShown());
    Rest(gui::Point(30, 25), 20);
    EXPECT_TRUE(m_window.IsToolTipShown());
}

TEST_F(ZVBToolTipViewTest, MessagesThatHideTheTagOrKeepItAway)
{
    struct Case
    {
        const char* name;
        const char* before; // sent before resting, or null
        const char* after;  // sent once shown, or null
        bool shownAtEnd;
    };
    const Case cases[] = {
        {"page not current", kNotifyParentRemoved, nullptr, false},
        {"page hidden while shown", nullptr, kNotifyParentRemoved, false},
        {"tips disabled", kNotifyToolTipsDisable, nullptr, false},
        {"tips disabled while shown", nullptr, kNotifyToolTipsDisable, false},
        {"window inactive", kNotifyWindowInactive, nullptr, false},
        {"window inactive while shown", nullptr, kNotifyWindowInactive, false},
        {"unrelated message", "kNotifySomethingElse", "kNotifySomethingElse", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The cases share one frame, so these messages undo what the case before left behind; the
        // move to (90, 90) then hides a shown tip and restarts the wait.
        m_frame.notify(nullptr, kNotifyParentAttached);
        m_frame.notify(nullptr, kNotifyToolTipsEnable);
        m_frame.notify(nullptr, kNotifyWindowActive);
        Rest(gui::Point(90, 90), 10);
        if (c.before != nullptr)
        {
            m_frame.notify(nullptr, c.before);
        }
        Rest(gui::Point(30, 25), 1100);
        if (c.after != nullptr)
        {
            EXPECT_TRUE(m_window.IsToolTipShown());
            m_frame.notify(nullptr, c.after);
            m_window.Idle();
        }
        EXPECT_EQ(m_window.IsToolTipShown(), c.shownAtEnd);
    }
    EXPECT_EQ(m_tip->notify(nullptr, kNotifyToolTipsEnable), 1);
    EXPECT_EQ(m_tip->notify(nullptr, "other"), 0);
    EXPECT_EQ(m_tip->notify(nullptr, nullptr), 0);
}

TEST_F(ZVBToolTipViewTest, RemovingOrDestroyingAShownTipHidesItsTag)
{
    Rest(gui::Point(30, 25), 1100);
    ASSERT_TRUE(m_window.IsToolTipShown());
    ASSERT_TRUE(m_page->removeView(m_control)); // takes its tip along
    EXPECT_FALSE(m_window.IsToolTipShown());
    EXPECT_EQ(m_page->getNbViews(), 0);

    // A tip outside any container, driven by hand, hides its tag when destroyed.
    auto* tip = new ZVBToolTipView();
    tip->InitToolTip(gui::Rect(0, 0, 10, 10), 1, "alone", 0, &m_window);
    tip->notify(nullptr, kNotifyParentAttached);
    m_window.MovePointer(gui::Point(5, 5));
    gui::DrawContext context(m_window.GetImage(), &m_window);
    // The first update starts the wait and the second, 1001 ms later, shows the tag. With no
    // container, the attached message above has to be sent by hand.
    tip->update(context);
    m_window.AdvanceClock(1001);
    tip->update(context);
    ASSERT_TRUE(m_window.IsToolTipShown());
    delete tip;
    EXPECT_FALSE(m_window.IsToolTipShown());
}

TEST_F(ZVBToolTipViewTest, TipTakesNoMouseInputAndHoldsACopyOfItsText)
{
    EXPECT_FALSE(m_tip->getMouseEnabled());
    EXPECT_TRUE(m_tip->getMouseableArea().IsEmpty());
    m_window.MovePointer(gui::Point(30, 25));
    EXPECT_EQ(m_frame.getViewUnderMouse(), m_page);
    char text[] = "changing";
    m_tip->SetToolTipText(text);
    text[0] = 'X';
    EXPECT_STREQ(m_tip->GetToolTipText(), "changing");
    m_tip->SetToolTipText(nullptr);
    Rest(gui::Point(30, 25), 1100);
    EXPECT_FALSE(m_window.IsToolTipShown()); // nothing to show
}

} // namespace
