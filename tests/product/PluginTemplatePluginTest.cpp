// The reverb plug-in as a host sees it: opened through its entry and driven through the
// dispatcher of our test host.
#include "product/PluginTemplatePlugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ZVBLibrary/ZVBPluginAlgorithm.h"
#include "ZVBLibrary/ZVBVexilAlgorithm.h"
#include "product/CreateParameters.h"
#include "tests/support/TempFolder.h"
#include "tools/vst-host/VstHost.h"

#include "ZVBLibrary/IZVBCreator.h"
#include "ZVBLibrary/ZVBEmbeddedConfig.h"
#include "ZVBLibrary/ZVBEntry.h"
#include "tests/product/FactoryNames.h"

// Declared by hand with C linkage, so the linker finds it by name alone and checks neither the
// parameter nor the return type against the definition.
extern "C" platform::vst::AEffect* main_macho(platform::vst::VstHostCallback host);

using namespace ZVBLibrary;
using namespace platform::vst;
using zvb::vsthost::VstHost;

namespace
{

// Plain values of "Decay Time" to "Kill Dry" of three factory programs.
struct FactoryValues
{
    int32_t program;
    float values[5];
};
// Each row lists parameters 0 to 4 in order, so the position in values is also the parameter id.
// Program 0 has "Kill Dry" on, the other two have it off, which covers both branches of the level
// law.
const FactoryValues kSomeFactory[] = {
    {0, {123.443f, 0, 50, 36.9792f, 1}},
    {23, {139.656f, 40, 54, 20, 0}},
    {31, {98.3854f, 36.9792f, 60.6667f, 36.4583f, 0}},
};

// Every test gets its own plug-in, opened and resumed at 44100 Hz with blocks of 64 frames. Tests
// change parameters through m_host and then read the result inside the effect with ProgramValue
// and Input.
class ReverbPlugin : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        m_host = VstHost::Start(&VSTPluginMain, zvb::vsthost::HostIdentity{}, error);
        ASSERT_NE(m_host, nullptr) << error;
        ASSERT_EQ(m_host->Open(), 0);
        m_host->SetSampleRate(44100);
        m_host->SetBlockSize(64);
        m_host->Resume();
    }
    // GoogleTest runs TearDown even when an ASSERT in SetUp has failed, so m_host may still be
    // null here.
    void TearDown() override { EXPECT_TRUE(m_host == nullptr || m_host->TextFaults().empty()); }

    // Goes from the host's effect record to the framework object behind it, to reach state the
    // dispatcher calls here don't return. The static_cast is unchecked and relies on the entry
    // having built a ZVBAudioEffectX.
    ZVBAudioEffectX& Effect() const
    {
        return *static_cast<ZVBAudioEffectX*>(VstEffectBase::FromRecord(m_host->Effect()));
    }
    std::string Text(int32_t opcode, int32_t index = 0, size_t size = kVstMaxNameLen)
    {
        return m_host->GetText(opcode, index, size);
    }
    // Silence for longer than the engine takes to apply queued changes (128 frames).
    void Block()
    {
        std::vector<float> l(64), r(64), ol(64), orr(64);
        float* in[2] = {l.data(), r.data()};
        float* out[2] = {ol.data(), orr.data()};
        // Four blocks of 64 make 256 frames, twice the 128 needed. A test that reads Input after a
        // change has to call this first, while ProgramValue can be read at once.
        for (int i = 0; i < 4; ++i)
            m_host->ProcessReplacing(in, out, 64);
    }
    // The value of parameter id of the current program, and what its coefficient input holds.
    float ProgramValue(int32_t id) const
    {
        return Effect().GetCurrentProgram()->GetParameter(id)->GetValue();
    }
    // Dereferences the processing object, so it must not be called while a freeze has released it
    // and GetAlgorithm returns null.
    float Input(int32_t id) const { return Effect().GetAlgorithm()->GetParameterFloat(id); }

    // Declared before m_host, so it is built before the plug-in starts and destroyed only after
    // the host is gone.
    zvb::test::XdgSandbox m_sandbox; // the preferences the effect reads and writes
    std::unique_ptr<VstHost> m_host;
};

} // namespace

