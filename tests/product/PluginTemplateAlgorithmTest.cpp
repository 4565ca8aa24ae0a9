/*
 * Checks how the reverb's algorithm object answers changes of rate and of parameters, with a real
 * plug-in behind it and a host callback that does almost nothing. RecordingAlgorithm notes the
 * virtual calls and passes them on, so the logs show what was asked for while locks and graph
 * names come from the real engine. The fixture builds the plug-in, borrows its first program and
 * then opens the algorithm. Rate changes show up in calls and parameter changes in sends; the
 * halted state is read from the plug-in, not from the algorithm.
 */
#include "product/PluginTemplateAlgorithm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ZVBLibrary/ZVBVexilFloat.h"
#include "product/CreateParameters.h"
#include "product/PluginTemplateCreatorVST.h"
#include "product/PluginTemplatePlugin.h"

using namespace ZVBLibrary;

namespace
{

// Claims VST 2.4 when asked for its version and answers 0 to everything else, which in VST means
// that the host does not handle the request.
intptr_t QuietHost(platform::vst::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    return opcode == platform::vst::audioMasterVersion ? 2400 : 0;
}

// Records the switches and the sends it makes; can make the engine refuse the next graph
// or mode by asking for one that does not exist.
class RecordingAlgorithm : public PluginTemplateAlgorithm
{
public:
    using PluginTemplateAlgorithm::PluginTemplateAlgorithm;

    // Logs the names asked for before a bad one is put in their place, so a refused switch appears
    // in calls just like one that worked.
    CommonResult SetAlgorithm(const char* graph, const char* mode) override
    {
        calls.push_back(std::string("graph ") + graph + " " + mode);
        return PluginTemplateAlgorithm::SetAlgorithm(refuseGraph ? "NoSuchGraph" : graph, mode);
    }
    CommonResult SetMode(const char* mode) override
    {
        calls.push_back(std::string("mode ") + mode);
        return PluginTemplateAlgorithm::SetMode(refuseMode ? "NoSuchMode" : mode);
    }
    // Only ZVBVexilFloat parameters are logged, since the input name comes from that type; the
    // others are still passed on.
    bool SendParameterValue(ZVBParameterBase* parameter, double value) override
    {
        if (const auto* vexil = dynamic_cast<const ZVBVexilFloat*>(parameter))
            sends.push_back({vexil->GetBlockParameterName(), value});
        return PluginTemplateAlgorithm::SendParameterValue(parameter, value);
    }

    struct Send
    {
        std::string input;
        double value;
    };
    std::vector<std::string> calls;
    std::vector<Send> sends;
    // Both switches stay set until the test clears them, and they are off again in an object built
    // by Make.
    bool refuseGraph = false;
    bool refuseMode = false;
};

class ProductAlgorithm : public ::testing::Test
{
protected:
    void SetUp() override
    {
        delete CreatePluginCreator(); // the configuration and the graphs, once
        m_plugin = std::make_unique<PluginTemplatePlugin>(&QuietHost);
        ASSERT_EQ(m_plugin->InitPlugin(), 0);
        m_program = m_plugin->GetBank()->GetProgram(0);
        Make(44100.0f);
    }
    // Replaces the algorithm with a fresh one. What Open logged in calls is dropped, so a test
    // sees only its own switches; sends is not cleared here, so tests that read it clear it
    // themselves.
    void Make(float rateHz)
    {
        m_algorithm = std::make_unique<RecordingAlgorithm>(m_plugin.get(), rateHz, 2, 2);
        ASSERT_EQ(m_algorithm->Open(), 0);
        m_algorithm->calls.clear();
    }
    bool Halted() const { return (m_plugin->GetStatus() & kZVBFlagHalted) != 0; }
    float Level(int32_t id) const { return m_program->GetParameter(id)->GetValue(); }

    std::unique_ptr<PluginTemplatePlugin> m_plugin;
    // Borrowed from the plug-in's bank, so it is valid only as long as m_plugin lives.
    ZVBVstPreset* m_program = nullptr;
    // Declared after m_plugin so that it is destroyed first: it was built with a pointer to the
    // plug-in.
    std::unique_ptr<RecordingAlgorithm> m_algorithm;
};

} // namespace

