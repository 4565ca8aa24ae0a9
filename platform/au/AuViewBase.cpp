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
    static std::set<const void*> views;
    return views;
}

} // namespace

ViewBase::ViewBase()
{
    const std::lock_guard<std::mutex> hold(g_liveViewsLock);
    LiveViews().insert(this);
}

ViewBase::~ViewBase()
{
    const std::lock_guard<std::mutex> hold(g_liveViewsLock);
    LiveViews().erase(this);
}

bool ViewBase::IsLive(const void* view)
{
    const std::lock_guard<std::mutex> hold(g_liveViewsLock);
    return view && LiveViews().count(view) != 0;
}

void ViewBase::TellListener(const AudioUnitParameter& parameter, ViewEventId event,
                            const void* eventParam) const
{
    if (m_listener)
        m_listener(m_listenerUserData, m_unit, &parameter, event, eventParam);
    AudioUnitEvent gesture{};
    gesture.type = event == ViewEventId::MouseDownInControl ? EventType::BeginParameterChangeGesture
                                                            : EventType::EndParameterChangeGesture;
    gesture.argument.parameter = parameter;
    EventListenerNotify(gesture);
}

} // namespace platform::au
