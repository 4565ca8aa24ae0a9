// The editor's pictures in a real X11 window: the headless rendering copied into a window on
// the X server reads back pixel for pixel, and the grab is written for people to look at.
// Needs a display (the test command runs it under Xvfb); without one it fails.
#include "platform/gui/headless/HeadlessPlatform.h"
#include "tests/platform/gui/GuiTestSupport.h"
#include "tests/tools/artwork-gen/EditorPreview.h"
#include "tools/artwork-gen/Artwork.h"

#include <cairo.h>
#include <gtest/gtest.h>

// Xlib last: its macros (None, Bool, Status) clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{

using namespace platform::gui;
using platform::gui::headless::HeadlessWindow;

constexpr int kWidth = 300;
constexpr int kHeight = 450;

TEST(EditorPreviewX11, TheWindowShowsExactlyTheHeadlessPixels)
{
    artwork::RegisterProductArtwork();
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "no X display: run under xvfb-run";
    const int screen = DefaultScreen(display);
    ASSERT_EQ(DefaultDepth(display, screen), 24);

    for (const int32_t background : {1004, 1003})
    {
        SCOPED_TRACE(background);
        HeadlessWindow headless(kWidth, kHeight);
        Frame frame(Rect(0, 0, kWidth, kHeight), &headless);
        artwork::preview::BuildEditorPreview(frame, background);
        headless.Render();
        cairo_surface_t* image = headless.GetImage();
        cairo_surface_flush(image);
        unsigned char* pixels = cairo_image_surface_get_data(image);
        const int stride = cairo_image_surface_get_stride(image);

        const ::Window window =
            XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, kWidth, kHeight, 0, 0, 0);
        XSelectInput(display, window, ExposureMask);
        XMapWindow(display, window);
        XEvent event;
        do
            XWindowEvent(display, window, ExposureMask, &event);
        while (event.type != Expose);

        // The image's rows as the server takes them: 32 bits a pixel, the ARGB32 layout.
        XImage* put = XCreateImage(display, DefaultVisual(display, screen), 24, ZPixmap, 0,
                                   reinterpret_cast<char*>(pixels), kWidth, kHeight, 32, stride);
        ASSERT_NE(put, nullptr);
        XPutImage(display, window, DefaultGC(display, screen), put, 0, 0, 0, 0, kWidth, kHeight);
        put->data = nullptr; // the surface owns the pixels
        XDestroyImage(put);
        XSync(display, False);

        XImage* grab = XGetImage(display, window, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
        ASSERT_NE(grab, nullptr);
        cairo_surface_t* grabbed = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
        unsigned char* out = cairo_image_surface_get_data(grabbed);
        const int outStride = cairo_image_surface_get_stride(grabbed);
        int differing = 0;
        for (int y = 0; y < kHeight; ++y)
        {
            const auto* row = reinterpret_cast<const uint32_t*>(pixels + y * stride);
            auto* outRow = reinterpret_cast<uint32_t*>(out + y * outStride);
            for (int x = 0; x < kWidth; ++x)
            {
                const uint32_t shown = static_cast<uint32_t>(XGetPixel(grab, x, y)) & 0xFFFFFF;
                outRow[x] = shown;
                differing += shown != (row[x] & 0xFFFFFF) ? 1 : 0;
            }
        }
        cairo_surface_mark_dirty(grabbed);
        EXPECT_EQ(differing, 0);
        EXPECT_EQ(cairo_surface_write_to_png(
                      grabbed, guitest::SnapshotPath("editor-x11-" + std::to_string(background)).c_str()),
                  CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(grabbed);
        XDestroyImage(grab);
        XDestroyWindow(display, window);
    }
    XCloseDisplay(display);
}

} // namespace
