/*
 * Checks what the adaptor answers when an effect calls back into its host. Each test opens a unit
 * around the fake effect, lets that effect send audioMaster requests through Host, and compares
 * the return value or the events the unit has queued. Events wait in the unit until DispatchEvents
 * runs, which passes them to the listener that fills the events vector. The fake effect takes its
 * behaviour from the global fake::g_config, so a test that needs another configuration changes it
 * first and then opens a new unit.
 */
#include "ZVBAUTestEffect.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

using namespace platform::au;
namespace vst = platform::vst;
using fake::AdaptorOf;
using fake::EffectOf;

namespace
{

// SetUp opens a unit with the default configuration before each test, and both SetUp and TearDown
// reset the global configuration, so no test inherits another's settings.
struct HostCallback : testing::Test
{
    std::unique_ptr<HostUnit> host;
    std::vector<QueuedEvent> events;

    void SetUp() override
    {
        fake::g_config = fake::Config{};
        Open();
    }
    void TearDown() override { fake::g_config = fake::Config{}; }
    // A second call replaces the unit, so references to the earlier unit's effect must not be used
    // afterwards. The listener belongs to one unit and is therefore added again here. A failed
    // ASSERT_TRUE leaves this helper but does not by itself end the calling test.
    void Open()
    {
        host = HostUnit::Open(fake::TestEntry);
        ASSERT_TRUE(host);
        host->AddEventListener([this](const QueuedEvent& e) { events.push_back(e); });
    }
    fake::Effect& Effect() { return EffectOf(*host); }
    // Clears the vector before dispatching, so each call returns just the types queued since the
    // last dispatch, in order. An empty result means that nothing was queued.
    std::vector<EventType> Heard()
    {
        events.clear();
        host->DispatchEvents();
        std::vector<EventType> types;
        for (const QueuedEvent& e : events)
            types.push_back(e.event.type);
        return types;
    }
};

} // namespace

