/*
 * Drives a 300 by 450 frame through a headless window and checks painting, click routing, the
 * modal view, tool tips and notifications. The fixture puts one Probe at (100, 100) to (140, 140);
 * the window delivers presses and repaints to the frame, and the probe records what gets through.
 * Support menus come from a factory whose counters are static, so the fixture resets them before
 * each test.
 */
#include "ZVBLibrary/gui/ZVBFrame.h"

#include <gtest/gtest.h>

#include <cstring>

#include "ZVBLibrary/gui/ZVBPictureList.h"
#include "ZVBLibrary/gui/ZVBToolTipView.h"
#include "ZVBLibrary/gui/ZVBViewContainer.h"
#include "platform/gui/headless/HeadlessPlatform.h"
#include "tests/ZVBLibrary/gui/ZVBGuiTestSupport.h"
#include "tests/platform/gui/GuiTestSupport.h"
#include "tools/artwork-gen/Artwork.h"

using namespace ZVBLibrary;
using platform::gui::headless::HeadlessWindow;
using zvbguitest::Probe;

namespace
{

// The support menu stand-in: counts its runs and answers what the test chose.
struct MenuLog
{
    // Static because MakeCountingMenu is a free function that receives only the frame and so has
    // no way to reach a test's own counters.
    static inline int s_made = 0;
    static inline int s_runs = 0;
    static inline int s_deleted = 0;
    static inline int32_t s_answer = 0;
};

class CountingMenu : public ZVBFrameMenu
{
public:
    // Counting deletions lets a test compare them with s_made and notice a menu that was leaked.
    ~CountingMenu() override { ++MenuLog::s_deleted; }
    int32_t Run(gui::DrawContext&, gui::Point) override
    {
        ++MenuLog::s_runs;
        return MenuLog::s_answer;
    }
};

ZVBFrameMenu* MakeCountingMenu(ZVBFrame*)
{
    ++MenuLog::s_made;
    return new CountingMenu;
}

class ZVBFrameTest : public testing::Test
{
protected:
    // The null last argument means the frame has no editor, which the tool tip test relies on.
    ZVBFrameTest() : m_window(300, 450), m_frame(gui::Rect(0, 0, 300, 450), &m_window, nullptr)
    {
        // The artwork is registered first, since picture 9001 is asked for a few lines below.
        artwork::RegisterTestArtwork();
        Probe::s_alive = 0;
        MenuLog::s_made = MenuLog::s_runs = MenuLog::s_deleted = 0;
        MenuLog::s_answer = 0;
        m_frame.setBackground(m_pictures.GetBitmap(9001));
        m_control = new Probe(gui::Rect(100, 100, 140, 140));
        m_control->m_paint = true;
        m_control->m_color = gui::Color(250, 250, 250);
        m_frame.addView(m_control);
    }