TEST_F(ProductAlgorithm, OpensQueuedMeteredOnTheGraphOfItsRate)
{
    EXPECT_EQ(m_algorithm->GetParameterUpdateStrategy(), 1);
    EXPECT_EQ(m_algorithm->GetAlgorithmName(), "H6KAlgorithm44100");
    EXPECT_FALSE(m_algorithm->IsLocked());
    // Rebuilt after a freeze at 96 kHz, the object runs the half-rate graph at once.
    Make(96000.0f);
    // 96 kHz has no graph of its own: it shares the 88200 graph and differs by its mode, as 48 kHz
    // does with the 44100 graph.
    EXPECT_EQ(m_algorithm->GetAlgorithmName(), "H6KAlgorithm88200");
    EXPECT_FALSE(m_algorithm->IsLocked());
}

TEST_F(ProductAlgorithm, RateTableChangesTheModeWithinAGraphAndTheGraphAcross)
{
    // The rows run on one object, so each starts from the state the row before left, the first
    // from 44100. 48000 stays in the graph and changes only the mode; 96000 needs the other graph;
    // 32000 switches nothing, halts and leaves the stored rate at 88200. In the last row the mode
    // is set again although the graph is already the right one, and the halt ends.
    const struct
    {
        float rateHz;
        const char* call; // the one switch made, or "" for none
        const char* graph;
        bool halted;
        float storedHz;
    } steps[] = {
        {48000, "mode Mode48000", "H6KAlgorithm44100", false, 48000},
        {96000, "graph H6KAlgorithm88200 Mode96000", "H6KAlgorithm88200", false, 96000},
        {88200, "mode Mode88200", "H6KAlgorithm88200", false, 88200},
        {32000, "", "H6KAlgorithm88200", true, 88200},
        {44100.9f, "graph H6KAlgorithm44100 Mode44100", "H6KAlgorithm44100", false, 44100.9f},
        {32000, "", "H6KAlgorithm44100", true, 44100.9f},
        {44100, "mode Mode44100", "H6KAlgorithm44100", false, 44100},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.rateHz);
        m_algorithm->calls.clear();
        // The answer is 1 for unsupported rates as well; only the halted flag tells them apart.
        EXPECT_EQ(m_algorithm->SetSampleRate(step.rateHz), 1);
        const std::vector<std::string> expected =
            *step.call != '\0' ? std::vector<std::string>{step.call} : std::vector<std::string>{};
        EXPECT_EQ(m_algorithm->calls, expected);
        EXPECT_EQ(m_algorithm->GetAlgorithmName(), step.graph);
        EXPECT_EQ(Halted(), step.halted);
        // The rate is stored as given, fraction included: 44100.9 selects the mode of 44100, where
        // rounding to the nearest whole number would give 44101.
        EXPECT_EQ(m_algorithm->GetSampleRate(), step.storedHz);
    }
}

TEST_F(ProductAlgorithm, RatesThatAreNoNumberOrOutOfRangeHaltAndChangeNothing)
{
    const float inf = std::numeric_limits<float>::infinity();
    // NaN compares unequal to everything, and converting NaN, an infinity or 1e12 to a 32-bit
    // integer is undefined in C++, so these rates probe more than the lookup of a missing table
    // entry.
    for (float rate : {std::numeric_limits<float>::quiet_NaN(), inf, -inf, 0.0f, -1.0f, 1e12f})
    {
        SCOPED_TRACE(rate);
        // Goes back to a good rate first, so the halted flag seen below comes from this rate and
        // not from the one before.
        m_algorithm->SetSampleRate(44100);
        m_algorithm->calls.clear();
        EXPECT_EQ(m_algorithm->SetSampleRate(rate), 1);
        EXPECT_TRUE(m_algorithm->calls.empty());
        EXPECT_TRUE(Halted());
        EXPECT_EQ(m_algorithm->GetSampleRate(), 44100.0f);
        EXPECT_EQ(m_algorithm->GetAlgorithmName(), "H6KAlgorithm44100");
    }
}

