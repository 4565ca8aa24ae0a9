#pragma once
// ZVBEditorWrapper: what ties an editor to the window the host gives it. It turns the
// host's parent handle into a toolkit window through the process's window factory (the X11
// backend installs one; tests install a headless one), keeps the drawing focus with its
// nesting depth, the drawing offset, the idle timer and the in-idle flag.
//
// Two kinds of window. A self-timed one embeds the editor: its own timer drives the
// editor's idle every 15 ms, the process-wide embedded flag is set (and never cleared), so
// the effect ignores the host's idle requests from then on, and the forwarding calls below
// reach the editor. In a host-driven window nothing is embedded: the timer "runs" but its
// calls do nothing and the forwarding calls answer 0; the host drives the editor through
// effEditIdle and the editor's own calls. A window that takes the window system's events
// itself (X11) is host-driven too, but its clicks, wheel turns and keys reach the editor
// through the forwarding calls, and each host idle request first drains them (PumpEvents)
// and at its end shows what was drawn (Present). Main thread only.

#include <cstdint>

#include "platform/gui/GuiGeometry.h"
#include "platform/gui/GuiWindow.h"
#include "platform/vst/VstEditorBase.h"

namespace ZVBLibrary
{

// Makes (or finds) the toolkit window of width x height (the editor's rectangle) for the
// host's parent handle; null when it cannot.
// destroy is called with that window at detach (it may be null for windows not owned).
struct ZVBWindowFactory
{
    platform::gui::Window* (*create)(void* parent, int32_t width, int32_t height) = nullptr;
    void (*destroy)(platform::gui::Window* window) = nullptr;
};

class ZVBEditorWrapper : private platform::gui::WindowEventSink
{
public:
    // The process's factory; the default makes no window.
    static void SetWindowFactory(const ZVBWindowFactory& factory);
    // The process-wide embedded flag (kept by platform/vst, where the effect reads it).
    static void SetEmbedded();
    static bool IsEmbedded();
    // The toolkit's key event as the editor's key code (modifier byte 1 Shift, 2 Option,
    // 4 Control, 8 Command); false for a virtual key outside 0..255.
    static bool TranslateKey(const platform::gui::KeyEvent& event, platform::vst::VstKeyCode* key);

    explicit ZVBEditorWrapper(platform::vst::VstEditorBase* editor = nullptr) : m_editor(editor) {}
    ~ZVBEditorWrapper() override;
    ZVBEditorWrapper(const ZVBEditorWrapper&) = delete;
    ZVBEditorWrapper& operator=(const ZVBEditorWrapper&) = delete;

    // Attaches to the parent (detaching first); true when a window exists (embedded in it
    // or not).
    bool Attach(void* parent, int32_t width = 0, int32_t height = 0);
    // Stops the timer, lets the window go; whether the editor was embedded.
    bool Detach();
    platform::gui::Window* GetWindow() const { return m_window; }
    void* GetParent() const { return m_parent; }
    // Whether the editor is embedded in the current window (a self-timed one).
    bool IsEmbeddedHere() const { return m_embedded; }

    // The idle timer: the interval in milliseconds, 0 = stopped. A self-timed window runs
    // it; in a host-driven one it only counts as running.
    void StartIdleTimer(uint32_t milliseconds);
    void StopIdleTimer();
    uint32_t GetTimerInterval() const { return m_timerInterval; }
    // Whether a timer tick runs the editor's idle (false for host-driven windows).
    bool TimerDrivesIdle() const { return m_timerInterval != 0 && m_embedded; }

    // A window that takes the window system's events: delivers the pending ones without
    // blocking; Present shows what was drawn. Nothing for other windows.
    void PumpEvents();
    void Present();

    // Forwarding to the editor; nothing (0) while the editor is neither embedded nor in a
    // window that takes the window system's events.
    void Idle();
    void Draw(const platform::gui::Rect& area);
    bool Mouse(platform::gui::Point where);
    bool OnWheel(float distance);
    bool OnKeyDown(const platform::gui::KeyEvent& event);
    bool OnKeyUp(const platform::gui::KeyEvent& event);

    // The drawing focus: only the outermost begin saves the drawing state (origin and
    // clip) and sets the editor's (the scroll origin less the offset; the window's area
    // moved by the offset); only the outermost end restores it. Nothing happens without a
    // window.
    void FocusBegin();
    void FocusEnd();
    int32_t GetFocusDepth() const { return m_focusDepth; }
    // How often the outermost begin saved the state (for tests of the nesting).
    int32_t GetFocusSaveCount() const { return m_focusSaves; }
    platform::gui::Point GetFocusOrigin() const { return m_focusOrigin; }
    platform::gui::Rect GetFocusClip() const { return m_focusClip; }
    void SetOffset(platform::gui::Point offset) { m_offset = offset; }
    platform::gui::Point GetOffset() const { return m_offset; }
    void SetScrollOrigin(platform::gui::Point origin) { m_scrollOrigin = origin; }
    platform::gui::Point GetScrollOrigin() const { return m_scrollOrigin; }

    bool IsInIdle() const { return m_inIdle; }
    void SetInIdle(bool inIdle) { m_inIdle = inIdle; }

private:
    static void TimerTick(void* wrapper);
    // WindowEventSink.
    void OnWindowMouse(platform::gui::Point where) noexcept override;
    void OnWindowWheel(float distance) noexcept override;
    void OnWindowKey(const platform::gui::KeyEvent& key, bool down) noexcept override;
    void OnWindowMoved(platform::gui::Point offset) noexcept override;

    platform::vst::VstEditorBase* m_editor;
    platform::gui::Window* m_window = nullptr;
    void* m_parent = nullptr;
    bool m_embedded = false;
    bool m_forwarding = false;
    uint32_t m_timerInterval = 0;
    int32_t m_focusDepth = 0;
    int32_t m_focusSaves = 0;
    platform::gui::Point m_offset;
    platform::gui::Point m_scrollOrigin;
    platform::gui::Point m_focusOrigin;
    platform::gui::Rect m_focusClip;
    platform::gui::Point m_savedOrigin;
    platform::gui::Rect m_savedClip;
    bool m_inIdle = false;
};

} // namespace ZVBLibrary