    // Declaration order matters: the frame is built with the window's address, so the window must
    // come first. Destruction runs in reverse, and the frame goes while the window and pictures
    // still exist.
    ZVBPictureList m_pictures;
    HeadlessWindow m_window;
    ZVBFrame m_frame;
    // Handed to the frame by addView and not deleted here; the fixture keeps the pointer only to
    // look at it.
    Probe* m_control;
};

TEST_F(ZVBFrameTest, DrawsItsBackgroundThenItsChildren)
{
    m_window.Render();
    EXPECT_EQ(zvbguitest::DecodeBackground(m_window.GetPixel(0, 0)), gui::Point(0, 0));
    // Each background pixel stores its own position in its colour. For (299, 449) red is 43 and
    // green is 193, and the two halves of blue are 1 and 1, so decoding gives 43 + 256 and 193 +
    // 256.
    EXPECT_EQ(zvbguitest::DecodeBackground(m_window.GetPixel(299, 449)), gui::Point(299, 449));
    EXPECT_EQ(zvbguitest::DecodeBackground(m_window.GetPixel(270, 300)), gui::Point(270, 300));
    EXPECT_EQ(m_window.GetPixel(120, 120), gui::Color(250, 250, 250).ToArgb());
    m_window.SavePng(guitest::SnapshotPath("frame-test-background"));

    // A partial repaint takes the background from the rectangle's own position.
    m_control->m_color = gui::Color(7, 7, 7);
    // The rectangle covers only part of the control. (110, 110) lies in both and gets the new
    // colour, while (130, 130) is in the control but outside the rectangle.
    m_window.Invalidate(gui::Rect(90, 90, 120, 120));
    m_window.Paint();
    EXPECT_EQ(zvbguitest::DecodeBackground(m_window.GetPixel(95, 95)), gui::Point(95, 95));
    EXPECT_EQ(m_window.GetPixel(110, 110), gui::Color(7, 7, 7).ToArgb());
    EXPECT_EQ(m_window.GetPixel(130, 130), gui::Color(250, 250, 250).ToArgb()); // outside: old picture
}

TEST_F(ZVBFrameTest, DisabledFrameShowsOnlyItsBackgroundIgnoresClicksAndStillNotifies)
{
    m_frame.SetDisabled(true);
    m_window.Render();
    EXPECT_EQ(zvbguitest::DecodeBackground(m_window.GetPixel(120, 120)), gui::Point(120, 120));
    m_window.Press(gui::Point(120, 120), gui::kLButton);
    EXPECT_EQ(m_control->m_presses, 0);
    // Earlier messages are dropped so that the comparison below sees only this notification.
    m_control->m_messages.clear();
    m_control->m_answer = 5;
    EXPECT_EQ(m_frame.notify(nullptr, kNotifyToolTipsEnable), 5);
    EXPECT_EQ(m_control->m_messages, std::vector<std::string>{kNotifyToolTipsEnable});
    m_frame.SetDisabled(false);
    m_window.Press(gui::Point(120, 120), gui::kLButton);
    EXPECT_EQ(m_control->m_presses, 1);
}

TEST_F(ZVBFrameTest, LeftShiftAltClickOpensTheSupportMenuOtherClicksReachTheControl)
{
    struct Case
    {
        const char* name;
        int32_t buttons;
        int32_t menuAnswer;
        int runs;
        int presses;
    };
    // A menu answer of 0 means the menu used up the click. An answer of 1 passes it on, so the
    // declined case counts one run and also one press.
    const Case cases[] = {
        {"left with Shift and Alt", gui::kLButton | gui::kShift | gui::kAlt, 0, 1, 0},
        {"with every modifier besides", gui::kLButton | gui::kShift | gui::kAlt | gui::kControl | gui::kApple,
         0, 1, 0},
        {"menu declined (support menu off)", gui::kLButton | gui::kShift | gui::kAlt, 1, 1, 1},
        {"right with Shift and Alt", gui::kRButton | gui::kShift | gui::kAlt, 0, 0, 1},
        {"left with Shift only", gui::kLButton | gui::kShift, 0, 0, 1},
        {"plain left", gui::kLButton, 0, 0, 1},
    };
    m_frame.SetSupportMenuFactory(MakeCountingMenu);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Only the run count starts afresh for each case; s_made and s_deleted add up over the
        // loop for the comparison at the end.
        MenuLog::s_runs = 0;
        MenuLog::s_answer = c.menuAnswer;
        m_control->m_presses = 0;
        m_window.Press(gui::Point(120, 120), c.buttons);
        m_window.Release();
        EXPECT_EQ(MenuLog::s_runs, c.runs);
        EXPECT_EQ(m_control->m_presses, c.presses);
    }
    // Holds for menus that declined as well as for those that took the click.
    EXPECT_EQ(MenuLog::s_deleted, MenuLog::s_made);
}

TEST_F(ZVBFrameTest, WithoutASupportMenuTheClickIsOrdinary)
{
    m_window.Press(gui::Point(120, 120), gui::kLButton | gui::kShift | gui::kAlt);
    EXPECT_EQ(m_control->m_presses, 1);
    // The modifiers arrive unchanged; the frame does not strip them when it has no menu to open.
    EXPECT_EQ(m_control->m_lastButtons, gui::kLButton | gui::kShift | gui::kAlt);
}

