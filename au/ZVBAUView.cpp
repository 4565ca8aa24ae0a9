#include "au/ZVBAUView.h"

#include "platform/ui/UiFocus.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace zvbau
{

namespace
{

// The wheel request of the effect (index, value; the option carries the delta).
constexpr int32_t kWheelRequest = vst::VstFourCC('s', 't', 'C', 'A');
constexpr intptr_t kWheelSelector = vst::VstFourCC('W', 'h', 'e', 'e');

// The editor answers this when CreateUI cannot show it; the host then shows its own view.
constexpr OSStatus kErrNoEditor = au::kErrFailedInitialization;
// Another view of the unit shows the editor already.
constexpr OSStatus kErrEditorShown = au::kErrInitialized;

// Non-compositing windows: the events of the pane and of the window, by host kind.
constexpr ui::EventTypeSpec kPaneEvents[] = {
    {ui::kEventClassMouse, ui::kEventMouseWheelMoved},
    {ui::kEventClassControl, ui::kEventControlClick},
    {ui::kEventClassControl, ui::kEventControlContextualMenuClick},
    {ui::kEventClassControl, ui::kEventControlDispose},
    {ui::kEventClassControl, ui::kEventControlDraw},
};
constexpr ui::EventTypeSpec kWindowEvents[] = {{ui::kEventClassKeyboard, ui::kEventRawKeyDown}};
constexpr ui::EventTypeSpec kLogicPaneEvents[] = {
    {ui::kEventClassControl, ui::kEventControlDraw},
    {ui::kEventClassControl, ui::kEventControlHit},
    {ui::kEventClassControl, ui::kEventControlTrack},
    {ui::kEventClassControl, ui::kEventControlDispose},
};
constexpr ui::EventTypeSpec kLogicWindowEvents[] = {
    {ui::kEventClassMouse, ui::kEventMouseUp},
    {ui::kEventClassKeyboard, ui::kEventRawKeyDown},
};

bool Has(const ui::Event& event, uint32_t parameters)
{
    return (event.parameters & parameters) == parameters;
}

} // namespace

int32_t VirtualKeyOf(uint32_t keyCode)
{
    switch (keyCode)
    {
    case ui::kKeyCodeLeftArrow:
        return 11;
    case ui::kKeyCodeRightArrow:
        return 13;
    case ui::kKeyCodeDownArrow:
        return 14;
    case ui::kKeyCodeUpArrow:
        return 12;
    case ui::kKeyCodeDelete:
        return 1;
    default:
        return 0;
    }
}

int32_t VstModifierOf(uint32_t modifiers)
{
    switch (modifiers & (ui::kShiftKey | ui::kOptionKey | ui::kControlKey | ui::kCmdKey))
    {
    case ui::kShiftKey:
        return 1;
    case ui::kOptionKey:
        return 2;
    case ui::kControlKey:
        return 4;
    case ui::kCmdKey:
        return 8;
    default:
        return 0;
    }
}

// The drawing focus around every call into the editor: the window's context with its origin
// at the view and its clip at the editor's bounds, given back as it was at the end.
class ZVBAUView::Focus
{
public:
    explicit Focus(ZVBAUView& view)
        : m_view(view),
          m_focus(view.Ui()->windowContext(view.Ui()->context, view.GetWindow()),
                  ui::Point{view.m_xOffset, view.m_yOffset}, view.m_editorWidth, view.m_editorHeight)
    {
        m_view.m_focusDepth.fetch_add(1, std::memory_order_relaxed);
    }
    ~Focus() { m_view.m_focusDepth.fetch_sub(1, std::memory_order_relaxed); }
    Focus(const Focus&) = delete;
    Focus& operator=(const Focus&) = delete;

private:
    ZVBAUView& m_view;
    ui::DrawingFocus m_focus;
};

ZVBAUView::ZVBAUView(au::ComponentInstance* instance) : au::ViewBase(instance)
{
    SetNotificationInterval(kNotificationIntervalSeconds);
    const ui::Services* services = Ui();
    if (!services)
        return;
    char name[256] = {};
    services->processName(services->context, name, sizeof(name));
    m_hostIsLogic = std::strstr(name, "Logic ") != nullptr;
    // First after 0.05 s; each fire then sets the next one 0.02 s ahead.
    services->installTimer(services->context, kFirstIdleSeconds, kFirstIdleSeconds, IdleTimer, this,
                           &m_idleTimer);
}

ZVBAUView::~ZVBAUView()
{
    const ui::Services* services = Ui();
    if (services && m_idleTimer)
        services->removeTimer(services->context, m_idleTimer);
    m_idleTimer = nullptr;
    RemoveHandlers();
    if (m_adaptor)
    {
        if (m_effect && m_editorOpen)
            Dispatch(vst::effEditClose, 0, 0, services->editorHandle(services->context, GetWindow()));
        if (m_registered)
            m_adaptor->ForgetView(this);
    }
}

intptr_t ZVBAUView::Dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float option) const
{
    return m_effect->dispatcher(m_effect, opcode, index, value, ptr, option);
}

