/*
 * Runs the adaptor as an Audio Unit host would, with a fake effect inside, and checks both what
 * the host sees and what reaches the effect. A test sets fake::g_config, calls Open, sets formats
 * and slice size, initialises the unit and then renders or exchanges properties. The order
 * matters: the configuration has to be in place before Open, and formats can change only while the
 * unit is uninitialised. Input audio comes from the fixture's Ramp callback, so expected output
 * samples can be worked out by hand. Many tests also read or change the effect directly through
 * EffectOf, to tell the adaptor's work from the effect's own.
 */
#include "ZVBAUTestEffect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace platform::au;
namespace cf = platform::cf;
namespace vst = platform::vst;
using fake::AdaptorOf;
using fake::EffectOf;

namespace
{

// Unlike a fixture that opens its unit in SetUp, this one leaves Open to the test, so that the
// configuration can be changed first. The aliases further down give the groups of tests their own
// names on this same fixture.
struct Adaptor : testing::Test
{
    std::unique_ptr<HostUnit> host;
    // Sample i holds i + 1, so no sample is zero and each one shows its position: frame 63 is 64,
    // frame 255 is 256. Whole numbers this small are exact in a float, which allows exact
    // comparisons.
    std::vector<float> ramp = std::vector<float>(4096);

    void SetUp() override
    {
        fake::g_config = fake::Config{};
        for (size_t i = 0; i < ramp.size(); ++i)
            ramp[i] = static_cast<float>(i + 1);
    }
    void TearDown() override { fake::g_config = fake::Config{}; }

    // May be called several times in a test; each call replaces the unit with a fresh one, so the
    // render callback has to be set again. The callback keeps a pointer to the fixture, which owns
    // the unit and outlives it.
    void Open()
    {
        OSStatus status = kNoErr;
        host = HostUnit::Open(fake::TestEntry, &status);
        ASSERT_TRUE(host) << status;
        ASSERT_EQ(host->Set(kPropertySetRenderCallback, kScopeInput, 0, RenderCallback{Ramp, this}), kNoErr);
    }

    // Tries both scopes even if the input is refused, and reports the input's error before the
    // output's. Success means that each count is acceptable by itself; whether the two form a
    // supported pair is decided in Initialize.
    OSStatus Formats(uint32_t inputs, uint32_t outputs, double rate = 44100.0)
    {
        const OSStatus in = host->Set(kPropertyStreamFormat, kScopeInput, 0, CanonicalFormat(rate, inputs));
        const OSStatus out =
            host->Set(kPropertyStreamFormat, kScopeOutput, 0, CanonicalFormat(rate, outputs));
        return in != kNoErr ? in : out;
    }

    // Supplies input by copying the start of the ramp into each channel. It ignores the time
    // stamp, so each render gets the same samples, and frames must not exceed the ramp's 4096.
    static OSStatus Ramp(void* refCon, uint32_t*, const TimeStamp*, uint32_t, uint32_t frames,
                         AudioBufferList* data)
    {
        auto* self = static_cast<Adaptor*>(refCon);
        for (uint32_t c = 0; c < data->numberBuffers; ++c)
            std::copy_n(self->ramp.data(), frames, static_cast<float*>(BufferAt(*data, c).data));
        return kNoErr;
    }

    // Asks for the size first, since the number of pairs depends on the effect, and then reads
    // that many. An error in the size query gives an empty list.
    std::vector<ChannelInfo> Pairs()
    {
        uint32_t size = 0;
        if (host->GetPropertyInfo(kPropertySupportedNumChannels, kScopeGlobal, 0, &size, nullptr) != kNoErr)
            return {};
        std::vector<ChannelInfo> pairs(size / sizeof(ChannelInfo));
        host->GetProperty(kPropertySupportedNumChannels, kScopeGlobal, 0, pairs.data(), &size);
        return pairs;
    }

