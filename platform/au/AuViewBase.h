#pragma once
// The base of our unit views: the unit it edits, and the listener a host installs to hear
// of the user's gestures on the view's controls. Main thread.

#include "platform/au/AuTypes.h"

namespace platform::au
{

enum class ViewEventId : uint32_t
{
    MouseDownInControl = 0,
    MouseUpInControl = 1,
};

using ViewEventListenerProc = void (*)(void* userData, ComponentInstance* unit,
                                       const AudioUnitParameter* parameter, ViewEventId event,
                                       const void* eventParam);

class ViewBase
{
public:
    ViewBase();
    virtual ~ViewBase();
    ViewBase(const ViewBase&) = delete;
    ViewBase& operator=(const ViewBase&) = delete;

    void SetEditedUnit(ComponentInstance* unit) { m_unit = unit; }
    ComponentInstance* GetEditedUnit() const { return m_unit; }
    // The host's listener; a null proc removes it.
    void SetEventListener(ViewEventListenerProc proc, void* userData)
    {
        m_listener = proc;
        m_listenerUserData = userData;
    }

    // Tells the host's listener of the event, then every event listener of the unit of the
    // matching gesture (mouse down begins a parameter change, mouse up ends it).
    void TellListener(const AudioUnitParameter& parameter, ViewEventId event, const void* eventParam) const;

    // Whether the pointer is a view that exists now: what a unit is handed as its view comes
    // from outside and is checked before it is kept.
    static bool IsLive(const void* view);

    // Opens the view's interface at the offsets in the host's window.
    virtual OSStatus CreateUI(int16_t xOffset, int16_t yOffset) { return kNoErr; }

private:
    ComponentInstance* m_unit = nullptr;
    ViewEventListenerProc m_listener = nullptr;
    void* m_listenerUserData = nullptr;
};

} // namespace platform::au