OSStatus ZVBAUView::CreateUI(int16_t xOffset, int16_t yOffset)
{
    if (m_adaptor)
        return kErrEditorShown;
    au::ComponentInstance* unit = GetEditedUnit();
    if (!unit || !unit->calls || !unit->calls->getProperty)
        return au::kParamErr;
    // The answer comes from outside: a pointer-sized buffer, and only an adaptor of this library
    // that stands behind this very unit is kept.
    void* answer = nullptr;
    uint32_t size = sizeof(answer);
    const OSStatus status =
        unit->calls->getProperty(unit, kPropertyAdaptor, au::kScopeGlobal, 0, &answer, &size);
    if (status != au::kNoErr)
        return status;
    if (size != sizeof(answer) || !ZVBAU::IsLive(answer))
        return au::kErrInvalidPropertyValue;
    auto* adaptor = static_cast<ZVBAU*>(answer);
    if (adaptor->GetComponentInstance() != unit)
        return au::kErrInvalidPropertyValue;
    if (!adaptor->GetEffect())
        return au::kErrUninitialized;
    // One editor, one view: a second view of the unit would open the open editor again.
    if (const au::ViewBase* shown = adaptor->GetShowingView(); shown && shown != this)
        return kErrEditorShown;
    m_adaptor = adaptor;
    m_effect = adaptor->GetEffect();
    m_xOffset = xOffset;
    m_yOffset = yOffset;
    const OSStatus opened = OpenEditor(xOffset, yOffset);
    if (opened != au::kNoErr)
    {
        if (m_registered)
            m_adaptor->ForgetView(this);
        m_registered = false;
        m_adaptor = nullptr;
        m_effect = nullptr;
    }
    return opened;
}

OSStatus ZVBAUView::OpenEditor(int16_t xOffset, int16_t yOffset)
{
    m_adaptor->RegisterView(this);
    m_registered = true;
    vst::ERect* rect = nullptr;
    Dispatch(vst::effEditGetRect, 0, 0, &rect);
    if (!rect)
        return kErrNoEditor;
    const vst::ERect bounds = *rect;
    const ui::Services* services = Ui();
    if (Dispatch(vst::effEditOpen, 0, 0, services->editorHandle(services->context, GetWindow())) == 0)
        return kErrNoEditor;
    m_editorOpen = true;
    m_editorWidth = std::max(0, bounds.right - bounds.left);
    m_editorHeight = std::max(0, bounds.bottom - bounds.top);
    services->setPaneSize(services->context, GetPane(), m_editorWidth, m_editorHeight);
    if (IsCompositing())
        return au::kNoErr; // the editor's host wrapper embeds the editor and takes its events
    const OSStatus installed = InstallHandlers();
    if (installed != au::kNoErr)
    {
        RemoveHandlers();
        Dispatch(vst::effEditClose, 0, 0, services->editorHandle(services->context, GetWindow()));
        m_editorOpen = false;
    }
    return installed;
}

OSStatus ZVBAUView::InstallHandlers()
{
    const ui::Services* services = Ui();
    if (m_hostIsLogic)
    {
        const OSStatus pane = RegisterEventHandler(GetPane(), kLogicPaneEvents, std::size(kLogicPaneEvents));
        if (pane != au::kNoErr)
            return pane;
        return services->installHandler(services->context, GetWindow(), kLogicWindowEvents,
                                        std::size(kLogicWindowEvents), StaticHandler, this, &m_windowHandler);
    }
    const OSStatus pane =
        services->installHandler(services->context, GetPane(), kPaneEvents, std::size(kPaneEvents),
                                 StaticHandler, this, &m_paneHandler);
    if (pane != au::kNoErr)
        return pane;
    return services->installHandler(services->context, GetWindow(), kWindowEvents, std::size(kWindowEvents),
                                    StaticHandler, this, &m_windowHandler);
}

void ZVBAUView::RemoveHandlers()
{
    const ui::Services* services = Ui();
    if (!services)
        return;
    if (m_paneHandler)
        services->removeHandler(services->context, m_paneHandler);
    if (m_windowHandler)
        services->removeHandler(services->context, m_windowHandler);
    m_paneHandler = nullptr;
    m_windowHandler = nullptr;
}

void ZVBAUView::UnitClosing()
{
    // The unit's close deletes the effect and its editor: nothing of them is touched again.
    m_adaptor = nullptr;
    m_effect = nullptr;
    m_editorOpen = false;
    m_registered = false;
    au::ViewBase::UnitClosing();
}

bool ZVBAUView::CanForward() const
{
    return GetEditedUnit() && m_effect && m_editorOpen && GetPane() && IsWindowVisible();
}

OSStatus ZVBAUView::Mouse(ui::Point where)
{
    // The editor's frame lies at the view's origin: the point goes in its coordinates, which a
    // point far right of or below a view at a negative offset would overflow.
    const int64_t x = int64_t{where.x} - m_xOffset;
    const int64_t y = int64_t{where.y} - m_yOffset;
    if (!CanForward() || x < 0 || y < 0 || x > INT32_MAX || y > INT32_MAX)
        return au::kEventNotHandledErr;
    {
        Focus focus(*this);
        Dispatch(vst::effEditMouse, static_cast<int32_t>(x), static_cast<intptr_t>(y));
    }
    RedrawPane();
    return au::kNoErr;
}

