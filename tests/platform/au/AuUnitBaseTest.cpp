/*
 * Tests the unit base through ToyUnit: property checks, formats, parameters, rendering, presets,
 * saved state and the component entry. The fixture opens a fresh, uninitialised unit for each
 * test, which then follows the host's usual order: set callback, formats and parameters,
 * initialise, render. Many tests send a bad value and read the old one back, to show that a
 * refusal changes nothing. Calls that hand out strings, lists or state pass a reference to the
 * caller, and the tests release or adopt it.
 */
#include "AuToyUnit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace toy;

namespace
{

struct Fixture : testing::Test
{
    std::unique_ptr<HostUnit> host = HostUnit::Open(ToyEntry);

    // A fatal failure in SetUp keeps the test body from running, so the bodies may use host
    // without checking it.
    void SetUp() override { ASSERT_TRUE(host); }

    void FeedRamp()
    {
        const RenderCallback callback{RampInput, nullptr};
        // An ASSERT in a helper leaves only the helper; the calling test goes on.
        ASSERT_EQ(host->Set(kPropertySetRenderCallback, kScopeInput, 0, callback), kNoErr);
    }
};

using UnitProperties = Fixture;
using UnitRender = Fixture;
using UnitPresetsAndState = Fixture;

} // namespace

TEST_F(UnitProperties, SizesScopesAndElementsAreCheckedBeforeAnythingChanges)
{
    const uint32_t frames = 512;
    ASSERT_EQ(host->Set(kPropertyMaximumFramesPerSlice, kScopeGlobal, 0, frames), kNoErr);

    // The property is a uint32_t. Eight bytes and two bytes are both refused, so the size has to
    // match exactly, and the 512 set above must survive.
    const uint64_t tooWide = 99;
    EXPECT_EQ(host->SetProperty(kPropertyMaximumFramesPerSlice, kScopeGlobal, 0, &tooWide, sizeof(tooWide)),
              kErrInvalidPropertyValue);
    const uint16_t tooNarrow = 99;
    EXPECT_EQ(
        host->SetProperty(kPropertyMaximumFramesPerSlice, kScopeGlobal, 0, &tooNarrow, sizeof(tooNarrow)),
        kErrInvalidPropertyValue);
    uint32_t answer = 0;
    EXPECT_EQ(host->Get(kPropertyMaximumFramesPerSlice, kScopeGlobal, 0, answer), kNoErr);
    EXPECT_EQ(answer, frames);

    // A get into a smaller buffer writes nothing.
    StreamFormat format{};
    // The pattern makes a stray write visible: the buffer is declared one byte too small, and
    // afterwards its first byte must still be 0xAB and the size unchanged.
    std::memset(&format, 0xAB, sizeof(format));
    uint32_t size = sizeof(format) - 1;
    EXPECT_EQ(host->GetProperty(kPropertyStreamFormat, kScopeOutput, 0, &format, &size),
              kErrInvalidPropertyValue);
    EXPECT_EQ(size, sizeof(format) - 1);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&format)[0], 0xAB);

    // The rows separate the kinds of refusal: an unknown id, a scope the property does not have,
    // and an element beyond those of the scope. The unit has one output, so output element 1 is
    // already too high.
    const struct
    {
        const char* what;
        PropertyId id;
        Scope scope;
        Element element;
        OSStatus expected;
    } cases[] = {
        {"unknown property", 777, kScopeGlobal, 0, kErrInvalidProperty},
        {"scope beyond the scopes", kPropertyElementCount, 9, 0, kErrInvalidScope},
        {"format of the global scope", kPropertyStreamFormat, kScopeGlobal, 0, kErrInvalidScope},
        {"format of a second output", kPropertyStreamFormat, kScopeOutput, 1, kErrInvalidElement},
        {"latency of the input scope", kPropertyLatency, kScopeInput, 0, kErrInvalidScope},
        {"connection of an output", kPropertyMakeConnection, kScopeOutput, 0, kErrInvalidScope},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        uint32_t infoSize = 0;
        EXPECT_EQ(host->GetPropertyInfo(c.id, c.scope, c.element, &infoSize, nullptr), c.expected);
    }
    const double latency = 1.0;
    // Scope, element and size are all right for a double, so the refusal is about writing the
    // property at all.
    EXPECT_EQ(host->Set(kPropertyLatency, kScopeGlobal, 0, latency), kErrPropertyNotWritable);
    // The size is right but the data pointer is null, which counts as a bad argument and not as a
    // bad value.
    EXPECT_EQ(host->SetProperty(kPropertyMaximumFramesPerSlice, kScopeGlobal, 0, nullptr, 4), kParamErr);
}

