/*
 * Drives a ZVBMultiPageControl inside a hosted editor and checks which page is drawn, hears
 * messages, takes presses, answers lookups and shows its tip. The fixture's tests change kPage
 * through host.Set and then call host.Idle before they look at the result. One Probe in each page
 * records what that page passes down. The last two tests open their own host and check how Create
 * settles page count, size and background from the parameter range, the mode and the bitmap ids.
 */
#include "ZVBControlsTestSupport.h"
#include "ZVBGuiTestSupport.h"

#include <cmath>

namespace ZVBTest
{
namespace
{

using zvbguitest::DecodeBackground;
using zvbguitest::Probe;
using ZVBLibrary::ZVBMultiPageControl;

uint32_t Rgb(gui::Color c)
{
    return 0xff000000u | (uint32_t(c.red) << 16) | (uint32_t(c.green) << 8) | c.blue;
}

// A failed ASSERT in SetUp makes GoogleTest skip the test body but still run TearDown, so the
// bodies may use pages and probes without checking them again.
class PageControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(host.Open(), 1);
        pages = host.editor->pages;
        ASSERT_NE(pages, nullptr);
        for (int32_t i = 0; i < 3; ++i)
        {
            // The probe starts 50 pixels into the page, right of the pixel that PagePixel samples
            // at 40, so it cannot cover the page colour read there.
            probes[i] = new Probe(gui::Rect::FromSize(kPagesAt.x + 50, kPagesAt.y + 30, 4, 4));
            ASSERT_TRUE(pages->GetPage(i)->addView(probes[i]));
            probes[i]->m_messages.clear();
        }
    }
    void TearDown() override
    {
        host.Close();
        EXPECT_EQ(Probe::s_alive, 0); // the pages went with the frame, once
    }
    // The page shown at the page control's top-left corner.
    uint32_t PagePixel() const { return host.window.GetPixel(kPagesAt.x + 40, kPagesAt.y + 30); }
    void Snapshot(const char* name) const { EXPECT_TRUE(host.window.SavePng(guitest::SnapshotPath(name))); }

    ControlsHost host;
    ZVBMultiPageControl* pages = nullptr;
    // Borrowed pointers: the pages hold the probes after addView, and host.Close ends them.
    Probe* probes[3] = {};
};

// The attachment messages a probe heard since the last call.
std::vector<std::string> Heard(Probe* probe)
{
    std::vector<std::string> heard;
    for (const std::string& message : probe->m_messages)
        if (message.find("Parent") != std::string::npos)
            heard.push_back(message);
    probe->m_messages.clear();
    return heard;
}

// Going from page 0 to page 2 must tell exactly those two and leave page 1 silent. Heard empties
// each record after the first Idle, so the second round holds only what this switch sent.
TEST_F(PageControlTest, ASwitchTellsOnlyThePagesInvolved)
{
    host.Idle(); // the first switch tells every page
    EXPECT_EQ(Heard(probes[0]), (std::vector<std::string>{"kNotifyParentAttached"}));
    EXPECT_EQ(Heard(probes[1]), (std::vector<std::string>{"kNotifyParentRemoved"}));
    EXPECT_EQ(Heard(probes[2]), (std::vector<std::string>{"kNotifyParentRemoved"}));
    EXPECT_EQ(PagePixel(), Rgb(PageColour(0)));

    host.Set(kPage, 2.0f);
    host.Idle();
    EXPECT_EQ(Heard(probes[0]), (std::vector<std::string>{"kNotifyParentRemoved"}));
    EXPECT_TRUE(Heard(probes[1]).empty());
    EXPECT_EQ(Heard(probes[2]), (std::vector<std::string>{"kNotifyParentAttached"}));
    EXPECT_EQ(pages->GetShownPage(), pages->GetPage(2));
    EXPECT_EQ(PagePixel(), Rgb(PageColour(2)));
    host.window.Render(); // a full repaint shows the same page
    EXPECT_EQ(PagePixel(), Rgb(PageColour(2)));
    Snapshot("PageControl_page2");

    // Messages from above: tips messages reach every page, attachment only the current one.
    for (Probe* probe : probes)
        probe->m_messages.clear();
    // This one enters at the frame and gets through to hidden pages too, while the next goes to
    // the page control and stops at them. So page 0 ends with one message and the current page 2
    // with 1 + 1 = 2.
    host.editor->GetFrame()->notify(nullptr, ZVBLibrary::kNotifyToolTipsDisable);
    pages->notify(nullptr, ZVBLibrary::kNotifyParentAttached);
    EXPECT_EQ(probes[0]->m_messages.size(), 1u);
    EXPECT_EQ(probes[2]->m_messages.size(), 2u);
}

