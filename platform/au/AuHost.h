#pragma once
// The host side of our Audio Unit interface: a plug-in library opened by path, a unit opened
// through its component entry with typed calls, and the host services a unit calls back.
// Parameter sets and notifications that a unit makes, from any thread, are queued without
// blocking and handed to the host's listeners by DispatchEvents on the host's main thread.

#include "platform/au/AuQueue.h"
#include "platform/au/AuTypes.h"
#include "platform/au/AuViewBase.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::au
{

struct QueuedEvent
{
    AudioUnitEvent event;
    float value; // the new value of a parameter-value change
};

// Events of units for the host's main thread: any thread pushes, the main thread pops.
using EventQueue = BoundedQueue<QueuedEvent>;

// A shared library of units, open while the object lives.
class PluginLibrary
{
public:
    // Null, with the loader's message in error, when the library does not load.
    static std::unique_ptr<PluginLibrary> Load(const std::string& path, std::string& error);
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    // The exported component entry of that name, or null.
    ComponentEntry Entry(const char* name) const;
    // The exported view component entry of that name, or null.
    ViewComponentEntry ViewEntry(const char* name) const;

private:
    explicit PluginLibrary(void* handle) : m_handle(handle) {}
    void* m_handle;
};

// One open unit. Main thread, except Render and MidiEvent (the render thread) and
// SetParameter (any thread).
class HostUnit
{
public:
    using EventListener = std::function<void(const QueuedEvent&)>;

    // Null, with the entry's answer in status, when the unit does not open.
    static std::unique_ptr<HostUnit> Open(ComponentEntry entry, OSStatus* status = nullptr,
                                          size_t eventCapacity = 4096);
    ~HostUnit();
    HostUnit(const HostUnit&) = delete;
    HostUnit& operator=(const HostUnit&) = delete;

    ComponentInstance* Instance() { return &m_instance; }
    const ComponentDescription& Description() const { return m_instance.description; }

    OSStatus Initialize();
    OSStatus Uninitialize();
    OSStatus GetPropertyInfo(PropertyId id, Scope scope, Element element, uint32_t* size, bool* writable);
    OSStatus GetProperty(PropertyId id, Scope scope, Element element, void* data, uint32_t* size);
    OSStatus SetProperty(PropertyId id, Scope scope, Element element, const void* data, uint32_t size);
    template <typename T> OSStatus Get(PropertyId id, Scope scope, Element element, T& value)
    {
        uint32_t size = sizeof(T);
        return GetProperty(id, scope, element, &value, &size);
    }
    template <typename T> OSStatus Set(PropertyId id, Scope scope, Element element, const T& value)
    {
        return SetProperty(id, scope, element, &value, sizeof(T));
    }
    OSStatus GetParameter(ParameterId id, Scope scope, Element element, float& value);
    OSStatus SetParameter(ParameterId id, Scope scope, Element element, float value, uint32_t offset = 0);
    OSStatus Render(uint32_t& actionFlags, const TimeStamp& timeStamp, uint32_t bus, uint32_t frames,
                    AudioBufferList& data);
    OSStatus Reset(Scope scope = kScopeGlobal, Element element = 0);
    OSStatus MidiEvent(uint32_t status, uint32_t data1, uint32_t data2, uint32_t offsetFrames);

    // Queues a property-change event whenever the unit announces the property.
    OSStatus ListenToProperty(PropertyId id);
    void AddEventListener(EventListener listener) { m_listeners.push_back(std::move(listener)); }
    // Main thread: hands every queued event to the listeners; answers how many there were.
    size_t DispatchEvents();
    const EventQueue& Events() const { return m_events; }

private:
    explicit HostUnit(size_t eventCapacity);
    static OSStatus ParameterSetService(void* context, const AudioUnitParameter* parameter, float value,
                                        uint32_t offset);
    static OSStatus EventNotifyService(void* context, const AudioUnitEvent* event);
    static void PropertyListener(void* refCon, ComponentInstance* unit, PropertyId id, Scope scope,
                                 Element element);

    ComponentEntry m_entry = nullptr;
    ComponentInstance m_instance{};
    HostServices m_services{};
    EventQueue m_events;
    std::vector<EventListener> m_listeners;
    std::vector<PropertyId> m_listened;
};

// One open view component, shown in the windows of the host's window system. Main thread.
class HostView
{
public:
    // Null, with the entry's answer in status, when the view does not open.
    static std::unique_ptr<HostView> Open(ViewComponentEntry entry, const ui::Services* ui,
                                          OSStatus* status = nullptr);
    // Closes the view.
    ~HostView();
    HostView(const HostView&) = delete;
    HostView& operator=(const HostView&) = delete;

    ComponentInstance* Instance() { return &m_instance; }
    // The view as its library made it (for tests in the same program).
    ViewBase* Object() const { return static_cast<ViewBase*>(m_instance.storage); }

    OSStatus CreateUI(ComponentInstance* unit, ui::Window* window, int16_t xOffset, int16_t yOffset);
    OSStatus SetEventListener(ViewEventListenerProc proc, void* userData);
    OSStatus Call(int32_t selector, const ViewSelectorParams* params);

private:
    HostView() = default;
    ViewComponentEntry m_entry = nullptr;
    ComponentInstance m_instance{};
    HostServices m_services{};
};

// A buffer list of its own: channels buffers of frames floats each.
class OwnedBufferList
{
public:
    OwnedBufferList(uint32_t channels, uint32_t frames);
    AudioBufferList& List() { return *reinterpret_cast<AudioBufferList*>(m_record.data()); }
    float* Channel(uint32_t channel) { return m_samples[channel].data(); }
    // Sets every buffer's byte size for frames (at most the frames made).
    void SetFrames(uint32_t frames);

private:
    std::vector<std::max_align_t> m_record;
    std::vector<std::vector<float>> m_samples;
};

} // namespace platform::au