TEST_F(UnitProperties, FormatsAndSliceChangeOnlyWhileUninitialisedAndOnlyToFloatPcm)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // These two formats start from one that is accepted and change a single field, so the refusal
    // can only come from that field.
    StreamFormat integer = CanonicalFormat(44100.0, 2);
    integer.formatFlags = 12;
    StreamFormat aac = CanonicalFormat(44100.0, 2);
    aac.formatId = FourCC("aac ");
    const struct
    {
        const char* what;
        StreamFormat format;
    } refused[] = {
        {"rate 0", CanonicalFormat(0.0, 2)},
        {"negative rate", CanonicalFormat(-44100.0, 2)},
        {"NaN rate", CanonicalFormat(nan, 2)},
        {"rate beyond any float stage", CanonicalFormat(1e300, 2)},
        {"infinite rate", CanonicalFormat(inf, 2)},
        {"no channels", CanonicalFormat(48000.0, 0)},
        {"nine channels", CanonicalFormat(48000.0, 9)},
        {"integer samples", integer},
        {"not PCM", aac},
    };
    for (const auto& c : refused)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(host->Set(kPropertyStreamFormat, kScopeInput, 0, c.format), kErrFormatNotSupported);
        // Nothing has been set successfully so far, so each refusal must leave the unit's starting
        // format of 44100 Hz and two channels.
        StreamFormat now{};
        ASSERT_EQ(host->Get(kPropertyStreamFormat, kScopeInput, 0, now), kNoErr);
        EXPECT_EQ(now.channelsPerFrame, 2u);
        EXPECT_EQ(now.sampleRate, 44100.0);
    }
    EXPECT_EQ(host->Set(kPropertySampleRate, kScopeOutput, 0, nan), kErrFormatNotSupported);
    // Input and output keep separate rates, so the input is brought to 96000 as well before the
    // unit is initialised.
    EXPECT_EQ(host->Set(kPropertySampleRate, kScopeOutput, 0, 96000.0), kNoErr);
    double rate = 0.0;
    ASSERT_EQ(host->Get(kPropertySampleRate, kScopeOutput, 0, rate), kNoErr);
    EXPECT_EQ(rate, 96000.0);
    EXPECT_EQ(host->Set(kPropertySampleRate, kScopeInput, 0, 96000.0), kNoErr);

    // From here until Uninitialize the same kinds of set fail with kErrInitialized although the
    // values themselves are acceptable.
    ASSERT_EQ(host->Initialize(), kNoErr);
    EXPECT_EQ(host->Set(kPropertyStreamFormat, kScopeInput, 0, CanonicalFormat(48000.0, 1)), kErrInitialized);
    EXPECT_EQ(host->Set(kPropertySampleRate, kScopeOutput, 0, 48000.0), kErrInitialized);
    EXPECT_EQ(host->Set(kPropertyMaximumFramesPerSlice, kScopeGlobal, 0, uint32_t{64}), kErrInitialized);
    ASSERT_EQ(host->Uninitialize(), kNoErr);
    EXPECT_EQ(host->Set(kPropertyMaximumFramesPerSlice, kScopeGlobal, 0, uint32_t{64}), kNoErr);
    // The slice has to lie between 1 and kMaxFramesPerSliceLimit; 0 and one past the limit are
    // both refused.
    EXPECT_EQ(host->Set(kPropertyMaximumFramesPerSlice, kScopeGlobal, 0, uint32_t{0}),
              kErrInvalidPropertyValue);
    EXPECT_EQ(host->Set(kPropertyMaximumFramesPerSlice, kScopeGlobal, 0, kMaxFramesPerSliceLimit + 1),
              kErrInvalidPropertyValue);

    // The unit's own check of the pair: 2 in, 1 out is not one of its pairs.
    ASSERT_EQ(host->Set(kPropertyStreamFormat, kScopeOutput, 0, CanonicalFormat(96000.0, 1)), kNoErr);
    EXPECT_EQ(host->Initialize(), kErrFormatNotSupported);
    ChannelInfo pairs[2]{};
    // Size goes in as the room available in bytes and comes back as the bytes written, here two
    // ChannelInfo entries.
    uint32_t size = sizeof(pairs);
    ASSERT_EQ(host->GetProperty(kPropertySupportedNumChannels, kScopeGlobal, 0, pairs, &size), kNoErr);
    EXPECT_EQ(size, sizeof(pairs));
    EXPECT_EQ(pairs[1].inChannels, 2);
}

