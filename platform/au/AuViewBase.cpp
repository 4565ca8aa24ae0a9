/*
 * Hosts a plug-in view inside a window through the table of UI calls taken from the component
 * instance. Creation makes a pane, lets the derived class fill it through CreateUI, and undoes
 * everything if that fails. Window events come back through a static handler that forwards them to
 * the object, and control gestures go out to a listener and as parameter events. A locked set of
 * addresses records which views exist.
 */
#include "platform/au/AuViewBase.h"

#include <mutex>
#include <set>

namespace platform::au
{

namespace
{

std::mutex g_liveViewsLock;

std::set<const void*>& LiveViews()
{
    // Built on first use, so a view constructed during static initialisation still finds a ready
    // set.
    static std::set<const void*> views;
    return views;
}

} // namespace

ViewBase::ViewBase(ComponentInstance* instance) : m_instance(instance)
{
    if (instance && instance->host)
        m_ui = instance->host->ui;
    const std::lock_guard<std::mutex> hold(g_liveViewsLock);
    LiveViews().insert(this);
}

ViewBase::~ViewBase()
{
    // The handler goes before the pane because it was installed with this object as its user data.
    if (m_ui && m_baseHandler)
        m_ui->removeHandler(m_ui->context, m_baseHandler);
    if (m_ui && m_pane)
        m_ui->disposePane(m_ui->context, m_pane);
    const std::lock_guard<std::mutex> hold(g_liveViewsLock);
    LiveViews().erase(this);
}

bool ViewBase::IsLive(const void* view)
{
    const std::lock_guard<std::mutex> hold(g_liveViewsLock);
    // Only the address is compared, never dereferenced, so a pointer to a deleted view may be
    // passed.
    return view && LiveViews().count(view) != 0;
}

bool ViewBase::IsCompositing() const
{
    return m_ui && m_window &&
           (m_ui->windowAttributes(m_ui->context, m_window) & ui::kWindowCompositingAttribute) != 0;
}

bool ViewBase::IsWindowVisible() const
{
    return m_ui && m_window && m_ui->isWindowVisible(m_ui->context, m_window);
}

OSStatus ViewBase::DispatchCreate(ComponentInstance* unit, ui::Window* window, int16_t xOffset,
                                  int16_t yOffset)
{
    if (!m_ui || !unit || !window || m_pane || !m_ui->isWindow(m_ui->context, window))
        return kParamErr;
    ui::Pane* pane = m_ui->createPane(m_ui->context, window, ui::Rect{xOffset, yOffset, xOffset, yOffset});
    if (!pane)
        return kMemFullErr;
    // Set before CreateUI runs, so that it can already use the unit, window and pane.
    m_unit = unit;
    m_window = window;
    m_pane = pane;
    OSStatus status = kErrFailedInitialization;
    try
    {
        status = CreateUI(xOffset, yOffset);
    }
    catch (OSStatus code)
    {
        // A thrown kNoErr still becomes a failure, so an exception cannot pass for success.
        status = code != kNoErr ? code : kErrFailedInitialization;
    }
    catch (...)
    {
        status = kErrFailedInitialization;
    }
    if (status != kNoErr)
    {
        if (m_baseHandler)
            m_ui->removeHandler(m_ui->context, m_baseHandler);
        m_baseHandler = nullptr;
        m_ui->disposePane(m_ui->context, m_pane);
        // A null pane lets DispatchCreate be tried again and keeps the destructor from disposing
        // it twice.
        m_pane = nullptr;
        m_window = nullptr;
        m_unit = nullptr;
    }
    return status;
}

OSStatus ViewBase::RegisterEventHandler(void* target, const ui::EventTypeSpec* types, uint32_t count)
{
    if (!m_ui || m_baseHandler)
        return kParamErr;
    return m_ui->installHandler(m_ui->context, target, types, count, BaseHandler, this, &m_baseHandler);
}

OSStatus ViewBase::BaseHandler(const ui::Event* event, void* userData)
{
    try
    {
        return event && static_cast<ViewBase*>(userData)->HandleEvent(*event) ? kNoErr : kEventNotHandledErr;
    }
    catch (...)
    {
        // Exceptions stop here and the event counts as not handled.
        return kEventNotHandledErr;
    }
}

void ViewBase::RedrawPane() const
{
    if (!m_ui || !m_pane)
        return;
    ui::Event draw{};
    draw.eventClass = ui::kEventClassControl;
    draw.eventKind = ui::kEventControlDraw;
    m_ui->sendEvent(m_ui->context, m_pane, &draw);
}

void ViewBase::TellListener(const AudioUnitParameter& parameter, ViewEventId event,
                            const void* eventParam) const
{
    if (m_listener)
        m_listener(m_listenerUserData, m_unit, &parameter, event, eventParam);
    AudioUnitEvent gesture{};
    // Every event other than MouseDownInControl ends the gesture.
    gesture.type = event == ViewEventId::MouseDownInControl ? EventType::BeginParameterChangeGesture
                                                            : EventType::EndParameterChangeGesture;
    gesture.argument.parameter = parameter;
    EventListenerNotify(gesture);
}

} // namespace platform::au