TEST_F(ReverbPlugin, IdentityAndShape)
{
    const AEffect* e = m_host->Effect();
    EXPECT_EQ(e->magic, kEffectMagic);
    EXPECT_EQ(e->uniqueID, 0x51355452); // 'Q5TR'
    EXPECT_EQ(e->version, 1002);
    EXPECT_EQ(e->numPrograms, 36);
    // Only the five parameters a host may move are counted. The wet, early and dry levels also
    // live in the program, but they are derived from "Wet Dry Mix" and "Kill Dry".
    EXPECT_EQ(e->numParams, 5);
    EXPECT_EQ(e->numInputs, 2);
    EXPECT_EQ(e->numOutputs, 2);
    EXPECT_EQ(e->initialDelay, 0);
    EXPECT_NE(e->flags & effFlagsProgramChunks, 0);
    EXPECT_EQ(Text(effGetEffectName, 0, kVstMaxEffectNameLen), "Q5T Reverb");
    EXPECT_EQ(Text(effGetVendorString, 0, kVstMaxVendorStrLen), "Kvendalhus");
    EXPECT_EQ(Text(effGetProductString, 0, kVstMaxProductStrLen), "Kvendal Q5T Reverb");
    EXPECT_EQ(m_host->Dispatch(effGetVendorVersion), 1002);
    EXPECT_NE(Effect().TestFlag(kZVBFlagBypassSupported), 0);
}

TEST_F(ReverbPlugin, VendorRequestsReachTheFrameworkAndMainMachoIsTheEntry)
{
    // The Audio Unit adaptor's handshake: the wrapper pointer is kept and handed back.
    int wrapper = 0;
    EXPECT_EQ(m_host->Dispatch(effVendorSpecific, VstFourCC('A', 'U', 'I', 'F'),
                               VstFourCC('S', 'E', 'T', 'I'), &wrapper),
              1);
    EXPECT_EQ(
        m_host->Dispatch(effVendorSpecific, VstFourCC('A', 'U', 'I', 'F'), VstFourCC('G', 'E', 'T', 'I')),
        reinterpret_cast<intptr_t>(&wrapper));
    char vendor[kVstMaxVendorStrLen] = {};
    EXPECT_EQ(m_host->Dispatch(effVendorSpecific, VstFourCC('K', 'V', 'A', 'U'), 0, vendor), 1);
    EXPECT_STREQ(vendor, "Kvendal");
    // An unknown code pair has to answer 0, which tells the caller that nobody handled the
    // request.
    EXPECT_EQ(m_host->Dispatch(effVendorSpecific, VstFourCC('X', 'Y', 'Z', 'W'), 1), 0);

    std::string error;
    // The fixture's plug-in is still open, so two instances live side by side in one process here.
    auto second = VstHost::Start(&main_macho, zvb::vsthost::HostIdentity{}, error);
    ASSERT_NE(second, nullptr) << error;
    EXPECT_EQ(second->Effect()->uniqueID, 0x51355452);
}

TEST_F(ReverbPlugin, ParameterNamesUnitsAndDisplays)
{
    const struct
    {
        const char* name;
        const char* unit;
    } params[] = {
        {"Decay Time", "ms"}, {"Color", ""}, {"Pre Delay", "ms"}, {"Wet Dry Mix", ""}, {"Kill Dry", ""}};
    for (int32_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(Text(effGetParamName, i, kVstMaxParamStrLen), params[i].name);
        EXPECT_EQ(Text(effGetParamLabel, i, kVstMaxParamStrLen), params[i].unit);
    }
    const struct
    {
        float plain;
        const char* shown;
    } decay[] = {{7, "0.0"},      {50, "0.5"},       {120.495f, "2.4"},
                 {148.5f, "5.0"}, {190.95f, "10.0"}, {290, "20.0"}};
    for (const auto& d : decay)
    {
        // The host passes 0 to 1 while the plain range is 7 to 290, a span of 283. For example,
        // 148.5 becomes 141.5 / 283 = 0.5 and is shown as "5.0".
        m_host->SetParameter(kParamDecayTime, (d.plain - 7.0f) / 283.0f);
        EXPECT_EQ(Text(effGetParamDisplay, kParamDecayTime, kVstMaxParamStrLen), d.shown) << d.plain;
    }
    const struct
    {
        const char* typed;
        float plain;
    } typed[] = {{"0", 9.83f}, {"1", 106.05f}, {"10", 190.95f}, {"25", 290}};
    // Typed text runs the display mapping backwards: "10" lands on 190.95, which is shown as
    // "10.0". The two are not exact inverses at the ends: "0" gives 9.83, not the minimum 7, and
    // "25", above the highest shown value of 20.0, stops at 290.
    for (const auto& t : typed)
    {
        char text[kVstMaxParamStrLen];
        std::snprintf(text, sizeof text, "%s", t.typed);
        EXPECT_EQ(m_host->Dispatch(effString2Parameter, kParamDecayTime, 0, text), 1) << t.typed;
        EXPECT_NEAR(m_host->GetParameter(kParamDecayTime) * 283.0f + 7.0f, t.plain, 1e-2) << t.typed;
    }
}