TEST_F(UnitProperties, IndexedParametersRefuseUnknownIdsAndNonFiniteValues)
{
    EXPECT_EQ(host->SetParameter(kGain, kScopeGlobal, 0, 1.5f), kNoErr);
    float gain = 0.0f;
    ASSERT_EQ(host->GetParameter(kGain, kScopeGlobal, 0, gain), kNoErr);
    EXPECT_EQ(gain, 1.5f);
    // Ids run from 0 to 2, so kParameterCount is the first one out of range.
    EXPECT_EQ(host->SetParameter(kParameterCount, kScopeGlobal, 0, 1.0f), kErrInvalidParameter);
    EXPECT_EQ(host->GetParameter(kParameterCount, kScopeGlobal, 0, gain), kErrInvalidParameter);
    EXPECT_EQ(host->SetParameter(kGain, kScopeGlobal, 0, std::numeric_limits<float>::quiet_NaN()),
              kErrInvalidParameterValue);
    EXPECT_EQ(host->SetParameter(kGain, kScopeGlobal, 0, -std::numeric_limits<float>::infinity()),
              kErrInvalidParameterValue);
    // The scope and the element each have their own error: the group scope is refused as a scope,
    // while output is a known scope without an element 3.
    EXPECT_EQ(host->SetParameter(kGain, kScopeGroup, 0, 1.0f), kErrInvalidScope);
    EXPECT_EQ(host->SetParameter(kGain, kScopeOutput, 3, 1.0f), kErrInvalidElement);
    // None of the refused sets may have touched the gain, the NaN and infinite ones included.
    ASSERT_EQ(host->GetParameter(kGain, kScopeGlobal, 0, gain), kNoErr);
    EXPECT_EQ(gain, 1.5f);

    ParameterId ids[kParameterCount]{};
    uint32_t size = sizeof(ids);
    // The list holds one id per indexed parameter, and each id equals its index.
    ASSERT_EQ(host->GetProperty(kPropertyParameterList, kScopeGlobal, 0, ids, &size), kNoErr);
    EXPECT_EQ(size, sizeof(ids));
    EXPECT_EQ(ids[2], 2u);

    // The name comes with a reference for the host, which releases it.
    ParameterInfo info{};
    // For this property the element argument carries the parameter id.
    ASSERT_EQ(host->Get(kPropertyParameterInfo, kScopeGlobal, kTailSeconds, info), kNoErr);
    ASSERT_NE(info.nameString, nullptr);
    EXPECT_EQ(info.nameString->Utf8(), "Tail");
    // One reference belongs to the unit's own name table and the other was added for this caller.
    EXPECT_EQ(info.nameString->RetainCount(), 2);
    cf::Release(info.nameString);
    EXPECT_EQ(host->Get(kPropertyParameterInfo, kScopeGlobal, kParameterCount, info), kErrInvalidParameter);
}

