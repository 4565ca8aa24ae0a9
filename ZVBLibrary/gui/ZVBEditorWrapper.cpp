/*
 * Attach gets a window from the process's factory and settles two flags that the later calls
 * consult. The embedded flag lets timer ticks reach the editor's idle; the forwarding flag lets
 * drawing, clicks, wheel turns and keys through. Windows that take system events call back through
 * the sink, which uses the same forwarding calls as outside callers. Idle and drawing run inside a
 * focus bracket that sets origin and clip. Attach must come before StartIdleTimer, which does
 * nothing without a window, and Detach undoes everything in reverse.
 */
#include "ZVBLibrary/gui/ZVBEditorWrapper.h"

namespace ZVBLibrary
{

namespace gui = platform::gui;

namespace
{
// Shared by every wrapper. Detach destroys with the factory installed at that moment, so one
// replaced while a window is attached also receives that window.
ZVBWindowFactory g_factory;

// The toolkit's modifier bits and the editor key code's.
struct KeyModifier
{
    int32_t toolkit;
    unsigned char key;
};
constexpr KeyModifier kKeyModifiers[] = {
    {gui::kShift, 1}, {gui::kAlt, 2}, {gui::kApple, 4}, {gui::kControl, 8}};
} // namespace

void ZVBEditorWrapper::SetWindowFactory(const ZVBWindowFactory& factory)
{
    g_factory = factory;
}

void ZVBEditorWrapper::SetEmbedded()
{
    platform::vst::VstEditorBase::MarkEmbeddedInProcess();
}

bool ZVBEditorWrapper::IsEmbedded()
{
    return platform::vst::VstEditorBase::IsEmbeddedInProcess();
}

bool ZVBEditorWrapper::TranslateKey(const gui::KeyEvent& event, platform::vst::VstKeyCode* key)
{
    if (key == nullptr || event.virtualKey < 0 || event.virtualKey > 255)
        return false;
    *key = platform::vst::VstKeyCode();
    key->virt = static_cast<unsigned char>(event.virtualKey);
    // A virtual key wins over the character: only when the virtual key is 0 is the character
    // passed on.
    key->character = event.virtualKey != 0 ? 0 : event.character;
    // The bits are combined, so Shift with Alt adds 1 | 2 = 3.
    for (const KeyModifier& modifier : kKeyModifiers)
        if ((event.modifiers & modifier.toolkit) != 0)
            key->modifier = static_cast<unsigned char>(key->modifier | modifier.key);
    return true;
}

ZVBEditorWrapper::~ZVBEditorWrapper()
{
    Detach();
}

bool ZVBEditorWrapper::Attach(void* parent, int32_t width, int32_t height)
{
    Detach();
    if (parent == nullptr || g_factory.create == nullptr)
        return false;
    m_window = g_factory.create(parent, width, height);
    if (m_window == nullptr)
        return false;
    m_parent = parent;
    // The flags are settled before the sink is installed, so an event delivered from then on is
    // already forwarded.
    m_embedded = m_window->IsSelfTimed();
    if (m_embedded)
        SetEmbedded();
    m_forwarding = m_embedded || m_window->TakesSystemEvents();
    if (m_window->TakesSystemEvents())
        m_window->SetEventSink(this);
    return true;
}

bool ZVBEditorWrapper::Detach()
{
    // Must come first: StopIdleTimer needs both m_window and m_embedded to stop the window's
    // timer, and both are cleared below.
    StopIdleTimer();
    // A focus left open does not carry over to the next window; a late FocusEnd finds depth 0 and
    // returns.
    m_focusDepth = 0;
    const bool embedded = m_embedded;
    m_embedded = false;
    m_forwarding = false;
    // The sink is removed before the window is destroyed, so its teardown cannot call back into
    // this wrapper.
    if (m_window != nullptr && m_window->TakesSystemEvents())
        m_window->SetEventSink(nullptr);
    if (m_window != nullptr && g_factory.destroy != nullptr)
        g_factory.destroy(m_window);
    m_window = nullptr;
    m_parent = nullptr;
    return embedded;
}

void ZVBEditorWrapper::StartIdleTimer(uint32_t milliseconds)
{
    // A running timer keeps its interval; changing it takes StopIdleTimer first.
    if (m_window == nullptr || m_timerInterval != 0)
        return;
    m_timerInterval = milliseconds;
    if (m_embedded)
        m_window->StartTimer(milliseconds, &ZVBEditorWrapper::TimerTick, this);
}

void ZVBEditorWrapper::StopIdleTimer()
{
    if (m_window != nullptr && m_timerInterval != 0 && m_embedded)
        m_window->StopTimer();
    m_timerInterval = 0;
}

void ZVBEditorWrapper::TimerTick(void* wrapper)
{
    static_cast<ZVBEditorWrapper*>(wrapper)->Idle();
}

void ZVBEditorWrapper::Idle()
{
    if (!m_embedded || m_editor == nullptr)
        return;
    FocusBegin();
    m_editor->idle();
    FocusEnd();
}

void ZVBEditorWrapper::Draw(const gui::Rect& area)
{
    if (!m_forwarding || m_editor == nullptr)
        return;
    // The edges are clamped before the casts to 16 bits, which could otherwise wrap. ERect takes
    // top before left and bottom before right, unlike gui::Rect.
    const gui::Rect edges = area.Clamped16();
    platform::vst::ERect rect{static_cast<int16_t>(edges.top), static_cast<int16_t>(edges.left),
                              static_cast<int16_t>(edges.bottom), static_cast<int16_t>(edges.right)};
    FocusBegin();
    m_editor->draw(&rect);
    FocusEnd();
}

bool ZVBEditorWrapper::Mouse(gui::Point where)
{
    return m_forwarding && m_editor != nullptr && m_editor->mouse(where.x, where.y);
}

bool ZVBEditorWrapper::OnWheel(float distance)
{
    return m_forwarding && m_editor != nullptr && m_editor->onWheel(distance);
}

bool ZVBEditorWrapper::OnKeyDown(const gui::KeyEvent& event)
{
    platform::vst::VstKeyCode key;
    return m_forwarding && m_editor != nullptr && TranslateKey(event, &key) && m_editor->onKeyDown(key);
}

bool ZVBEditorWrapper::OnKeyUp(const gui::KeyEvent& event)
{
    platform::vst::VstKeyCode key;
    return m_forwarding && m_editor != nullptr && TranslateKey(event, &key) && m_editor->onKeyUp(key);
}

void ZVBEditorWrapper::PumpEvents()
{
    if (m_window != nullptr && m_window->TakesSystemEvents())
        m_window->DispatchEvents();
}

void ZVBEditorWrapper::Present()
{
    if (m_window != nullptr && m_window->TakesSystemEvents())
        m_window->Present();
}

void ZVBEditorWrapper::OnWindowMouse(gui::Point where) noexcept
{
    // The sink calls are noexcept, so an exception leaving the editor's handler would end the
    // process; it is dropped here.
    try
    {
        Mouse(where);
    }
    catch (...)
    {
    }
}

void ZVBEditorWrapper::OnWindowWheel(float distance) noexcept
{
    try
    {
        OnWheel(distance);
    }
    catch (...)
    {
    }
}

void ZVBEditorWrapper::OnWindowKey(const gui::KeyEvent& key, bool down) noexcept
{
    try
    {
        if (down)
            OnKeyDown(key);
        else
            OnKeyUp(key);
    }
    catch (...)
    {
    }
}

void ZVBEditorWrapper::OnWindowMoved(gui::Point offset) noexcept
{
    // A focus already open keeps its old origin and clip; the next outermost FocusBegin uses the
    // new offset.
    SetOffset(offset);
}

void ZVBEditorWrapper::FocusBegin()
{
    if (m_window == nullptr)
        return;
    if (++m_focusDepth != 1)
        return;
    ++m_focusSaves;
    m_savedOrigin = m_focusOrigin;
    m_savedClip = m_focusClip;
    // With offset (10, 20), scroll origin (0, 0) and a 200 x 100 window, the clip becomes (10, 20,
    // 210, 120) and the origin (-10, -20).
    m_focusClip = gui::Rect(0, 0, m_window->GetWidth(), m_window->GetHeight()).Offset(m_offset.x, m_offset.y);
    m_focusOrigin = gui::Point(m_scrollOrigin.x - m_offset.x, m_scrollOrigin.y - m_offset.y);
}

void ZVBEditorWrapper::FocusEnd()
{
    if (m_window == nullptr || m_focusDepth == 0)
        return;
    if (--m_focusDepth != 0)
        return;
    m_focusOrigin = m_savedOrigin;
    m_focusClip = m_savedClip;
}

} // namespace ZVBLibrary
