// The test host against a plug-in written straight on the effect record.
#include "tools/vst-host/VstHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace platform::vst;
using zvb::vsthost::HostIdentity;
using zvb::vsthost::VstHost;

namespace
{

// Drives VstHost inside the test process, with the fake plug-in on the other side of the callback.
// The tests load it through LoadFake, dispatch opcodes or process a block, then read back what the
// host recorded: requests, texts and text faults. A failed load is reported here but still returns
// null, so callers assert on the pointer before using it.
std::unique_ptr<VstHost> LoadFake(const HostIdentity& identity = HostIdentity{},
                                  const char* path = FAKE_PLUGIN_PATH)
{
    std::string error;
    auto host = VstHost::Load(path, identity, error);
    EXPECT_NE(host, nullptr) << error;
    return host;
}

} // namespace

TEST(VstHost, LoadsThroughEitherEntryAndTellsTheHostsIdentity)
{
    HostIdentity identity;
    identity.vendor = "Acme Audio";
    // The second library exports only "main", so loading it needs the fallback to the old entry
    // name.
    for (const char* path : {FAKE_PLUGIN_PATH, FAKE_MAIN_ONLY_PLUGIN_PATH})
    {
        auto host = LoadFake(identity, path);
        ASSERT_NE(host, nullptr);
        EXPECT_EQ(host->Effect()->uniqueID, VstFourCC('F', 'a', 'k', 'e'));
        // A round trip: the fake asks the host for its vendor while being created and returns that
        // text here.
        EXPECT_EQ(host->GetText(effGetVendorString, 0, kVstMaxVendorStrLen), "Acme Audio");
        EXPECT_EQ(host->GetText(effGetEffectName, 0, kVstMaxEffectNameLen), "Fake");
        EXPECT_EQ(host->FindParameter("Gain"), 0);
    }
}

TEST(VstHost, RefusedLoadsSayWhy)
{
    HostIdentity old;
    // The fake's entry returns null when the host answers 0 for its version.
    old.vstVersion = 0;
    std::string error;
    EXPECT_EQ(VstHost::Load(FAKE_PLUGIN_PATH, old, error), nullptr);
    EXPECT_NE(error.find("made no effect"), std::string::npos) << error;
    EXPECT_EQ(VstHost::Load("/nonexistent/plugin.so", HostIdentity{}, error), nullptr);
    EXPECT_FALSE(error.empty());
}

TEST(VstHost, RecordsEditAutomationDisplayAndMidiRequests)
{
    auto host = LoadFake();
    ASSERT_NE(host, nullptr);
    // The fake sends its current gain with the automate request, so 0.25 must come back as opt
    // below.
    host->SetParameter(0, 0.25f);
    host->Dispatch(effEditIdle);
    const auto requests = host->Requests();
    // Exactly the four requests of one editor idle, in the order sent; the version and vendor
    // queries made during loading are not among them.
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].opcode, audioMasterBeginEdit);
    EXPECT_EQ(requests[1].opcode, audioMasterAutomate);
    EXPECT_FLOAT_EQ(requests[1].opt, 0.25f);
    EXPECT_EQ(requests[2].opcode, audioMasterEndEdit);
    EXPECT_EQ(requests[3].opcode, audioMasterUpdateDisplay);

    host->ClearRequests();
    float left[4] = {1, 2, 3, 4}, right[4] = {0}, outLeft[4], outRight[4];
    float* in[2] = {left, right};
    float* out[2] = {outLeft, outRight};
    host->ProcessReplacing(in, out, 4);
    // 4 x 0.25 x 2 = 2.
    EXPECT_FLOAT_EQ(outLeft[3], 2.0f);
    const auto midi = host->Requests(audioMasterProcessEvents);
    // The fake sends one event list per processed block, holding a single note-on.
    ASSERT_EQ(midi.size(), 1u);
    ASSERT_EQ(midi[0].midi.size(), 1u);
    EXPECT_EQ(midi[0].midi[0].midiData[0], 0x90);
    // No transport: audioMasterGetTime answers 0, which the fake reports back.
    EXPECT_EQ(host->Dispatch(effMainsChanged, 0, 1), 1);
}

TEST(VstHost, AnswersTheSampleRateInWholeHertzAndZeroForNone)
{
    auto host = LoadFake();
    ASSERT_NE(host, nullptr);
    // Fractions are dropped, so 96000.5 answers 96000 and 0.5 answers 0. Converting NaN, infinity
    // or a value beyond the integer's range is undefined in C++, so the host has to sort those out
    // before the cast.
    const struct
    {
        float rateHz;
        intptr_t answer;
    } cases[] = {{44100.0f, 44100},
                 {96000.5f, 96000},
                 {0.5f, 0},
                 {-48000.0f, 0},
                 {1e30f, 0},
                 {-1e30f, 0},
                 {std::numeric_limits<float>::infinity(), 0},
                 {std::nanf(""), 0}};
    for (const auto& c : cases)
    {
        host->SetSampleRate(c.rateHz);
        // Called directly with the effect pointer, the way a plug-in asks its host.
        EXPECT_EQ(VstHost::Callback(host->Effect(), audioMasterGetSampleRate, 0, 0, nullptr, 0.0f), c.answer)
            << c.rateHz;
    }
}

TEST(VstHost, GuardBytesCatchTextsThatRunPastTheirBuffer)
{
    auto host = LoadFake();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->GetText(effGetParamName, 0, kVstMaxParamStrLen), "Gain");
    EXPECT_TRUE(host->TextFaults().empty());
    // For index 1 the fake writes 40 bytes without a NUL, 8 more than the 32 allowed. The overrun
    // must be recorded as one fault, while the well-behaved name above leaves none.
    host->GetText(effGetParamName, 1, kVstMaxParamStrLen);
    ASSERT_EQ(host->TextFaults().size(), 1u);
    EXPECT_NE(host->TextFaults()[0].find("wrote past 32 bytes"), std::string::npos);
}
