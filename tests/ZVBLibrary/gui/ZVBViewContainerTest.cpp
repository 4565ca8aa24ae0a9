/*
 * Checks how a view container takes in, messages and gives up its child views, and how a sub-view
 * inside a headless window draws, routes presses and updates. The tests hand heap-allocated Probe
 * views to containers and read back what the probes recorded: messages, presses and draws.
 * Ownership is checked through the shared count of living probes, which the fixture sets to zero
 * before a test and expects at zero again afterwards. Drawing and dispatch tests put a ZVBFrame on
 * a HeadlessWindow and drive the tree from the window with Press, Render and Idle.
 */
#include "ZVBLibrary/gui/ZVBViewContainer.h"

#include <gtest/gtest.h>

#include "ZVBLibrary/gui/ZVBFrame.h"
#include "ZVBLibrary/gui/ZVBPictureList.h"
#include "ZVBLibrary/gui/ZVBToolTipView.h"
#include "platform/gui/headless/HeadlessPlatform.h"
#include "tests/ZVBLibrary/gui/ZVBGuiTestSupport.h"
#include "tools/artwork-gen/Artwork.h"

using namespace ZVBLibrary;
using platform::gui::headless::HeadlessWindow;
using zvbguitest::Probe;

namespace
{

class ZVBViewContainerTest : public testing::Test
{
protected:
    void SetUp() override { Probe::s_alive = 0; }
    // Runs after the test body has returned, so containers on its stack have already deleted their
    // children when the count is read.
    void TearDown() override { EXPECT_EQ(Probe::s_alive, 0) << "a view leaked or was deleted twice"; }
};

TEST_F(ZVBViewContainerTest, NotifyAnswersTheQuestionAndPassesEverythingElseToEveryChild)
{
    ZVBViewContainer container(gui::Rect(0, 0, 100, 100));
    auto* silent = new Probe(gui::Rect(0, 0, 10, 10), 0);
    auto* first = new Probe(gui::Rect(0, 0, 10, 10), 7);
    auto* last = new Probe(gui::Rect(0, 0, 10, 10), 3);
    auto* quiet = new Probe(gui::Rect(0, 0, 10, 10), 0);
    for (Probe* probe : {silent, first, last, quiet})
    {
        ASSERT_TRUE(container.addView(probe));
        // Drops what addView itself sent the probe, so the checks below see only what notify
        // passes on.
        probe->m_messages.clear();
    }
    EXPECT_EQ(container.notify(nullptr, kNotifyIsZVBViewContainer), 1);
    EXPECT_TRUE(silent->m_messages.empty()); // the question is answered, not passed on
    // The children answer 0, 7, 3 and 0 in the order they were added. The last answer that is not
    // zero wins: not the first one (7), not the last child's (0) and not a sum (10).
    EXPECT_EQ(container.notify(nullptr, "anything"), 3);
    EXPECT_EQ(quiet->m_messages, std::vector<std::string>{"anything"});
    // A null message yields 0 and stops at the container: quiet still holds just the one message
    // from the call before.
    EXPECT_EQ(container.notify(nullptr, nullptr), 0);
    EXPECT_EQ(quiet->m_messages.size(), 1u);
}

TEST_F(ZVBViewContainerTest, AttachingAndRemovingAContainerTellsItsChildren)
{
    ZVBViewContainer outer(gui::Rect(0, 0, 100, 100));
    auto* inner = new ZVBViewContainer(gui::Rect(0, 0, 50, 50));
    auto* probe = new Probe(gui::Rect(0, 0, 10, 10));
    inner->addView(probe);
    probe->m_messages.clear();
    ASSERT_TRUE(outer.addView(inner));
    // With false the container lets go of inner without deleting it. The test owns it again, and
    // its delete below takes the probe along.
    ASSERT_TRUE(outer.removeView(inner, false));
    EXPECT_EQ(probe->m_messages, (std::vector<std::string>{kNotifyParentAttached, kNotifyParentRemoved}));
    delete inner;
}

TEST_F(ZVBViewContainerTest, BadAdditionsAndRemovalsChangeNothing)
{
    ZVBViewContainer a(gui::Rect(0, 0, 100, 100));
    ZVBViewContainer b(gui::Rect(0, 0, 100, 100));
    auto* probe = new Probe(gui::Rect(0, 0, 10, 10));
    EXPECT_FALSE(a.addView(nullptr));
    EXPECT_FALSE(a.addView(&a));
    ASSERT_TRUE(a.addView(probe));
    // A view has one parent at most. Adding it again, to the same container or to another, is
    // refused, since two owners would both delete it.
    EXPECT_FALSE(a.addView(probe));
    EXPECT_FALSE(b.addView(probe));
    EXPECT_FALSE(b.addView(probe, gui::Rect(0, 0, 1, 1)));
    EXPECT_FALSE(b.removeView(probe));
    EXPECT_FALSE(a.removeView(nullptr));
    EXPECT_EQ(a.getNbViews(), 1);
    EXPECT_EQ(b.getNbViews(), 0);
    EXPECT_EQ(probe->getParent(), &a);
    // The refused addView above came with the area (0, 0, 1, 1); the probe's own area must be
    // untouched by it.
    EXPECT_EQ(probe->getMouseableArea(), gui::Rect(0, 0, 10, 10));
}

TEST_F(ZVBViewContainerTest, CompanionGoesInAboveItsViewAndOutWithIt)
{
    ZVBViewContainer container(gui::Rect(0, 0, 100, 100));
    auto* control = new Probe(gui::Rect(10, 10, 30, 30));
    auto* tip = new Probe(gui::Rect(10, 10, 30, 30));
    // The link has to exist before addView, which then puts in both views: the control at index 0
    // and its companion at index 1, above it.
    control->SetCompanion(tip);
    ASSERT_TRUE(container.addView(control));
    ASSERT_EQ(container.getNbViews(), 2);
    EXPECT_EQ(container.getView(1), tip);
    ASSERT_TRUE(container.removeView(control));
    EXPECT_EQ(container.getNbViews(), 0);
    // Checked while the container still lives: removeView deletes by default, and it deletes the
    // companion with the view.
    EXPECT_EQ(Probe::s_alive, 0);
}

TEST_F(ZVBViewContainerTest, CompanionThatLivesElsewhereIsNeitherStolenNorRemoved)
{
    ZVBViewContainer home(gui::Rect(0, 0, 100, 100));
    ZVBViewContainer other(gui::Rect(0, 0, 100, 100));
    auto* tip = new Probe(gui::Rect(0, 0, 5, 5));
    auto* control = new Probe(gui::Rect(0, 0, 5, 5));
    ASSERT_TRUE(home.addView(tip));
    control->SetCompanion(tip);
    // A false answer does not mean the control stayed outside. It now belongs to other, so a
    // caller that deleted it on false would delete it twice.
    EXPECT_FALSE(other.addView(control)); // the view went in, its companion could not
    EXPECT_EQ(other.getNbViews(), 1);
    EXPECT_EQ(tip->getParent(), &home);
    EXPECT_TRUE(other.removeView(control));
    EXPECT_EQ(home.getView(0), tip);
}

TEST_F(ZVBViewContainerTest, CompanionLinkIsClearedWhenEitherSideGoes)
{
    auto* control = new Probe(gui::Rect(0, 0, 5, 5));
    auto* tip = new Probe(gui::Rect(0, 0, 5, 5));
    control->SetCompanion(tip);
    // Deleting a companion resets the link its control holds. Without that, the addView below
    // would follow a pointer to a dead view.
    delete tip;
    EXPECT_EQ(control->GetCompanion(), nullptr);
    ZVBViewContainer container(gui::Rect(0, 0, 100, 100));
    EXPECT_TRUE(container.addView(control));
    auto* tip2 = new Probe(gui::Rect(0, 0, 5, 5));
    // Set when the control is already inside, so tip2 gets no parent and the test has to delete
    // it.
    control->SetCompanion(tip2);
    EXPECT_TRUE(container.removeView(control)); // companion not in a container: only the view
    EXPECT_EQ(tip2->GetCompanionOwner(), nullptr);
    delete tip2;
}

TEST_F(ZVBViewContainerTest, TeardownDeletesEveryChildOnceWithCompanionsInterleaved)
{
    auto* container = new ZVBViewContainer(gui::Rect(0, 0, 100, 100));
    for (int i = 0; i < 4; ++i)
    {
        auto* control = new Probe(gui::Rect(0, 0, 5, 5));
        control->SetCompanion(new Probe(gui::Rect(0, 0, 5, 5)));
        // The children end up as control, tip, control, tip and so on, eight probes in four linked
        // pairs. Every deletion in the teardown therefore touches a link to another child.
        container->addView(control);
    }
    EXPECT_EQ(Probe::s_alive, 8);
    delete container;
}

TEST_F(ZVBViewContainerTest, ViewClosingItselfFromItsPressIsDeletedAfterTheDispatch)
{
    HeadlessWindow window(100, 100);
    // Declared after the window, so it is destroyed first, while the window it was given still
    // exists.
    ZVBFrame frame(gui::Rect(0, 0, 100, 100), &window, nullptr);
    auto* page = new ZVBSubView(gui::Rect(0, 0, 100, 100), nullptr);
    frame.addView(page);
    auto* closer = new Probe(gui::Rect(10, 10, 20, 20));
    closer->m_removeSelfOnPress = true;
    page->addView(closer);
    window.Press(gui::Point(12, 12), gui::kLButton); // ASan: a use after free would show here
    EXPECT_EQ(page->getNbViews(), 0);
    // The frame is still alive here, so the probe was deleted by the time Press returned and not
    // by the final teardown.
    EXPECT_EQ(Probe::s_alive, 0);
}

class ZVBSubViewTest : public ZVBViewContainerTest
{
protected:
    void SetUp() override
    {
        // The override replaces the base version, so it must be called by hand or the probe count
        // would not be reset.
        ZVBViewContainerTest::SetUp();
        artwork::RegisterTestArtwork();
    }
    ZVBPictureList m_pictures;
};

TEST_F(ZVBSubViewTest, DrawsItsBackgroundFromTheOriginAtItsRectangleThenItsChildren)
{
    HeadlessWindow window(100, 100);
    ZVBFrame frame(gui::Rect(0, 0, 100, 100), &window, nullptr);
    auto* page = new ZVBSubView(gui::Rect(30, 40, 80, 90), m_pictures.GetBitmap(9001));
    // Child rectangles use the frame's coordinates, not the page's. Counted from the page's corner
    // (30, 40), this child would land at (80, 90), outside the page, and the pixel at (52, 52)
    // would not show it.
    auto* child = new Probe(gui::Rect(50, 50, 55, 55));
    child->m_paint = true;
    child->m_color = gui::Color(1, 2, 3);
    page->addView(child);
    frame.addView(page);
    window.Render();
    EXPECT_EQ(zvbguitest::DecodeBackground(window.GetPixel(30, 40)), gui::Point(0, 0));
    // Right and bottom edges are exclusive: the last pixel of the page is (79, 89), which less the
    // corner (30, 40) gives (49, 49) in the picture.
    EXPECT_EQ(zvbguitest::DecodeBackground(window.GetPixel(79, 89)), gui::Point(49, 49));
    EXPECT_EQ(window.GetPixel(52, 52), gui::Color(1, 2, 3).ToArgb());
    EXPECT_EQ(window.GetPixel(29, 40), 0u); // nothing outside the sub-view

    page->setVisible(false); // the editor frame redraws in full
    EXPECT_EQ(window.GetDamage(), gui::Rect(0, 0, 100, 100));
}

TEST_F(ZVBSubViewTest, PressGoesToTheTopmostChildThatTakesItAndPassesThroughTips)
{
    HeadlessWindow window(100, 100);
    ZVBFrame frame(gui::Rect(0, 0, 100, 100), &window, nullptr);
    auto* page = new ZVBSubView(gui::Rect(0, 0, 100, 100), nullptr);
    auto* below = new Probe(gui::Rect(0, 0, 50, 50));
    auto* rightOnly = new Probe(gui::Rect(0, 0, 50, 50));
    rightOnly->setButtonMask(gui::kRButton);
    auto* tip = new ZVBToolTipView();
    tip->InitToolTip(gui::Rect(0, 0, 50, 50), 1, "tip", 0, &window);
    below->SetCompanion(tip);
    // The order of adding is the stacking order. From the top down it is tip, below, rightOnly,
    // all over the same rectangle.
    page->addView(rightOnly);
    page->addView(below); // with its tip above it
    frame.addView(page);
    window.Press(gui::Point(5, 5), gui::kLButton);
    EXPECT_EQ(below->m_presses, 1);
    EXPECT_EQ(rightOnly->m_presses, 0);
    // With below out of play, a press falls through to rightOnly, whose button mask admits the
    // right button but not the left.
    below->setMouseEnabled(false);
    window.Press(gui::Point(5, 5), gui::kRButton);
    EXPECT_EQ(rightOnly->m_presses, 1);
    window.Press(gui::Point(5, 5), gui::kLButton); // nobody takes a left press now
    EXPECT_EQ(rightOnly->m_presses, 1);
}

TEST_F(ZVBSubViewTest, UpdateRedrawsOnlyForItsOwnFlagButRunsItsChildren)
{
    HeadlessWindow window(100, 100);
    ZVBFrame frame(gui::Rect(0, 0, 100, 100), &window, nullptr);
    auto* page = new ZVBSubView(gui::Rect(0, 0, 100, 100), nullptr);
    auto* child = new Probe(gui::Rect(0, 0, 10, 10));
    page->addView(child);
    frame.addView(page);
    page->setDirty(false);
    child->setDirty(true);
    // A child's flag does not make the page report itself dirty; the idle must reach the child on
    // its own account.
    EXPECT_FALSE(page->isDirty());
    window.Idle();
    EXPECT_EQ(child->m_draws, 1);
    page->setDirty(true);
    window.Idle();
    EXPECT_EQ(child->m_draws, 2); // the page redrew itself with its children
    EXPECT_FALSE(page->isDirty());
}

} // namespace
