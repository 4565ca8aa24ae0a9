// The graphs started from their real mode tables: coefficients travel through the parameter
// wiring, and the complete reverb streams at every supported rate.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/VXAlgorithmManager.h"
#include "reverb/graphs/AlgorithmRegistry.h"
#include "reverb/graphs/ModeTables.h"

namespace
{

// One test case: a graph with one of its mode tables and the matching rate. The 44100 graph also
// serves 48000, and the 88200 graph also serves 96000.
struct RateCase
{
    const char* graph;
    const char* mode;
    double sampleRate;
};

class H6KWithMode : public ::testing::TestWithParam<RateCase>
{
protected:
    // The order matters: the graph must exist before a mode can fill its parameters, and the rate
    // comes last because it makes the coefficient block send its outputs into the wiring.
    // Streaming stays off here, so the tests that need audio start and stop it themselves.
    void SetUp() override
    {
        m_pManager =
            VXAlgorithmManager::CreateWith(std::make_unique<AlgorithmRegistry>(), g_H6KModes, kH6KModeCount);
        m_pManager->SetParameterUpdateStrategy(1);
        m_pManager->SetAlgorithm(GetParam().graph);
        m_pManager->SetMode(GetParam().mode);
        m_pManager->SetSampleRate(GetParam().sampleRate);
    }
    void TearDown() override { VXAlgorithmManager::Destroy(m_pManager); }

    // The index is used without a check, so the name must belong to a block of the chosen graph.
    AlgoBase& Block(const char* name)
    {
        AlgorithmBase& g = *m_pManager->GetAlgorithm();
        return *g.GetBlock(g.GetBlockIndex(name));
    }
    // Returns a copy, so a value taken before a Transmit stays as it was and can serve as the
    // reference afterwards.
    std::vector<double> Value(const char* block, const char* parm)
    {
        const VXData* v = Block(block).GetDataParm(parm);
        return std::vector<double>(v->GetRealArray(), v->GetRealArray() + v->GetElementCount());
    }
    // Sends one output of the coefficient block by hand, so a test can follow a single wire
    // without the block computing anything.
    void Transmit(const char* output, double value) { Block("CoeffComput").TransmitParmReal(output, value); }

    VXAlgorithmManager* m_pManager = nullptr;
};

} // namespace

TEST_P(H6KWithMode, ABiquadCoefficientReachesItsFilterThroughTheCombiner)
{
    // Only element 1 may change; comparing the whole vector also proves that the other five
    // coefficients survive the combiner's update.
    std::vector<double> expected = Value("SHL1_L", "Coefficients");
    ASSERT_EQ(expected.size(), 6u);
    Transmit("SHL1_Left_b1", 0.125);
    expected[1] = 0.125;
    EXPECT_EQ(Value("SHL1_L", "Coefficients"), expected);
    // Compared exactly, so the coefficient must come through the wiring without being rounded to
    // 1.0.
    EXPECT_EQ(Value("SHL1_L", "Coefficients")[3], 0.9999998807907104);
}

TEST_P(H6KWithMode, OneCrossGainSetsTwoMatricesOfItsSideOnly)
{
    // Taken before the send, because the right side's values come from the mode and differ from
    // what the left is about to receive.
    const std::vector<double> right6 = Value("Sum_AP6_R", "Matrix"), right8 = Value("Sum_AP8_R", "Matrix");
    Transmit("Gain_LRT5", 0.375);
    EXPECT_EQ(Value("Sum_AP6_L", "Matrix"), (std::vector<double>{0.375, 1.0}));
    EXPECT_EQ(Value("Sum_AP8_L", "Matrix"), (std::vector<double>{0.375, 1.0}));
    EXPECT_EQ(Value("Sum_AP6_R", "Matrix"), right6);
    EXPECT_EQ(Value("Sum_AP8_R", "Matrix"), right8);
}

TEST_P(H6KWithMode, OscillatorVectorsAssembleFromTheirOutputs)
{
    Transmit("Mod3_ampl", -0.001);
    EXPECT_EQ(Value("MOD3", "Ampl"), (std::vector<double>{-0.001, -0.001}));
    // The offset has one output per side, unlike the amplitude above, where one output fills both
    // elements. The right value is saved to show that sending the left one leaves it alone.
    const double right = Value("MOD3", "Offset")[1];
    Transmit("Mod3_offset_left", 0.05);
    EXPECT_EQ(Value("MOD3", "Offset"), (std::vector<double>{0.05, right}));
    EXPECT_EQ(Value("MOD4", "StartPhase")[0], 0.0);
}