// "Wet Dry Mix" and "Kill Dry" set the three levels: in the program and, after a block, at
// the coefficient block's inputs.
TEST_F(ReverbPlugin, TheLawSetsTheLevelsInTheProgramAndTheGraph)
{
    // Wet is -49 + 49 * log10(9m + 1) with m = mix / 100, and dry uses 1 - m. At mix 10 that is
    // log10(1.9) for wet, -35.3411 dB, and log10(9.1) for dry, -2.00697 dB. Mixes 20 and 80
    // therefore mirror each other. In the last row "Kill Dry" overrides the mix.
    const struct
    {
        float mix;
        float kill;
        double wetDb, dryDb;
    } cases[] = {
        {0, 0, -49, 0},
        {10, 0, -35.3411, -2.00697},
        {20, 0, -27.0893, -4.22312},
        {50, 0, -12.7222, -12.7222},
        {80, 0, -4.22312, -27.0893},
        {100, 0, 0, -49},
        {20, 1, 0, -49},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mix);
        m_host->SetParameter(kParamKillDry, c.kill);
        m_host->SetParameter(kParamWetDryMix, c.mix / 100.0f);
        Block();
        for (int32_t id : {kParamWetLevel, kParamEarlyLevel})
        {
            EXPECT_NEAR(ProgramValue(id), c.wetDb, 1e-3);
            EXPECT_NEAR(Input(id), c.wetDb, 1e-3);
        }
        EXPECT_NEAR(ProgramValue(kParamDryLevel), c.dryDb, 1e-3);
        EXPECT_NEAR(Input(kParamDryLevel), c.dryDb, 1e-3);
    }
}

TEST_F(ReverbPlugin, FactoryProgramsByNameAndByValue)
{
    // Names are read by index before any program change, then the loop below reads them again as
    // the current program's name.
    for (int32_t k = 0; k < 36; ++k)
        EXPECT_EQ(Text(effGetProgramNameIndexed, k, kVstMaxProgNameLen + 1), ZVBTest::kFactoryNames[k]) << k;
    for (const FactoryValues& f : kSomeFactory)
    {
        SCOPED_TRACE(f.program);
        m_host->Dispatch(effSetProgram, 0, f.program);
        EXPECT_EQ(m_host->Dispatch(effGetProgram), f.program);
        EXPECT_EQ(Text(effGetProgramName, 0, kVstMaxProgNameLen + 1), ZVBTest::kFactoryNames[f.program]);
        for (int32_t id = 0; id < 5; ++id)
            EXPECT_FLOAT_EQ(ProgramValue(id), f.values[id]) << id;
    }
    // In every program the graph gets the program's values and the levels of the law.
    for (int32_t k = 0; k < 36; ++k)
    {
        SCOPED_TRACE(k);
        m_host->Dispatch(effSetProgram, 0, k);
        Block();
        for (int32_t id : {kParamDecayTime, kParamColor, kParamPreDelay})
            EXPECT_NEAR(Input(id), ProgramValue(id), 1e-3) << id;
        // The law is worked out again from the stored percentage, independently of the plug-in.
        // Program 23 has mix 20 and "Kill Dry" off, giving -27.0893 dB wet and -4.22312 dB dry.
        // Program 0 has "Kill Dry" on, so its mix of 36.9792 is ignored and the levels are 0 and
        // -49.
        const double mix = ProgramValue(kParamWetDryMix) / 100.0;
        const bool killDry = ProgramValue(kParamKillDry) > 0.5f;
        const double wetDb = killDry ? 0.0 : -49.0 + 49.0 * std::log10(9.0 * mix + 1.0);
        const double dryDb = killDry ? -49.0 : -49.0 + 49.0 * std::log10(9.0 * (1.0 - mix) + 1.0);
        EXPECT_NEAR(Input(kParamWetLevel), wetDb, 1e-3);
        EXPECT_NEAR(Input(kParamEarlyLevel), wetDb, 1e-3);
        EXPECT_NEAR(Input(kParamDryLevel), dryDb, 1e-3);
    }
}

