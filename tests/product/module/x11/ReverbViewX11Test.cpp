// The reverb's Audio Unit view in a compositing window whose editor handle is a real X11
// window: the editor's own X11 child embeds itself, the view installs no handler and only
// idles the editor, and a grab of the window equals the headless render of the same state.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/au/AuHost.h"
#include "platform/gui/GuiBitmap.h"
#include "platform/ui/UiHost.h"
#include "tests/platform/gui/GuiTestSupport.h"
#include "tests/product/module/x11/ViewHostWindow.h"
#include "tests/support/Shell.h"
#include "tests/support/TempFolder.h"

// Last: Xlib's macros (None, Bool) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>

namespace au = platform::au;
namespace gui = platform::gui;
namespace ui = platform::ui;

namespace
{

// Reads the whole file into memory and decodes it from there. A file that cannot be opened yields
// zero bytes, so the caller checks the result before using it.
gui::BitmapRef ReadPng(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    return gui::BitmapRef::Adopt(gui::Bitmap::FromPng(bytes.data(), bytes.size()));
}

TEST(ReverbViewX11, TheCompositingRoadInstallsNothingAndTheGrabEqualsTheHeadlessRender)
{
    zvb::test::XdgSandbox sandbox;
    zvb::test::TempFolder folder;
    const std::string headless = folder.Path() + "/headless.png";
    // The headless picture comes first because its size also sets the size of the X11 window and
    // of the grab.
    ASSERT_EQ(zvb::test::RunShell(std::string(EDITOR_RENDER_PATH) + " --program 0 --idles 10 " + headless),
              0);
    const gui::BitmapRef expected = ReadPng(headless);
    ASSERT_TRUE(expected);
    const int width = expected->GetWidth();
    const int height = expected->GetHeight();

    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "no X display";
    const Window parent = viewtest::MapParent(display, width, height);

    {
        // This scope ends before the X window and the display connection are closed, so the view,
        // the unit and the module are gone by then.
        std::string error;
        auto library = au::PluginLibrary::Load(REVERB_MODULE_PATH, error);
        ASSERT_NE(library, nullptr) << error;
        std::unique_ptr<au::HostUnit> unit = au::HostUnit::Open(library->Entry("ZVBAUEntry"));
        ASSERT_NE(unit, nullptr);
        ui::HostUi host;
        ui::Window* window = host.CreateWindow(width, height, ui::kWindowCompositingAttribute,
                                               reinterpret_cast<void*>(static_cast<uintptr_t>(parent)));
        std::unique_ptr<au::HostView> view =
            au::HostView::Open(library->ViewEntry("ZVBAUViewEntry"), host.GetServices());
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->CreateUI(unit->Instance(), window, 0, 0), au::kNoErr);
        EXPECT_EQ(host.HandlerCount(), 0u);
        // The host's clock is simulated but the X server works in real time, so each turn does
        // both: it advances the clock to fire the timer, then sleeps. Thirty turns give the editor
        // at least 450 ms to embed itself and draw.
        for (int i = 0; i < 30; ++i)
        {
            host.AdvanceClock(20000); // the view's timer idles the editor
            while (XPending(display) > 0)
            {
                XEvent event;
                XNextEvent(display, &event);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
        XSync(display, False);

        // Reading the parent also returns the visible contents of child windows of the same depth,
        // which is how the editor's own window gets into the picture.
        XImage* grab =
            XGetImage(display, parent, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
        ASSERT_NE(grab, nullptr);
        cairo_surface_t* shot = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        unsigned char* data = cairo_image_surface_get_data(shot);
        int differing = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                // Only the low 24 bits carry colour here. Forcing the top byte to FF on both
                // sides, as in 0x00336699 to 0xFF336699, keeps it from counting as a difference.
                const uint32_t pixel = 0xFF000000u | (uint32_t(XGetPixel(grab, x, y)) & 0x00FFFFFFu);
                // The stride is in bytes, so the row offset is added before the cast to 32-bit
                // pixels.
                reinterpret_cast<uint32_t*>(data + y * cairo_image_surface_get_stride(shot))[x] = pixel;
                differing += pixel != (expected->GetPixel(x, y) | 0xFF000000u) ? 1 : 0;
            }
        XDestroyImage(grab);
        // EXPECT lets the test go on, so the snapshot is written for a mismatch too.
        EXPECT_EQ(differing, 0);
        // cairo has to be told that the pixels were changed behind its back.
        cairo_surface_mark_dirty(shot);
        cairo_surface_write_to_png(shot, guitest::SnapshotPath("reverb-au-view-x11").c_str());
        cairo_surface_destroy(shot);
        // The view goes before the unit it was created on.
        view.reset();
        unit.reset();
    }
    XDestroyWindow(display, parent);
    XCloseDisplay(display);
}

} // namespace