TEST_F(PageControlTest, PressesWheelAndLookupsReachTheCurrentPageOnly)
{
    host.Idle();
    ZVBLibrary::ZVBParameterBase* link = host.Parameter(ZVBTestProduct::kLink);
    const gui::Point onPage2Button(kPagesAt.x + 5 + 30 + 2, kPagesAt.y + 6);
    host.Click(onPage2Button); // page 0 has nothing there
    EXPECT_FLOAT_EQ(link->GetValue(), 0.0f);
    EXPECT_EQ(pages->GetViewAt(onPage2Button), nullptr);

    host.Set(kPage, 2.0f);
    host.Idle();
    host.Click(onPage2Button);
    EXPECT_FLOAT_EQ(link->GetValue(), 1.0f);
    const gui::View* found = pages->GetViewAt(onPage2Button); // the button, or its tip above it
    EXPECT_TRUE(found == host.editor->pageButtons[2] || found == host.editor->pageButtons[2]->GetCompanion());
    EXPECT_FALSE(host.window.Wheel(onPage2Button, 1.0f)); // the page's button takes no wheel
}

TEST_F(PageControlTest, TheParameterUnderAPointIsLookedUpInTheCurrentPage)
{
    host.Idle();
    const gui::Point onPage2Button(kPagesAt.x + 5 + 30 + 2, kPagesAt.y + 6);
    // Page 0 has nothing there: the page control's own parameter.
    EXPECT_EQ(host.editor->GetParameterAt(onPage2Button.x, onPage2Button.y, 0), kPage);
    host.Set(kPage, 2.0f);
    host.Idle();
    // The button under its tool tip, which takes no presses.
    EXPECT_EQ(host.editor->GetParameterAt(onPage2Button.x, onPage2Button.y, 0), ZVBTestProduct::kLink);

    const gui::Point onChoice(kRadioAt[2].x + 2, kRadioAt[2].y + 2);
    // The third argument takes part in the lookup: the same point answers kChoice with 0x40 and -1
    // with 0x80.
    EXPECT_EQ(host.editor->GetParameterAt(onChoice.x, onChoice.y, 0x40), kChoice);
    EXPECT_EQ(host.editor->GetParameterAt(onChoice.x, onChoice.y, 0x80), -1);
    EXPECT_EQ(host.editor->GetParameterAt(5, 5, 0), -1); // the background
    host.editor->radios[2]->setVisible(false);
    EXPECT_EQ(host.editor->GetParameterAt(onChoice.x, onChoice.y, 0), -1);
}

// The pointer is placed once and not moved again. After the switch to page 1 the tip must
// therefore appear under a resting pointer, and it must go when page 0 returns.
TEST_F(PageControlTest, TheTipOfAHiddenPageNeverShows)
{
    host.Idle();
    const gui::Point onPage1Button(kPagesAt.x + 5 + 15 + 2, kPagesAt.y + 6);
    host.window.MovePointer(onPage1Button);
    // Five rounds give a tip more time than the three that suffice below, so its absence is not a
    // matter of waiting too briefly.
    for (int i = 0; i < 5; ++i)
    {
        host.window.AdvanceClock(600);
        host.Idle();
    }
    EXPECT_FALSE(host.window.IsToolTipShown());

    host.Set(kPage, 1.0f);
    host.Idle();
    for (int i = 0; i < 3; ++i)
    {
        host.window.AdvanceClock(600);
        host.Idle();
    }
    EXPECT_TRUE(host.window.IsToolTipShown());
    EXPECT_EQ(host.window.GetToolTipText(), "page 1 tip");

    host.Set(kPage, 0.0f); // hiding the page hides its tip
    host.Idle();
    EXPECT_FALSE(host.window.IsToolTipShown());
}

