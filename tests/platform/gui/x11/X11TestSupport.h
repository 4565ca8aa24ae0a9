#pragma once
// The user's and the host's side of the X11 tests: a connection of the test's own that makes
// parent windows as a host does, drives pointer and keys through XTest (so XQueryPointer
// sees them), reads windows back with XGetImage, and compares a grab with a headless image,
// writing actual, expected and diff PNGs into the build tree on a mismatch (and the grab on
// a match, for people to look at). A test without a display fails.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>

#include "platform/gui/GuiGeometry.h"
#include "tests/platform/gui/GuiTestSupport.h"

#include <cairo.h>

// Xlib last: its macros (None, Bool, Status) clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace x11test
{

using platform::gui::Point;

inline void Pause(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

class Server
{
public:
    Server() : display(XOpenDisplay(nullptr)) {}
    ~Server()
    {
        if (display != nullptr)
            XCloseDisplay(display);
    }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // A mapped top-level window as a host's editor window, at (x, y) on the screen.
    ::Window MakeParent(int width, int height, int x = 40, int y = 40)
    {
        const int screen = DefaultScreen(display);
        const ::Window window =
            XCreateSimpleWindow(display, RootWindow(display, screen), x, y, static_cast<unsigned>(width),
                                static_cast<unsigned>(height), 0, 0, BlackPixel(display, screen));
        XSelectInput(display, window, ExposureMask);
        XMapWindow(display, window);
        XEvent event;
        do
            XWindowEvent(display, window, ExposureMask, &event);
        while (event.type != Expose);
        return window;
    }
    void Destroy(::Window window)
    {
        XDestroyWindow(display, window);
        XSync(display, False);
    }

    // Pointer at a point of a window, buttons, keys; each waits for the server.
    void MoveTo(::Window window, Point p)
    {
        int x = 0;
        int y = 0;
        ::Window child = 0;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), p.x, p.y, &x, &y, &child);
        XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
        XSync(display, False);
    }
    void Button(unsigned button, bool down)
    {
        XTestFakeButtonEvent(display, button, down ? True : False, CurrentTime);
        XSync(display, False);
    }
    void Key(KeySym symbol, bool down)
    {
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, symbol), down ? True : False, CurrentTime);
        XSync(display, False);
    }
    void Type(KeySym symbol)
    {
        Key(symbol, true);
        Key(symbol, false);
    }

    // The window's pixels as an ARGB32 image (opaque), or null.
    cairo_surface_t* Grab(::Window window, int width, int height)
    {
        XSync(display, False);
        XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), AllPlanes, ZPixmap);
        if (image == nullptr)
            return nullptr;
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const uint32_t pixel =
                    0xFF000000u | (static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu);
                std::memcpy(data + y * stride + x * 4, &pixel, 4);
            }
        cairo_surface_mark_dirty(surface);
        XDestroyImage(image);
        return surface;
    }

    Display* display;
};

// Equal RGB everywhere (the window shows the image laid over black, as the editor's opaque
// background is).
inline ::testing::AssertionResult SameImage(cairo_surface_t* actual, cairo_surface_t* expected,
                                            const std::string& name)
{
    if (actual == nullptr || expected == nullptr)
        return ::testing::AssertionFailure() << "no image";
    cairo_surface_flush(actual);
    cairo_surface_flush(expected);
    const int width = cairo_image_surface_get_width(expected);
    const int height = cairo_image_surface_get_height(expected);
    if (cairo_image_surface_get_width(actual) != width || cairo_image_surface_get_height(actual) != height)
        return ::testing::AssertionFailure() << "sizes differ";
    cairo_surface_t* diff = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    unsigned char* d = cairo_image_surface_get_data(diff);
    const unsigned char* a = cairo_image_surface_get_data(actual);
    const unsigned char* e = cairo_image_surface_get_data(expected);
    const int sa = cairo_image_surface_get_stride(actual);
    const int se = cairo_image_surface_get_stride(expected);
    const int sd = cairo_image_surface_get_stride(diff);
    int different = 0;
    Point first(-1, -1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            uint32_t pa = 0;
            uint32_t pe = 0;
            std::memcpy(&pa, a + y * sa + x * 4, 4);
            std::memcpy(&pe, e + y * se + x * 4, 4);
            const bool same = (pa & 0xFFFFFFu) == (pe & 0xFFFFFFu);
            const uint32_t marked = same ? 0xFF000000u | ((pe & 0xFCFCFCu) >> 2) : 0xFFFF00FFu;
            std::memcpy(d + y * sd + x * 4, &marked, 4);
            if (!same && different++ == 0)
                first = Point(x, y);
        }
    cairo_surface_mark_dirty(diff);
    cairo_surface_write_to_png(actual, guitest::SnapshotPath(name + "-x11").c_str());
    if (different != 0)
    {
        cairo_surface_write_to_png(expected, guitest::SnapshotPath(name + "-expected").c_str());
        cairo_surface_write_to_png(diff, guitest::SnapshotPath(name + "-diff").c_str());
    }
    cairo_surface_destroy(diff);
    if (different == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << different << " pixels differ, the first at (" << first.x << ", "
                                         << first.y << "); see " << guitest::SnapshotPath(name + "-diff");
}

} // namespace x11test
