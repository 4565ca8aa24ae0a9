#pragma once
// Our own window-system interface for views that a host shows in its windows: windows with
// their attributes and drawing context, panes at a position in a window, event handlers
// installed for lists of (class, kind), events carrying what their kind needs, timers on the
// host's event loop and the name of the host's process.
//
// A host implements the Services table and hands it to the views it opens; a view calls
// only through it. Everything in the table is called on the host's main thread. The records
// here cross a library boundary: C layouts, pointer-sized handles, cairo (a system library)
// for pixels.

#include <cstddef>
#include <cstdint>

typedef struct _cairo cairo_t;

namespace platform::ui
{

using OSStatus = int32_t;

inline constexpr OSStatus kNoErr = 0;
inline constexpr OSStatus kParamErr = -50;
inline constexpr OSStatus kEventNotHandledErr = -9874;
inline constexpr OSStatus kEventParameterNotFoundErr = -9870;

constexpr uint32_t FourCC(const char (&code)[5])
{
    return (static_cast<uint32_t>(static_cast<unsigned char>(code[0])) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(code[1])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(code[2])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(code[3]));
}

// Window attributes.
inline constexpr uint32_t kWindowCompositingAttribute = 1u << 19;

// Event classes and the kinds views use.
inline constexpr uint32_t kEventClassMouse = FourCC("mous");
inline constexpr uint32_t kEventClassKeyboard = FourCC("keyb");
inline constexpr uint32_t kEventClassControl = FourCC("cntl");

inline constexpr uint32_t kEventMouseDown = 1;
inline constexpr uint32_t kEventMouseUp = 2;
inline constexpr uint32_t kEventMouseMoved = 5;
inline constexpr uint32_t kEventMouseDragged = 6;
inline constexpr uint32_t kEventMouseWheelMoved = 10;

inline constexpr uint32_t kEventRawKeyDown = 1;
inline constexpr uint32_t kEventRawKeyRepeat = 2;
inline constexpr uint32_t kEventRawKeyUp = 3;

inline constexpr uint32_t kEventControlHit = 1;
inline constexpr uint32_t kEventControlHitTest = 3;
inline constexpr uint32_t kEventControlDraw = 4;
inline constexpr uint32_t kEventControlContextualMenuClick = 12;
inline constexpr uint32_t kEventControlClick = 13;
inline constexpr uint32_t kEventControlTrack = 51;
inline constexpr uint32_t kEventControlValueFieldChanged = 151;
inline constexpr uint32_t kEventControlDispose = 1001;

// Modifier bits of a key or mouse event.
inline constexpr uint32_t kCmdKey = 0x100;
inline constexpr uint32_t kShiftKey = 0x200;
inline constexpr uint32_t kAlphaLock = 0x400;
inline constexpr uint32_t kOptionKey = 0x800;
inline constexpr uint32_t kControlKey = 0x1000;

// Key codes of a keyboard event: the host's virtual key numbers, the same numbers the
// editor's key table translates (an X11 host maps its keysyms into them).
inline constexpr uint32_t kKeyCodeDelete = 51;
inline constexpr uint32_t kKeyCodeEscape = 53;
inline constexpr uint32_t kKeyCodeLeftArrow = 123;
inline constexpr uint32_t kKeyCodeRightArrow = 124;
inline constexpr uint32_t kKeyCodeDownArrow = 125;
inline constexpr uint32_t kKeyCodeUpArrow = 126;
// A key without a number here (a letter, a digit): the event carries only its character.
inline constexpr uint32_t kKeyCodeNone = 0xffff;

struct Point
{
    int32_t x;
    int32_t y;
};

struct Rect
{
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

struct EventTypeSpec
{
    uint32_t eventClass;
    uint32_t eventKind;
};

// Which parameters an event carries.
inline constexpr uint32_t kParamMouseLocation = 1u << 0; // window coordinates
inline constexpr uint32_t kParamWheelDelta = 1u << 1;
inline constexpr uint32_t kParamKeyCode = 1u << 2;
inline constexpr uint32_t kParamCharacter = 1u << 3;
inline constexpr uint32_t kParamModifiers = 1u << 4;
inline constexpr uint32_t kParamDrawArea = 1u << 5;

struct Event
{
    uint32_t eventClass;
    uint32_t eventKind;
    uint32_t parameters; // kParam... bits: which of the fields below hold something
    Point mouseLocation;
    int32_t wheelDelta;
    uint32_t keyCode;
    uint32_t character;
    uint32_t modifiers;
    Rect drawArea;
};

// Opaque handles of the host.
struct Window;
struct Pane;
struct EventHandler;
struct Timer;

// A handler answers kEventNotHandledErr to let the next handler (and then the pane's window)
// see the event.
using EventHandlerProc = OSStatus (*)(const Event* event, void* userData);
using TimerProc = void (*)(Timer* timer, void* userData);

struct Services
{
    void* context;
    // Whether the handle is a window of this host that exists now.
    bool (*isWindow)(void* context, const Window* window);
    uint32_t (*windowAttributes)(void* context, Window* window);
    bool (*isWindowVisible)(void* context, Window* window);
    // What a plug-in editor is opened with to show itself in the window.
    void* (*editorHandle)(void* context, Window* window);
    // The window's drawing context, origin at the window's top-left, while the window lives.
    cairo_t* (*windowContext)(void* context, Window* window);
    // A pane at the bounds (window coordinates); null when it cannot be made.
    Pane* (*createPane)(void* context, Window* window, Rect bounds);
    void (*setPaneSize)(void* context, Pane* pane, int32_t width, int32_t height);
    void (*disposePane)(void* context, Pane* pane);
    // target: a window or a pane of this host.
    OSStatus (*installHandler)(void* context, void* target, const EventTypeSpec* types, uint32_t count,
                               EventHandlerProc proc, void* userData, EventHandler** handler);
    void (*removeHandler)(void* context, EventHandler* handler);
    // Delivers the event to the target's handlers, then (for a pane) to its window's.
    OSStatus (*sendEvent)(void* context, void* target, const Event* event);
    // First fire after delaySeconds, then every intervalSeconds (0: once).
    OSStatus (*installTimer)(void* context, double delaySeconds, double intervalSeconds, TimerProc proc,
                             void* userData, Timer** timer);
    void (*setTimerNextFire)(void* context, Timer* timer, double seconds);
    void (*removeTimer)(void* context, Timer* timer);
    // Writes the process name (NUL-terminated, cut to size); answers its full length.
    size_t (*processName)(void* context, char* text, size_t size);
};

} // namespace platform::ui