TEST_F(ZVBFrameTest, ControlsComeAndGoWithTheirToolTips)
{
    auto* tip = new ZVBToolTipView();
    tip->InitToolTip(gui::Rect(10, 10, 20, 20), 3, "tip", 0, &m_window);
    auto* control = new Probe(gui::Rect(10, 10, 20, 20));
    // The tip has to be attached before addView, which puts the control and its companion into the
    // frame together.
    control->SetCompanion(tip);
    ASSERT_TRUE(m_frame.addView(control));
    EXPECT_EQ(m_frame.getView(m_frame.getNbViews() - 1), tip);
    m_window.MovePointer(gui::Point(15, 15));
    EXPECT_EQ(m_frame.getViewUnderMouse(), control); // the tip lies above but takes no mouse
    ASSERT_TRUE(m_frame.removeView(control));
    // Three views are down to one: removing the control took its tip along, and the fixture's own
    // control is left.
    EXPECT_EQ(m_frame.getNbViews(), 1);
    EXPECT_EQ(m_frame.getViewUnderMouse(), nullptr);
    EXPECT_FALSE(m_frame.removeView(control));
}

TEST_F(ZVBFrameTest, ViewUnderTheMouseIsTheModalViewWhileOneIsSet)
{
    auto* overlay = new Probe(gui::Rect(0, 0, 50, 50));
    m_frame.addView(overlay);
    m_frame.setModalView(overlay);
    // This point is outside the overlay and over m_control, so only the modal rule can explain the
    // answer.
    m_window.MovePointer(gui::Point(120, 120));
    EXPECT_EQ(m_frame.getViewUnderMouse(), overlay);
    m_window.Press(gui::Point(120, 120), gui::kLButton);
    EXPECT_EQ(overlay->m_presses, 1);
    EXPECT_EQ(m_control->m_presses, 0);
    m_frame.removeView(overlay); // the modal view goes with it
    EXPECT_EQ(m_frame.getModalView(), nullptr);
    // The pointer has not moved since, so the lookup must work from the current views and not from
    // a remembered one.
    EXPECT_EQ(m_frame.getViewUnderMouse(), m_control);
}

TEST_F(ZVBFrameTest, ToolTipTextComesFromTheEditorWithinTheGivenSize)
{
    class Editor final : public ZVBFrameOwner
    {
    public:
        int32_t GetToolTipText(int32_t tag, char* text, size_t size) override
        {
            if (tag != 0x1000005)
            {
                text[0] = '\0';
                return 0;
            }
            // With a size of 8, strncpy copies the seven letters of "Current" and adds no
            // terminator, because the source is longer. The next line supplies it.
            std::strncpy(text, "Current preset name", size - 1);
            text[size - 1] = '\0';
            return 1;
        }
    } editor;
    HeadlessWindow window(10, 10);
    ZVBFrame frame(gui::Rect(0, 0, 10, 10), &window, &editor);
    char small[8];
    // Filling with 'x' makes a missing terminator visible in the string comparison.
    std::memset(small, 'x', sizeof small);
    char guard = 'G';
    EXPECT_EQ(frame.GetToolTipText(0x1000005, small, sizeof small), 1);
    EXPECT_STREQ(small, "Current");
    EXPECT_EQ(guard, 'G');
    EXPECT_EQ(frame.GetToolTipText(1, small, sizeof small), 0);
    EXPECT_STREQ(small, "");
    // The editor above writes through the pointer unchecked, so the frame has to answer for a null
    // buffer without asking it.
    EXPECT_EQ(frame.GetToolTipText(0x1000005, nullptr, 10), 0);
    EXPECT_EQ(m_frame.GetToolTipText(0x1000005, small, sizeof small), 0); // no editor
}

TEST_F(ZVBFrameTest, NotificationsReachEveryChildAndTheLastAnswerWins)
{
    auto* second = new Probe(gui::Rect(0, 0, 1, 1), 9);
    m_frame.addView(second);
    m_control->m_answer = 4;
    // The probes answer 4 and 9; the result is the later answer, not the sum 13.
    EXPECT_EQ(m_frame.notify(nullptr, kNotifyWindowActive), 9);
    // Zero counts as no answer, so the 4 from the earlier child is kept.
    second->m_answer = 0;
    EXPECT_EQ(m_frame.notify(nullptr, kNotifyWindowActive), 4);
    // Probe would build a std::string from the message, so a null one must stop at the frame.
    EXPECT_EQ(m_frame.notify(nullptr, nullptr), 0);
}

} // namespace