TEST_F(HostCallback, AnswersTheFixedRequests)
{
    fake::Effect& effect = Effect();
    char text[64];
    // The buffer starts without any terminator, so the string comparisons below hold only if the
    // callback writes its own.
    std::memset(text, 'x', sizeof(text));
    EXPECT_EQ(effect.Host(vst::audioMasterGetVendorString, 0, 0, text), 1);
    EXPECT_STREQ(text, "Kvendal");
    EXPECT_EQ(effect.Host(vst::audioMasterGetProductString, 0, 0, text), 1);
    EXPECT_STREQ(text, "Q5T Reverb");
    // For the string requests a null pointer gives 0 rather than 1. The can-do rows show an exact
    // match of the text: "supplyIdle" gives 1, the same word with a trailing space gives -1.
    const struct
    {
        const char* what;
        int32_t opcode;
        void* ptr;
        intptr_t expected;
    } cases[] = {
        {"version", vst::audioMasterVersion, nullptr, 2300},
        {"current ID", vst::audioMasterCurrentId, nullptr, fake::kUniqueId},
        {"vendor version", vst::audioMasterGetVendorVersion, nullptr, 30},
        {"vendor string into null", vst::audioMasterGetVendorString, nullptr, 0},
        {"product string into null", vst::audioMasterGetProductString, nullptr, 0},
        {"quantisation", vst::audioMasterGetParameterQuantization, nullptr, 1},
        {"replace or accumulate", vst::audioMasterWillReplaceOrAccumulate, nullptr, 1},
        {"language", vst::audioMasterGetLanguage, nullptr, 1},
        {"close file selector", vst::audioMasterCloseFileSelector, nullptr, -1},
        {"MIDI out", vst::audioMasterProcessEvents, nullptr, 0},
        {"can do null", vst::audioMasterCanDo, nullptr, -1},
        {"can do time info", vst::audioMasterCanDo, const_cast<char*>("sendVstTimeInfo"), 1},
        {"can do idle", vst::audioMasterCanDo, const_cast<char*>("supplyIdle"), 1},
        {"can do other", vst::audioMasterCanDo, const_cast<char*>("sendVstEvents"), -1},
        {"can do near miss", vst::audioMasterCanDo, const_cast<char*>("supplyIdle "), -1},
        {"unknown", 999, nullptr, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(effect.Host(c.opcode, 0, 0, c.ptr), c.expected);
    }
    // An effect may ask for the version while it is still being made, before it has an AEffect to
    // pass. ProductEntry does so and gives up on 0, so the version must be answered for a null
    // effect, while the current ID is then 0.
    EXPECT_EQ(zvbau::ZVBAU::HostCallback(nullptr, vst::audioMasterVersion, 0, 0, nullptr, 0.0f), 2300);
    EXPECT_EQ(zvbau::ZVBAU::HostCallback(nullptr, vst::audioMasterCurrentId, 0, 0, nullptr, 0.0f), 0);
}

TEST_F(HostCallback, PinsAreConnectedOnlyWithinTheCurrentCounts)
{
    // The input becomes mono while the output keeps its two channels, so that the table can tell
    // the two counts apart. The format has to be set before Initialize.
    ASSERT_EQ(host->Set(kPropertyStreamFormat, kScopeInput, 0, CanonicalFormat(44100.0, 1)), kNoErr);
    ASSERT_EQ(host->Initialize(), kNoErr);
    fake::Effect& effect = Effect();
    // A nonzero output value asks about output pins, zero about inputs. With one input and two
    // outputs, pin 1 is unconnected as an input but connected as an output; negative numbers and
    // numbers past the count give 1.
    const struct
    {
        int32_t index;
        intptr_t output;
        intptr_t expected; // 0: connected
    } cases[] = {{0, 0, 0}, {1, 0, 1}, {-1, 0, 1}, {2, 0, 1}, {1000, 0, 1},
                 {0, 1, 0}, {1, 1, 0}, {2, 1, 1},  {-5, 1, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(effect.Host(vst::audioMasterPinConnected, c.index, c.output), c.expected)
            << c.index << " " << c.output;
    // A connection beyond the effect's inputs is not passed on.
    ASSERT_EQ(host->Set(kPropertyMakeConnection, kScopeInput, 0, Connection{nullptr, 0, 0}), kNoErr);
    // Input pin 0 answered 0 in the table; once a connection with a null source has been set on
    // that input, it answers 1.
    EXPECT_EQ(effect.Host(vst::audioMasterPinConnected, 0, 0), 1);
}

TEST_F(HostCallback, TimeInfoExistsOnlyForATimeStampWithASampleTime)
{
    ASSERT_EQ(host->Initialize(), kNoErr);
    fake::Effect& effect = Effect();
    // Before the first render there is no time stamp to report, so the answer is a null pointer.
    EXPECT_EQ(effect.Host(vst::audioMasterGetTime), 0);
    // The callbacks are lambdas without captures, as plain function pointers require, so values
    // that change during the test must be static. They are assigned separately so that a repeated
    // run in the same process starts from the same numbers.
    static double s_tempo = 0.0;
    s_tempo = 120.0;
    static float s_numerator = 0.0f;
    s_numerator = 3.0f;
    HostCallbackInfo callbacks{};
    callbacks.beatAndTempo = [](void*, double* beat, double* tempo)
    {
        *beat = 3.0;
        *tempo = s_tempo;
        return kNoErr;
    };
    callbacks.musicalTimeLocation =
        [](void*, uint32_t* next, float* numerator, uint32_t* denominator, double* downBeat)
    {
        *next = 100;
        *numerator = s_numerator;
        *denominator = 4;
        *downBeat = 8.0;
        return kNoErr;
    };
    ASSERT_EQ(host->Set(kPropertyHostCallbacks, kScopeGlobal, 0, callbacks), kNoErr);
    OwnedBufferList out(2, 16);
    uint32_t flags = 0;
    TimeStamp time{};
    time.sampleTime = 4410.0;
    time.hostTime = 1234;
    time.smpteTime.type = 2; // 30 drop
    time.smpteTime.counter = 77;
    time.flags = kTimeStampSampleTimeValid | kTimeStampHostTimeValid | kTimeStampSmpteTimeValid;
    ASSERT_EQ(host->Render(flags, time, 0, 16, out.List()), kNoErr);
    // The answer is a pointer carried in an integer. The test keeps it and reads it again after
    // later renders, so it relies on each render refreshing the same structure.
    const auto* info = reinterpret_cast<const vst::VstTimeInfo*>(effect.Host(vst::audioMasterGetTime));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->samplePos, 4410.0);
    EXPECT_EQ(info->sampleRate, 44100.0);
    EXPECT_EQ(info->nanoSeconds, 1234.0);
    EXPECT_EQ(info->tempo, 120.0);
    EXPECT_EQ(info->timeSigNumerator, 3);
    EXPECT_EQ(info->timeSigDenominator, 4);
    EXPECT_EQ(info->barStartPos, 8.0);
    EXPECT_EQ(info->samplesToNextClock, 100);
    // The two interfaces number the SMPTE rates differently: type 2 in the time stamp becomes
    // frame rate 5 here.
    EXPECT_EQ(info->smpteFrameRate, 5);
    EXPECT_EQ(info->smpteOffset, 77);
    // The whole flag word is compared, so an extra flag would fail as well. The beat position of
    // 3.0 that the callback supplies is not marked valid.
    EXPECT_EQ(info->flags, vst::kVstSmpteValid | vst::kVstNanosValid | vst::kVstTempoValid |
                               vst::kVstBarsValid | vst::kVstTimeSigValid);
    EXPECT_EQ(info->flags & vst::kVstPpqPosValid, 0);

    // A host's numbers that no integer or tempo can hold are not passed on as valid.
    s_numerator = std::numeric_limits<float>::quiet_NaN();
    s_tempo = std::numeric_limits<double>::infinity();
    ASSERT_EQ(host->Render(flags, time, 0, 16, out.List()), kNoErr);
    // The bar flag goes too, although the down beat is still a finite 8.0.
    EXPECT_EQ(info->flags & (vst::kVstTempoValid | vst::kVstBarsValid | vst::kVstTimeSigValid), 0);
    s_numerator = 1e20f;
    // This numerator is finite but far above the largest 32-bit integer, about 2.1e9, and a tempo
    // of zero is refused like an infinite one.
    s_tempo = 0.0;
    ASSERT_EQ(host->Render(flags, time, 0, 16, out.List()), kNoErr);
    EXPECT_EQ(info->flags & (vst::kVstTempoValid | vst::kVstBarsValid | vst::kVstTimeSigValid), 0);

    // A valid host time alone is not enough: the render succeeds, but the effect gets no time info
    // at all.
    time.flags = kTimeStampHostTimeValid;
    ASSERT_EQ(host->Render(flags, time, 0, 16, out.List()), kNoErr);
    EXPECT_EQ(effect.Host(vst::audioMasterGetTime), 0);
}

TEST_F(HostCallback, AutomationAndGesturesReachTheHostOnceEach)
{
    fake::Effect& effect = Effect();
    // The value is written straight into the effect, not through the host, so the event can carry
    // 0.625 only if the adaptor reads it back from the effect.
    effect.programs[effect.current][2] = 0.625f;
    EXPECT_EQ(effect.Host(vst::audioMasterAutomate, 2), 0);
    EXPECT_EQ(effect.Host(vst::audioMasterAutomate, fake::kParams), 0); // unknown: nothing
    EXPECT_EQ(effect.Host(vst::audioMasterAutomate, -1), 0);
    // Dispatches by hand instead of through Heard because the parameter number and value are
    // checked, not just the type.
    events.clear();
    host->DispatchEvents();
    ASSERT_EQ(events.size(), 1u); // no view: automation alone
    EXPECT_EQ(events[0].event.type, EventType::ParameterValueChange);
    EXPECT_EQ(events[0].event.argument.parameter.parameter, 2u);
    EXPECT_EQ(events[0].value, 0.625f);

    // Gestures need a registered view; a begin twice is one begin.
    EXPECT_EQ(effect.Host(vst::audioMasterBeginEdit, 1), 0);
    EXPECT_TRUE(Heard().empty());
    ViewBase view;
    view.SetEditedUnit(host->Instance());
    ViewBase* registered = &view;
    ASSERT_EQ(host->Set(zvbau::kPropertyRegisteredView, kScopeGlobal, 0, registered), kNoErr);
    // Four calls must leave two events: the repeated begin and the repeated end are both
    // swallowed.
    effect.Host(vst::audioMasterBeginEdit, 1);
    effect.Host(vst::audioMasterBeginEdit, 1);
    effect.Host(vst::audioMasterEndEdit, 1);
    effect.Host(vst::audioMasterEndEdit, 1);
    // One number past the last parameter and one below zero; neither may add to the two events
    // expected below.
    effect.Host(vst::audioMasterBeginEdit, fake::kParams);
    effect.Host(vst::audioMasterEndEdit, -1);
    EXPECT_EQ(Heard(), (std::vector<EventType>{EventType::BeginParameterChangeGesture,
                                               EventType::EndParameterChangeGesture}));
    // With a view registered and no bracket open, a lone automation step queues its value change
    // first and a begin after it.
    effect.Host(vst::audioMasterAutomate, 3);
    EXPECT_EQ(Heard(), (std::vector<EventType>{EventType::ParameterValueChange,
                                               EventType::BeginParameterChangeGesture}));
    // Inside a begin/end bracket, automation steps add no begins of their own.
    effect.Host(vst::audioMasterBeginEdit, 3);
    effect.Host(vst::audioMasterAutomate, 3);
    effect.Host(vst::audioMasterAutomate, 3);
    effect.Host(vst::audioMasterEndEdit, 3);
    // The begin queued by the lone step above does not count as an open bracket, since BeginEdit
    // on the same parameter still queues one here.
    EXPECT_EQ(Heard(), (std::vector<EventType>{
                           EventType::BeginParameterChangeGesture, EventType::ParameterValueChange,
                           EventType::ParameterValueChange, EventType::EndParameterChangeGesture}));

    effect.Host(vst::audioMasterUpdateDisplay);
    EXPECT_TRUE(AdaptorOf(*host).DisplayChanged().load());
    // The view is a local and is destroyed before the fixture closes the unit, so it must be
    // unregistered first.
    ViewBase* none = nullptr;
    ASSERT_EQ(host->Set(zvbau::kPropertyRegisteredView, kScopeGlobal, 0, none), kNoErr);
}

// The version is still answered without the handshake, but the other requests have no effect.
// Their return value of 0 looks like an ordinary answer, so the unset display flag and the empty
// event list are what prove it.
TEST_F(HostCallback, AnEffectWithoutTheHandshakeGetsNoAudioUnitAnswers)
{
    fake::g_config.answersHandshake = false;
    // SetUp has already opened a unit that does answer the handshake; this one replaces it, and
    // the effect is looked up only afterwards.
    Open();
    fake::Effect& effect = Effect();
    EXPECT_EQ(effect.Host(vst::audioMasterVersion), 2300);
    EXPECT_EQ(effect.Host(vst::audioMasterAutomate, 0), 0);
    EXPECT_EQ(effect.Host(vst::audioMasterPinConnected, 0, 0), 0);
    effect.Host(vst::audioMasterUpdateDisplay);
    EXPECT_FALSE(AdaptorOf(*host).DisplayChanged().load());
    EXPECT_TRUE(Heard().empty());
}
