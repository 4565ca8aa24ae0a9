#pragma once
// The window interface every backend implements (headless for tests, X11 for hosts).
// The editor always paints into the window's client-side ARGB32 image; a backend only
// shows that image, so two backends give the same pixels for the same events.
// All operations are called on the editor's (main) thread.

#include <cstdint>

#include "platform/gui/GuiGeometry.h"

typedef struct _cairo_surface cairo_surface_t;

namespace platform::gui
{

class DrawContext;

// Mouse button word of the toolkit.
enum MouseButtons : int32_t
{
    kLButton = 1,
    kMButton = 2,
    kRButton = 4,
    kShift = 8,
    kControl = 16,
    kAlt = 32,
    kApple = 64,
};

struct KeyEvent
{
    int32_t character = 0;  // the typed character (UTF-32), 0 for none
    int32_t virtualKey = 0; // a VirtualKey below, 0 for a plain character
    int32_t modifiers = 0;  // kShift, kControl, kAlt, kApple
};

enum VirtualKey : int32_t
{
    kKeyNone = 0,
    kKeyBack = 1,
    kKeyTab = 2,
    kKeyReturn = 4,
    kKeyEscape = 6,
    kKeySpace = 7,
    kKeyLeft = 11,
    kKeyUp = 12,
    kKeyRight = 13,
    kKeyDown = 14,
    kKeyDelete = 22,
    kKeyEnter = 19,
};

// What a window delivers; the frame implements it. None of these lets an exception out.
class WindowClient
{
public:
    // Paint the area (frame coordinates) into the context.
    virtual void OnPaint(DrawContext& context, const Rect& area) noexcept = 0;
    virtual void OnMouseDown(DrawContext& context, Point where, int32_t buttons) noexcept = 0;
    // Wheel turn in steps (positive away from the user); true when consumed.
    virtual bool OnWheel(DrawContext& context, Point where, float distance) noexcept = 0;
    // 1 when consumed, -1 when not.
    virtual int32_t OnKeyDown(const KeyEvent& key) noexcept = 0;
    // The periodic update pass (the host's idle).
    virtual void OnIdle(DrawContext& context) noexcept = 0;

protected:
    ~WindowClient() = default;
};

// What a window that takes its events from the window system itself (X11) hands on: the
// editor's host wrapper implements it, so clicks, wheel turns and keys reach the editor the
// way the host's own editor calls do. None of these lets an exception out.
class WindowEventSink
{
public:
    // A press at the point (frame coordinates); the window's button word holds the buttons.
    virtual void OnWindowMouse(Point where) noexcept = 0;
    // Wheel steps at the window's pointer (positive away from the user).
    virtual void OnWindowWheel(float distance) noexcept = 0;
    virtual void OnWindowKey(const KeyEvent& key, bool down) noexcept = 0;
    // The window was moved within its parent.
    virtual void OnWindowMoved(Point offset) noexcept = 0;

protected:
    virtual ~WindowEventSink() = default;
};

class Window
{
public:
    virtual ~Window() = default;

    // The client sees this window's events; null detaches.
    virtual void SetClient(WindowClient* client) = 0;
    // The ARGB32 image everything is drawn into, of the client area's size.
    virtual cairo_surface_t* GetImage() = 0;
    virtual int32_t GetWidth() const = 0;
    virtual int32_t GetHeight() const = 0;
    // Marks an area as changed; the backend repaints it through the client.
    virtual void Invalidate(const Rect& area) = 0;
    // Pointer position in frame coordinates and the current button word (kLButton ...).
    virtual Point GetPointer() const = 0;
    virtual int32_t GetButtons() const = 0;
    // Whether the window is the active (highlighted) one.
    virtual bool IsHighlighted() const = 0;
    // The client area's top-left corner in screen (global) coordinates.
    virtual Point GetScreenOrigin() const = 0;
    // Monotonic milliseconds since an arbitrary origin; 64 bits, so it never wraps.
    virtual uint64_t NowMilliseconds() const = 0;
    virtual uint32_t GetDoubleClickMilliseconds() const = 0;
    // Tool-tip service: a tag with the text whose top-left corner is at the point in
    // screen coordinates; showing again replaces the tag.
    virtual void ShowToolTip(Point screenTopLeft, const char* text) = 0;
    virtual void HideToolTip() = 0;

    // A self-timed window runs a repeating timer of its own (on the editor's thread) and so
    // drives the editor's idle; the others leave the idle to the host's requests.
    using TimerTick = void (*)(void* data);
    virtual bool IsSelfTimed() const { return false; }
    // Calls tick(data) every interval milliseconds until StopTimer, replacing an earlier
    // timer; false when the window has no timer of its own.
    virtual bool StartTimer(uint32_t intervalMilliseconds, TimerTick tick, void* data) { return false; }
    virtual void StopTimer() {}

    // A window that takes the window system's events itself: the host's idle request first
    // delivers what is pending (DispatchEvents, never blocking) to the sink, runs the
    // editor's idle, then shows what was drawn (Present).
    virtual bool TakesSystemEvents() const { return false; }
    virtual void SetEventSink(WindowEventSink* /*sink*/) {}
    virtual void DispatchEvents() {}
    virtual void Present() {}
    // The editor's new size, after the host was asked to make room for it.
    virtual void SetSize(int32_t /*width*/, int32_t /*height*/) {}
    // The handle dialogs take as their parent (DialogServices.h): the window system's id of
    // the window; the object's own address for windows without one.
    virtual std::uintptr_t GetSystemHandle() const { return reinterpret_cast<std::uintptr_t>(this); }
};

} // namespace platform::gui
