#include "platform/au/AuViewBase.h"

namespace platform::au
{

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
