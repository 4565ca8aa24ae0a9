/*
 * Runs a plug-in editor inside a host-made X11 window and reads its pixels back. The session's
 * constructor does all the opening, leaving m_open false at the first step that fails, and the
 * destructor releases whatever was made up to then. While open, Idle empties the host window's
 * queue and passes effEditIdle on, and Grab looks up the editor's child window and hands it to
 * GrabX11Window for conversion. RunEditor strings these together for one timed run with audio
 * between the idles, and leaves the cleanup to the session's scope.
 */
#include "tools/vst-host/VstEditorX11.h"

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/gui/x11/X11ErrorTrap.h"

#include <cairo.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace zvb::vsthost
{

// Each failure returns early but still leaves a constructed object, so the destructor runs and
// frees the display and window made so far. error is written only on failure; callers test
// IsOpen().
X11EditorSession::X11EditorSession(VstHost& host, std::string& error, int x, int y) : m_host(host)
{
    if ((host.Effect()->flags & platform::vst::effFlagsHasEditor) == 0)
    {
        error = "the plug-in has no editor";
        return;
    }
    platform::vst::ERect* rect = nullptr;
    if (host.Dispatch(platform::vst::effEditGetRect, 0, 0, &rect) == 0 || rect == nullptr)
    {
        error = "the editor gives no size";
        return;
    }
    // The size is the difference of the edges: left 10 and right 410 give a width of 400.
    m_width = rect->right - rect->left;
    m_height = rect->bottom - rect->top;
    if (m_width <= 0 || m_height <= 0)
    {
        error = "the editor's size is empty";
        return;
    }
    m_display = platform::gui::x11::OpenDisplayConnection();
    if (m_display == nullptr)
    {
        error = "no X display (is DISPLAY set?)";
        return;
    }
    const int screen = DefaultScreen(m_display);
    // The grab reads 8 bits of each of red, green and blue out of every pixel.
    if (DefaultDepth(m_display, screen) < 24)
    {
        error = "the X display has fewer than 24 bits per pixel";
        return;
    }
    m_parent =
        XCreateSimpleWindow(m_display, RootWindow(m_display, screen), x, y, static_cast<unsigned>(m_width),
                            static_cast<unsigned>(m_height), 0, 0, BlackPixel(m_display, screen));
    XStoreName(m_display, m_parent, "vst-host editor");
    // Must come before XMapWindow, or the Expose event awaited below could be missed and the wait
    // would not end.
    XSelectInput(m_display, m_parent, ExposureMask);
    XMapWindow(m_display, m_parent);
    XEvent event;
    do
        XWindowEvent(m_display, m_parent, ExposureMask, &event);
    while (event.type != Expose);
    // The id itself travels in the pointer argument; it is not the address of a variable holding
    // it.
    void* parent = reinterpret_cast<void*>(static_cast<std::uintptr_t>(m_parent));
    if (host.Dispatch(platform::vst::effEditOpen, 0, 0, parent) == 0)
    {
        error = "the editor did not open";
        return;
    }
    m_open = true;
}

X11EditorSession::~X11EditorSession()
{
    Close();
    if (m_display != nullptr)
    {
        if (m_parent != 0)
            XDestroyWindow(m_display, m_parent);
        XCloseDisplay(m_display);
    }
}

// Asks the server on each call, so the answer follows the editor creating or removing its window.
unsigned long X11EditorSession::GetChild() const
{
    if (m_display == nullptr || m_parent == 0)
        return 0;
    ::Window root = 0;
    ::Window up = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(m_display, m_parent, &root, &up, &children, &count) == 0)
        return 0;
    // XQueryTree lists children from the bottom of the stack up, so with several children this is
    // the lowest one.
    const unsigned long child = count > 0 ? children[0] : 0;
    if (children != nullptr)
        XFree(children);
    return child;
}

void X11EditorSession::Idle(int times)
{
    // m_open is tested before every round, so a session that failed to open or was closed never
    // reaches XPending, which needs a display.
    for (int i = 0; m_open && i < times; ++i)
    {
        // The host window's own events (the editor's child has a connection of its own).
        while (XPending(m_display) > 0)
        {
            XEvent event;
            XNextEvent(m_display, &event);
        }
        m_host.Dispatch(platform::vst::effEditIdle);
    }
}