// A refused graph or mode leaves the bridge locked (audio passes through): the effect must
// say it is halted, and the next rate change makes the switch again.
TEST_F(ProductAlgorithm, ARefusedSwitchHaltsAndIsRetriedAtTheNextRate)
{
    m_algorithm->refuseGraph = true;
    m_algorithm->SetSampleRate(96000);
    EXPECT_TRUE(m_algorithm->IsLocked());
    EXPECT_TRUE(Halted());
    m_algorithm->refuseGraph = false;
    m_algorithm->calls.clear();
    // The same rate again: if the refused switch had counted as done, no call would be made and
    // the bridge would stay locked.
    m_algorithm->SetSampleRate(96000);
    EXPECT_EQ(m_algorithm->calls, std::vector<std::string>{"graph H6KAlgorithm88200 Mode96000"});
    EXPECT_FALSE(m_algorithm->IsLocked());
    EXPECT_FALSE(Halted());

    m_algorithm->refuseMode = true;
    // 88200 and 96000 share a graph, so only the mode is switched here and refuseMode alone makes
    // it fail.
    m_algorithm->SetSampleRate(88200);
    EXPECT_TRUE(m_algorithm->IsLocked());
    EXPECT_TRUE(Halted());
    m_algorithm->refuseMode = false;
    m_algorithm->SetSampleRate(88200);
    EXPECT_FALSE(m_algorithm->IsLocked());
    EXPECT_FALSE(Halted());
}

TEST_F(ProductAlgorithm, AllParametersSendTheTypeTwiceThenTheFirstFiveWithTheLaw)
{
    m_program->GetParameter(kParamReverbType)->SetValue(2);
    m_program->GetParameter(kParamWetDryMix)->SetValue(20);
    m_program->GetParameter(kParamKillDry)->SetValue(0);
    m_algorithm->sends.clear();
    // -1 stands for all parameters. The mix and Kill Dry each lead to a send of the three levels,
    // so early, reverb and dry come twice.
    EXPECT_EQ(m_algorithm->ParameterChanged(-1, m_program, 0), 1);
    const std::vector<std::string> order = {"revType", "revType", "decay", "hiColor", "preDelay", "early",
                                            "reverb",  "dry",     "early", "reverb",  "dry"};
    ASSERT_EQ(m_algorithm->sends.size(), order.size());
    for (size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(m_algorithm->sends[i].input, order[i]) << i;
    // The type was set to 2, but the first send carries 1 and only the second carries the value
    // itself.
    EXPECT_EQ(m_algorithm->sends[0].value, 1.0);
    EXPECT_EQ(m_algorithm->sends[1].value, 2.0);
    // Mix 20 with Kill Dry off gives these levels, and they are already right in the first group
    // of three.
    EXPECT_NEAR(m_algorithm->sends[5].value, -27.0893, 1e-3);
    EXPECT_NEAR(m_algorithm->sends[7].value, -4.22312, 1e-3);
}

TEST_F(ProductAlgorithm, MixAndKillDryRewriteTheLevelsOthersSendOnlyThemselves)
{
    m_program->GetParameter(kParamWetLevel)->SetValue(-3);
    m_algorithm->sends.clear();
    EXPECT_EQ(m_algorithm->ParameterChanged(kParamWetLevel, m_program, 0), 1);
    ASSERT_EQ(m_algorithm->sends.size(), 1u);
    EXPECT_EQ(m_algorithm->sends[0].input, "reverb");
    EXPECT_EQ(m_algorithm->sends[0].value, -3.0);

    m_program->GetParameter(kParamWetDryMix)->SetValue(50);
    m_algorithm->ParameterChanged(kParamWetDryMix, m_program, 0);
    // Read from the program, not from the log: the law writes its levels back into the parameters,
    // so the -3 set above is gone.
    for (int32_t id : {kParamWetLevel, kParamEarlyLevel, kParamDryLevel})
        EXPECT_NEAR(Level(id), -12.7222, 1e-3) << id;

    m_program->GetParameter(kParamKillDry)->SetValue(1);
    m_algorithm->sends.clear();
    m_algorithm->ParameterChanged(kParamKillDry, m_program, 0);
    // The mix is still 50, but Kill Dry now puts wet and early at 0 dB and dry at -49 dB.
    EXPECT_EQ(Level(kParamWetLevel), 0.0f);
    EXPECT_EQ(Level(kParamEarlyLevel), 0.0f);
    EXPECT_EQ(Level(kParamDryLevel), -49.0f);
    ASSERT_EQ(m_algorithm->sends.size(), 3u);
    EXPECT_EQ(m_algorithm->sends[2].input, "dry");
    EXPECT_EQ(m_algorithm->sends[2].value, -49.0);

    // An ID without a parameter sends nothing.
    m_algorithm->sends.clear();
    // The answer is 0 both for an unknown ID and for a missing program, where a handled change
    // gives 1.
    EXPECT_EQ(m_algorithm->ParameterChanged(99, m_program, 0), 0);
    EXPECT_EQ(m_algorithm->ParameterChanged(kParamDecayTime, nullptr, 0), 0);
    EXPECT_TRUE(m_algorithm->sends.empty());
}
