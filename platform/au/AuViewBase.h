#pragma once
// The base of our unit views: the view component's instance, the unit it edits, the host's
// window it shows in with the pane it owns there, the host's window system, and the listener
// a host installs to hear of the user's gestures on the view's controls. Main thread.

#include "platform/au/AuTypes.h"
#include "platform/ui/UiTypes.h"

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

// Selectors of a view component beside open and close.
inline constexpr int32_t kViewCreateSelect = 1;           // editedUnit, window, xOffset, yOffset
inline constexpr int32_t kViewSetEventListenerSelect = 2; // listener, listenerUserData

struct ViewSelectorParams
{
    ComponentInstance* editedUnit;
    ui::Window* window;
    int16_t xOffset;
    int16_t yOffset;
    ViewEventListenerProc listener;
    void* listenerUserData;
};

// A view component's exported entry: open (-1) makes the view, close (-2) deletes it, the
// selectors above take their parameters; any other answers kBadComponentSelector.
using ViewComponentEntry = OSStatus (*)(ComponentInstance* instance, int32_t selector,
                                        const ViewSelectorParams* params);

class ViewBase
{
public:
    explicit ViewBase(ComponentInstance* instance = nullptr);
    virtual ~ViewBase();
    ViewBase(const ViewBase&) = delete;
    ViewBase& operator=(const ViewBase&) = delete;

    // Runs once after construction, before the view is handed to the host.
    virtual void PostConstructor() {}

    ComponentInstance* GetComponentInstance() const { return m_instance; }
    void SetEditedUnit(ComponentInstance* unit) { m_unit = unit; }
    ComponentInstance* GetEditedUnit() const { return m_unit; }
    // The host's window system (null when the host offers none), window and the view's pane.
    const ui::Services* Ui() const { return m_ui; }
    ui::Window* GetWindow() const { return m_window; }
    ui::Pane* GetPane() const { return m_pane; }
    // Whether the window composites its views (they embed themselves); false without window.
    bool IsCompositing() const;
    bool IsWindowVisible() const;
    // How often, in seconds, the view wants to hear of parameter changes.
    void SetNotificationInterval(double seconds) { m_notificationIntervalSeconds = seconds; }
    double GetNotificationInterval() const { return m_notificationIntervalSeconds; }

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

    // The create selector: checks the window, makes the pane at the offsets in it and runs
    // CreateUI; a failure disposes the pane and answers the error.
    OSStatus DispatchCreate(ComponentInstance* unit, ui::Window* window, int16_t xOffset, int16_t yOffset);

    // Opens the view's interface at the offsets in the host's window (pane made).
    virtual OSStatus CreateUI(int16_t xOffset, int16_t yOffset) { return kNoErr; }
    // Events of the handler that RegisterEventHandler installs: true when handled.
    virtual bool HandleEvent(const ui::Event& event) { return false; }
    // The edited unit is going away: the view forgets it and everything of it.
    virtual void UnitClosing() { m_unit = nullptr; }

protected:
    // Installs the base's handler, which calls HandleEvent, on the target for the types.
    OSStatus RegisterEventHandler(void* target, const ui::EventTypeSpec* types, uint32_t count);
    // Sends the pane a control-draw event.
    void RedrawPane() const;

private:
    static OSStatus BaseHandler(const ui::Event* event, void* userData);

    ComponentInstance* m_instance;
    const ui::Services* m_ui = nullptr;
    ComponentInstance* m_unit = nullptr;
    ui::Window* m_window = nullptr;
    ui::Pane* m_pane = nullptr;
    ui::EventHandler* m_baseHandler = nullptr;
    double m_notificationIntervalSeconds = 0.0;
    ViewEventListenerProc m_listener = nullptr;
    void* m_listenerUserData = nullptr;
};

// The body of a view component's entry for a view class: open makes the view (construction
// and PostConstructor guarded: a failure answers its code and stores nothing) and keeps it as
// the instance's storage; close deletes it; the selectors go to the view.
template <typename View>
OSStatus ViewEntryFor(ComponentInstance* instance, int32_t selector,
                      const ViewSelectorParams* params) noexcept
{
    if (!instance)
        return kParamErr;
    if (selector == kComponentOpenSelect)
    {
        if (instance->storage)
            return kParamErr;
        View* view = nullptr;
        if (const OSStatus made = ConstructGuarded(instance, view); made != kNoErr)
            return made;
        instance->storage = static_cast<ViewBase*>(view);
        return kNoErr;
    }
    auto* view = static_cast<ViewBase*>(instance->storage);
    if (selector == kComponentCloseSelect)
    {
        delete view;
        instance->storage = nullptr;
        return kNoErr;
    }
    if (selector != kViewCreateSelect && selector != kViewSetEventListenerSelect)
        return kBadComponentSelector;
    if (!view || !params)
        return kParamErr;
    if (selector == kViewSetEventListenerSelect)
    {
        view->SetEventListener(params->listener, params->listenerUserData);
        return kNoErr;
    }
    return view->DispatchCreate(params->editedUnit, params->window, params->xOffset, params->yOffset);
}

} // namespace platform::au