void X11EditorSession::IdleFor(int milliseconds)
{
    // The deadline is checked before each round: 0 ms gives no idle at all, and a run may end up
    // to one round late.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (m_open && std::chrono::steady_clock::now() < end)
    {
        Idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
}

cairo_surface_t* GrabX11Window(Display* display, unsigned long window)
{
    // A window reaching past the screen's edge cannot be read (BadMatch), which Xlib's
    // default handler would answer by ending the process.
    platform::gui::x11::X11ErrorTrap trap(display);
    XWindowAttributes attributes{};
    if (window == 0 || XGetWindowAttributes(display, window, &attributes) == 0)
        return nullptr;
    // The size comes from the window's current attributes, so a child larger or smaller than the
    // host's window is still read whole.
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return nullptr;
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, attributes.width, attributes.height);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // The pixels are in the window's visual (5-6-5 on a 16-bit display): each channel is read
    // through its mask and widened to 8 bits, as the server shows it.
    const Visual* visual = attributes.visual;
    // Shifts the masked bits down and scales them to 0..255 with rounding. For red in 5-6-5 the
    // mask 0xF800 gives shift 11 and top 31, so a field of 16 becomes (16 * 255 + 15) / 31 = 132.
    // An 8-bit channel comes out unchanged. The test for a zero mask also keeps the loop from
    // searching for a bit that is not there.
    const auto channel = [](unsigned long pixel, unsigned long mask) -> uint32_t
    {
        if (mask == 0)
            return 0;
        int shift = 0;
        while (((mask >> shift) & 1u) == 0)
            ++shift;
        const unsigned long top = mask >> shift;
        return static_cast<uint32_t>((((pixel & mask) >> shift) * 255u + top / 2) / top);
    };
    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x)
        {
            const unsigned long value = XGetPixel(image, x, y);
            const uint32_t pixel = 0xFF000000u | channel(value, visual->red_mask) << 16 |
                                   channel(value, visual->green_mask) << 8 |
                                   channel(value, visual->blue_mask);
            // ARGB32 is a 32-bit word in the machine's byte order, so copying the whole word puts
            // the channels in the right place on either endianness.
            std::memcpy(data + y * stride + x * 4, &pixel, 4);
        }
    // Tells cairo that the pixels were changed behind its back, so that it does not use stale
    // cached content.
    cairo_surface_mark_dirty(surface);
    XDestroyImage(image);
    return surface;
}

// Without a child, GetChild gives 0 and GrabX11Window turns that into null.
cairo_surface_t* X11EditorSession::Grab() const
{
    return m_display != nullptr ? GrabX11Window(m_display, GetChild()) : nullptr;
}

bool X11EditorSession::SavePng(const std::string& path) const
{
    cairo_surface_t* image = Grab();
    if (image == nullptr)
        return false;
    const bool saved = cairo_surface_write_to_png(image, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(image);
    return saved;
}

void X11EditorSession::Close()
{
    if (!m_open)
        return;
    // Cleared first, so the destructor's later Close sends no second effEditClose.
    m_open = false;
    m_host.Dispatch(platform::vst::effEditClose);
}

// The session is a local, so each return below closes the editor and then the window. A failed
// opening has already filled in error.
bool RunEditor(VstHost& host, const EditorRun& run, const PlayBlock& play, std::string& error)
{
    X11EditorSession session(host, error, 0, 0);
    if (!session.IsOpen())
        return false;
    const auto frames = static_cast<std::size_t>(run.blockFrames);
    std::vector<float> silence(frames, 0.0f);
    std::vector<float> left(frames);
    std::vector<float> right(frames);
    // Both input channels share one silent buffer; the outputs are separate, and what play writes
    // there is dropped.
    float* inputs[2] = {silence.data(), silence.data()};
    float* outputs[2] = {left.data(), right.data()};
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(run.seconds);
    while (std::chrono::steady_clock::now() < end)
    {
        play(inputs, outputs, run.blockFrames);
        session.Idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
    // The editor's own connection may still be flushing: one more idle, then the grab's
    // round trip.
    session.Idle();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Saved while the session is open, since the grab needs the editor's child window.
    if (!session.SavePng(run.pngPath))
    {
        error = "cannot grab the window into " + run.pngPath;
        return false;
    }
    return true;
}

} // namespace zvb::vsthost
