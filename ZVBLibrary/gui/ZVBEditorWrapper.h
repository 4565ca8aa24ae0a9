#pragma once
// ZVBEditorWrapper: what ties an editor to the window the host gives it. It turns the
// host's parent handle into a toolkit window through the process's window factory (the X11
// backend installs one; tests install a headless one), keeps the drawing focus with its
// nesting depth, the drawing offset, the idle timer and the in-idle flag. Two kinds of
// window: self-timed ones run the idle timer themselves; host-driven ones (the embedded
// case) keep the timer "running" but its ticks do nothing, the host's effEditIdle drives
// the editor instead. Main thread only.

#include <cstdint>

#include "platform/gui/GuiGeometry.h"
#include "platform/gui/GuiWindow.h"

namespace ZVBLibrary
{

// Makes (or finds) the toolkit window for the host's parent handle; null when it cannot.
// destroy is called with that window at detach (it may be null for windows not owned).
struct ZVBWindowFactory
{
    platform::gui::Window* (*create)(void* parent) = nullptr;
    void (*destroy)(platform::gui::Window* window) = nullptr;
};

class ZVBEditorWrapper
{
public:
    // The process's factory; the default makes no window.
    static void SetWindowFactory(const ZVBWindowFactory& factory);
    // Set once a host-driven window was attached in this process; never cleared, since
    // such a host keeps calling effEditIdle for every editor of the process.
    static void SetEmbedded();
    static bool IsEmbedded();

    ZVBEditorWrapper() = default;
    ~ZVBEditorWrapper();
    ZVBEditorWrapper(const ZVBEditorWrapper&) = delete;
    ZVBEditorWrapper& operator=(const ZVBEditorWrapper&) = delete;

    // Attaches to the parent (detaching first); true when a window exists.
    bool Attach(void* parent);
    void Detach();
    platform::gui::Window* GetWindow() const { return m_window; }
    void* GetParent() const { return m_parent; }

    // The idle timer: the interval in milliseconds, 0 = stopped.
    void StartIdleTimer(uint32_t milliseconds);
    void StopIdleTimer() { m_timerInterval = 0; }
    uint32_t GetTimerInterval() const { return m_timerInterval; }
    // Whether a timer tick should run the editor's idle (false for host-driven windows).
    bool TimerDrivesIdle() const { return m_timerInterval != 0 && !IsEmbedded(); }

    // The drawing focus: only the outermost begin saves the state, only the outermost
    // end restores it. Nothing happens without a window.
    void FocusBegin();
    void FocusEnd();
    int32_t GetFocusDepth() const { return m_focusDepth; }
    void SetOffset(platform::gui::Point offset) { m_offset = offset; }
    platform::gui::Point GetOffset() const { return m_offset; }

    bool IsInIdle() const { return m_inIdle; }
    void SetInIdle(bool inIdle) { m_inIdle = inIdle; }

private:
    platform::gui::Window* m_window = nullptr;
    void* m_parent = nullptr;
    uint32_t m_timerInterval = 0;
    int32_t m_focusDepth = 0;
    platform::gui::Point m_offset;
    bool m_inIdle = false;
};

} // namespace ZVBLibrary
