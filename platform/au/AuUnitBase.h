#pragma once
// The base of our Audio Units: elements with their stream formats and indexed parameters,
// the property machinery (sizes checked at one place), factory presets, class info (the saved
// state), input pulls, property listeners and the component entry that makes a unit.
//
// Threads: properties, parameters' info, presets, state, initialisation and listeners
// registration come on the host's main thread. Render, GetParameter/SetParameter and
// PropertyChanged may come on the render thread and neither allocate nor lock.

#include "platform/au/AuTypes.h"
#include "platform/cf/CfPlatform.h"

#include <array>
#include <atomic>
#include <memory>
#include <new>
#include <vector>

namespace platform::au
{

class UnitBase;

// Factory presets, reference-counted for the host that asks for them.
class PresetList
{
public:
    static cf::Ref<PresetList> Create() { return cf::Ref<PresetList>::Adopt(new PresetList()); }
    PresetList(const PresetList&) = delete;
    PresetList& operator=(const PresetList&) = delete;

    void Retain() const noexcept { m_retainCount.fetch_add(1, std::memory_order_relaxed); }
    void Release() const noexcept
    {
        if (m_retainCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

    // Keeps a reference of the name.
    void Add(int32_t number, const cf::String* name);
    size_t Count() const { return m_presets.size(); }
    // The preset at the index (its name not retained for the caller); number -1 beyond the count.
    Preset At(size_t index) const;

private:
    PresetList() = default;
    ~PresetList();
    mutable std::atomic<int32_t> m_retainCount{1};
    std::vector<Preset> m_presets;
};

inline void Release(const PresetList* list) noexcept
{
    if (list)
        list->Release();
}

// One element of a scope. The global element and input/output elements keep indexed
// parameters when the unit asks for them.
class UnitElement
{
public:
    explicit UnitElement(UnitBase& unit) : m_unit(unit) {}
    virtual ~UnitElement() = default;
    UnitElement(const UnitElement&) = delete;
    UnitElement& operator=(const UnitElement&) = delete;

    // Main thread, before rendering: count parameters, all 0.
    void UseIndexedParameters(uint32_t count) { m_parameters = std::vector<std::atomic<float>>(count); }
    uint32_t ParameterCount() const { return static_cast<uint32_t>(m_parameters.size()); }
    // Any thread. kErrInvalidParameter beyond the count.
    OSStatus GetParameter(ParameterId id, float& value) const;
    OSStatus SetParameter(ParameterId id, float value);

    // Channel layout of an output element; 0 tags by default (no layout property).
    virtual uint32_t GetChannelLayoutTags(uint32_t* tags, uint32_t capacity) const { return 0; }
    // Size of the layout (0: none); writes it when layout is not null.
    virtual uint32_t GetAudioChannelLayout(ChannelLayout* layout) const { return 0; }

protected:
    UnitBase& m_unit;

private:
    std::vector<std::atomic<float>> m_parameters;
};

// An input or output element: a stream format and, while initialised, buffers of its own.
class IOElement : public UnitElement
{
public:
    explicit IOElement(UnitBase& unit);
    ~IOElement() override;

    const StreamFormat& GetStreamFormat() const { return m_format; }
    void SetStreamFormat(const StreamFormat& format) { m_format = format; }
    uint32_t ChannelCount() const { return m_format.channelsPerFrame; }

    // Main thread: one zeroed, 16-byte aligned buffer of maxFrames floats per channel.
    void AllocateBuffers(uint32_t maxFrames);
    void FreeBuffers();
    // The own buffer of a channel (null before AllocateBuffers or beyond the channels).
    float* OwnBuffer(uint32_t channel) const;
    // The own buffer list, set up for frames (at most the allocated frames).
    AudioBufferList& PrepareOwnBufferList(uint32_t frames);

protected:
    StreamFormat m_format;
    std::vector<float*> m_channels;
    uint32_t m_allocatedFrames = 0;
    AudioBufferList* m_ownList = nullptr;
};

class InputElement final : public IOElement
{
public:
    explicit InputElement(UnitBase& unit) : IOElement(unit) {}

    void SetConnection(const Connection& connection) { m_connection = connection; }
    void SetRenderCallback(const RenderCallback& callback) { m_callback = callback; }
    const Connection& GetConnection() const { return m_connection; }
    bool HasInput() const { return m_callback.proc || m_connection.sourceUnit; }

    // Render thread: asks the callback or the connected unit for frames into the own list.
    // A failure, no source, or a list with fewer buffers than channels, a null buffer or
    // fewer bytes than the frames answers an error; the list is then not to be read.
    OSStatus PullInput(uint32_t& actionFlags, const TimeStamp& timeStamp, Element element, uint32_t frames);
    // After a successful pull: the list the source filled.
    const AudioBufferList& GetBufferList() const { return *m_pulled; }

private:
    Connection m_connection{};
    RenderCallback m_callback{};
    AudioBufferList* m_pulled = nullptr;
};

class OutputElement : public IOElement
{
public:
    explicit OutputElement(UnitBase& unit) : IOElement(unit) {}
    // The list being rendered into, during a render call; null otherwise.
    AudioBufferList* GetBufferList() const { return m_current; }
    void SetBufferList(AudioBufferList* list) { m_current = list; }

private:
    AudioBufferList* m_current = nullptr;
};

class UnitBase
{
public:
    UnitBase(ComponentInstance* instance, uint32_t inputs, uint32_t outputs, uint32_t groups = 0,
             uint32_t parts = 0);
    virtual ~UnitBase();
    UnitBase(const UnitBase&) = delete;
    UnitBase& operator=(const UnitBase&) = delete;

    // After construction: makes the elements through CreateElement and gives the I/O
    // elements stereo float formats at 44.1 kHz.
    void PostConstructor();

    ComponentInstance* GetComponentInstance() const { return m_instance; }
    bool IsInitialized() const { return m_initialized; }
    uint32_t GetMaxFramesPerSlice() const { return m_maxFrames; }
    uint32_t ElementCount(Scope scope) const;
    UnitElement* GetElement(Scope scope, Element element) const;
    UnitElement* Globals() const { return GetElement(kScopeGlobal, 0); }
    IOElement* GetIOElement(Scope scope, Element element) const;
    InputElement* GetInput(Element element) const;
    OutputElement* GetOutput(Element element) const;

    // The typed calls, each guarded so that nothing is thrown into the host.
    OSStatus DispatchInitialize();
    OSStatus DispatchUninitialize();
    OSStatus DispatchGetPropertyInfo(PropertyId id, Scope scope, Element element, uint32_t* size,
                                     bool* writable);
    OSStatus DispatchGetProperty(PropertyId id, Scope scope, Element element, void* data, uint32_t* size);
    OSStatus DispatchSetProperty(PropertyId id, Scope scope, Element element, const void* data,
                                 uint32_t size);
    OSStatus AddPropertyListener(PropertyId id, PropertyListenerProc proc, void* refCon);
    OSStatus RemovePropertyListener(PropertyId id, PropertyListenerProc proc, void* refCon);
    OSStatus DispatchRender(uint32_t* actionFlags, const TimeStamp* timeStamp, uint32_t bus, uint32_t frames,
                            AudioBufferList* data) noexcept;
    OSStatus DispatchMidiEvent(uint32_t status, uint32_t data1, uint32_t data2, uint32_t offset) noexcept;

    // Tells every listener of the property. Any thread, never blocks.
    void PropertyChanged(PropertyId id, Scope scope, Element element) noexcept;

    // Overridable operations.
    virtual uint32_t Version() const { return 0x10000; }
    virtual OSStatus Initialize() { return kNoErr; }
    virtual void Cleanup() {}
    virtual OSStatus Reset(Scope scope, Element element) { return kNoErr; }
    virtual OSStatus GetPropertyInfo(PropertyId id, Scope scope, Element element, uint32_t& size,
                                     bool& writable);
    // data has room for the size GetPropertyInfo answered.
    virtual OSStatus GetProperty(PropertyId id, Scope scope, Element element, void* data);
    // size is the size GetPropertyInfo answered.
    virtual OSStatus SetProperty(PropertyId id, Scope scope, Element element, const void* data,
                                 uint32_t size);
    virtual OSStatus GetParameter(ParameterId id, Scope scope, Element element, float& value);
    // A NaN or infinite value never enters: kErrInvalidParameterValue.
    virtual OSStatus SetParameter(ParameterId id, Scope scope, Element element, float value, uint32_t offset);
    virtual OSStatus GetParameterInfo(Scope scope, ParameterId id, ParameterInfo& info)
    {
        return kErrInvalidParameter;
    }
    virtual OSStatus GetParameterList(Scope scope, ParameterId* list, uint32_t& count);
    // Render thread: fill the output elements' lists.
    virtual OSStatus Render(uint32_t& actionFlags, const TimeStamp& timeStamp, uint32_t frames)
    {
        return kNoErr;
    }
    virtual OSStatus SetConnection(const Connection& connection);
    virtual OSStatus SaveState(cf::Object** state);
    virtual OSStatus RestoreState(const cf::Object* state);
    // *presets with one reference for the caller.
    virtual OSStatus GetPresets(const PresetList** presets) const { return kErrInvalidProperty; }
    virtual OSStatus NewFactoryPresetSet(const Preset& preset) { return kErrInvalidPropertyValue; }
    virtual uint32_t GetNumCustomUIComponents() const { return 0; }
    virtual void GetUIComponentDescs(ComponentDescription* descriptions) const {}
    virtual double GetLatency() const { return 0.0; }
    virtual double GetTailTime() const { return 0.0; }
    virtual bool SupportsTail() const { return false; }
    // Count of pairs and the pairs (valid while the unit lives); 0: any matching pair.
    virtual uint32_t SupportedNumChannels(const ChannelInfo** pairs) const { return 0; }
    virtual bool ValidFormat(Scope scope, Element element, const StreamFormat& format) const;
    virtual OSStatus ChangeStreamFormat(Scope scope, Element element, const StreamFormat& format);
    virtual UnitElement* CreateElement(Scope scope, Element element);
    virtual void SetMaxFramesPerSlice(uint32_t frames);
    // MIDI units override; the rest refuse.
    virtual OSStatus HandleMidiEvent(uint8_t status, uint8_t channel, uint8_t data1, uint8_t data2,
                                     uint32_t offset)
    {
        return kBadComponentSelector;
    }

    // Presets: the present preset (property 36), name retained.
    void SetAFactoryPresetAsCurrent(const Preset& preset);
    Preset GetCurrentPreset() const { return {m_currentPresetNumber, m_currentPresetName.Get()}; }

    // The host's transport callbacks (property 27); kErrInvalidPropertyValue when not offered.
    OSStatus CallHostBeatAndTempo(double* currentBeat, double* currentTempo) const;
    OSStatus CallHostMusicalTimeLocation(uint32_t* deltaSampleOffset, float* numerator, uint32_t* denominator,
                                         double* downBeat) const;

    double GetOutputSampleRate() const;

protected:
    // Checks a scope and element for the I/O properties.
    OSStatus CheckElement(Scope scope, Element element) const;

private:
    struct ListenerSlot
    {
        std::atomic<uint32_t> sequence{0}; // odd while being written
        std::atomic<bool> active{false};
        std::atomic<PropertyId> property{0};
        std::atomic<PropertyListenerProc> proc{nullptr};
        std::atomic<void*> refCon{nullptr};
    };
    static constexpr size_t kMaxListeners = 64;

    OSStatus InitializeElements();

    ComponentInstance* m_instance;
    std::array<uint32_t, kScopeCount> m_elementCounts{};
    std::array<std::vector<std::unique_ptr<UnitElement>>, kScopeCount> m_elements;
    bool m_initialized = false;
    uint32_t m_maxFrames = 1156;
    bool m_inPlace = false;
    HostCallbackInfo m_hostCallbacks{};
    int32_t m_currentPresetNumber = -1;
    cf::Ref<const cf::String> m_currentPresetName;
    std::array<ListenerSlot, kMaxListeners> m_listeners;
};

// A unit that takes MIDI events.
class MidiEffectBase : public UnitBase
{
public:
    using UnitBase::UnitBase;
    OSStatus HandleMidiEvent(uint8_t status, uint8_t channel, uint8_t data1, uint8_t data2,
                             uint32_t offset) override
    {
        return kNoErr;
    }
};

// The calls table every unit shares.
const ComponentCalls& UnitCalls();

// The body of a component entry for a unit class (which names its kDescription, the type,
// subtype and manufacturer it registers under): open makes the unit (construction and
// PostConstructor guarded: a failure answers its code and stores nothing), close deletes it.
template <typename Unit> OSStatus ComponentEntryFor(ComponentInstance* instance, int32_t selector) noexcept
{
    if (!instance)
        return kParamErr;
    if (selector == kComponentOpenSelect)
    {
        if (instance->storage)
            return kParamErr;
        instance->description = Unit::kDescription;
        Unit* unit = nullptr;
        if (const OSStatus made = ConstructGuarded(instance, unit); made != kNoErr)
            return made;
        instance->storage = static_cast<UnitBase*>(unit);
        instance->calls = &UnitCalls();
        return kNoErr;
    }
    if (selector == kComponentCloseSelect)
    {
        delete static_cast<UnitBase*>(instance->storage);
        instance->storage = nullptr;
        instance->calls = nullptr;
        return kNoErr;
    }
    return kBadComponentSelector;
}

} // namespace platform::au