TEST_F(UnitRender, RendersPulledInputIntoTheHostsBuffersOrItsOwn)
{
    FeedRamp();
    // Sets the limit that the row with 257 frames exceeds by one.
    ASSERT_EQ(host->Set(kPropertyMaximumFramesPerSlice, kScopeGlobal, 0, uint32_t{256}), kNoErr);
    ASSERT_EQ(host->SetParameter(kGain, kScopeGlobal, 0, 2.0f), kNoErr);
    OwnedBufferList out(2, 512);
    uint32_t flags = 0;
    TimeStamp time{};
    // Rendering before Initialize is refused.
    EXPECT_EQ(host->Render(flags, time, 0, 64, out.List()), kErrUninitialized);
    ASSERT_EQ(host->Initialize(), kNoErr);

    out.SetFrames(64);
    ASSERT_EQ(host->Render(flags, time, 0, 64, out.List()), kNoErr);
    // Gain 2 doubles the ramp: frame 0 is 1 x 2 = 2 and frame 63 is 64 x 2 = 128.
    EXPECT_EQ(out.Channel(1)[0], 2.0f);
    EXPECT_EQ(out.Channel(1)[63], 128.0f);

    // Null memory: the unit renders into its own and hands the host its pointers.
    BufferAt(out.List(), 0).data = nullptr;
    ASSERT_EQ(host->Render(flags, time, 0, 16, out.List()), kNoErr);
    ASSERT_NE(BufferAt(out.List(), 0).data, nullptr);
    EXPECT_NE(BufferAt(out.List(), 0).data, out.Channel(0));
    // The unit's own memory holds the same result: frame 15 is 16 x 2 = 32.
    EXPECT_EQ(static_cast<float*>(BufferAt(out.List(), 0).data)[15], 32.0f);

    out.SetFrames(512);
    // Each row breaks one thing about the call. At four bytes per float, 63 x 4 bytes is one frame
    // short of the 64 asked for, while 512 x 4 is ample.
    const struct
    {
        const char* what;
        uint32_t bus;
        uint32_t frames;
        uint32_t buffers;
        uint32_t bytes;
        OSStatus expected;
    } cases[] = {
        {"more frames than the slice", 0, 257, 2, 512 * 4, kErrTooManyFramesToProcess},
        {"a second output", 1, 64, 2, 512 * 4, kErrInvalidElement},
        {"one buffer for two channels", 0, 64, 1, 512 * 4, kParamErr},
        {"buffers shorter than the frames", 0, 64, 2, 63 * 4, kParamErr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        out.SetFrames(512);
        out.List().numberBuffers = c.buffers;
        BufferAt(out.List(), 0).dataByteSize = c.bytes;
        // An unchanged count shows that the call was refused before it reached ToyUnit::Render.
        const int before = UnitOf(*host).renders.load();
        EXPECT_EQ(host->Render(flags, time, c.bus, c.frames, out.List()), c.expected);
        EXPECT_EQ(UnitOf(*host).renders.load(), before);
        // Puts the buffer count back, so the next row starts from a whole list.
        out.List().numberBuffers = 2;
    }
}

namespace
{

// The ways in which an input callback can let the unit down: an error code, or a success with a
// list that cannot be used.
enum class Damage
{
    Error,
    FewerBuffers,
    MoreBuffers,
    NullBuffer,
    ShortBuffer,
};

OSStatus DamagedInput(void* refCon, uint32_t* flags, const TimeStamp* time, uint32_t bus, uint32_t frames,
                      AudioBufferList* data)
{
    // A good ramp is written first, so only the damage applied afterwards can make the pull fail.
    RampInput(nullptr, flags, time, bus, frames, data);
    switch (*static_cast<Damage*>(refCon))
    {
    case Damage::Error:
        // This code has to come back from the host's Render unchanged.
        return -1234;
    case Damage::FewerBuffers:
        data->numberBuffers = 1;
        break;
    case Damage::MoreBuffers:
        // The list has two buffers, so trusting this count would read far past its end.
        data->numberBuffers = 1000;
        break;
    case Damage::NullBuffer:
        BufferAt(*data, 1).data = nullptr;
        break;
    case Damage::ShortBuffer:
        // Four bytes hold one float, while the test asks for 64 frames, or 256 bytes.
        BufferAt(*data, 1).dataByteSize = 4;
        break;
    }
    return kNoErr;
}

} // namespace

TEST_F(UnitRender, AMissingOrShortInputListIsAFailedPull)
{
    // The callback keeps a pointer to this variable, so assigning to it in the loop changes what
    // the next pull does without setting the callback again.
    Damage damage = Damage::Error;
    ASSERT_EQ(host->Set(kPropertySetRenderCallback, kScopeInput, 0, RenderCallback{DamagedInput, &damage}),
              kNoErr);
    ASSERT_EQ(host->SetParameter(kGain, kScopeGlobal, 0, 1.0f), kNoErr);
    ASSERT_EQ(host->Initialize(), kNoErr);
    OwnedBufferList out(2, 64);
    uint32_t flags = 0;
    TimeStamp time{};
    const struct
    {
        Damage damage;
        OSStatus expected;
    } cases[] = {{Damage::Error, -1234},
                 {Damage::FewerBuffers, kParamErr},
                 {Damage::MoreBuffers, kParamErr},
                 {Damage::NullBuffer, kParamErr},
                 {Damage::ShortBuffer, kParamErr}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.damage));
        damage = c.damage;
        // Plants a value that silence has to overwrite; otherwise an output left untouched could
        // pass for a zeroed one.
        out.Channel(0)[5] = 99.0f;
        EXPECT_EQ(host->Render(flags, time, 0, 64, out.List()), c.expected);
        EXPECT_EQ(out.Channel(0)[5], 0.0f); // the toy renders silence for a failed pull
    }
    // No source at all.
    ASSERT_EQ(host->Set(kPropertySetRenderCallback, kScopeInput, 0, RenderCallback{nullptr, nullptr}),
              kNoErr);
    // With the callback cleared the pull itself answers kErrNoConnection, and ToyUnit::Render
    // passes it on.
    EXPECT_EQ(host->Render(flags, time, 0, 64, out.List()), kErrNoConnection);
}

