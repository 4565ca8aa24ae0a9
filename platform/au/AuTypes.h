#pragma once
// Our own Audio Unit interface: the status codes, scopes and property IDs a host and a unit
// exchange, the records they pass, and the component instance with its typed calls.
//
// Every record that carries a pointer carries it in a pointer-sized field: property sizes
// follow sizeof, never a 32-bit word count. Numbers a host relies on are those hosts know;
// the rest are this layer's own.

#include "platform/ui/UiTypes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

namespace platform::cf
{
class Object;
class String;
} // namespace platform::cf

namespace platform::au
{

using OSStatus = int32_t;
using PropertyId = uint32_t;
using ParameterId = uint32_t;
using Scope = uint32_t;
using Element = uint32_t;

// Status codes.
inline constexpr OSStatus kNoErr = 0;
inline constexpr OSStatus kParamErr = -50;
inline constexpr OSStatus kMemFullErr = -108;
inline constexpr OSStatus kUnimplementedErr = -4;
inline constexpr OSStatus kEventNotHandledErr = -9874;
inline constexpr OSStatus kBadComponentSelector = static_cast<OSStatus>(0x80008002u);
inline constexpr OSStatus kErrInvalidProperty = -10879;
inline constexpr OSStatus kErrInvalidParameter = -10878;
inline constexpr OSStatus kErrInvalidElement = -10877;
inline constexpr OSStatus kErrNoConnection = -10876;
inline constexpr OSStatus kErrFailedInitialization = -10875;
inline constexpr OSStatus kErrTooManyFramesToProcess = -10874;
inline constexpr OSStatus kErrInvalidFile = -10871;
inline constexpr OSStatus kErrFormatNotSupported = -10868;
inline constexpr OSStatus kErrUninitialized = -10867;
inline constexpr OSStatus kErrInvalidScope = -10866;
inline constexpr OSStatus kErrPropertyNotWritable = -10865;
inline constexpr OSStatus kErrInvalidPropertyValue = -10851;
inline constexpr OSStatus kErrInitialized = -10849;
inline constexpr OSStatus kErrInvalidParameterValue = -66743;

// Scopes.
inline constexpr Scope kScopeGlobal = 0;
inline constexpr Scope kScopeInput = 1;
inline constexpr Scope kScopeOutput = 2;
inline constexpr Scope kScopeGroup = 3;
inline constexpr Scope kScopePart = 4;
inline constexpr Scope kScopeCount = 5;

// Property IDs.
inline constexpr PropertyId kPropertyClassInfo = 0;                   // cf::Object* (state)
inline constexpr PropertyId kPropertyMakeConnection = 1;              // Connection
inline constexpr PropertyId kPropertySampleRate = 2;                  // double
inline constexpr PropertyId kPropertyParameterList = 3;               // ParameterId[]
inline constexpr PropertyId kPropertyParameterInfo = 4;               // ParameterInfo; element = parameter
inline constexpr PropertyId kPropertyStreamFormat = 8;                // StreamFormat
inline constexpr PropertyId kPropertyElementCount = 11;               // uint32_t
inline constexpr PropertyId kPropertyLatency = 12;                    // double, seconds
inline constexpr PropertyId kPropertySupportedNumChannels = 13;       // ChannelInfo[]
inline constexpr PropertyId kPropertyMaximumFramesPerSlice = 14;      // uint32_t
inline constexpr PropertyId kPropertyUIComponentList = 18;            // ComponentDescription[]
inline constexpr PropertyId kPropertyAudioChannelLayout = 19;         // ChannelLayout
inline constexpr PropertyId kPropertyTailTime = 20;                   // double, seconds
inline constexpr PropertyId kPropertyBypassEffect = 21;               // uint32_t
inline constexpr PropertyId kPropertySetRenderCallback = 23;          // RenderCallback
inline constexpr PropertyId kPropertyFactoryPresets = 24;             // const PresetList*
inline constexpr PropertyId kPropertyRenderQuality = 26;              // uint32_t
inline constexpr PropertyId kPropertyHostCallbacks = 27;              // HostCallbackInfo
inline constexpr PropertyId kPropertyInPlaceProcessing = 29;          // uint32_t
inline constexpr PropertyId kPropertySupportedChannelLayoutTags = 32; // uint32_t[]
inline constexpr PropertyId kPropertyParameterStringFromValue = 33;   // ParameterStringFromValue
inline constexpr PropertyId kPropertyPresentPreset = 36;              // Preset
inline constexpr PropertyId kPropertyParameterValueFromString = 38;   // ParameterValueFromString
inline constexpr PropertyId kPropertyDependentParameters = 45;        // DependentParameter[]
inline constexpr PropertyId kPropertyInstrumentCount = 1000;          // uint32_t
inline constexpr PropertyId kPropertyFirstCustom = 64000;

// Linear PCM, 32-bit float, packed, one buffer per channel: the only sample format here.
inline constexpr uint32_t kFormatLinearPcm = 0x6C70636D; // 'lpcm'
inline constexpr uint32_t kFormatFlagIsFloat = 1;
inline constexpr uint32_t kFormatFlagIsPacked = 8;
inline constexpr uint32_t kFormatFlagIsNonInterleaved = 32;
inline constexpr uint32_t kFormatFlagsCanonical =
    kFormatFlagIsFloat | kFormatFlagIsPacked | kFormatFlagIsNonInterleaved;
inline constexpr uint32_t kMaxChannels = 8;
// Rates above this are refused: units hand the rate on as a float, and no converter or
// interface runs faster.
inline constexpr double kMaxSampleRate = 1536000.0;
// The largest slice a unit takes (4 MiB per channel buffer); more is refused, not allocated.
inline constexpr uint32_t kMaxFramesPerSliceLimit = 1u << 20;

struct StreamFormat
{
    double sampleRate;
    uint32_t formatId;
    uint32_t formatFlags;
    uint32_t bytesPerPacket;
    uint32_t framesPerPacket;
    uint32_t bytesPerFrame;
    uint32_t channelsPerFrame;
    uint32_t bitsPerChannel;
    uint32_t reserved;
};

// Non-interleaved float at the rate with the channels.
StreamFormat CanonicalFormat(double sampleRate, uint32_t channels);

struct AudioBuffer
{
    uint32_t numberChannels;
    uint32_t dataByteSize;
    void* data;
};

// A list of numberBuffers buffers: the record is made with room for that many.
struct AudioBufferList
{
    uint32_t numberBuffers;
    AudioBuffer buffers[1];
};

constexpr size_t BufferListSize(uint32_t numberBuffers)
{
    return offsetof(AudioBufferList, buffers) + sizeof(AudioBuffer) * (numberBuffers > 0 ? numberBuffers : 1);
}

// Buffer i of a list made with room for more than one.
inline AudioBuffer& BufferAt(AudioBufferList& list, uint32_t i)
{
    return reinterpret_cast<AudioBuffer*>(reinterpret_cast<char*>(&list) +
                                          offsetof(AudioBufferList, buffers))[i];
}

inline const AudioBuffer& BufferAt(const AudioBufferList& list, uint32_t i)
{
    return reinterpret_cast<const AudioBuffer*>(reinterpret_cast<const char*>(&list) +
                                                offsetof(AudioBufferList, buffers))[i];
}

struct SmpteTime
{
    int16_t subframes;
    int16_t subframeDivisor;
    uint32_t counter;
    uint32_t type; // 0 24 fps, 1 25, 2 30 drop, 3 30, 4 29.97, 5 29.97 drop
    uint32_t flags;
    int16_t hours;
    int16_t minutes;
    int16_t seconds;
    int16_t frames;
};

inline constexpr uint32_t kTimeStampSampleTimeValid = 1;
inline constexpr uint32_t kTimeStampHostTimeValid = 2;
inline constexpr uint32_t kTimeStampRateScalarValid = 4;
inline constexpr uint32_t kTimeStampWordClockTimeValid = 8;
inline constexpr uint32_t kTimeStampSmpteTimeValid = 16;

struct TimeStamp
{
    double sampleTime;
    uint64_t hostTime;
    double rateScalar;
    uint64_t wordClockTime;
    SmpteTime smpteTime;
    uint32_t flags;
    uint32_t reserved;
};

// Render action flags.
inline constexpr uint32_t kRenderOutputIsSilence = 1u << 4;

struct ChannelInfo
{
    int16_t inChannels;
    int16_t outChannels;
};

inline constexpr uint32_t kParameterFlagNameRelease = 0x10; // the host releases nameString
inline constexpr uint32_t kParameterFlagValuesHaveStrings = 0x00200000;
inline constexpr uint32_t kParameterFlagHasName = 0x08000000; // nameString is set
inline constexpr uint32_t kParameterFlagIsGlobalMeta = 0x10000000;
inline constexpr uint32_t kParameterFlagIsReadable = 0x40000000;
inline constexpr uint32_t kParameterFlagIsWritable = 0x80000000;
inline constexpr uint32_t kParameterUnitGeneric = 0;

struct ParameterInfo
{
    char name[52];
    const cf::String* unitName;
    uint32_t clumpId;
    const cf::String* nameString; // with kParameterFlagNameRelease the host owns one reference
    uint32_t unit;
    float minValue;
    float maxValue;
    float defaultValue;
    uint32_t flags;
};

// A preset: a number (negative for a user preset) and a name. Handed out with one reference
// of the name for the receiver.
struct Preset
{
    int32_t number;
    const cf::String* name;
};

struct ComponentInstance;

struct Connection
{
    ComponentInstance* sourceUnit; // null: the input is disconnected
    uint32_t sourceOutputNumber;
    uint32_t destInputNumber;
};

using RenderProc = OSStatus (*)(void* refCon, uint32_t* actionFlags, const TimeStamp* timeStamp, uint32_t bus,
                                uint32_t frames, AudioBufferList* data);

struct RenderCallback
{
    RenderProc proc; // null: no callback
    void* refCon;
};

// What a unit may ask of the host's transport. Any of the calls may be null.
struct HostCallbackInfo
{
    void* hostUserData;
    OSStatus (*beatAndTempo)(void* userData, double* currentBeat, double* currentTempo);
    OSStatus (*musicalTimeLocation)(void* userData, uint32_t* deltaSampleOffsetToNextBeat,
                                    float* timeSigNumerator, uint32_t* timeSigDenominator,
                                    double* currentMeasureDownBeat);
    OSStatus (*transportState)(void* userData, bool* isPlaying, bool* transportStateChanged,
                               double* currentSampleInTimeLine, bool* isCycling, double* cycleStartBeat,
                               double* cycleEndBeat);
};

// Property 33: the unit answers string with one reference for the host.
struct ParameterStringFromValue
{
    ParameterId parameter;
    const float* value;
    const cf::String* string;
};

// Property 38.
struct ParameterValueFromString
{
    ParameterId parameter;
    const cf::String* string;
    float value;
};

struct DependentParameter
{
    Scope scope;
    ParameterId parameter;
};

struct ComponentDescription
{
    uint32_t type;
    uint32_t subType;
    uint32_t manufacturer;
    uint32_t flags;
    uint32_t flagsMask;
};

struct ChannelDescription
{
    uint32_t label;
    uint32_t flags;
    float coordinates[3];
};

struct ChannelLayout
{
    uint32_t tag;
    uint32_t bitmap;
    uint32_t numberDescriptions;
    ChannelDescription descriptions[1];
};

inline constexpr uint32_t kChannelLayoutTag5dot1 = 0x790006;

struct AudioUnitParameter
{
    ComponentInstance* unit;
    ParameterId parameter;
    Scope scope;
    Element element;
};

struct AudioUnitProperty
{
    ComponentInstance* unit;
    PropertyId property;
    Scope scope;
    Element element;
};

enum class EventType : uint32_t
{
    ParameterValueChange = 0,
    BeginParameterChangeGesture = 1,
    EndParameterChangeGesture = 2,
    PropertyChange = 3,
};

struct AudioUnitEvent
{
    EventType type;
    union
    {
        AudioUnitParameter parameter;
        AudioUnitProperty property;
    } argument;
};

using PropertyListenerProc = void (*)(void* refCon, ComponentInstance* unit, PropertyId property, Scope scope,
                                      Element element);

// One typed call per selector. A unit fills this table at open; the host calls through it.
struct ComponentCalls
{
    OSStatus (*initialize)(ComponentInstance*);
    OSStatus (*uninitialize)(ComponentInstance*);
    OSStatus (*getPropertyInfo)(ComponentInstance*, PropertyId, Scope, Element, uint32_t* size,
                                bool* writable);
    // size in: room at data; out: bytes written. Room below the property's size writes nothing.
    OSStatus (*getProperty)(ComponentInstance*, PropertyId, Scope, Element, void* data, uint32_t* size);
    // The size must be the property's size.
    OSStatus (*setProperty)(ComponentInstance*, PropertyId, Scope, Element, const void* data, uint32_t size);
    OSStatus (*addPropertyListener)(ComponentInstance*, PropertyId, PropertyListenerProc, void* refCon);
    OSStatus (*removePropertyListener)(ComponentInstance*, PropertyId, PropertyListenerProc, void* refCon);
    OSStatus (*getParameter)(ComponentInstance*, ParameterId, Scope, Element, float* value);
    OSStatus (*setParameter)(ComponentInstance*, ParameterId, Scope, Element, float value,
                             uint32_t bufferOffset);
    // Render thread.
    OSStatus (*render)(ComponentInstance*, uint32_t* actionFlags, const TimeStamp*, uint32_t outputBus,
                       uint32_t frames, AudioBufferList* data);
    OSStatus (*reset)(ComponentInstance*, Scope, Element);
    // Render thread, or the thread that schedules MIDI.
    OSStatus (*midiEvent)(ComponentInstance*, uint32_t status, uint32_t data1, uint32_t data2,
                          uint32_t offsetFrames);
};

// What the host offers the units it opens. Both calls may come from any thread, the render
// thread included, and never block.
struct HostServices
{
    void* context;
    // Sets the parameter on its unit and tells the host's listeners.
    OSStatus (*parameterSet)(void* context, const AudioUnitParameter* parameter, float value,
                             uint32_t bufferOffset);
    OSStatus (*eventNotify)(void* context, const AudioUnitEvent* event);
    // The window system the host shows views in (main thread); null for a host without one.
    const ui::Services* ui;
};

// One open unit. The host owns the record and sets host before opening; the unit sets
// storage, calls and description at open and clears storage at close.
struct ComponentInstance
{
    void* storage;
    const ComponentCalls* calls;
    ComponentDescription description;
    const HostServices* host;
};

// A component's exported entry: open (-1) makes the unit, close (-2) deletes it.
using ComponentEntry = OSStatus (*)(ComponentInstance* instance, int32_t selector);
inline constexpr int32_t kComponentOpenSelect = -1;
inline constexpr int32_t kComponentCloseSelect = -2;

// Unit side of the host services: without a host, a parameter set goes straight to the
// unit and a notification reaches nobody. Any thread.
OSStatus ParameterSet(const AudioUnitParameter& parameter, float value, uint32_t bufferOffset = 0);
OSStatus EventListenerNotify(const AudioUnitEvent& event);
// The description the unit registered at open.
OSStatus GetComponentDescription(const ComponentInstance* instance, ComponentDescription& description);

// Property values travel as bytes: these read and write a record at any alignment.
template <typename T> void Put(void* data, const T& value)
{
    std::memcpy(data, &value, sizeof(T));
}

template <typename T> T Take(const void* data)
{
    T value;
    std::memcpy(&value, data, sizeof(T));
    return value;
}

// Four-character codes, first character in the highest byte.
using ui::FourCC;

// Makes a component's object for its instance and runs its PostConstructor, letting nothing
// out: a failure answers its code (kMemFullErr for memory) and leaves made null.
template <typename Object> OSStatus ConstructGuarded(ComponentInstance* instance, Object*& made) noexcept
{
    made = nullptr;
    Object* object = nullptr;
    try
    {
        object = new Object(instance);
        object->PostConstructor();
    }
    catch (OSStatus code)
    {
        delete object;
        return code != kNoErr ? code : kErrFailedInitialization;
    }
    catch (const std::bad_alloc&)
    {
        delete object;
        return kMemFullErr;
    }
    catch (...)
    {
        delete object;
        return kErrFailedInitialization;
    }
    made = object;
    return kNoErr;
}

} // namespace platform::au