TEST_P(H6KWithMode, TheFixedMatricesKeepTheirModeValues)
{
    // The sample rate made the coefficient block send everything; these two have no source.
    EXPECT_EQ(Value("Inverter", "Matrix"), (std::vector<double>{-1.0, 1.0}));
    EXPECT_EQ(Value("SumDly", "Matrix"), (std::vector<double>{1.0, 1.0}));
}

TEST_P(H6KWithMode, StreamsAFiniteTailAndStopsCleanly)
{
    m_pManager->StartStreaming();
    const int frames = static_cast<int>(GetParam().sampleRate); // one second
    std::vector<float> left(frames, 0.0f), right(frames, 0.0f);
    left[0] = right[0] = 1.0f;
    float* io[2] = {left.data(), right.data()};
    for (int n = 0; n < frames; n += 512)
    {
        // The same pointers go in and out, so the impulse buffers are overwritten with the result.
        float* block[2] = {io[0] + n, io[1] + n};
        // The last call is shorter when 512 does not divide the rate: at 44100 it has 68 frames,
        // after 86 full ones.
        m_pManager->Process(block, block, std::min(512, frames - n));
    }
    double tail = 0.0;
    for (int n = 0; n < frames; ++n)
    {
        ASSERT_TRUE(std::isfinite(left[n]) && std::isfinite(right[n])) << n;
        if (n < 32)
        {
            ASSERT_EQ(left[n], 0.0f) << n;
        }
        if (n < 64) // nothing reaches the host before the two chunk exchanges, not even dry
        {
            // A small bound instead of 0, since the graph's injected noise may already sound in
            // the second chunk.
            ASSERT_LT(std::fabs(left[n]), 1e-5f) << n;
        }
        if (n > frames / 4)
            tail += std::fabs(left[n]) + std::fabs(right[n]);
    }
    EXPECT_GT(tail, 0.0) << "no reverb tail";
    m_pManager->StopStreaming();
}

TEST_P(H6KWithMode, TheLeftInputReachesTheRightOnlyThroughTheCrossPaths)
{
    // The right output of one stream start, with or without a left impulse.
    auto rightOutput = [this](bool impulse)
    {
        // Each call is a stream start of its own, so both runs begin from the same state and exact
        // comparison is fair.
        m_pManager->StartStreaming();
        const int frames = 8192;
        std::vector<double> left(frames, 0.0), right(frames, 0.0);
        left[0] = impulse ? 1.0 : 0.0;
        double* io[2] = {left.data(), right.data()};
        m_pManager->ProcessDouble(io, io, frames);
        m_pManager->StopStreaming();
        return right;
    };
    // First shows that the left does reach the right; without this, the equality at the end could
    // hold for a graph with no cross paths.
    EXPECT_NE(rightOutput(true), rightOutput(false));

    // Every cross path into the right channel weighed by 0: the right output no longer
    // depends on the left input at all.
    auto set = [this](const char* block, std::vector<double> m)
    { m_pManager->SetParameter(block, "Matrix", new VXData(m)); };
    // The loop's own two weights are kept at the values for this rate, and only the third, the
    // cross input, becomes 0.
    const std::vector<double> loop = Value("Sum_RtFilt2_R", "Matrix");
    set("Sum_RtFilt2_R", {loop[0], loop[1], 0.0});
    set("SumDly", {1.0, 0.0});
    set("Sum_AP6_R", {0.0, 1.0});
    set("Sum_AP8_R", {0.0, 1.0});
    set("Sum_AP9_R", {0.0, 1.0});
    EXPECT_EQ(rightOutput(true), rightOutput(false));
}

INSTANTIATE_TEST_SUITE_P(EveryRate, H6KWithMode,
                         ::testing::Values(RateCase{"H6KAlgorithm44100", "Mode44100", 44100.0},
                                           RateCase{"H6KAlgorithm44100", "Mode48000", 48000.0},
                                           RateCase{"H6KAlgorithm88200", "Mode88200", 88200.0},
                                           RateCase{"H6KAlgorithm88200", "Mode96000", 96000.0}),
                         [](const auto& testInfo) { return std::string(testInfo.param.mode); });