    // Fetches the whole bank straight from the effect, past the adaptor. The effect hands out a
    // pointer to its own data, so the bytes are copied at once and stay comparable after later
    // changes. It needs an effect that supports chunks.
    std::vector<uint8_t> Bank()
    {
        void* data = nullptr;
        vst::AEffect* effect = AdaptorOf(*host).GetEffect();
        const intptr_t size = effect->dispatcher(effect, vst::effGetChunk, 0, 0, &data, 0.0f);
        return std::vector<uint8_t>(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    }
};

} // namespace

namespace platform::au
{
// Comparing vectors looks this operator up through the namespace of ChannelInfo, so it has to
// stand in platform::au and not in the unnamed namespace above.
static bool operator==(const ChannelInfo& a, const ChannelInfo& b)
{
    return a.inChannels == b.inChannels && a.outChannels == b.outChannels;
}
} // namespace platform::au

using AdaptorCapabilities = Adaptor;
using AdaptorLifecycle = Adaptor;
using AdaptorRender = Adaptor;
using AdaptorParameters = Adaptor;
using AdaptorPresetsAndState = Adaptor;

TEST_F(AdaptorCapabilities, ChannelPairsAndRatesComeFromTheEffectsAnswers)
{
    Open();
    // The default fake effect supports three pairs; two inputs with one output is not among them,
    // which the test uses below.
    EXPECT_EQ(Pairs(), (std::vector<ChannelInfo>{{1, 1}, {1, 2}, {2, 2}}));
    EXPECT_FALSE(AdaptorOf(*host).IsRateRestricted());
    // A fresh unit offers the effect's own pair.
    StreamFormat format{};
    ASSERT_EQ(host->Get(kPropertyStreamFormat, kScopeInput, 0, format), kNoErr);
    EXPECT_EQ(format.channelsPerFrame, 2u);
    EXPECT_EQ(Formats(2, 1), kNoErr); // a known count each, but not a pair
    // Each format was accepted by itself because the host sets the scopes one after the other.
    // Only here are both known, so this is where the pair 2 in, 1 out is refused.
    EXPECT_EQ(host->Initialize(), kErrFormatNotSupported);
    // Four channels occur in no pair, so this is refused at once without waiting for Initialize.
    EXPECT_EQ(host->Set(kPropertyStreamFormat, kScopeOutput, 0, CanonicalFormat(44100.0, 4)),
              kErrFormatNotSupported);
    ASSERT_EQ(Formats(1, 2, 32000.0), kNoErr); // any rate: the effect passes through there
    EXPECT_EQ(host->Initialize(), kNoErr);
}

// Goes through several effects in one test. Each part sets the configuration before Open, because
// a unit that is already open was built from the earlier one.
TEST_F(AdaptorCapabilities, OtherConfigurationsOfTheEffect)
{
    // 48000 Hz only.
    fake::g_config.canDo = {{"2in2out", 1}, {"sampleRateDiscrete", 1}, {"sampleRate_48000", 1}};
    Open();
    EXPECT_TRUE(AdaptorOf(*host).IsRateRestricted());
    EXPECT_EQ(Formats(2, 2, 44100.0), kErrFormatNotSupported);
    // The restriction holds on both routes to the rate, the stream format and the sample rate
    // property.
    EXPECT_EQ(host->Set(kPropertySampleRate, kScopeGlobal, 0, 96000.0), kErrFormatNotSupported);
    ASSERT_EQ(Formats(2, 2, 48000.0), kNoErr);
    EXPECT_EQ(host->Initialize(), kNoErr);

    // No pair marked: the effect's own pair, and with can-mono its mono-input variant.
    fake::g_config = fake::Config{};
    fake::g_config.canDo = {};
    fake::g_config.canMono = true;
    Open();
    // The effect's own pair is 2 in, 2 out. Can-mono adds 1 in, 2 out in front of it; without
    // can-mono, below, the own pair stands alone.
    EXPECT_EQ(Pairs(), (std::vector<ChannelInfo>{{1, 2}, {2, 2}}));
    fake::g_config.canMono = false;
    Open();
    EXPECT_EQ(Pairs(), (std::vector<ChannelInfo>{{2, 2}}));

    // A 5.1 effect's output element has the 5.1 layout.
    fake::g_config = fake::Config{};
    fake::g_config.outputs = 6;
    fake::g_config.canDo = {{"2in6out", 1}};
    fake::g_config.arrangement = vst::kSpeakerArr51;
    Open();
    uint32_t tag = 0;
    ASSERT_EQ(host->Get(kPropertySupportedChannelLayoutTags, kScopeOutput, 0, tag), kNoErr);
    EXPECT_EQ(tag, kChannelLayoutTag5dot1);
    ChannelLayout layout{};
    ASSERT_EQ(host->Get(kPropertyAudioChannelLayout, kScopeOutput, 0, layout), kNoErr);
    // A layout tag keeps the channel count in its low 16 bits: 0x790006 is layout 0x79 with 6
    // channels, matching the six outputs configured above.
    EXPECT_EQ(layout.tag, 0x790006u);
    // Guards the binary layout that hosts rely on: three 4-byte fields and one 20-byte channel
    // description make 32 bytes.
    EXPECT_EQ(sizeof(layout), 32u);
}

TEST_F(AdaptorCapabilities, AnEffectThatDoesNotLoadOpensNoUnit)
{
    fake::g_config.failLoad = true;
    OSStatus status = kNoErr;
    EXPECT_FALSE(HostUnit::Open(fake::TestEntry, &status));
    EXPECT_EQ(status, kErrFailedInitialization);
    // Calls the component entry directly, without HostUnit, to see what a failed open leaves
    // behind: an error and a storage pointer that is still null, so that there is nothing to
    // close.
    ComponentInstance instance{};
    EXPECT_NE(fake::TestEntry(&instance, kComponentOpenSelect), kNoErr);
    EXPECT_EQ(instance.storage, nullptr);
}

TEST_F(AdaptorLifecycle, InitializeAlwaysRestartsWithItsOwnRate)
{
    Open();
    ASSERT_EQ(Formats(2, 2, 48000.0), kNoErr);
    // The usual order: the slice size first, which restarts at once.
    ASSERT_EQ(host->Set(kPropertyMaximumFramesPerSlice, kScopeGlobal, 0, uint32_t{512}), kNoErr);
    fake::Effect& effect = EffectOf(*host);
    // Setting the slice size has already restarted the effect. Clearing the log ensures that the
    // sequence found below comes from Initialize.
    effect.ClearLog();
    ASSERT_EQ(host->Initialize(), kNoErr);
    EXPECT_EQ(effect.sampleRate, 48000.0f);
    EXPECT_EQ(effect.blockSize, 512);
    const std::vector<int32_t> opcodes = effect.Opcodes();
    // Rate and block size have to be set between the two mains calls, that is, while the effect is
    // switched off.
    const std::vector<int32_t> restart = {vst::effMainsChanged, vst::effSetSampleRate, vst::effSetBlockSize,
                                          vst::effMainsChanged};
    // Finds the four calls as one unbroken run. Other calls may come before or after, but one in
    // between would fail the test.
    EXPECT_NE(std::search(opcodes.begin(), opcodes.end(), restart.begin(), restart.end()), opcodes.end());
    // A second Initialize (after Cleanup) keeps the factory presets it made.
    const PresetList* first = nullptr;
    ASSERT_EQ(host->Get(kPropertyFactoryPresets, kScopeGlobal, 0, first), kNoErr);
    ASSERT_EQ(host->Uninitialize(), kNoErr);
    ASSERT_EQ(host->Initialize(), kNoErr);
    const PresetList* second = nullptr;
    ASSERT_EQ(host->Get(kPropertyFactoryPresets, kScopeGlobal, 0, second), kNoErr);
    // Compares addresses, not contents: it must be the same list. The first reference is still
    // held here, so its address cannot have been reused for a new list.
    EXPECT_EQ(first, second);
    Release(first);
    Release(second);
    // Formats change only while uninitialised.
    EXPECT_EQ(host->Set(kPropertySampleRate, kScopeGlobal, 0, 44100.0), kErrInitialized);
}

// Feeds one input channel to a two-input effect, checks one output sample by hand and then goes
// one frame past the slice limit.
TEST_F(AdaptorRender, MonoInputFeedsEveryEffectInputAndOutputsGetTheEffectsResult)
{
    Open();
    ASSERT_EQ(Formats(1, 2), kNoErr);
    ASSERT_EQ(host->Set(kPropertyMaximumFramesPerSlice, kScopeGlobal, 0, uint32_t{256}), kNoErr);
    ASSERT_EQ(host->SetParameter(0, kScopeGlobal, 0, 0.5f), kNoErr); // gain 1
    ASSERT_EQ(host->Initialize(), kNoErr);
    // The buffers hold 512 frames but are first set to 256, so the same list can serve the
    // oversized render at the end.
    OwnedBufferList out(2, 512);
    out.SetFrames(256);
    // The silence flag is set on entry so that the check below can tell that Render clears it;
    // starting from 0 would prove nothing.
    uint32_t flags = kRenderOutputIsSilence;
    TimeStamp time{};
    ASSERT_EQ(host->Render(flags, time, 0, 256, out.List()), kNoErr);
    fake::Effect& effect = EffectOf(*host);
    EXPECT_EQ(effect.lastInputs[0], effect.lastInputs[1]);
    // Frame 255 of the ramp is 256, and a gain of 1 leaves it unchanged. Channel 1 is checked
    // because it has no input channel of its own.
    EXPECT_EQ(out.Channel(1)[255], 256.0f);
    EXPECT_EQ(flags & kRenderOutputIsSilence, 0u);

    out.SetFrames(512);
    // One frame over the limit of 256. The buffers have room for 512, so the refusal comes from
    // the slice size and not from lack of space.
    EXPECT_EQ(host->Render(flags, time, 0, 257, out.List()), kErrTooManyFramesToProcess);
}

// The gain of 0.5 is what tells the two routes apart: frame 63 of the ramp is 64, which stays 64
// when copied and becomes 32 when the effect processes it.
TEST_F(AdaptorRender, BypassCopiesInputWhenTheEffectRefusesIt)
{
    Open();
    ASSERT_EQ(host->SetParameter(0, kScopeGlobal, 0, 0.25f), kNoErr); // gain 0.5
    ASSERT_EQ(host->Initialize(), kNoErr);
    ASSERT_EQ(host->Set(kPropertyBypassEffect, kScopeGlobal, 0, uint32_t{1}), kNoErr);
    OwnedBufferList out(2, 64);
    uint32_t flags = 0;
    // Counted before the render so that the unchanged number shows the effect was not called,
    // whatever the output looks like.
    const int before = EffectOf(*host).processCalls.load();
    ASSERT_EQ(host->Render(flags, TimeStamp{}, 0, 64, out.List()), kNoErr);
    EXPECT_EQ(EffectOf(*host).processCalls.load(), before);
    EXPECT_EQ(out.Channel(0)[63], 64.0f);

    // An effect that takes bypass itself is called as usual.
    fake::g_config.acceptsBypass = true;
    Open();
    ASSERT_EQ(host->SetParameter(0, kScopeGlobal, 0, 0.25f), kNoErr);
    ASSERT_EQ(host->Initialize(), kNoErr);
    ASSERT_EQ(host->Set(kPropertyBypassEffect, kScopeGlobal, 0, uint32_t{1}), kNoErr);
    ASSERT_EQ(host->Render(flags, TimeStamp{}, 0, 64, out.List()), kNoErr);
    // The result is 32 and not 64: the fake effect accepts bypass but still applies its gain,
    // which shows that the adaptor called it and left the bypass to it.
    EXPECT_EQ(out.Channel(0)[63], 32.0f);
}

// Follows MIDI events through the queue. The slice is kept at 8 frames so that a few events are
// enough to overfill it.
TEST_F(AdaptorRender, MidiReachesTheEffectWithTheNextRenderAndOnlyWhileInitialised)
{
    Open();
    ASSERT_EQ(host->Set(kPropertyMaximumFramesPerSlice, kScopeGlobal, 0, uint32_t{8}), kNoErr);
    EXPECT_EQ(host->MidiEvent(0x90, 60, 100, 0), kNoErr); // no lists yet: dropped
    ASSERT_EQ(host->Initialize(), kNoErr);
    OwnedBufferList out(2, 8);
    uint32_t flags = 0;
    for (int i = 0; i < 3; ++i)
        host->MidiEvent(0xB1, 7, 64, 3);
    fake::Effect& effect = EffectOf(*host);
    // MidiEvent itself does not call the effect; the events wait until a render hands them over.
    EXPECT_EQ(effect.midiEvents.load(), 0);
    ASSERT_EQ(host->Render(flags, TimeStamp{}, 0, 8, out.List()), kNoErr);
    EXPECT_EQ(effect.midiEvents.load(), 3);
    // More events than the slice has frames: the rest are dropped.
    for (int i = 0; i < 20; ++i)
        host->MidiEvent(0x80, 60, 0, 0);
    ASSERT_EQ(host->Render(flags, TimeStamp{}, 0, 8, out.List()), kNoErr);
    // Of the 20 events the slice of 8 frames takes 8, so the effect has seen 3 + 8 = 11.
    EXPECT_EQ(effect.midiEvents.load(), 11);
    // 20 - 8 = 12. The event sent before Initialize was dropped too, but is not part of this
    // count.
    EXPECT_EQ(AdaptorOf(*host).DroppedMidiEvents(), 12u);
    ASSERT_EQ(host->Render(flags, TimeStamp{}, 0, 8, out.List()), kNoErr);
    // Events that did not fit are gone, not put off: the next render delivers nothing more.
    EXPECT_EQ(effect.midiEvents.load(), 11);
    ASSERT_EQ(host->Uninitialize(), kNoErr);
    // An uninitialised unit still answers without an error, as it did before Initialize, so a host
    // that sends MIDI early or late sees no failure.
    EXPECT_EQ(host->MidiEvent(0x90, 60, 100, 0), kNoErr);
}

TEST_F(AdaptorRender, TailAndLatencyAreAnnounced)
{
    fake::g_config.initialDelay = 441;
    Open();
    // Both subscriptions come before Initialize, so that no change from there on goes unheard.
    ASSERT_EQ(host->ListenToProperty(kPropertyTailTime), kNoErr);
    ASSERT_EQ(host->ListenToProperty(kPropertyLatency), kNoErr);
    ASSERT_EQ(host->Initialize(), kNoErr);
    double latency = 0.0;
    ASSERT_EQ(host->Get(kPropertyLatency, kScopeGlobal, 0, latency), kNoErr);
    // The effect reports samples and the host gets seconds: 441 / 44100 = 0.01.
    EXPECT_DOUBLE_EQ(latency, 0.01);
    // Changed in the open effect and not in the global configuration, so the new tail can only be
    // noticed after Initialize, during the render that follows.
    EffectOf(*host).config.tailSamples = 44100;
    OwnedBufferList out(2, 16);
    uint32_t flags = 0;
    ASSERT_EQ(host->Render(flags, TimeStamp{}, 0, 16, out.List()), kNoErr);
    std::vector<PropertyId> announced;
    // The listener can be added this late because the notifications stay queued until
    // DispatchEvents.
    host->AddEventListener([&](const QueuedEvent& e)
                           { announced.push_back(e.event.argument.property.property); });
    host->DispatchEvents();
    // The exact list also shows that each property is announced once, latency before tail.
    EXPECT_EQ(announced, (std::vector<PropertyId>{kPropertyLatency, kPropertyTailTime}));
    double tail = 0.0;
    ASSERT_EQ(host->Get(kPropertyTailTime, kScopeGlobal, 0, tail), kNoErr);
    // 44100 samples at 44100 Hz are one second.
    EXPECT_EQ(tail, 1.0);
}

TEST_F(AdaptorParameters, ParametersAreTheEffectsNormalisedValues)
{
    Open();
    ParameterInfo info{};
    ASSERT_EQ(host->Get(kPropertyParameterInfo, kScopeGlobal, 2, info), kNoErr);
    // The name release flag tells the host that it owns a reference to the name string and has to
    // release it, as the test does below.
    EXPECT_EQ(info.flags, 0xC8200000u | kParameterFlagNameRelease);
    EXPECT_EQ(info.maxValue, 1.0f);
    // Parameter defaults come from the effect's opening values, here 0.12 for parameter 2; the
    // tests below expect 0.11 for parameter 1 and 0.13 for parameter 3.
    EXPECT_FLOAT_EQ(info.defaultValue, 0.12f);
    ASSERT_NE(info.nameString, nullptr);
    EXPECT_EQ(info.nameString->Utf8(), "Param 2");
    // One kept name: each call hands out a reference the host releases, and nothing piles up.
    const int32_t held = info.nameString->RetainCount();
    cf::Release(info.nameString);
    ASSERT_EQ(host->Get(kPropertyParameterInfo, kScopeGlobal, 2, info), kNoErr);
    // One Get after one release must bring the count back to the same number. A Get that made a
    // new string, or kept an extra reference, could show up here as a different count.
    EXPECT_EQ(info.nameString->RetainCount(), held);
    cf::Release(info.nameString);

    // The first number past the last parameter, which both the info query and SetParameter must
    // refuse.
    EXPECT_EQ(host->Get(kPropertyParameterInfo, kScopeGlobal, fake::kParams, info), kErrInvalidParameter);
    EXPECT_EQ(host->SetParameter(fake::kParams, kScopeGlobal, 0, 0.5f), kErrInvalidParameter);
    // NaN gets its own error, distinct from that for an unknown parameter.
    EXPECT_EQ(host->SetParameter(1, kScopeGlobal, 0, std::numeric_limits<float>::quiet_NaN()),
              kErrInvalidParameterValue);
    ASSERT_EQ(host->SetParameter(1, kScopeGlobal, 0, 0.5f), kNoErr);
    float value = 0.0f;
    ASSERT_EQ(host->GetParameter(1, kScopeGlobal, 0, value), kNoErr);
    EXPECT_EQ(value, 0.5f);

    // The value name of the value the parameter holds: display and unit.
    const float half = 0.5f;
    // The structure carries the question in and the answer out: parameter number and value pointer
    // are filled in here, the string by the unit. The caller then owns that string and releases
    // it.
    ParameterStringFromValue request{1, &half, nullptr};
    ASSERT_EQ(host->Get(kPropertyParameterStringFromValue, kScopeGlobal, 0, request), kNoErr);
    ASSERT_NE(request.string, nullptr);
    EXPECT_EQ(request.string->Utf8(), "50.0ms");
    cf::Release(request.string);
    request = ParameterStringFromValue{fake::kParams, &half, nullptr};
    EXPECT_EQ(host->Get(kPropertyParameterStringFromValue, kScopeGlobal, 0, request), kErrInvalidParameter);
    // The 4-byte parameter number is padded to 8 so that the two pointers after it are aligned, 24
    // bytes with 64-bit pointers.
    EXPECT_EQ(sizeof(ParameterStringFromValue), 8u + 2 * sizeof(void*));

    // Dependent parameters: none here, and none for a parameter that is not there.
    uint32_t size = 99;
    EXPECT_EQ(host->GetPropertyInfo(kPropertyDependentParameters, kScopeGlobal, 0, &size, nullptr), kNoErr);
    // The size starts as 99, so a 0 here must have been written by the call.
    EXPECT_EQ(size, 0u);
    // For this property the element argument carries the parameter number, so a number out of
    // range is reported as a bad parameter and not as a bad element.
    EXPECT_EQ(
        host->GetPropertyInfo(kPropertyDependentParameters, kScopeGlobal, fake::kParams, &size, nullptr),
        kErrInvalidParameter);
}

TEST_F(AdaptorParameters, CustomPropertiesCarryPointersWhole)
{
    Open();
    zvbau::ZVBAU* adaptor = nullptr;
    uint32_t size = 0;
    ASSERT_EQ(host->GetPropertyInfo(zvbau::kPropertyAdaptor, kScopeGlobal, 0, &size, nullptr), kNoErr);
    // The property holds the pointer itself, so its size must be that of a full pointer; the next
    // check compares the address that comes back.
    EXPECT_EQ(size, sizeof(void*));
    ASSERT_EQ(host->Get(zvbau::kPropertyAdaptor, kScopeGlobal, 0, adaptor), kNoErr);
    EXPECT_EQ(adaptor, &AdaptorOf(*host));
    ViewBase view;
    ViewBase* registered = &view;
    EXPECT_EQ(host->Set(zvbau::kPropertyRegisteredView, kScopeGlobal, 0, registered), kNoErr);
    EXPECT_EQ(AdaptorOf(*host).GetRegisteredView(), &view);
    int notAView = 0;
    auto* bogus = reinterpret_cast<ViewBase*>(&notAView);
    EXPECT_EQ(host->Set(zvbau::kPropertyRegisteredView, kScopeGlobal, 0, bogus), kErrInvalidPropertyValue);
    // A refused pointer changes nothing: the view registered earlier stays in place.
    EXPECT_EQ(AdaptorOf(*host).GetRegisteredView(), &view);
    ViewBase* none = nullptr;
    // A null pointer is a valid value and unregisters the view, which must happen before the local
    // view is destroyed.
    EXPECT_EQ(host->Set(zvbau::kPropertyRegisteredView, kScopeGlobal, 0, none), kNoErr);
    // Unknown properties: the scope, then the element, decide the answer.
    EXPECT_EQ(host->GetPropertyInfo(5555, kScopeGlobal, 1, &size, nullptr), kErrInvalidElement);
    EXPECT_EQ(host->GetPropertyInfo(5555, kScopeGlobal, 0, &size, nullptr), kErrInvalidProperty);
    ComponentDescription viewDescription{};
    ASSERT_EQ(host->Get(kPropertyUIComponentList, kScopeGlobal, 0, viewDescription), kNoErr);
    EXPECT_EQ(viewDescription.type, FourCC("auvw"));
    EXPECT_EQ(viewDescription.subType, FourCC("Q5TR"));
    EXPECT_EQ(viewDescription.manufacturer, FourCC("VST "));
}

// The factory presets are the programs as they were when the unit was opened. The test edits the
// effect before Initialize and again afterwards, and expects the original names and values both
// times.
TEST_F(AdaptorPresetsAndState, FactoryPresetsAreTheProgramsAsOpened)
{
    Open();
    const PresetList* presets = nullptr;
    // The list is not available until Initialize has run.
    EXPECT_EQ(host->Get(kPropertyFactoryPresets, kScopeGlobal, 0, presets), kErrUninitialized);
    // A state restored before Initialize does not become the factory.
    fake::Effect& effect = EffectOf(*host);
    // Written straight into the effect, in place of a host restoring a state early. The list below
    // must still say "Beta" for this program.
    std::snprintf(effect.names[1], 32, "Edited");
    ASSERT_EQ(host->Initialize(), kNoErr);
    ASSERT_EQ(host->Get(kPropertyFactoryPresets, kScopeGlobal, 0, presets), kNoErr);
    ASSERT_EQ(presets->Count(), 3u);
    EXPECT_EQ(presets->At(0).name->Utf8(), "Alpha");
    EXPECT_EQ(presets->At(1).name->Utf8(), "Beta");
    EXPECT_EQ(presets->At(2).name->Utf8(), "Gamma");
    Release(presets);

    // An edit survives a bad preset number; a good one brings the factory bank back.
    ASSERT_EQ(host->SetParameter(3, kScopeGlobal, 0, 0.9f), kNoErr);
    // The three programs are numbered 0 to 2, so 3 is the first bad number. The refusal must come
    // before anything is loaded, or the edit to 0.9 would be lost.
    EXPECT_EQ(host->Set(kPropertyPresentPreset, kScopeGlobal, 0, Preset{3, nullptr}),
              kErrInvalidPropertyValue);
    float value = 0.0f;
    ASSERT_EQ(host->GetParameter(3, kScopeGlobal, 0, value), kNoErr);
    EXPECT_EQ(value, 0.9f);
    ASSERT_EQ(host->Set(kPropertyPresentPreset, kScopeGlobal, 0, Preset{2, nullptr}), kNoErr);
    EXPECT_EQ(effect.current, 2);
    // Choosing preset 2 also restores program 1, so the whole factory bank is loaded and not just
    // the chosen program.
    EXPECT_STREQ(effect.names[1], "Beta");
    effect.current = 0;
    // The edit to 0.9 went into program 0, which is back at its opening value although preset 2
    // was the one chosen.
    EXPECT_FLOAT_EQ(effect.programs[0][3], 0.13f);
}

// Saves a state, passes it through XML into a second unit, then offers damaged variants of it. The
// bank and the current program are checked separately because the state stores them under separate
// keys.
TEST_F(AdaptorPresetsAndState, StateRestoresIntoAFreshUnitAndARefusalChangesNothing)
{
    Open();
    ASSERT_EQ(host->Initialize(), kNoErr);
    EffectOf(*host).current = 2;
    ASSERT_EQ(host->SetParameter(1, kScopeGlobal, 0, 0.75f), kNoErr);
    cf::Object* saved = nullptr;
    ASSERT_EQ(host->Get(kPropertyClassInfo, kScopeGlobal, 0, saved), kNoErr);
    // Get hands the caller a reference to the saved state; Adopt takes that one over without
    // adding another, so it is released when the Ref goes.
    const cf::Ref<cf::Object> state = cf::Ref<cf::Object>::Adopt(saved);
    std::string xml;
    ASSERT_TRUE(cf::WritePropertyListXml(*state, xml));
    const std::vector<uint8_t> bank = Bank();

    // The first unit stays alive while the second opens, so the state must get there through the
    // property list and not by reuse of the old unit.
    std::unique_ptr<HostUnit> first = std::move(host);
    Open();
    const cf::Ref<cf::Object> read = cf::CreatePropertyListFromXml(xml.data(), xml.size());
    ASSERT_TRUE(read);
    const cf::Object* restore = read.Get();
    ASSERT_EQ(host->Set(kPropertyClassInfo, kScopeGlobal, 0, restore), kNoErr);
    EXPECT_EQ(Bank(), bank);
    EXPECT_EQ(EffectOf(*host).current, 2);

    // Refused data, a current program beyond the programs, a "data" that is no data.
    auto variant = [&](const char* key, const cf::Object* value)
    {
        cf::Ref<cf::Dictionary> copy = cf::Dictionary::Create();
        for (const auto& [k, v] : cf::As<cf::Dictionary>(read.Get())->GetItems())
            copy->Set(k, v.Get());
        copy->Set(key, value);
        return copy;
    };
    // The saved state names program 2. Starting from 0 makes it visible if a refused or partly
    // accepted state still switches the program.
    EffectOf(*host).current = 0;
    std::vector<uint8_t> damaged(bank.begin(), bank.end() - 10); // the last program cut short
    for (size_t i = 4; i < 36; ++i)
        damaged[i] = 'X'; // a program the effect reads before it fails
    const cf::Ref<cf::Dictionary> refused =
        variant("data", cf::Data::Create(damaged.data(), damaged.size()).Get());
    const cf::Object* refusedState = refused.Get();
    EXPECT_EQ(host->Set(kPropertyClassInfo, kScopeGlobal, 0, refusedState), -1);
    // The effect has read the overwritten bytes by the time it fails at the shortened end, so an
    // unchanged bank means that the partial load did not stick.
    EXPECT_EQ(Bank(), bank);
    EXPECT_EQ(EffectOf(*host).current, 0);

    // With programs 0 to 2, number 3 is ignored while the rest of the state is accepted: Set
    // succeeds and the program stays at 0.
    const cf::Ref<cf::Dictionary> beyond = variant("current program", cf::Number::Create(int32_t{3}).Get());
    const cf::Object* beyondState = beyond.Get();
    EXPECT_EQ(host->Set(kPropertyClassInfo, kScopeGlobal, 0, beyondState), kNoErr);
    EXPECT_EQ(EffectOf(*host).current, 0);
    // A fraction is not rounded or cut to a program number: 1.5 selects neither 1 nor 2.
    const cf::Ref<cf::Dictionary> fraction = variant("current program", cf::Number::Create(1.5).Get());
    const cf::Object* fractionState = fraction.Get();
    EXPECT_EQ(host->Set(kPropertyClassInfo, kScopeGlobal, 0, fractionState), kNoErr);
    EXPECT_EQ(EffectOf(*host).current, 0);
    // Data of the wrong type fails the whole restore, with the same -1 as data the effect refuses,
    // unlike a bad program number, which is merely skipped.
    const cf::Ref<cf::Dictionary> text = variant("data", cf::String::Create("bytes").Get());
    const cf::Object* textState = text.Get();
    EXPECT_EQ(host->Set(kPropertyClassInfo, kScopeGlobal, 0, textState), -1);
}

// Without chunks the state's data is a plain array of floats, one for each parameter in order, so
// the adaptor has to check the count and the values itself.
TEST_F(AdaptorPresetsAndState, AnEffectWithoutChunksSavesItsRawValues)
{
    fake::g_config.chunks = false;
    Open();
    ASSERT_EQ(host->SetParameter(0, kScopeGlobal, 0, 0.5f), kNoErr);
    cf::Object* saved = nullptr;
    ASSERT_EQ(host->Get(kPropertyClassInfo, kScopeGlobal, 0, saved), kNoErr);
    const cf::Ref<cf::Object> state = cf::Ref<cf::Object>::Adopt(saved);
    const cf::Data* data = cf::As<cf::Data>(cf::As<cf::Dictionary>(state.Get())->Get("data"));
    ASSERT_NE(data, nullptr);
    // Exactly one float for each parameter, with no header or padding around them.
    EXPECT_EQ(data->Size(), fake::kParams * sizeof(float));

    // More floats than parameters, and a NaN: the count stops them and the NaN never enters.
    const float values[6] = {0.25f, std::numeric_limits<float>::quiet_NaN(), 0.75f, 0.5f, 1.0f, 1.0f};
    cf::Ref<cf::Dictionary> raw = cf::Dictionary::Create();
    // The dictionary holds nothing but the data, and the unit accepts it without the other keys.
    raw->Set("data", cf::Data::Create(values, sizeof(values)).Get());
    const cf::Object* rawState = raw.Get();
    ASSERT_EQ(host->Set(kPropertyClassInfo, kScopeGlobal, 0, rawState), kNoErr);
    float value = 0.0f;
    ASSERT_EQ(host->GetParameter(0, kScopeGlobal, 0, value), kNoErr);
    EXPECT_EQ(value, 0.25f);
    ASSERT_EQ(host->GetParameter(1, kScopeGlobal, 0, value), kNoErr);
    // The NaN is skipped, so parameter 1 keeps the value it had, its default of 0.11.
    EXPECT_FLOAT_EQ(value, 0.11f);
    ASSERT_EQ(host->GetParameter(3, kScopeGlobal, 0, value), kNoErr);
    // Skipping one bad value does not end the restore: the floats after the NaN still reach their
    // parameters.
    EXPECT_EQ(value, 0.5f);
}
