#pragma once
// The editor's window on X11: a child of the host's parent window, on a Display connection
// of its own (so no event of a closed editor can ever arrive, and two editors never see
// each other's events). The editor draws into the same client-side ARGB32 image as on the
// headless backend; what changed is copied to the window through cairo-xlib, so the
// window's pixels equal the headless ones.
//
// A VST 2.x host on X11 offers no run loop to hang a timer on and the plug-in starts no
// thread: the host's idle request drains the pending events without blocking
// (DispatchEvents), runs the editor's idle, then shows what was drawn (Present). Pointer and
// buttons are read with XQueryPointer in each drain, the polled model of the controls.
//
// Every request runs inside an error trap (X11ErrorTrap.h). The window remembers when it
// was destroyed with its parent (many hosts destroy the parent before closing the editor)
// and then sends nothing more to the server. Main thread only.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/GuiWindow.h"

typedef struct _XDisplay Display;
typedef struct _cairo_surface cairo_surface_t;
union _XEvent;

namespace platform::gui::x11
{

class X11DialogServices;

class X11Window final : public Window
{
public:
    using XId = unsigned long; // an X11 resource id, as wide as Xlib's

    // Opens a connection to the display named by DISPLAY, checks the parent, makes the
    // child window of width x height at (0, 0) and maps it; null on any failure (no
    // display, parent 0, no window or beyond the range of window ids), with nothing left
    // behind.
    static X11Window* Create(std::uintptr_t parent, int32_t width, int32_t height);
    // Destroys the child unless it is gone already, closes the connection.
    ~X11Window() override;
    X11Window(const X11Window&) = delete;
    X11Window& operator=(const X11Window&) = delete;

    // Window.
    void SetClient(WindowClient* client) override;
    cairo_surface_t* GetImage() override { return m_image; }
    int32_t GetWidth() const override { return m_width; }
    int32_t GetHeight() const override { return m_height; }
    void Invalidate(const Rect& area) override;
    Point GetPointer() const override { return m_pointer; }
    int32_t GetButtons() const override { return m_buttons; }
    bool IsHighlighted() const override { return m_highlighted; }
    Point GetScreenOrigin() const override { return m_screenOrigin; }
    uint64_t NowMilliseconds() const override;
    uint32_t GetDoubleClickMilliseconds() const override { return 400; }
    void ShowToolTip(Point screenTopLeft, const char* text) override;
    void HideToolTip() override;
    bool TakesSystemEvents() const override { return true; }
    void SetEventSink(WindowEventSink* sink) override { m_sink = sink; }
    void DispatchEvents() override;
    void Present() override;
    void SetSize(int32_t width, int32_t height) override;
    std::uintptr_t GetSystemHandle() const override { return m_window; }

    // What tests look at.
    Display* GetDisplay() const { return m_display; }
    XId GetId() const { return m_window; }
    XId GetToolTipId() const { return m_tipWindow; }
    bool IsGone() const { return m_gone; }
    // A clock of the test's own in place of the monotonic one (null: the real clock).
    using Clock = uint64_t (*)();
    static void SetClockForTests(Clock clock);

private:
    X11Window(Display* display, XId parent, int32_t width, int32_t height);
    bool Build();
    void Handle(const _XEvent& event);
    void QueryState();
    bool QueryHighlighted();
    void PaintDamage();
    Rect ChangedSinceShown() const;
    void Copy(const Rect& area);
    void MakeImage();
    void DestroyToolTip();
    void PaintToolTip();
    void Release();

    Display* m_display;
    XId m_parent;
    XId m_window = 0;
    XId m_root = 0;
    int32_t m_width;
    int32_t m_height;
    cairo_surface_t* m_image = nullptr;
    cairo_surface_t* m_target = nullptr; // cairo-xlib surface of the window
    std::vector<uint32_t> m_shown;       // what the window shows, row after row
    bool m_shownValid = false;
    Rect m_damage;
    Rect m_exposed;
    bool m_painted = false;
    WindowClient* m_client = nullptr;
    WindowEventSink* m_sink = nullptr;
    Point m_pointer;
    int32_t m_buttons = 0;
    bool m_highlighted = true;
    bool m_focused = false;
    bool m_gone = false;
    Point m_screenOrigin;
    Point m_offset;
    XId m_tipWindow = 0;
    cairo_surface_t* m_tipImage = nullptr; // the tag's pixels, shown again after exposure
    std::unique_ptr<X11DialogServices> m_dialogs;
};

// The editor wrapper's window factory on X11: the host's parent pointer is an X11 window
// id, kept pointer-sized.
Window* CreateEditorWindow(void* parent, int32_t width, int32_t height);
void DestroyEditorWindow(Window* window);

} // namespace platform::gui::x11
