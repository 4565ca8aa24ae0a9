/*
 * Drives an Audio Unit from the host's calls down to its elements and back. The calls table turns
 * a component instance into its UnitBase, whose dispatchers check arguments, contain exceptions
 * and return status codes. Elements hold parameters, stream formats and channel buffers;
 * PostConstructor must create them before anything else can find them. Initializing allocates the
 * I/O buffers from the formats and frame limit then in force, so both are locked until
 * uninitializing. Rendering lends the host's buffer list to an output, while inputs pull from a
 * callback or a connected unit. Property requests are sized and checked first, then read or
 * written.
 */
#include "platform/au/AuUnitBase.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace platform::au
{

namespace
{

// The same alignment has to be given to operator new and operator delete for the channel buffers;
// a mismatch between the two is undefined behaviour.
constexpr std::align_val_t kBufferAlignment{16};

// Runs a body and turns whatever it throws into a status, so no C++ exception crosses into the
// caller of the component. Code below may therefore throw an OSStatus to give up from any depth.
template <typename Body> OSStatus Guarded(Body body) noexcept
{
    try
    {
        return body();
    }
    catch (OSStatus code)
    {
        // A thrown kNoErr would read as success although the body was cut short, so it becomes
        // kParamErr.
        return code != kNoErr ? code : kParamErr;
    }
    catch (const std::bad_alloc&)
    {
        return kMemFullErr;
    }
    catch (...)
    {
        return kParamErr;
    }
}

// Appends the most significant byte first, whatever the byte order of the machine: 0x01020304 is
// stored as 01 02 03 04. TakeBigEndian32 is its inverse.
void PutBigEndian32(std::vector<uint8_t>& bytes, uint32_t value)
{
    // The counter has to be signed: after the pass with shift 0 it becomes -8, which ends the
    // loop.
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<uint8_t>(value >> shift));
}

// Needs four readable bytes at p. Each byte is widened to uint32_t before shifting, because a byte
// of 0x80 or more shifted by 24 would not fit a signed int.
uint32_t TakeBigEndian32(const uint8_t* p)
{
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// The storage pointer must have been stored as a UnitBase pointer for this cast to be valid. A
// null instance and an instance with no unit both give null, which the table functions answer with
// kParamErr.
UnitBase* UnitOf(ComponentInstance* instance)
{
    return instance ? static_cast<UnitBase*>(instance->storage) : nullptr;
}

} // namespace

// Four bytes per frame whatever the channel count, since each channel travels in a buffer of its
// own and a frame there is one 32-bit float. ValidFormat insists on these same sizes.
StreamFormat CanonicalFormat(double sampleRate, uint32_t channels)
{
    return StreamFormat{sampleRate, kFormatLinearPcm, kFormatFlagsCanonical, 4, 1, 4, channels, 32, 0};
}

// An instance whose storage is empty has no unit behind it and is refused too; description is then
// left as it was.
OSStatus GetComponentDescription(const ComponentInstance* instance, ComponentDescription& description)
{
    if (!instance || !instance->storage)
        return kParamErr;
    description = instance->description;
    return kNoErr;
}

// Sets a parameter through the host when it offers a handler, and otherwise straight through the
// unit's own table. Once the host's handler has been called its status is final, and the unit is
// not set from here as well.
OSStatus ParameterSet(const AudioUnitParameter& parameter, float value, uint32_t bufferOffset)
{
    ComponentInstance* unit = parameter.unit;
    if (!unit)
        return kParamErr;
    if (unit->host && unit->host->parameterSet)
        return unit->host->parameterSet(unit->host->context, &parameter, value, bufferOffset);
    if (!unit->calls)
        return kParamErr;
    return unit->calls->setParameter(unit, parameter.parameter, parameter.scope, parameter.element, value,
                                     bufferOffset);
}

// The event type decides which member of the argument is read to find the unit. With no unit, host
// or handler there is nobody to tell, which counts as success.
OSStatus EventListenerNotify(const AudioUnitEvent& event)
{
    ComponentInstance* unit = event.type == EventType::PropertyChange ? event.argument.property.unit
                                                                      : event.argument.parameter.unit;
    if (unit && unit->host && unit->host->eventNotify)
        return unit->host->eventNotify(unit->host->context, &event);
    return kNoErr;
}

// ---- presets

void PresetList::Add(int32_t number, const cf::String* name)
{
    // The entry goes in with a null name and the reference is taken afterwards. If growing the
    // vector throws, no reference has been taken that nobody would release.
    m_presets.push_back(Preset{number, nullptr});
    m_presets.back().name = cf::Retain(name);
}

// An index past the end gives number -1 and a null name instead of failing. The name in a valid
// answer is borrowed: no reference is added, so it depends on the list staying alive.
Preset PresetList::At(size_t index) const
{
    return index < m_presets.size() ? m_presets[index] : Preset{-1, nullptr};
}

// Gives back the one reference that Add took for each entry.
PresetList::~PresetList()
{
    for (const Preset& preset : m_presets)
        cf::Release(preset.name);
}

// ---- elements

OSStatus UnitElement::GetParameter(ParameterId id, float& value) const
{
    // Parameter IDs are plain indexes into the array, so with 3 parameters the valid IDs are 0, 1
    // and 2. On a refused ID value keeps what it held.
    if (id >= m_parameters.size())
        return kErrInvalidParameter;
    // Relaxed order is enough because each parameter is a single atomic float and no other data is
    // published through it.
    value = m_parameters[id].load(std::memory_order_relaxed);
    return kNoErr;
}

OSStatus UnitElement::SetParameter(ParameterId id, float value)
{
    if (id >= m_parameters.size())
        return kErrInvalidParameter;
    // NaN and the infinities are turned away before the store, so the previous value stays in
    // force.
    if (!std::isfinite(value))
        return kErrInvalidParameterValue;
    m_parameters[id].store(value, std::memory_order_relaxed);
    return kNoErr;
}

// A new element starts as 44100 Hz stereo but owns no sample memory until AllocateBuffers is
// called.
IOElement::IOElement(UnitBase& unit) : UnitElement(unit), m_format(CanonicalFormat(44100.0, 2)) {}

IOElement::~IOElement()
{
    FreeBuffers();
}

// Builds one zeroed, aligned float buffer per channel of the current format, plus a buffer list
// with room for exactly that many entries. Later changes of format or frame limit do not resize
// them, so this has to run again after such a change.
void IOElement::AllocateBuffers(uint32_t maxFrames)
{
    // Lets the method be called again on an element that already has buffers, without leaking the
    // earlier set.
    FreeBuffers();
    const uint32_t channels = m_format.channelsPerFrame;
    m_ownList = static_cast<AudioBufferList*>(::operator new(BufferListSize(channels)));
    std::memset(m_ownList, 0, BufferListSize(channels));
    try
    {
        for (uint32_t i = 0; i < channels; ++i)
        {
            // A limit of 512 frames asks for 2048 bytes per channel. With a limit of 0 one float
            // is still allocated, so the channel has a real pointer, although the recorded frame
            // limit stays 0.
            float* buffer = static_cast<float*>(
                ::operator new(sizeof(float) * (maxFrames ? maxFrames : 1), kBufferAlignment));
            std::memset(buffer, 0, sizeof(float) * (maxFrames ? maxFrames : 1));
            m_channels.push_back(buffer);
        }
    }
    catch (...)
    {
        // A failure partway drops the list and the channels gathered so far, so the element goes
        // back to having no buffers before the exception moves on.
        FreeBuffers();
        throw;
    }
    // Recorded last, once every channel has its memory, because PullInput trusts this number when
    // it accepts a frame count.
    m_allocatedFrames = maxFrames;
}

// May be called at any time and repeatedly: the vector is emptied and the list pointer nulled, and
// deleting null does nothing. The null list and the zero limit then make PullInput refuse to run.
void IOElement::FreeBuffers()
{
    for (float* buffer : m_channels)
        ::operator delete(buffer, kBufferAlignment);
    m_channels.clear();
    ::operator delete(m_ownList);
    m_ownList = nullptr;
    m_allocatedFrames = 0;
}

// Gives null for a channel past the last one, and for every channel while no buffers are
// allocated.
float* IOElement::OwnBuffer(uint32_t channel) const
{
    return channel < m_channels.size() ? m_channels[channel] : nullptr;
}

// Rewrites every entry from m_channels on each call, because a source may have replaced pointers
// or sizes in the list during the previous pull. At 256 frames each entry says 1024 bytes. The
// list must already be allocated; PullInput tests that first.
AudioBufferList& IOElement::PrepareOwnBufferList(uint32_t frames)
{
    const uint32_t count = static_cast<uint32_t>(m_channels.size());
    m_ownList->numberBuffers = count;
    for (uint32_t i = 0; i < count; ++i)
        BufferAt(*m_ownList, i) =
            AudioBuffer{1, static_cast<uint32_t>(frames * sizeof(float)), m_channels[i]};
    return *m_ownList;
}

// Fetches one slice of input into the element's own list and checks what came back before
// publishing it in m_pulled. The element number is passed on as the bus for a callback, while a
// connected unit is asked for the output named in the connection.
OSStatus InputElement::PullInput(uint32_t& actionFlags, const TimeStamp& timeStamp, Element element,
                                 uint32_t frames)
{
    // Cleared before anything can fail, so that after an error nobody reads the samples of an
    // earlier slice.
    m_pulled = nullptr;
    if (!m_ownList || frames > m_allocatedFrames)
        return kErrTooManyFramesToProcess;
    AudioBufferList& list = PrepareOwnBufferList(frames);
    // This is the answer when there is neither a callback nor a source unit with a calls table.
    OSStatus status = kErrNoConnection;
    // A callback takes precedence: when one is set, the connection is not consulted, even if the
    // callback fails.
    if (m_callback.proc)
    {
        status = m_callback.proc(m_callback.refCon, &actionFlags, &timeStamp, element, frames, &list);
    }
    else if (ComponentInstance* source = m_connection.sourceUnit; source && source->calls)
    {
        status = source->calls->render(source, &actionFlags, &timeStamp, m_connection.sourceOutputNumber,
                                       frames, &list);
    }
    if (status != kNoErr)
        return status;
    // The source may hand back buffers of its own, but never more, fewer or shorter ones
    // than the channels: the list has room for exactly those.
    if (list.numberBuffers != m_channels.size())
        return kParamErr;
    for (uint32_t i = 0; i < list.numberBuffers; ++i)
    {
        // Each channel must have memory for the whole slice: at 256 frames a buffer reporting 1000
        // bytes is refused, since 1024 are needed. Longer buffers pass.
        const AudioBuffer& buffer = BufferAt(list, i);
        if (!buffer.data || buffer.dataByteSize < frames * sizeof(float))
            return kParamErr;
    }
    // Points at the element's own list, so the result lasts until the next pull or until the
    // buffers are freed. The data pointers inside may belong to the source.
    m_pulled = &list;
    return kNoErr;
}

// ---- unit

UnitBase::UnitBase(ComponentInstance* instance, uint32_t inputs, uint32_t outputs, uint32_t groups,
                   uint32_t parts)
    : m_instance(instance)
{
    // The order follows the scope numbers used as indexes: global, input, output, group, part.
    // These are only the wanted counts; until PostConstructor has run, ElementCount reports 0 for
    // every scope.
    m_elementCounts = {1, inputs, outputs, groups, parts};
}

UnitBase::~UnitBase() = default;

// Creates the elements of every scope in index order, so an element's number equals its position
// in the vector. It appends, so it is meant to run once per unit.
void UnitBase::PostConstructor()
{
    for (Scope scope = 0; scope < kScopeCount; ++scope)
    {
        for (Element element = 0; element < m_elementCounts[scope]; ++element)
        {
            m_elements[scope].emplace_back(CreateElement(scope, element));
            // Later code uses elements without a null test once their number has been checked, so
            // a null one must stop the construction here.
            if (!m_elements[scope].back())
                throw kErrFailedInitialization;
        }
    }
}

// The caller takes ownership. Input scope must yield an InputElement and output scope an
// OutputElement, because GetInput, GetOutput and GetIOElement cast by scope alone, with no check
// at run time.
UnitElement* UnitBase::CreateElement(Scope scope, Element element)
{
    switch (scope)
    {
    case kScopeInput:
        return new InputElement(*this);
    case kScopeOutput:
        return new OutputElement(*this);
    case kScopeGlobal:
    case kScopeGroup:
    case kScopePart:
        return new UnitElement(*this);
    default:
        throw kErrInvalidScope;
    }
}

uint32_t UnitBase::ElementCount(Scope scope) const
{
    return scope < kScopeCount ? static_cast<uint32_t>(m_elements[scope].size()) : 0;
}

// Both bounds are tested, so any scope and element number may be asked for; an unknown one gives
// null.
UnitElement* UnitBase::GetElement(Scope scope, Element element) const
{
    if (scope >= kScopeCount || element >= m_elements[scope].size())
        return nullptr;
    return m_elements[scope][element].get();
}

// Only the two I/O scopes hold IOElements, so the other scopes are turned away before the cast.
IOElement* UnitBase::GetIOElement(Scope scope, Element element) const
{
    if (scope != kScopeInput && scope != kScopeOutput)
        return nullptr;
    return static_cast<IOElement*>(GetElement(scope, element));
}

InputElement* UnitBase::GetInput(Element element) const
{
    return static_cast<InputElement*>(GetElement(kScopeInput, element));
}

OutputElement* UnitBase::GetOutput(Element element) const
{
    return static_cast<OutputElement*>(GetElement(kScopeOutput, element));
}

// The scope is judged first, so an unknown scope is reported as such and not as a bad element.
// With 2 outputs, output elements 0 and 1 pass and 2 gives kErrInvalidElement.
OSStatus UnitBase::CheckElement(Scope scope, Element element) const
{
    if (scope >= kScopeCount)
        return kErrInvalidScope;
    return element < ElementCount(scope) ? kNoErr : kErrInvalidElement;
}

// The first output decides. A unit without outputs uses its first input, and one with neither
// reports 44100.
double UnitBase::GetOutputSampleRate() const
{
    if (const IOElement* output = GetIOElement(kScopeOutput, 0))
        return output->GetStreamFormat().sampleRate;
    if (const IOElement* input = GetIOElement(kScopeInput, 0))
        return input->GetStreamFormat().sampleRate;
    return 44100.0;
}

// Sizes every input and output for the current frame limit. This is why SetProperty refuses new
// formats and frame limits while the unit is initialized.
OSStatus UnitBase::InitializeElements()
{
    for (Scope scope : {kScopeInput, kScopeOutput})
        for (Element element = 0; element < ElementCount(scope); ++element)
            GetIOElement(scope, element)->AllocateBuffers(m_maxFrames);
    return kNoErr;
}

// Brings the unit from idle to ready, or leaves it idle with its buffers freed. Calling it on an
// initialized unit succeeds without doing anything.
OSStatus UnitBase::DispatchInitialize()
{
    return Guarded(
        [&]
        {
            if (m_initialized)
                return kNoErr;
            try
            {
                // Buffers come before Initialize, so the unit's own setup can already use them.
                InitializeElements();
                const OSStatus status = Initialize();
                if (status != kNoErr)
                {
                    for (Scope scope : {kScopeInput, kScopeOutput})
                        for (Element element = 0; element < ElementCount(scope); ++element)
                            GetIOElement(scope, element)->FreeBuffers();
                    return status;
                }
            }
            catch (...)
            {
                // An exception needs the same clean-up as a failing status. It is then rethrown so
                // that Guarded turns it into a status.
                for (Scope scope : {kScopeInput, kScopeOutput})
                    for (Element element = 0; element < ElementCount(scope); ++element)
                        GetIOElement(scope, element)->FreeBuffers();
                throw;
            }
            // Set only after everything has succeeded, since DispatchRender takes this flag as
            // proof that buffers exist.
            m_initialized = true;
            return kNoErr;
        });
}

OSStatus UnitBase::DispatchUninitialize()
{
    return Guarded(
        [&]
        {
            if (!m_initialized)
                return kNoErr;
            // Dropped before the clean-up, so a render that starts from here on is answered with
            // kErrUninitialized and does not reach the buffers being freed.
            m_initialized = false;
            Cleanup();
            for (Scope scope : {kScopeInput, kScopeOutput})
                for (Element element = 0; element < ElementCount(scope); ++element)
                    GetIOElement(scope, element)->FreeBuffers();
            return kNoErr;
        });
}

OSStatus UnitBase::DispatchGetPropertyInfo(PropertyId id, Scope scope, Element element, uint32_t* size,
                                           bool* writable)
{
    return Guarded(
        [&]
        {
            // The answer is gathered in locals, so a failed query leaves the caller's variables
            // alone. Either pointer may be null when the caller wants only the other value.
            uint32_t bytes = 0;
            bool canWrite = false;
            const OSStatus status = GetPropertyInfo(id, scope, element, bytes, canWrite);
            if (status != kNoErr)
                return status;
            if (size)
                *size = bytes;
            if (writable)
                *writable = canWrite;
            return kNoErr;
        });
}

// Reads a property into the caller's memory. On entry *size is the room available, on success it
// is the number of bytes written; after a failure both data and *size are as they were.
OSStatus UnitBase::DispatchGetProperty(PropertyId id, Scope scope, Element element, void* data,
                                       uint32_t* size)
{
    return Guarded(
        [&]
        {
            if (!data || !size)
                return kParamErr;
            uint32_t needed = 0;
            bool writable = false;
            OSStatus status = GetPropertyInfo(id, scope, element, needed, writable);
            if (status != kNoErr)
                return status;
            // More room than needed is fine: a sample rate asked for with 16 bytes of room copies
            // 8 and sets *size to 8. Too little room is refused, never cut short.
            if (*size < needed)
                return kErrInvalidPropertyValue;
            // Answers go through a buffer of their own so that a failing get writes nothing. It
            // starts as the caller's bytes: some requests (a value to name) travel in the record.
            std::vector<uint8_t> answer(needed ? needed : 1);
            // The vector has at least one byte even when nothing is needed, as for an empty
            // parameter list, so the copy has a valid pointer.
            std::memcpy(answer.data(), data, needed);
            status = GetProperty(id, scope, element, answer.data());
            if (status != kNoErr)
                return status;
            std::memcpy(data, answer.data(), needed);
            *size = needed;
            return kNoErr;
        });
}

// The query in GetPropertyInfo has already checked scope and element by the time SetProperty runs,
// which is what lets SetProperty use elements without testing them.
OSStatus UnitBase::DispatchSetProperty(PropertyId id, Scope scope, Element element, const void* data,
                                       uint32_t size)
{
    return Guarded(
        [&]
        {
            uint32_t needed = 0;
            bool writable = false;
            const OSStatus status = GetPropertyInfo(id, scope, element, needed, writable);
            if (status != kNoErr)
                return status;
            if (!writable)
                return kErrPropertyNotWritable;
            if (!data)
                return kParamErr;
            // A set needs the exact size, unlike a get, which accepts spare room.
            if (size != needed)
                return kErrInvalidPropertyValue;
            return SetProperty(id, scope, element, data, size);
        });
}

// Takes the first free slot of a fixed table, so registering allocates nothing; with every slot
// taken it returns kMemFullErr. Registering the same listener twice fills two slots and gets it
// called twice.
OSStatus UnitBase::AddPropertyListener(PropertyId id, PropertyListenerProc proc, void* refCon)
{
    if (!proc)
        return kParamErr;
    for (ListenerSlot& slot : m_listeners)
    {
        if (slot.active.load(std::memory_order_relaxed))
            continue;
        // The sequence is odd while a slot is being written and even when it is at rest. A first
        // registration moves it from 0 to 1, stores the fields, then moves it to 2, and
        // PropertyChanged skips the slot if it meets the 1.
        slot.sequence.fetch_add(1, std::memory_order_acq_rel);
        slot.property.store(id, std::memory_order_release);
        slot.proc.store(proc, std::memory_order_release);
        slot.refCon.store(refCon, std::memory_order_release);
        slot.active.store(true, std::memory_order_release);
        slot.sequence.fetch_add(1, std::memory_order_release);
        return kNoErr;
    }
    return kMemFullErr;
}

// Frees the first slot in which ID, function and refCon all match, so a listener added twice has
// to be removed twice. Finding no match also counts as success.
OSStatus UnitBase::RemovePropertyListener(PropertyId id, PropertyListenerProc proc, void* refCon)
{
    for (ListenerSlot& slot : m_listeners)
    {
        if (!slot.active.load(std::memory_order_relaxed) ||
            slot.property.load(std::memory_order_relaxed) != id ||
            slot.proc.load(std::memory_order_relaxed) != proc ||
            slot.refCon.load(std::memory_order_relaxed) != refCon)
            continue;
        slot.sequence.fetch_add(1, std::memory_order_acq_rel);
        // Clearing this one field is enough to free the slot; the others keep their old values
        // until AddPropertyListener overwrites them. The steps of the sequence around it make a
        // concurrent reader notice the change.
        slot.active.store(false, std::memory_order_release);
        slot.sequence.fetch_add(1, std::memory_order_release);
        return kNoErr;
    }
    return kNoErr;
}

// Calls every listener registered for this property without taking a lock. Each slot is copied
// into locals between two looks at its sequence, and the copy is used only if the number stayed
// the same.
void UnitBase::PropertyChanged(PropertyId id, Scope scope, Element element) noexcept
{
    for (ListenerSlot& slot : m_listeners)
    {
        const uint32_t before = slot.sequence.load(std::memory_order_acquire);
        if (before & 1u)
            continue; // being written: that listener was not registered yet, or is going
        // Acquire loads keep the second look at the sequence after them; a writer's release
        // stores carry its first sequence step, so a torn slot shows a changed sequence.
        const bool active = slot.active.load(std::memory_order_acquire);
        const PropertyId property = slot.property.load(std::memory_order_acquire);
        const PropertyListenerProc proc = slot.proc.load(std::memory_order_acquire);
        void* const refCon = slot.refCon.load(std::memory_order_acquire);
        // If the slot was rewritten between the two looks, the number has moved on, say from 4 to
        // 6, and the mixture of old and new fields is dropped.
        if (slot.sequence.load(std::memory_order_relaxed) != before || !active || property != id || !proc)
            continue;
        // The call uses the local copies, so the listener may itself add or remove listeners while
        // it runs.
        proc(refCon, m_instance, id, scope, element);
    }
}

// Checks the request, gives the output a complete buffer list and runs Render with it. The frame
// limit is what guarantees that the unit's own buffers are long enough for the slice.
OSStatus UnitBase::DispatchRender(uint32_t* actionFlags, const TimeStamp* timeStamp, uint32_t bus,
                                  uint32_t frames, AudioBufferList* data) noexcept
{
    if (!actionFlags || !timeStamp || !data)
        return kParamErr;
    if (!m_initialized)
        return kErrUninitialized;
    OutputElement* output = bus < ElementCount(kScopeOutput) ? GetOutput(bus) : nullptr;
    if (!output)
        return kErrInvalidElement;
    if (frames > m_maxFrames)
        return kErrTooManyFramesToProcess;
    const uint32_t channels = output->ChannelCount();
    // The host must bring exactly one buffer per channel of the output's format; a stereo output
    // refuses a list of 1 or of 3.
    if (data->numberBuffers != channels)
        return kParamErr;
    const uint32_t bytes = frames * static_cast<uint32_t>(sizeof(float));
    for (uint32_t i = 0; i < channels; ++i)
    {
        AudioBuffer& buffer = BufferAt(*data, i);
        if (!buffer.data)
        {
            // A host that passes no memory renders into the unit's own.
            buffer.data = output->OwnBuffer(i);
            // Size and channel count are filled in with the pointer, so Render sees a valid entry
            // and the host learns where the samples are: 256 frames give 1024 bytes.
            buffer.dataByteSize = bytes;
            buffer.numberChannels = 1;
        }
        else if (buffer.dataByteSize < bytes)
        {
            return kParamErr;
        }
    }
    // The output only borrows the list for the length of Render. It belongs to the host and must
    // not be kept after the call.
    output->SetBufferList(data);
    OSStatus status = kNoErr;
    try
    {
        status = Render(*actionFlags, *timeStamp, frames);
    }
    catch (...)
    {
        // Caught here and not by Guarded, so that control still reaches the line that takes the
        // list away from the output.
        status = kParamErr;
    }
    output->SetBufferList(nullptr);
    return status;
}

// Splits the status byte into message and channel: 0x93 becomes 0x90 on channel 3. Data bytes are
// cut to the 7 bits that MIDI allows, so handlers see values from 0 to 127.
OSStatus UnitBase::DispatchMidiEvent(uint32_t status, uint32_t data1, uint32_t data2,
                                     uint32_t offset) noexcept
{
    try
    {
        return HandleMidiEvent(static_cast<uint8_t>(status & 0xF0), static_cast<uint8_t>(status & 0x0F),
                               static_cast<uint8_t>(data1 & 0x7F), static_cast<uint8_t>(data2 & 0x7F),
                               offset);
    }
    catch (...)
    {
        return kParamErr;
    }
}

// Decides which properties exist, in which scope, how many bytes they take and whether they can be
// set. The get and set dispatchers both rely on it, so a property added to GetProperty or
// SetProperty needs a case here too, with the scope and element checks its handler counts on.
OSStatus UnitBase::GetPropertyInfo(PropertyId id, Scope scope, Element element, uint32_t& size,
                                   bool& writable)
{
    writable = false;
    // Worked out up front but applied only by the cases that need a real element; global
    // properties ignore the element number.
    const OSStatus elementStatus = CheckElement(scope, element);
    auto global = [&](uint32_t bytes, bool canWrite)
    {
        if (scope != kScopeGlobal)
            return kErrInvalidScope;
        size = bytes;
        writable = canWrite;
        return kNoErr;
    };
    // Input-only properties, or those of either I/O scope.
    auto io = [&](bool inputOnly, uint32_t bytes, bool canWrite)
    {
        // Output scope passes only when inputOnly is false, so a stream format may be asked of an
        // output while a connection may not. Scope is reported before element, as in CheckElement.
        if (scope != kScopeInput && (inputOnly || scope != kScopeOutput))
            return kErrInvalidScope;
        if (elementStatus != kNoErr)
            return elementStatus;
        size = bytes;
        writable = canWrite;
        return kNoErr;
    };
    switch (id)
    {
    case kPropertyClassInfo:
        return global(sizeof(cf::Object*), true);
    case kPropertyMakeConnection:
        return io(true, sizeof(Connection), true);
    case kPropertySampleRate:
        return io(false, sizeof(double), true);
    case kPropertyStreamFormat:
        return io(false, sizeof(StreamFormat), true);
    case kPropertySetRenderCallback:
        return io(true, sizeof(RenderCallback), true);
    case kPropertyParameterList:
    {
        if (elementStatus != kNoErr)
            return elementStatus;
        uint32_t count = 0;
        // A null list asks for the count alone. The property stays read-only because writable was
        // set to false at the top.
        const OSStatus status = GetParameterList(scope, nullptr, count);
        if (status != kNoErr)
            return status;
        size = count * sizeof(ParameterId);
        return kNoErr;
    }
    // For this property the element argument carries a parameter ID, as GetProperty shows, so it
    // must not be checked against the element count.
    case kPropertyParameterInfo:
        if (scope >= kScopeCount)
            return kErrInvalidScope;
        size = sizeof(ParameterInfo);
        return kNoErr;
    case kPropertyElementCount:
        if (scope >= kScopeCount)
            return kErrInvalidScope;
        size = sizeof(uint32_t);
        return kNoErr;
    case kPropertyLatency:
        return global(sizeof(double), false);
    case kPropertyTailTime:
        // A unit without a tail reports the property as unknown instead of answering with zero
        // seconds.
        return SupportsTail() ? global(sizeof(double), false) : kErrInvalidProperty;
    case kPropertySupportedNumChannels:
    {
        // Called with null to learn the count only. Zero means the unit has nothing to state, and
        // the property then does not exist for it.
        const uint32_t count = SupportedNumChannels(nullptr);
        return count ? global(count * sizeof(ChannelInfo), false) : kErrInvalidProperty;
    }
    case kPropertyMaximumFramesPerSlice:
        return global(sizeof(uint32_t), true);
    case kPropertyUIComponentList:
    {
        const uint32_t count = GetNumCustomUIComponents();
        return count ? global(count * sizeof(ComponentDescription), false) : kErrInvalidProperty;
    }
    case kPropertyAudioChannelLayout:
    {
        if (scope != kScopeOutput)
            return kErrInvalidScope;
        if (elementStatus != kNoErr)
            return elementStatus;
        // The null argument asks for the size in bytes. The element is used without a test because
        // elementStatus has just confirmed that it exists.
        const uint32_t bytes = GetElement(scope, element)->GetAudioChannelLayout(nullptr);
        if (!bytes)
            return kErrInvalidProperty;
        size = bytes;
        return kNoErr;
    }
    case kPropertySupportedChannelLayoutTags:
    {
        if (scope != kScopeOutput)
            return kErrInvalidScope;
        if (elementStatus != kNoErr)
            return elementStatus;
        const uint32_t count = GetElement(scope, element)->GetChannelLayoutTags(nullptr, 0);
        if (!count)
            return kErrInvalidProperty;
        size = count * sizeof(uint32_t);
        return kNoErr;
    }
    case kPropertyFactoryPresets:
        return GetPresets(nullptr) == kNoErr ? global(sizeof(const PresetList*), false) : kErrInvalidProperty;
    case kPropertyHostCallbacks:
        return global(sizeof(HostCallbackInfo), true);
    case kPropertyInPlaceProcessing:
        return global(sizeof(uint32_t), true);
    case kPropertyPresentPreset:
        return global(sizeof(Preset), true);
    default:
        return kErrInvalidProperty;
    }
}

// Writes the value into data, which must have the size GetPropertyInfo gave for the same
// arguments. Scope and element are not checked again, so callers go through DispatchGetProperty.
OSStatus UnitBase::GetProperty(PropertyId id, Scope scope, Element element, void* data)
{
    switch (id)
    {
    case kPropertyClassInfo:
    {
        cf::Object* state = nullptr;
        const OSStatus status = SaveState(&state);
        if (status != kNoErr)
            return status;
        // The pointer carries the reference that SaveState detached, so whoever receives it must
        // release it.
        Put(data, state);
        return kNoErr;
    }
    case kPropertyMakeConnection:
        Put(data, GetInput(element)->GetConnection());
        return kNoErr;
    case kPropertySampleRate:
        Put(data, GetIOElement(scope, element)->GetStreamFormat().sampleRate);
        return kNoErr;
    case kPropertyStreamFormat:
        Put(data, GetIOElement(scope, element)->GetStreamFormat());
        return kNoErr;
    case kPropertySetRenderCallback:
        return kErrInvalidProperty; // write-only
    case kPropertyParameterList:
    {
        uint32_t count = 0;
        GetParameterList(scope, nullptr, count);
        std::vector<ParameterId> list(count);
        const OSStatus status = GetParameterList(scope, list.data(), count);
        // An empty vector may have a null data pointer, so the copy is skipped when there are no
        // parameters.
        if (status == kNoErr && count)
            std::memcpy(data, list.data(), count * sizeof(ParameterId));
        return status;
    }
    case kPropertyParameterInfo:
    {
        ParameterInfo info{};
        // The element number is handed over as the parameter ID.
        const OSStatus status = GetParameterInfo(scope, element, info);
        if (status != kNoErr)
            return status;
        Put(data, info);
        return kNoErr;
    }
    case kPropertyElementCount:
        Put(data, ElementCount(scope));
        return kNoErr;
    case kPropertyLatency:
        Put(data, GetLatency());
        return kNoErr;
    case kPropertyTailTime:
        Put(data, GetTailTime());
        return kNoErr;
    case kPropertySupportedNumChannels:
    {
        const ChannelInfo* pairs = nullptr;
        const uint32_t count = SupportedNumChannels(&pairs);
        if (count && pairs)
            std::memcpy(data, pairs, count * sizeof(ChannelInfo));
        return kNoErr;
    }
    case kPropertyMaximumFramesPerSlice:
        Put(data, m_maxFrames);
        return kNoErr;
    case kPropertyUIComponentList:
        GetUIComponentDescs(static_cast<ComponentDescription*>(data));
        return kNoErr;
    case kPropertyAudioChannelLayout:
        GetElement(scope, element)->GetAudioChannelLayout(static_cast<ChannelLayout*>(data));
        return kNoErr;
    case kPropertySupportedChannelLayoutTags:
    {
        const UnitElement* output = GetElement(scope, element);
        const uint32_t count = output->GetChannelLayoutTags(nullptr, 0);
        output->GetChannelLayoutTags(static_cast<uint32_t*>(data), count);
        return kNoErr;
    }
    case kPropertyFactoryPresets:
    {
        const PresetList* presets = nullptr;
        const OSStatus status = GetPresets(&presets);
        if (status != kNoErr)
            return status;
        Put(data, presets);
        return kNoErr;
    }
    case kPropertyHostCallbacks:
        Put(data, m_hostCallbacks);
        return kNoErr;
    case kPropertyInPlaceProcessing:
        Put(data, uint32_t{m_inPlace ? 1u : 0u});
        return kNoErr;
    case kPropertyPresentPreset:
        // The name gets a reference of its own for the receiver, so it outlives a later change of
        // the current preset and has to be released by whoever asked.
        Put(data, Preset{m_currentPresetNumber, cf::Retain(m_currentPresetName.Get())});
        return kNoErr;
    default:
        return kErrInvalidProperty;
    }
}

// Reads the value out of data and applies it. DispatchSetProperty has already confirmed size,
// scope and element; what remains here are the rules on the value itself and on the unit's state.
OSStatus UnitBase::SetProperty(PropertyId id, Scope scope, Element element, const void* data, uint32_t size)
{
    switch (id)
    {
    case kPropertyClassInfo:
        return RestoreState(Take<const cf::Object*>(data));
    case kPropertyMakeConnection:
    {
        const Connection connection = Take<Connection>(data);
        // The record names its destination input as well, and the two must agree. Since element
        // was checked against the inputs, this also makes destInputNumber a valid index for
        // SetConnection.
        if (connection.destInputNumber != element)
            return kErrInvalidPropertyValue;
        return SetConnection(connection);
    }
    case kPropertySampleRate:
    {
        StreamFormat format = GetIOElement(scope, element)->GetStreamFormat();
        // Only the rate changes, and the complete format then takes the same path as a full format
        // change, with the same check by ValidFormat.
        format.sampleRate = Take<double>(data);
        if (m_initialized)
            return kErrInitialized;
        if (!ValidFormat(scope, element, format))
            return kErrFormatNotSupported;
        return ChangeStreamFormat(scope, element, format);
    }
    case kPropertyStreamFormat:
    {
        // The channel buffers were sized from the present format, so it can't change until the
        // unit is uninitialized.
        if (m_initialized)
            return kErrInitialized;
        const StreamFormat format = Take<StreamFormat>(data);
        if (!ValidFormat(scope, element, format))
            return kErrFormatNotSupported;
        return ChangeStreamFormat(scope, element, format);
    }
    case kPropertySetRenderCallback:
        GetInput(element)->SetRenderCallback(Take<RenderCallback>(data));
        return kNoErr;
    case kPropertyMaximumFramesPerSlice:
    {
        if (m_initialized)
            return kErrInitialized;
        const uint32_t frames = Take<uint32_t>(data);
        // A slice must hold at least one frame, and the upper limit keeps the buffer sizes derived
        // from it bounded.
        if (frames == 0 || frames > kMaxFramesPerSliceLimit)
            return kErrInvalidPropertyValue;
        SetMaxFramesPerSlice(frames);
        return kNoErr;
    }
    case kPropertyHostCallbacks:
        m_hostCallbacks = Take<HostCallbackInfo>(data);
        return kNoErr;
    case kPropertyInPlaceProcessing:
        m_inPlace = Take<uint32_t>(data) != 0;
        return kNoErr;
    case kPropertyPresentPreset:
    {
        const Preset preset = Take<Preset>(data);
        // Numbers from 0 up are factory presets, which the unit has to load. A negative number
        // marks a preset of the user's, where only number and name are recorded.
        if (preset.number >= 0)
            return NewFactoryPresetSet(preset);
        SetAFactoryPresetAsCurrent(preset);
        return kNoErr;
    }
    default:
        return kErrInvalidProperty;
    }
}

OSStatus UnitBase::GetParameter(ParameterId id, Scope scope, Element element, float& value)
{
    // Group and part parameters are not indexed: a unit that has them answers for them.
    if (scope == kScopeGroup || scope == kScopePart)
        return kErrInvalidScope;
    // An unknown scope or element ends here with its own error, so the element pointer used below
    // can't be null.
    if (const OSStatus status = CheckElement(scope, element); status != kNoErr)
        return status;
    return GetElement(scope, element)->GetParameter(id, value);
}

// The value is stored at once, at whatever offset the caller names. The element itself refuses
// unknown IDs and values that are not finite.
OSStatus UnitBase::SetParameter(ParameterId id, Scope scope, Element element, float value, uint32_t offset)
{
    if (scope == kScopeGroup || scope == kScopePart)
        return kErrInvalidScope;
    if (const OSStatus status = CheckElement(scope, element); status != kNoErr)
        return status;
    return GetElement(scope, element)->SetParameter(id, value);
}

// Element 0 speaks for its whole scope, and IDs run from 0 without gaps: three parameters give 0,
// 1, 2. Callers ask once with a null list for the count, then again with room for that many. A
// scope without elements succeeds with a count of 0.
OSStatus UnitBase::GetParameterList(Scope scope, ParameterId* list, uint32_t& count)
{
    const UnitElement* element = GetElement(scope, 0);
    count = element ? element->ParameterCount() : 0;
    if (list)
        for (uint32_t i = 0; i < count; ++i)
            list[i] = i;
    return kNoErr;
}

// The destination input must exist, since the element is used untested; SetProperty makes sure of
// that.
OSStatus UnitBase::SetConnection(const Connection& connection)
{
    GetInput(connection.destInputNumber)->SetConnection(connection);
    return kNoErr;
}

// Packs the unit's identity, its global parameters and the current preset name into a dictionary
// that RestoreState can read. *state is written only on success, and the caller then owns the
// reference.
OSStatus UnitBase::SaveState(cf::Object** state)
{
    if (!state)
        return kParamErr;
    ComponentDescription description{};
    const OSStatus status = GetComponentDescription(m_instance, description);
    if (status != kNoErr)
        return status;
    cf::Ref<cf::Dictionary> dictionary = cf::Dictionary::Create();
    dictionary->Set("version", cf::Number::Create(int32_t{0}).Get());
    dictionary->Set("type", cf::Number::Create(static_cast<int32_t>(description.type)).Get());
    dictionary->Set("subtype", cf::Number::Create(static_cast<int32_t>(description.subType)).Get());
    dictionary->Set("manufacturer", cf::Number::Create(static_cast<int32_t>(description.manufacturer)).Get());
    // Global parameters as big-endian (ID, IEEE float bits) pairs.
    std::vector<uint8_t> bytes;
    // Only global parameters are saved; those of inputs, outputs, groups and parts are not part of
    // the state.
    const UnitElement* globals = Globals();
    for (ParameterId id = 0; id < globals->ParameterCount(); ++id)
    {
        float value = 0.0f;
        globals->GetParameter(id, value);
        // Each parameter takes 8 bytes. ID 1 with value 0.5 is stored as 00 00 00 01 3F 00 00 00,
        // which reads back the same on a machine of either byte order.
        PutBigEndian32(bytes, id);
        PutBigEndian32(bytes, std::bit_cast<uint32_t>(value));
    }
    dictionary->Set("data", cf::Data::Create(bytes.data(), bytes.size()).Get());
    dictionary->Set("name", m_currentPresetName ? static_cast<const cf::Object*>(m_currentPresetName.Get())
                                                : cf::String::Create("Untitled").Get());
    *state = dictionary.Detach();
    return kNoErr;
}

// Applies a saved state after checking that it belongs to this kind of unit. Parameters that the
// data does not mention keep their present values, and a state with no data entry at all is
// accepted.
OSStatus UnitBase::RestoreState(const cf::Object* state)
{
    const cf::Dictionary* dictionary = cf::As<cf::Dictionary>(state);
    if (!dictionary)
        return kErrInvalidPropertyValue;
    ComponentDescription description{};
    const OSStatus status = GetComponentDescription(m_instance, description);
    if (status != kNoErr)
        return status;
    // The codes were saved as signed numbers, so they are cast back before comparing: 0x80000001
    // is stored as a negative number and still matches. A missing entry or one of another type
    // counts as a mismatch.
    auto matches = [&](const char* key, uint32_t expected)
    {
        int32_t value = 0;
        const cf::Number* number = cf::As<cf::Number>(dictionary->Get(key));
        return number && number->GetValue(value) && static_cast<uint32_t>(value) == expected;
    };
    // All three codes are compared before anything is applied, so a state from another unit
    // changes nothing.
    if (!matches("type", description.type) || !matches("subtype", description.subType) ||
        !matches("manufacturer", description.manufacturer))
        return kErrInvalidPropertyValue;
    if (const cf::Object* entry = dictionary->Get("data"))
    {
        const cf::Data* data = cf::As<cf::Data>(entry);
        if (!data)
            return kErrInvalidPropertyValue;
        UnitElement* globals = Globals();
        // Only whole pairs are read: 20 bytes give two parameters, and the last 4 bytes are
        // ignored.
        for (size_t at = 0; at + 8 <= data->Size(); at += 8)
        {
            const uint32_t id = TakeBigEndian32(data->Bytes() + at);
            const float value = std::bit_cast<float>(TakeBigEndian32(data->Bytes() + at + 4));
            globals->SetParameter(id, value); // unknown IDs and NaN are refused one by one
        }
    }
    // The restored name is recorded as a user preset with number -1. Without a usable name the
    // current preset stays as it is.
    if (const cf::String* name = cf::As<cf::String>(dictionary->Get("name")))
        SetAFactoryPresetAsCurrent(Preset{-1, name});
    return kNoErr;
}

// Accepts only the layout of CanonicalFormat; channel count and sample rate are the parts that may
// vary. Requiring at least one channel and a finite, positive rate keeps buffer counts and time
// calculations meaningful.
bool UnitBase::ValidFormat(Scope scope, Element element, const StreamFormat& format) const
{
    return format.formatId == kFormatLinearPcm && format.formatFlags == kFormatFlagsCanonical &&
           format.bitsPerChannel == 32 && format.bytesPerFrame == 4 && format.bytesPerPacket == 4 &&
           format.framesPerPacket == 1 && format.channelsPerFrame >= 1 &&
           format.channelsPerFrame <= kMaxChannels && std::isfinite(format.sampleRate) &&
           format.sampleRate > 0.0 && format.sampleRate <= kMaxSampleRate;
}

// Stores the format without checking it or touching the buffers. Callers have to validate it first
// and make sure the unit is not initialized.
OSStatus UnitBase::ChangeStreamFormat(Scope scope, Element element, const StreamFormat& format)
{
    GetIOElement(scope, element)->SetStreamFormat(format);
    return kNoErr;
}

// Takes effect on the buffers only at the next initialization; the range check is done in
// SetProperty.
void UnitBase::SetMaxFramesPerSlice(uint32_t frames)
{
    m_maxFrames = frames;
}

// Records number and name and leaves every parameter alone. Loading the values of a preset is
// separate work.
void UnitBase::SetAFactoryPresetAsCurrent(const Preset& preset)
{
    m_currentPresetNumber = preset.number;
    m_currentPresetName = cf::Ref<const cf::String>::Share(preset.name);
}

// Host callbacks are optional, so a host that gave none yields kUnimplementedErr and the output
// variables are not written. Callers need fallback values of their own.
OSStatus UnitBase::CallHostBeatAndTempo(double* currentBeat, double* currentTempo) const
{
    if (!m_hostCallbacks.beatAndTempo)
        return kUnimplementedErr;
    return m_hostCallbacks.beatAndTempo(m_hostCallbacks.hostUserData, currentBeat, currentTempo);
}

// Follows the same rule as CallHostBeatAndTempo: without a callback from the host nothing is
// written.
OSStatus UnitBase::CallHostMusicalTimeLocation(uint32_t* deltaSampleOffset, float* numerator,
                                               uint32_t* denominator, double* downBeat) const
{
    if (!m_hostCallbacks.musicalTimeLocation)
        return kUnimplementedErr;
    return m_hostCallbacks.musicalTimeLocation(m_hostCallbacks.hostUserData, deltaSampleOffset, numerator,
                                               denominator, downBeat);
}

// ---- the calls table

namespace
{

// The functions from here on adapt the plain function table to UnitBase methods. Each resolves the
// instance first and answers kParamErr when there is no unit behind it.
OSStatus CallInitialize(ComponentInstance* ci)
{
    UnitBase* unit = UnitOf(ci);
    return unit ? unit->DispatchInitialize() : kParamErr;
}

OSStatus CallUninitialize(ComponentInstance* ci)
{
    UnitBase* unit = UnitOf(ci);
    return unit ? unit->DispatchUninitialize() : kParamErr;
}

OSStatus CallGetPropertyInfo(ComponentInstance* ci, PropertyId id, Scope scope, Element element,
                             uint32_t* size, bool* writable)
{
    UnitBase* unit = UnitOf(ci);
    return unit ? unit->DispatchGetPropertyInfo(id, scope, element, size, writable) : kParamErr;
}

OSStatus CallGetProperty(ComponentInstance* ci, PropertyId id, Scope scope, Element element, void* data,
                         uint32_t* size)
{
    UnitBase* unit = UnitOf(ci);
    return unit ? unit->DispatchGetProperty(id, scope, element, data, size) : kParamErr;
}

OSStatus CallSetProperty(ComponentInstance* ci, PropertyId id, Scope scope, Element element, const void* data,
                         uint32_t size)
{
    UnitBase* unit = UnitOf(ci);
    return unit ? unit->DispatchSetProperty(id, scope, element, data, size) : kParamErr;
}

OSStatus CallAddPropertyListener(ComponentInstance* ci, PropertyId id, PropertyListenerProc proc,
                                 void* refCon)
{
    UnitBase* unit = UnitOf(ci);
    return unit ? unit->AddPropertyListener(id, proc, refCon) : kParamErr;
}

OSStatus CallRemovePropertyListener(ComponentInstance* ci, PropertyId id, PropertyListenerProc proc,
                                    void* refCon)
{
    UnitBase* unit = UnitOf(ci);
    return unit ? unit->RemovePropertyListener(id, proc, refCon) : kParamErr;
}

OSStatus CallGetParameter(ComponentInstance* ci, ParameterId id, Scope scope, Element element, float* value)
{
    UnitBase* unit = UnitOf(ci);
    if (!unit || !value)
        return kParamErr;
    // GetParameter has no guard of its own, unlike the dispatchers, so exceptions are caught here.
    // The same holds for setting a parameter and for Reset.
    return Guarded([&] { return unit->GetParameter(id, scope, element, *value); });
}

OSStatus CallSetParameter(ComponentInstance* ci, ParameterId id, Scope scope, Element element, float value,
                          uint32_t offset)
{
    UnitBase* unit = UnitOf(ci);
    if (!unit)
        return kParamErr;
    return Guarded([&] { return unit->SetParameter(id, scope, element, value, offset); });
}

OSStatus CallRender(ComponentInstance* ci, uint32_t* actionFlags, const TimeStamp* timeStamp, uint32_t bus,
                    uint32_t frames, AudioBufferList* data)
{
    UnitBase* unit = UnitOf(ci);
    // No guard is needed here because DispatchRender is noexcept and catches what Render throws.
    return unit ? unit->DispatchRender(actionFlags, timeStamp, bus, frames, data) : kParamErr;
}

OSStatus CallReset(ComponentInstance* ci, Scope scope, Element element)
{
    UnitBase* unit = UnitOf(ci);
    if (!unit)
        return kParamErr;
    return Guarded([&] { return unit->Reset(scope, element); });
}

OSStatus CallMidiEvent(ComponentInstance* ci, uint32_t status, uint32_t data1, uint32_t data2,
                       uint32_t offset)
{
    UnitBase* unit = UnitOf(ci);
    return unit ? unit->DispatchMidiEvent(status, data1, data2, offset) : kParamErr;
}

// Entries are matched to the fields of ComponentCalls by position alone. Some neighbours share a
// signature, such as the two listener functions or initialize and uninitialize, so swapping them
// would still compile and call the wrong one.
constexpr ComponentCalls kCalls{CallInitialize,
                                CallUninitialize,
                                CallGetPropertyInfo,
                                CallGetProperty,
                                CallSetProperty,
                                CallAddPropertyListener,
                                CallRemovePropertyListener,
                                CallGetParameter,
                                CallSetParameter,
                                CallRender,
                                CallReset,
                                CallMidiEvent};

} // namespace

// One constant table serves every unit. It holds no state, since the instance passed to each call
// selects the unit.
const ComponentCalls& UnitCalls()
{
    return kCalls;
}

} // namespace platform::au
