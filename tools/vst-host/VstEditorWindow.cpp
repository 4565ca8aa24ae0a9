/*
 * Shows a plug-in's editor in an X11 window of the host's own for a set time and saves what it
 * drew as a PNG. RunEditor asks for the editor's size before touching the display, waits until its
 * window is mapped, then gives the window's id to the plug-in as parent. A loop alternates one
 * audio block, the host window's events and an idle call, and WriteGrab then copies the pixels
 * through a cairo image. Once the editor has been asked to open, success and failure share one
 * teardown: editor, window, connection.
 */
#include "tools/vst-host/VstEditorWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace zvb::vsthost
{

namespace
{

using namespace platform::vst;

// The sleep after each round; the real period is longer by the time that play and the idle call
// take.
constexpr auto kIdleInterval = std::chrono::milliseconds(15);

// Handles the host window's own events; the editor's child window has its own connection.
void DrainEvents(Display* display)
{
    // XNextEvent blocks on an empty queue, so it is called only while XPending counts something.
    while (XPending(display) > 0)
    {
        XEvent event;
        XNextEvent(display, &event);
    }
}

// Blocks until the server reports the window mapped; Expose events stay queued for DrainEvents.
void WaitMapped(Display* display, Window window)
{
    for (;;)
    {
        XEvent event;
        XWindowEvent(display, window, StructureNotifyMask, &event);
        if (event.type == MapNotify)
            return;
    }
}

// The window's pixels (its children's included) as a PNG.
bool WriteGrab(Display* display, Window window, int width, int height, const std::string& path)
{
    XImage* image = XGetImage(display, window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // Rows are found by cairo's stride in bytes, which may exceed width * 4.
    for (int y = 0; y < height; ++y)
    {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        // The low 24 bits are kept and alpha is forced to opaque: 0x00336699 becomes 0xFF336699.
        for (int x = 0; x < width; ++x)
            row[x] = 0xFF000000u | (uint32_t(XGetPixel(image, x, y)) & 0x00FFFFFFu);
    }
    cairo_surface_mark_dirty(surface);
    XDestroyImage(image);
    const bool written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}

} // namespace

bool RunEditor(VstHost& host, const EditorRun& run, const PlayBlock& play, std::string& error)
{
    ERect* rect = nullptr;
    if (host.Dispatch(effEditGetRect, 0, 0, &rect) == 0 || rect == nullptr)
    {
        error = "the plug-in has no editor";
        return false;
    }
    const int width = rect->right - rect->left;
    const int height = rect->bottom - rect->top;
    if (width <= 0 || height <= 0)
    {
        error = "the editor's rectangle is empty";
        return false;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
    {
        error = "no X display";
        return false;
    }
    const int screen = DefaultScreen(display);
    if (DefaultDepth(display, screen) < 24)
    {
        XCloseDisplay(display);
        error = "the X display has fewer than 24 bits per pixel";
        return false;
    }
    const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, unsigned(width),
                                              unsigned(height), 0, 0, BlackPixel(display, screen));
    XStoreName(display, window, "vst-host editor");
    // Selected before mapping: otherwise MapNotify would not be delivered and WaitMapped would
    // wait forever.
    XSelectInput(display, window, StructureNotifyMask | ExposureMask);
    XMapWindow(display, window);
    WaitMapped(display, window);
    // A round trip, so the server knows the window before the plug-in uses its id from another
    // connection.
    XSync(display, False);

    bool ok = host.Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(static_cast<uintptr_t>(window))) != 0;
    if (!ok)
        error = "the editor does not open on the host's window";
    if (ok)
    {
        std::vector<float> silence(size_t(run.blockFrames), 0.0f);
        std::vector<float> left(size_t(run.blockFrames)), right(size_t(run.blockFrames));
        float* inputs[2] = {silence.data(), silence.data()};
        float* outputs[2] = {left.data(), right.data()};
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(run.seconds);
        while (std::chrono::steady_clock::now() < end)
        {
            play(inputs, outputs, run.blockFrames);
            DrainEvents(display);
            host.Dispatch(effEditIdle);
            std::this_thread::sleep_for(kIdleInterval);
        }
        // The editor's own connection may still be flushing: one more idle and a round trip.
        host.Dispatch(effEditIdle);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        XSync(display, False);
        // Grabbed before effEditClose, while the editor's window is still there.
        ok = WriteGrab(display, window, width, height, run.pngPath);
        if (!ok)
            error = "cannot grab the window into " + run.pngPath;
    }
    host.Dispatch(effEditClose);
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    return ok;
}

} // namespace zvb::vsthost