// A whole-number range gives maximum - minimum + 1 pages, and the index is the value less the
// minimum: 5 to 7 makes 3 pages, and value 7 is index 2. Where the count is 0, Create must answer
// null.
TEST(ZVBMultiPageControl, PageCountsAndTheCurrentPageFollowTheParameterRange)
{
    ControlsHost host;
    ASSERT_EQ(host.Open(), 1);
    struct Case
    {
        float minimum, maximum, value;
        int32_t count; // 0: refused
        int32_t page;  // -1: no page
    } cases[] = {
        {0, 2, 2, 3, 2},         {5, 7, 7, 3, 2}, // counted from the minimum: the last page is reachable
        {-1, 1, -1, 3, 0},       {0, 2.6f, 2.6f, 3, -1}, // rounds to 3: outside the pages
        {0, 63, 63, 64, 63},     {0, 64, 0, 0, -1},      // 65 pages: above the cap
        {3, 1, 2, 0, -1},                                // minimum above maximum
        {0, 1e9f, 0, 0, -1},                             // a huge range
        {0, INFINITY, 0, 0, -1},
    };
    int32_t id = 60;
    for (const Case& c : cases)
    {
        host.hosted.Effect().GetCurrentProgram()->AddParameter(new ZVBLibrary::ZVBStdParameter<float>(
            id, c.minimum, c.minimum, c.maximum, "P", "", "%.1f", "%.1f", 0, 0));
        host.Parameter(id)->SetValue(c.value);
        const int32_t ids[3] = {kFirstPageBitmap, kFirstPageBitmap + 1, kFirstPageBitmap + 2};
        ZVBMultiPageControl* control = ZVBMultiPageControl::Create(
            host.editor, gui::Point(0, 300), id, gui::Point(40, 20), c.count == 3 ? 2 : 0, ids, 3);
        EXPECT_EQ(ZVBMultiPageControl::CountPages(host.Parameter(id)), c.count) << c.maximum;
        if (c.count == 0)
            EXPECT_EQ(control, nullptr) << c.maximum;
        else if (control != nullptr)
        {
            EXPECT_EQ(control->GetCurrentPageIndex(), c.page) << c.maximum;
            // Outside the pages: only what lies below shows, and presses pass through.
            host.window.Render();
            // The editor's background encodes each pixel's own position, so decoding (10, 310)
            // here means that no page bitmap covers it. The 64-page case uses mode 0 and shows
            // that background too.
            const bool shown = DecodeBackground(host.window.GetPixel(10, 310)) != gui::Point(10, 310);
            EXPECT_EQ(shown, c.page >= 0 && c.count == 3) << c.maximum;
            // Hits follow the page index, not the drawing: the 64-page case is hit although only
            // background shows, while value 2.6 in the range 0 to 2.6 is not.
            EXPECT_EQ(control->hitTest(gui::Point(10, 310), gui::kLButton), c.page >= 0) << c.maximum;
            // The cases share one rectangle, so this control must go before the next case reads
            // the pixel.
            host.editor->GetFrame()->removeView(control);
        }
        else
            ADD_FAILURE() << "no control for " << c.maximum;
        ++id;
    }
    // GetPage checks its index.
    EXPECT_EQ(host.editor->pages->GetPage(3), nullptr);
    EXPECT_EQ(host.editor->pages->GetPage(-1), nullptr);
}

TEST(ZVBMultiPageControl, FactoryNeedsAnIdForEveryBitmapPage)
{
    ControlsHost host;
    ASSERT_EQ(host.Open(), 1);
    // Three pages need three ids that load. A count of 2 leaves one page without an id, a count of
    // 3 runs into the broken one, and a null array fails despite its count of 3.
    const int32_t ids[3] = {kFirstPageBitmap, kFirstPageBitmap + 1, kBrokenId};
    EXPECT_EQ(ZVBMultiPageControl::Create(host.editor, gui::Point(), kPage, gui::Point(), 2, ids, 2),
              nullptr);
    EXPECT_EQ(ZVBMultiPageControl::Create(host.editor, gui::Point(), kPage, gui::Point(), 2, ids, 3),
              nullptr);
    EXPECT_EQ(ZVBMultiPageControl::Create(host.editor, gui::Point(), kPage, gui::Point(), 2, nullptr, 3),
              nullptr);
    EXPECT_EQ(ZVBMultiPageControl::Create(host.editor, gui::Point(), 999, gui::Point(), 0, nullptr, 0),
              nullptr);

    // Mode 1: one bitmap sizes every page; mode 0 draws the editor's background under it;
    // an unknown mode draws no background.
    auto* own = ZVBMultiPageControl::Create(host.editor, gui::Point(10, 300), kPage, gui::Point(), 1, ids, 1);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->getViewSize(), gui::Rect(10, 300, 70, 340));
    EXPECT_EQ(own->GetPage(2)->getViewSize(), own->getViewSize());
    auto* under =
        ZVBMultiPageControl::Create(host.editor, gui::Point(100, 300), kPage, gui::Point(30, 30), 0, ids, 0);
    auto* unknown =
        ZVBMultiPageControl::Create(host.editor, gui::Point(200, 300), kPage, gui::Point(30, 30), 7, ids, 0);
    ASSERT_NE(under, nullptr);
    ASSERT_NE(unknown, nullptr);
    // The fill colour is a marker: where a control draws nothing, 0x010203 stays. The editor
    // itself is not drawn here, so any background found came from the control.
    auto offscreen = gui::OffscreenContext::Create(300, 450, gui::Color(1, 2, 3));
    under->draw(*offscreen);
    unknown->draw(*offscreen);
    // cairo asks for a flush before its pixel memory is read directly; drawing still pending could
    // otherwise be missing.
    cairo_surface_flush(offscreen->GetImage());
    const auto* pixels =
        reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(offscreen->GetImage()));
    // cairo gives the stride in bytes, so dividing by 4 turns it into 32-bit pixels for the y *
    // stride + x lookups.
    const int32_t stride = cairo_image_surface_get_stride(offscreen->GetImage()) / 4;
    EXPECT_EQ(DecodeBackground(pixels[310 * stride + 110]), gui::Point(110, 310));
    EXPECT_EQ(pixels[310 * stride + 210] & 0xffffffu, 0x010203u);
}

} // namespace
} // namespace ZVBTest
