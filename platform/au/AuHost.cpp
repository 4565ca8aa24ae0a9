/*
 * Loads component libraries, opens units and views through their entry functions and forwards the
 * host's calls to them. Calls to a unit go through the table it filled at open, while calls to a
 * view go through its entry with a selector. In the other direction, a unit's callbacks find their
 * HostUnit through a context pointer and push events into m_events, where they wait for
 * DispatchEvents. A library must outlive the units and views opened from it, because their
 * destructors still call into its code.
 */
#include "platform/au/AuHost.h"

#include <dlfcn.h>

namespace platform::au
{

std::unique_ptr<PluginLibrary> PluginLibrary::Load(const std::string& path, std::string& error)
{
    // RTLD_LOCAL: two plug-ins' copies of our layers must not meet.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
    {
        // dlerror clears its message when read, so it is read once and kept; it may also be null.
        const char* message = dlerror();
        error = message ? message : "cannot load " + path;
        return nullptr;
    }
    return std::unique_ptr<PluginLibrary>(new PluginLibrary(handle));
}

PluginLibrary::~PluginLibrary()
{
    dlclose(m_handle);
}

ComponentEntry PluginLibrary::Entry(const char* name) const
{
    // A missing name gives null, which Open answers with kParamErr, so the result can be passed on
    // untested.
    return reinterpret_cast<ComponentEntry>(dlsym(m_handle, name));
}

ViewComponentEntry PluginLibrary::ViewEntry(const char* name) const
{
    return reinterpret_cast<ViewComponentEntry>(dlsym(m_handle, name));
}

HostUnit::HostUnit(size_t eventCapacity) : m_events(eventCapacity)
{
    // The unit keeps a path back to this object through context, so the object must stay at one
    // address while the unit is open.
    m_services = HostServices{this, ParameterSetService, EventNotifyService, nullptr};
    m_instance.host = &m_services;
}

std::unique_ptr<HostUnit> HostUnit::Open(ComponentEntry entry, OSStatus* status, size_t eventCapacity)
{
    if (!entry)
    {
        if (status)
            *status = kParamErr;
        return nullptr;
    }
    std::unique_ptr<HostUnit> unit(new HostUnit(eventCapacity));
    const OSStatus opened = entry(&unit->m_instance, kComponentOpenSelect);
    if (status)
        *status = opened;
    // Every later call goes through the table without a test, so an entry that succeeds but leaves
    // it null counts as a failure.
    if (opened != kNoErr || !unit->m_instance.calls)
    {
        if (opened == kNoErr && status)
            *status = kParamErr;
        return nullptr;
    }
    // Set only after success: the destructor takes a null m_entry to mean that there is nothing to
    // close.
    unit->m_entry = entry;
    return unit;
}

HostUnit::~HostUnit()
{
    if (!m_entry)
        return;
    // The listeners hold this as their refCon, so they go first; the close comes last because it
    // deletes the unit that the other calls need.
    for (PropertyId id : m_listened)
        m_instance.calls->removePropertyListener(&m_instance, id, PropertyListener, this);
    m_instance.calls->uninitialize(&m_instance);
    m_entry(&m_instance, kComponentCloseSelect);
}

OSStatus HostUnit::Initialize()
{
    return m_instance.calls->initialize(&m_instance);
}

OSStatus HostUnit::Uninitialize()
{
    return m_instance.calls->uninitialize(&m_instance);
}

OSStatus HostUnit::GetPropertyInfo(PropertyId id, Scope scope, Element element, uint32_t* size,
                                   bool* writable)
{
    return m_instance.calls->getPropertyInfo(&m_instance, id, scope, element, size, writable);
}

OSStatus HostUnit::GetProperty(PropertyId id, Scope scope, Element element, void* data, uint32_t* size)
{
    return m_instance.calls->getProperty(&m_instance, id, scope, element, data, size);
}

OSStatus HostUnit::SetProperty(PropertyId id, Scope scope, Element element, const void* data, uint32_t size)
{
    return m_instance.calls->setProperty(&m_instance, id, scope, element, data, size);
}

OSStatus HostUnit::GetParameter(ParameterId id, Scope scope, Element element, float& value)
{
    return m_instance.calls->getParameter(&m_instance, id, scope, element, &value);
}

// Goes straight to the unit and queues no event itself, unlike a set that arrives through
// ParameterSetService.
OSStatus HostUnit::SetParameter(ParameterId id, Scope scope, Element element, float value, uint32_t offset)
{
    return m_instance.calls->setParameter(&m_instance, id, scope, element, value, offset);
}

OSStatus HostUnit::Render(uint32_t& actionFlags, const TimeStamp& timeStamp, uint32_t bus, uint32_t frames,
                          AudioBufferList& data)
{
    return m_instance.calls->render(&m_instance, &actionFlags, &timeStamp, bus, frames, &data);
}

OSStatus HostUnit::Reset(Scope scope, Element element)
{
    return m_instance.calls->reset(&m_instance, scope, element);
}

OSStatus HostUnit::MidiEvent(uint32_t status, uint32_t data1, uint32_t data2, uint32_t offsetFrames)
{
    return m_instance.calls->midiEvent(&m_instance, status, data1, data2, offsetFrames);
}

OSStatus HostUnit::ListenToProperty(PropertyId id)
{
    const OSStatus status = m_instance.calls->addPropertyListener(&m_instance, id, PropertyListener, this);
    // One entry per accepted registration, so the destructor removes just as many as were added.
    if (status == kNoErr)
        m_listened.push_back(id);
    return status;
}

size_t HostUnit::DispatchEvents()
{
    size_t count = 0;
    QueuedEvent event{};
    // Runs until the queue is empty, so events that a listener causes are delivered and counted in
    // this same call. A listener must not add listeners, as that could reallocate the vector being
    // walked. Three events with two listeners answer 3, not 6.
    while (m_events.Pop(event))
    {
        ++count;
        for (const EventListener& listener : m_listeners)
            listener(event);
    }
    return count;
}

OSStatus HostUnit::ParameterSetService(void* context, const AudioUnitParameter* parameter, float value,
                                       uint32_t offset)
{
    if (!parameter || !parameter->unit || !parameter->unit->calls)
        return kParamErr;
    ComponentInstance* unit = parameter->unit;
    // The target is the unit named in the parameter, which need not be the one that context
    // belongs to.
    const OSStatus status = unit->calls->setParameter(unit, parameter->parameter, parameter->scope,
                                                      parameter->element, value, offset);
    if (status != kNoErr)
        return status;
    QueuedEvent event{};
    event.event.type = EventType::ParameterValueChange;
    event.event.argument.parameter = *parameter;
    event.value = value;
    // A full queue drops the event, yet the answer stays kNoErr because the unit has already taken
    // the value.
    static_cast<HostUnit*>(context)->m_events.Push(event);
    return kNoErr;
}

OSStatus HostUnit::EventNotifyService(void* context, const AudioUnitEvent* event)
{
    if (!event)
        return kParamErr;
    QueuedEvent queued{};
    queued.event = *event;
    // The event record has no room for a value, so it is read from the unit now, on the notifying
    // thread; without a usable unit it stays 0, as it does for gestures.
    if (event->type == EventType::ParameterValueChange)
    {
        const AudioUnitParameter& parameter = event->argument.parameter;
        if (parameter.unit && parameter.unit->calls)
            parameter.unit->calls->getParameter(parameter.unit, parameter.parameter, parameter.scope,
                                                parameter.element, &queued.value);
    }
    static_cast<HostUnit*>(context)->m_events.Push(queued);
    return kNoErr;
}

void HostUnit::PropertyListener(void* refCon, ComponentInstance* unit, PropertyId id, Scope scope,
                                Element element)
{
    QueuedEvent event{};
    event.event.type = EventType::PropertyChange;
    // Only the property's identity is queued; a listener that wants its value has to ask the unit.
    event.event.argument.property = AudioUnitProperty{unit, id, scope, element};
    static_cast<HostUnit*>(refCon)->m_events.Push(event);
}

std::unique_ptr<HostView> HostView::Open(ViewComponentEntry entry, const ui::Services* ui, OSStatus* status)
{
    if (!entry)
    {
        if (status)
            *status = kParamErr;
        return nullptr;
    }
    std::unique_ptr<HostView> view(new HostView());
    // The view is on the heap, so these addresses hold after the pointer is returned. Both unit
    // callbacks are null: a view is offered only the window system.
    view->m_services = HostServices{view.get(), nullptr, nullptr, ui};
    view->m_instance.host = &view->m_services;
    const OSStatus opened = entry(&view->m_instance, kComponentOpenSelect, nullptr);
    if (status)
        *status = opened;
    if (opened != kNoErr)
        return nullptr;
    view->m_entry = entry;
    return view;
}

HostView::~HostView()
{
    if (m_entry)
        m_entry(&m_instance, kComponentCloseSelect, nullptr);
}

OSStatus HostView::CreateUI(ComponentInstance* unit, ui::Window* window, int16_t xOffset, int16_t yOffset)
{
    // The record lives on the stack for this one call, so the view must copy whatever it wants to
    // keep.
    const ViewSelectorParams params{unit, window, xOffset, yOffset, nullptr, nullptr};
    return m_entry(&m_instance, kViewCreateSelect, &params);
}

OSStatus HostView::SetEventListener(ViewEventListenerProc proc, void* userData)
{
    const ViewSelectorParams params{nullptr, nullptr, 0, 0, proc, userData};
    return m_entry(&m_instance, kViewSetEventListenerSelect, &params);
}

// The selector is passed on unchecked; closing through here would make the destructor close a
// second time.
OSStatus HostView::Call(int32_t selector, const ViewSelectorParams* params)
{
    return m_entry(&m_instance, selector, params);
}

// The record is made of max_align_t elements so that the list is aligned, with the byte size
// rounded up. With 8-byte pointers and 16-byte elements, two channels need 8 + 2 * 16 = 40 bytes,
// hence (40 + 15) / 16 = 3 elements. Zero frames still allocate one float, so data is never null,
// though the byte size is 0.
OwnedBufferList::OwnedBufferList(uint32_t channels, uint32_t frames)
    : m_record((BufferListSize(channels) + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t)),
      m_samples(channels, std::vector<float>(frames ? frames : 1, 0.0f))
{
    List().numberBuffers = channels;
    for (uint32_t i = 0; i < channels; ++i)
        BufferAt(List(), i) =
            AudioBuffer{1, static_cast<uint32_t>(frames * sizeof(float)), m_samples[i].data()};
}

void OwnedBufferList::SetFrames(uint32_t frames)
{
    for (uint32_t i = 0; i < List().numberBuffers; ++i)
    {
        // The allocation is the ceiling: with 512 frames made, asking for 1024 gives 512 * 4 =
        // 2048 bytes.
        const uint32_t made = static_cast<uint32_t>(m_samples[i].size());
        BufferAt(List(), i).dataByteSize =
            static_cast<uint32_t>((frames < made ? frames : made) * sizeof(float));
        // Points back at our own samples, undoing any change to data made through List().
        BufferAt(List(), i).data = m_samples[i].data();
    }
}

} // namespace platform::au
