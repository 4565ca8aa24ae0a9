#pragma once
// ZVBAUView: the view an Audio Unit host opens for the adaptor. It finds the ZVBAU behind
// the edited unit (property 64000), opens the wrapped effect's editor in the host's window
// through the effect's dispatcher, sizes its pane to the editor, idles and draws the editor
// from an event-loop timer and, in a window that does not composite, forwards mouse, wheel,
// key and draw events to the editor as VST requests. In a compositing window the editor's own
// host wrapper embeds the editor and takes its events; the view installs nothing there.
// No resource map is made current around the calls and no text engine is started: this window
// system has neither (the editor's resources and text are its own).
//
// Threads: everything on the host's main thread (timer, events, creation, destruction); the
// display-changed flag is set by the effect from any thread.

#include "au/ZVBAU.h"
#include "common/CommonLock.h"
#include "platform/ui/UiTypes.h"

#include <atomic>
#include <cstdint>

namespace zvbau
{

namespace ui = platform::ui;

// The VST virtual key of a host key code (0 for a key without one).
int32_t VirtualKeyOf(uint32_t keyCode);
// The VST modifier of a modifier word: one modifier held alone gives its bit, else 0.
int32_t VstModifierOf(uint32_t modifiers);

class ZVBAUView : public au::ViewBase
{
public:
    static constexpr double kNotificationIntervalSeconds = 0.1;
    static constexpr double kFirstIdleSeconds = 0.05;
    static constexpr double kIdleSeconds = 0.02;
    static constexpr uint32_t kLockSpinCount = 4000;

    explicit ZVBAUView(au::ComponentInstance* instance);
    ~ZVBAUView() override;

    OSStatus CreateUI(int16_t xOffset, int16_t yOffset) override;
    bool HandleEvent(const ui::Event& event) override;
    void UnitClosing() override;

    // The forwarded calls; each answers kEventNotHandledErr without unit, effect, pane or a
    // visible window. where is in window coordinates.
    OSStatus Mouse(ui::Point where);
    OSStatus Wheel(ui::Point where, int32_t delta);
    OSStatus Key(uint32_t keyCode, uint32_t character, uint32_t modifiers);
    OSStatus Draw();
    OSStatus Idle();

    bool IsEditorOpen() const { return m_editorOpen; }
    bool HostIsLogic() const { return m_hostIsLogic; }
    int32_t GetFocusDepth() const { return m_focusDepth.load(std::memory_order_relaxed); }

private:
    class Focus;

    static OSStatus StaticHandler(const ui::Event* event, void* userData);
    static void IdleTimer(ui::Timer* timer, void* userData);
    OSStatus HandleStatic(const ui::Event& event);
    bool CanForward() const;
    OSStatus OpenEditor(int16_t xOffset, int16_t yOffset);
    OSStatus InstallHandlers();
    void RemoveHandlers();
    OSStatus DrawFocused();
    intptr_t Dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float option = 0.0f) const;

    ZVBAU* m_adaptor = nullptr;
    vst::AEffect* m_effect = nullptr;
    bool m_editorOpen = false;
    bool m_registered = false;
    ui::Timer* m_idleTimer = nullptr;
    ui::EventHandler* m_paneHandler = nullptr;
    ui::EventHandler* m_windowHandler = nullptr;
    std::atomic<int32_t> m_focusDepth{0};
    bool m_hostIsLogic = false;
    int16_t m_xOffset = 0;
    int16_t m_yOffset = 0;
    int32_t m_editorWidth = 0;
    int32_t m_editorHeight = 0;
    CommonLockEx m_idleLock{true, kLockSpinCount};
    CommonLockEx m_drawLock{true, kLockSpinCount};
};

} // namespace zvbau