// A host's freeze releases the processing object and later has it rebuilt; at 96 kHz the
// rebuilt reverb must run the half-rate graph again, not the 44.1 kHz one.
TEST_F(ReverbPlugin, FreezeAndRebuildAt96kHzRunsTheHalfRateGraph)
{
    // The rate is changed between Suspend and Resume, and the graph for 96 kHz is expected once
    // the effect has resumed.
    m_host->Suspend();
    m_host->SetSampleRate(96000);
    m_host->Resume();
    // Looks the object up afresh on each call, because the freeze destroys it and a pointer kept
    // from before would dangle.
    const auto bridge = [&] { return dynamic_cast<ZVBVexilAlgorithm*>(Effect().GetAlgorithm()); };
    ASSERT_NE(bridge(), nullptr);
    EXPECT_EQ(bridge()->GetAlgorithmName(), "H6KAlgorithm88200");
    const int32_t zelm = VstFourCC('Z', 'e', 'l', 'm');
    const int32_t frez = VstFourCC('f', 'r', 'e', 'z');
    // The float argument selects the action: 1 freezes and releases the processing object, 0
    // rebuilds it.
    EXPECT_EQ(m_host->Dispatch(effVendorSpecific, zelm, frez, nullptr, 1.0f), 1);
    EXPECT_EQ(Effect().GetAlgorithm(), nullptr);
    EXPECT_EQ(m_host->Dispatch(effVendorSpecific, zelm, frez, nullptr, 0.0f), 1);
    ASSERT_NE(bridge(), nullptr);
    EXPECT_EQ(bridge()->GetAlgorithmName(), "H6KAlgorithm88200");
    // The host sends no second Resume, so the rebuild itself must leave the effect unlocked, not
    // halted and running.
    EXPECT_FALSE(bridge()->IsLocked());
    EXPECT_EQ(Effect().TestFlag(kZVBFlagHalted), 0);
    EXPECT_NE(Effect().TestFlag(kZVBFlagRunning), 0);
    Block();
    EXPECT_NEAR(Input(kParamDecayTime), ProgramValue(kParamDecayTime), 1e-3);
}

TEST(ReverbPluginInit, AFailedFrameworkInitialisationIsAnsweredAndSupportsNoBypass)
{
    // Called only for its side effect, and before the pointer is saved, so that the value put back
    // later is the product's own.
    delete CreatePluginCreator(); // the product's configuration in place
    const char* const product = EmbeddedPluginConfiguration;
    // Without programs the framework's initialisation fails.
    EmbeddedPluginConfiguration = "<EmbeddedPluginConfiguration>numberOfPrograms=0,uniqueID=Q5TR,"
                                  "</EmbeddedPluginConfiguration>";
    // This callback answers the version query with 2400 and everything else with 0. The plug-in is
    // built directly, not through the entry, so that the result of InitPlugin can be seen.
    PluginTemplatePlugin plugin([](AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) -> intptr_t
                                { return opcode == audioMasterVersion ? 2400 : 0; });
    const CommonResult result = plugin.InitPlugin();
    // The configuration is a global shared by all tests in the process, so it is put back before
    // anything is checked.
    EmbeddedPluginConfiguration = product;
    EXPECT_TRUE(CommonFailed(result));
    EXPECT_EQ(plugin.TestFlag(kZVBFlagBypassSupported), 0);
}

TEST_F(ReverbPlugin, BadParameterCallsChangeNothing)
{
    m_host->SetParameter(kParamWetDryMix, 0.2f);
    // Comparing the whole chunk byte for byte also catches a bad call that alters some other
    // parameter.
    const std::vector<unsigned char> before = m_host->GetChunk(false);
    ASSERT_FALSE(before.empty());
    m_host->SetParameter(5, 0.5f);
    m_host->SetParameter(-1, 0.5f);
    m_host->SetParameter(1 << 20, 0.5f);
    // Non-finite values are ignored, not clamped. Finite ones out of range are clamped: further
    // down, 7.0 becomes 100 percent and -3.0 becomes 0.
    m_host->SetParameter(kParamWetDryMix, std::numeric_limits<float>::quiet_NaN());
    m_host->SetParameter(kParamWetDryMix, std::numeric_limits<float>::infinity());
    m_host->SetParameter(kParamColor, -std::numeric_limits<float>::infinity());
    EXPECT_EQ(m_host->GetChunk(false), before);
    EXPECT_FLOAT_EQ(m_host->GetParameter(kParamWetDryMix), 0.2f);

    // With "Kill Dry" on, the levels would stay at 0 and -49 whatever the mix, and the last two
    // checks would fail.
    m_host->SetParameter(kParamKillDry, 0.0f);
    m_host->SetParameter(kParamWetDryMix, 7.0f);
    EXPECT_EQ(ProgramValue(kParamWetDryMix), 100.0f);
    m_host->SetParameter(kParamWetDryMix, -3.0f);
    EXPECT_EQ(ProgramValue(kParamWetDryMix), 0.0f);
    EXPECT_EQ(ProgramValue(kParamWetLevel), -49.0f);
    EXPECT_EQ(ProgramValue(kParamDryLevel), 0.0f);
}