TEST_F(UnitRender, AConnectedUnitIsPulledThroughItsRenderCall)
{
    std::unique_ptr<HostUnit> source = HostUnit::Open(ToyEntry);
    ASSERT_TRUE(source);
    ASSERT_EQ(source->Set(kPropertySetRenderCallback, kScopeInput, 0, RenderCallback{RampInput, nullptr}),
              kNoErr);
    ASSERT_EQ(source->SetParameter(kGain, kScopeGlobal, 0, 3.0f), kNoErr);
    // The source needs its own Initialize, since an uninitialised unit refuses to render.
    ASSERT_EQ(source->Initialize(), kNoErr);
    const Connection connection{source->Instance(), 0, 0};
    ASSERT_EQ(host->Set(kPropertyMakeConnection, kScopeInput, 0, connection), kNoErr);
    // Only the last field differs from the connection accepted above. The refusal leaves that
    // connection in place, as the render below shows.
    EXPECT_EQ(host->Set(kPropertyMakeConnection, kScopeInput, 0, Connection{source->Instance(), 0, 1}),
              kErrInvalidPropertyValue);
    ASSERT_EQ(host->SetParameter(kGain, kScopeGlobal, 0, 2.0f), kNoErr);
    ASSERT_EQ(host->Initialize(), kNoErr);
    OwnedBufferList out(2, 32);
    uint32_t flags = 0;
    TimeStamp time{};
    ASSERT_EQ(host->Render(flags, time, 0, 32, out.List()), kNoErr);
    // Frame 9 of the ramp is 10, the source multiplies by 3 and this unit by 2, which gives 60.
    EXPECT_EQ(out.Channel(0)[9], 60.0f);
}

TEST_F(UnitPresetsAndState, FactoryPresetsAreRetainedForTheCallerAndSelectable)
{
    const PresetList* presets = nullptr;
    ASSERT_EQ(host->Get(kPropertyFactoryPresets, kScopeGlobal, 0, presets), kNoErr);
    ASSERT_NE(presets, nullptr);
    ASSERT_EQ(presets->Count(), 2u);
    EXPECT_EQ(presets->At(1).name->Utf8(), "Loud");
    // Copies the preset but not its name. The name stays valid after the release below because the
    // unit still holds the list.
    const Preset loud = presets->At(1);
    Release(presets);

    // Choosing factory preset 1 reaches NewFactoryPresetSet, which sets the gain to 2.
    ASSERT_EQ(host->Set(kPropertyPresentPreset, kScopeGlobal, 0, loud), kNoErr);
    float gain = 0.0f;
    ASSERT_EQ(host->GetParameter(kGain, kScopeGlobal, 0, gain), kNoErr);
    EXPECT_EQ(gain, 2.0f);
    Preset present{};
    ASSERT_EQ(host->Get(kPropertyPresentPreset, kScopeGlobal, 0, present), kNoErr);
    EXPECT_EQ(present.number, 1);
    ASSERT_NE(present.name, nullptr);
    EXPECT_EQ(present.name->Utf8(), "Loud");
    // The present preset comes with a reference on its name, which has to be released before
    // present is filled again.
    cf::Release(present.name);

    // The toy has presets 0 and 1 only, so 7 is refused.
    EXPECT_EQ(host->Set(kPropertyPresentPreset, kScopeGlobal, 0, Preset{7, nullptr}),
              kErrInvalidPropertyValue);
    // A user preset only names the present state.
    const cf::Ref<cf::String> mine = cf::String::Create("Mine");
    ASSERT_EQ(host->Set(kPropertyPresentPreset, kScopeGlobal, 0, Preset{-1, mine.Get()}), kNoErr);
    ASSERT_EQ(host->Get(kPropertyPresentPreset, kScopeGlobal, 0, present), kNoErr);
    // The unit hands back the same string object, not a copy with equal text.
    EXPECT_EQ(present.name, mine.Get());
    cf::Release(present.name);

    ComponentDescription view{};
    ASSERT_EQ(host->Get(kPropertyUIComponentList, kScopeGlobal, 0, view), kNoErr);
    EXPECT_EQ(view.type, FourCC("auvw"));
}

