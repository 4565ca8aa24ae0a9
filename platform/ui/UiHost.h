#pragma once
// The host side of our window-system interface: windows drawn into ARGB32 images, panes,
// handler lists with their (class, kind) types, event delivery (a pane's handlers, then its
// window's), timers on a clock that only AdvanceClock moves, and a settable process name.
// What our test host and tests give the views they open. Main thread only.

#include "platform/ui/UiTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace platform::ui
{

class HostUi
{
public:
    HostUi();
    ~HostUi();
    HostUi(const HostUi&) = delete;
    HostUi& operator=(const HostUi&) = delete;

    const Services* GetServices() const { return &m_services; }

    // A visible window of the size with the attributes. editorHandle is what an editor is
    // opened with (null: the window itself, for editors that draw through the window).
    Window* CreateWindow(int32_t width, int32_t height, uint32_t attributes, void* editorHandle = nullptr);
    // Disposes the window with its panes and their handlers.
    void DisposeWindow(Window* window);
    void SetVisible(Window* window, bool visible);
    // The window's image (ARGB32), flushed.
    cairo_surface_t* GetImage(Window* window) const;
    // 0xAARRGGBB of a pixel; 0 outside.
    uint32_t GetPixel(Window* window, int32_t x, int32_t y) const;
    bool SavePng(Window* window, const std::string& path) const;

    std::vector<Pane*> PanesOf(Window* window) const;
    Rect PaneBounds(Pane* pane) const;
    // Makes the next panes fail (a host out of resources).
    void SetPanesFail(bool fail) { m_panesFail = fail; }

    // The (class, kind) lists installed on a target, one list per handler.
    std::vector<std::vector<EventTypeSpec>> HandlersOn(void* target) const;
    size_t HandlerCount() const;

    OSStatus Send(void* target, const Event& event) { return SendEvent(this, target, &event); }

    // Microseconds since the host started.
    uint64_t NowMicroseconds() const { return m_nowMicroseconds; }
    // Moves the clock, firing every timer that falls due on the way, in time order.
    void AdvanceClock(uint64_t microseconds);
    size_t TimerCount() const;

    void SetProcessName(const std::string& name) { m_processName = name; }

private:
    struct WindowRecord;
    struct PaneRecord;
    struct HandlerRecord;
    struct TimerRecord;

    WindowRecord* FindWindow(const void* window) const;
    PaneRecord* FindPane(const void* pane) const;
    void RemoveHandlersOn(const void* target);

    static bool IsWindow(void* context, const Window* window);
    static uint32_t WindowAttributes(void* context, Window* window);
    static bool IsWindowVisible(void* context, Window* window);
    static void* EditorHandle(void* context, Window* window);
    static cairo_t* WindowContext(void* context, Window* window);
    static Pane* CreatePane(void* context, Window* window, Rect bounds);
    static void SetPaneSize(void* context, Pane* pane, int32_t width, int32_t height);
    static void DisposePane(void* context, Pane* pane);
    static OSStatus InstallHandler(void* context, void* target, const EventTypeSpec* types, uint32_t count,
                                   EventHandlerProc proc, void* userData, EventHandler** handler);
    static void RemoveHandler(void* context, EventHandler* handler);
    static OSStatus SendEvent(void* context, void* target, const Event* event);
    static OSStatus InstallTimer(void* context, double delaySeconds, double intervalSeconds, TimerProc proc,
                                 void* userData, Timer** timer);
    static void SetTimerNextFire(void* context, Timer* timer, double seconds);
    static void RemoveTimer(void* context, Timer* timer);
    static size_t ProcessName(void* context, char* text, size_t size);

    Services m_services{};
    std::vector<std::unique_ptr<WindowRecord>> m_windows;
    std::vector<std::unique_ptr<PaneRecord>> m_panes;
    std::vector<std::unique_ptr<HandlerRecord>> m_handlers;
    std::vector<std::unique_ptr<TimerRecord>> m_timers;
    uint64_t m_nowMicroseconds = 0;
    bool m_panesFail = false;
    std::string m_processName;
};

} // namespace platform::ui
