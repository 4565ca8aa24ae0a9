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
#include "product/CreateParameters.h"
#include "tools/vst-host/VstHost.h"

extern "C" platform::vst::AEffect* VSTPluginMain(platform::vst::VstHostCallback host);

using namespace ZVBLibrary;
using namespace platform::vst;
using zvb::vsthost::VstHost;

namespace
{

const char* const kFactoryNames[36] = {
    "Gentle Vocal Boooth",
    "Airy Space Solo Instrume",
    "Favourite Bright Vocal",
    "Favourite Dark Vocal",
    "Favourite Vocal",
    "A Touch of Hall",
    "Booth Bright",
    "Booth Favourite",
    "Booth medium",
    "Bright Female",
    "Brigh Male",
    "Dark and long",
    "Guitar Room",
    "Guitar Strum Hall",
    "Hall 1",
    "Hall 2",
    "Hall 3",
    "Orchestral Hall",
    "Vocal Ensemble",
    "Spoken Room",
    "Tight Bright Hall",
    "Tight Dark Hall",
    "Airy Space Solo Instr In",
    "Favourite Bright Vocal I",
    "Favourite Dark Vocal Ins",
    "Favourite Vocal Insert",
    "Guitar Strum Hall Insert",
    "Hall 1 Insert",
    "Hall 2 Insert",
    "Hall 3 Insert",
    "Orchestral Hall Insert",
    "Tight Bright Hall Insert",
    "Tight Dark Hall Insert",
    "Vocal Ensemble Insert",
    "Vocal Hall Insert",
    "Vocal Hall",
};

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
    void TearDown() override { EXPECT_TRUE(m_host == nullptr || m_host->TextFaults().empty()); }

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
        for (int i = 0; i < 4; ++i)
            m_host->ProcessReplacing(in, out, 64);
    }
    // The value of parameter id of the current program, and what its coefficient input holds.
    float ProgramValue(int32_t id) const
    {
        return Effect().GetCurrentProgram()->GetParameter(id)->GetValue();
    }
    float Input(int32_t id) const { return Effect().GetAlgorithm()->GetParameterFloat(id); }

    std::unique_ptr<VstHost> m_host;
};

} // namespace

// "Wet Dry Mix" and "Kill Dry" set the three levels: in the program and, after a block, at
// the coefficient block's inputs.
TEST_F(ReverbPlugin, TheLawSetsTheLevelsInTheProgramAndTheGraph)
{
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

TEST_F(ReverbPlugin, SupportsBypassAndShowsTheHostFiveParameters)
{
    EXPECT_NE(Effect().TestFlag(kZVBFlagBypassSupported), 0);
    EXPECT_EQ(m_host->Effect()->numParams, 5);
    EXPECT_EQ(m_host->Effect()->uniqueID, 0x51355452); // 'Q5TR'
    EXPECT_EQ(m_host->Effect()->version, 1002);
    EXPECT_EQ(m_host->Effect()->numInputs, 2);
    EXPECT_EQ(m_host->Effect()->numOutputs, 2);
    EXPECT_EQ(m_host->Effect()->numPrograms, 36);
}

TEST_F(ReverbPlugin, BadParameterCallsChangeNothing)
{
    m_host->SetParameter(kParamWetDryMix, 0.2f);
    const std::vector<unsigned char> before = m_host->GetChunk(false);
    ASSERT_FALSE(before.empty());
    m_host->SetParameter(5, 0.5f);
    m_host->SetParameter(-1, 0.5f);
    m_host->SetParameter(1 << 20, 0.5f);
    m_host->SetParameter(kParamWetDryMix, std::numeric_limits<float>::quiet_NaN());
    m_host->SetParameter(kParamWetDryMix, std::numeric_limits<float>::infinity());
    m_host->SetParameter(kParamColor, -std::numeric_limits<float>::infinity());
    EXPECT_EQ(m_host->GetChunk(false), before);
    EXPECT_FLOAT_EQ(m_host->GetParameter(kParamWetDryMix), 0.2f);

    m_host->SetParameter(kParamWetDryMix, 7.0f);
    EXPECT_EQ(ProgramValue(kParamWetDryMix), 100.0f);
    m_host->SetParameter(kParamWetDryMix, -3.0f);
    EXPECT_EQ(ProgramValue(kParamWetDryMix), 0.0f);
    EXPECT_EQ(ProgramValue(kParamWetLevel), -49.0f);
    EXPECT_EQ(ProgramValue(kParamDryLevel), 0.0f);
}