TEST_F(UnitPresetsAndState, StateSavedAsXmlRestoresIntoAFreshUnit)
{
    ASSERT_EQ(host->SetParameter(kGain, kScopeGlobal, 0, 0.75f), kNoErr);
    ASSERT_EQ(host->SetParameter(kSpare, kScopeGlobal, 0, -2.5f), kNoErr);
    cf::Object* saved = nullptr;
    ASSERT_EQ(host->Get(kPropertyClassInfo, kScopeGlobal, 0, saved), kNoErr);
    // The get has already passed one reference to the caller; Adopt takes it over without adding
    // another.
    const cf::Ref<cf::Object> state = cf::Ref<cf::Object>::Adopt(saved);
    std::string xml;
    ASSERT_TRUE(cf::WritePropertyListXml(*state, xml));
    EXPECT_NE(xml.find("<key>manufacturer</key>"), std::string::npos);

    std::unique_ptr<HostUnit> fresh = HostUnit::Open(ToyEntry);
    const cf::Ref<cf::Object> read = cf::CreatePropertyListFromXml(xml.data(), xml.size());
    ASSERT_TRUE(read);
    // The property's value is the pointer itself, so Set is given a pointer variable and not the
    // object.
    const cf::Object* restore = read.Get();
    ASSERT_EQ(fresh->Set(kPropertyClassInfo, kScopeGlobal, 0, restore), kNoErr);
    float value = 0.0f;
    ASSERT_EQ(fresh->GetParameter(kSpare, kScopeGlobal, 0, value), kNoErr);
    EXPECT_EQ(value, -2.5f);

    // Another unit's state, a "data" entry that is no data, and no dictionary are refused.
    auto refused = [&](const char* key, const cf::Object* entry)
    {
        // Builds a new dictionary from the entries of the good state and then replaces a single
        // key, so read stays intact for the next case and only the changed entry can cause the
        // refusal.
        cf::Ref<cf::Dictionary> copy = cf::Dictionary::Create();
        for (const auto& [k, v] : cf::As<cf::Dictionary>(read.Get())->GetItems())
            copy->Set(k, v.Get());
        copy->Set(key, entry);
        const cf::Object* changed = copy.Get();
        return fresh->Set(kPropertyClassInfo, kScopeGlobal, 0, changed);
    };
    // The temporary number lives until the end of the whole expression, so its raw pointer is
    // valid throughout the call.
    EXPECT_EQ(refused("subtype", cf::Number::Create(int32_t{1}).Get()), kErrInvalidPropertyValue);
    EXPECT_EQ(refused("data", cf::String::Create("bytes").Get()), kErrInvalidPropertyValue);
    const cf::Ref<cf::Data> bytes = cf::Data::Create("x", 1);
    const cf::Object* notADictionary = bytes.Get();
    EXPECT_EQ(fresh->Set(kPropertyClassInfo, kScopeGlobal, 0, notADictionary), kErrInvalidPropertyValue);
}

TEST(UnitEntry, AFailedOpenAnswersAnErrorAndStoresNothing)
{
    OSStatus status = kNoErr;
    // FailingUnit throws in its constructor; the caller sees a null host and an error status, not
    // the exception.
    EXPECT_FALSE(HostUnit::Open(FailingEntry, &status));
    EXPECT_EQ(status, kErrFailedInitialization);

    ComponentInstance instance{};
    EXPECT_EQ(FailingEntry(&instance, kComponentOpenSelect), kErrFailedInitialization);
    EXPECT_EQ(instance.storage, nullptr);
    EXPECT_EQ(instance.calls, nullptr);
    // Selector 5 is neither open nor close, and the instance is still unopened after the failed
    // attempt.
    EXPECT_EQ(ToyEntry(&instance, 5), kBadComponentSelector);
    EXPECT_EQ(ToyEntry(nullptr, kComponentOpenSelect), kParamErr);

    // A failed open leaves the instance usable, so another entry can open it.
    ASSERT_EQ(ToyEntry(&instance, kComponentOpenSelect), kNoErr);
    EXPECT_EQ(instance.description.subType, FourCC("toyg"));
    EXPECT_EQ(ToyEntry(&instance, kComponentOpenSelect), kParamErr); // already open
    ASSERT_EQ(ToyEntry(&instance, kComponentCloseSelect), kNoErr);
    EXPECT_EQ(instance.storage, nullptr);
}