OSStatus ZVBAUView::Wheel(ui::Point where, int32_t delta)
{
    if (!CanForward() || where.x < m_xOffset || where.y < m_yOffset)
        return au::kEventNotHandledErr;
    Focus focus(*this);
    // The effect answers 1 when it took the step; anything else leaves the wheel to the host.
    return Dispatch(vst::effVendorSpecific, kWheelRequest, kWheelSelector, nullptr,
                    static_cast<float>(delta)) == 1
               ? au::kNoErr
               : au::kEventNotHandledErr;
}

OSStatus ZVBAUView::Key(uint32_t keyCode, uint32_t character, uint32_t modifiers)
{
    if (!CanForward())
        return au::kEventNotHandledErr;
    Focus focus(*this);
    return Dispatch(vst::effEditKeyDown, static_cast<int32_t>(character), VirtualKeyOf(keyCode), nullptr,
                    static_cast<float>(VstModifierOf(modifiers))) == 1
               ? au::kNoErr
               : au::kEventNotHandledErr;
}

OSStatus ZVBAUView::Draw()
{
    if (!CanForward())
        return au::kEventNotHandledErr;
    CommonLockGuard guard(&m_drawLock);
    if (!guard.TryLock() || !m_idleTimer)
        return au::kNoErr; // this turn is skipped
    Focus focus(*this);
    return DrawFocused();
}

OSStatus ZVBAUView::DrawFocused()
{
    vst::ERect* rect = nullptr;
    Dispatch(vst::effEditGetRect, 0, 0, &rect);
    if (!rect)
        return au::kNoErr; // no editor to draw
    vst::ERect area = *rect;
    Dispatch(vst::effEditDraw, 0, 0, &area);
    return au::kNoErr;
}

OSStatus ZVBAUView::Idle()
{
    CommonLockGuard guard(&m_idleLock);
    if (!guard.TryLock())
        return au::kNoErr;
    if (!m_adaptor || !CanForward())
        return au::kEventNotHandledErr;
    Focus focus(*this);
    Dispatch(vst::effEditIdle);
    // The flag is set by the effect from any thread; a change racing the clear shows next time.
    if (m_adaptor && m_adaptor->DisplayChanged().exchange(false, std::memory_order_acq_rel))
        Draw();
    return au::kNoErr;
}

void ZVBAUView::IdleTimer(ui::Timer* timer, void* userData)
{
    auto* view = static_cast<ZVBAUView*>(userData);
    try
    {
        view->Idle();
    }
    catch (...)
    {
        // Nothing is thrown into the host's event loop.
    }
    if (const ui::Services* services = view->Ui())
        services->setTimerNextFire(services->context, timer, kIdleSeconds);
}

OSStatus ZVBAUView::StaticHandler(const ui::Event* event, void* userData)
{
    try
    {
        auto* view = static_cast<ZVBAUView*>(userData);
        return view && event ? view->HandleStatic(*event) : au::kEventNotHandledErr;
    }
    catch (...)
    {
        return au::kEventNotHandledErr;
    }
}

OSStatus ZVBAUView::HandleStatic(const ui::Event& event)
{
    if (!GetPane() || !GetWindow() || !m_effect)
        return au::kEventNotHandledErr;
    if (event.eventClass == ui::kEventClassKeyboard && event.eventKind == ui::kEventRawKeyDown)
    {
        if (!Has(event, ui::kParamKeyCode | ui::kParamCharacter | ui::kParamModifiers))
            return au::kEventNotHandledErr;
        return Key(event.keyCode, event.character, event.modifiers);
    }
    if (event.eventClass == ui::kEventClassControl)
    {
        switch (event.eventKind)
        {
        case ui::kEventControlContextualMenuClick:
        case ui::kEventControlClick:
            return Has(event, ui::kParamMouseLocation) ? Mouse(event.mouseLocation) : au::kEventNotHandledErr;
        case ui::kEventControlDraw:
            Draw();
            return au::kNoErr;
        default:
            return au::kEventNotHandledErr;
        }
    }
    if (event.eventClass == ui::kEventClassMouse && event.eventKind == ui::kEventMouseWheelMoved)
        return Has(event, ui::kParamMouseLocation | ui::kParamWheelDelta)
                   ? Wheel(event.mouseLocation, event.wheelDelta)
                   : au::kEventNotHandledErr;
    return au::kEventNotHandledErr;
}

bool ZVBAUView::HandleEvent(const ui::Event& event)
{
    if (!m_hostIsLogic)
        return true;
    if (event.eventClass != ui::kEventClassControl)
        return false;
    switch (event.eventKind)
    {
    case ui::kEventControlHit:
    case ui::kEventControlClick:
    case ui::kEventControlTrack:
    case ui::kEventControlValueFieldChanged:
        if (!Has(event, ui::kParamMouseLocation))
            return false;
        Mouse(event.mouseLocation);
        return true;
    case ui::kEventControlDraw:
        Draw();
        return true;
    default:
        return false;
    }
}

} // namespace zvbau
