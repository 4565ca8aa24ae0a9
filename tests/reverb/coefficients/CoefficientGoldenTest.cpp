// Golden values: the module started with the coefficient-block values of the initial parameter sets,
// at the core rates of both rate families, against the values the parameter sets give the receivers.
#include "reverb/coefficients/CoefficientOutputs.h"
#include "reverb/coefficients/Orm3Module.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{

using namespace Orm3Module;

// The coefficient block's inputs in the order the parameter sets apply them.
const std::vector<std::pair<int, double>> kInitialInputs = {
    {kKillDry, 0}, {kKillWet, 0}, {kLoColor, -1}, {kModRate, 10}, {kOutLevel, 120}, {kPreDelay, 6},
    {kReverb, 0},  {kBypass, 0},  {kInLevel, 0},  {kRevType, 0},  {kModDepth, -9},  {kDecay, 114},
    {kDiffuse, 0}, {kDry, 0},     {kEarly, 0},    {kHiColor, 2},  {kHiFactor, 3}};

std::array<double, kCoefficientInputCount> InitialInputsByIndex()
{
    std::array<double, kCoefficientInputCount> inputs{};
    for (const auto& [index, value] : kInitialInputs)
        inputs[index] = value;
    return inputs;
}

// Runs the module as the graph does: started at 44100, inputs in parameter-set order, then the rate.
CoefficientOutputs RunAsGraph(double coreRate)
{
    Orm3ModuleState state{};
    Start(44100.0, state);
    for (const auto& [index, value] : kInitialInputs)
        SetParameter(state, index, value);
    ChangeSampleRate(coreRate, state);
    return ConvertImageToOutputs(state.image, coreRate);
}

double Get(const CoefficientOutputs& out, const char* name)
{
    const int i = CoefficientOutputIndex(name);
    EXPECT_GE(i, 0) << name;
    return i < 0 ? std::nan("") : out[i].value;
}

// Fraction word of x read back as the block does.
double AsFraction(double x)
{
    return std::floor(x * 8388608.0) / 8388607.0;
}

struct SampleRow
{
    const char* output;
    double samples44;
    double samples48;
};

const SampleRow kSampleRows[] = {
    // Allpass "N".
    {"AP1_Left_Dly", 619, 674},
    {"AP1_Right_Dly", 663, 722},
    {"AP2_Left_Dly", 839, 913},
    {"AP2_Right_Dly", 751, 817},
    {"AP3_Left_Dly", 1104, 1202},
    {"AP3_Right_Dly", 1280, 1393},
    {"AP4_Left_Dly", 179, 195},
    {"AP4_Right_Dly", 181, 197},
    {"AP5_Left_Dly", 264, 287},
    {"AP5_Right_Dly", 261, 284},
    {"AP6_Left_Dly", 534, 581},
    {"AP6_Right_Dly", 466, 507},
    {"AP7_Left_Dly", 628, 684},
    {"AP7_Right_Dly", 676, 736},
    {"AP8_Left_Dly", 280, 305},
    {"AP8_Right_Dly", 335, 365},
    {"AP9_Left_Dly", 332, 361},
    {"AP9_Right_Dly", 248, 270},
    // "Chan1"/"Chan2" of the delay-value blocks, "DelayTime" of DELAY2.
    {"Delay1_Left_A", 835, 909},
    {"Delay1_Left_B", 914, 995},
    {"Delay1_Right_A", 866, 943},
    {"Delay1_Right_B", 856, 932},
    {"FeedDelay_Left_A", 652, 675},
    {"FeedDelay_Left_B", 267, 290},
    {"FeedDelay_Right_A", 652, 675},
    {"FeedDelay_Right_B", 267, 290},
    {"Delay2_Left", 1765, 1921},
    {"Delay2_Right", 1765, 1921},
    // MOD3 and MOD4 "Offset" and "Ampl".
    {"Mod3_offset_left", 4445, 4839},
    {"Mod3_offset_right", 4226, 4600},
    {"Mod3_ampl", -52, -58},
    {"Mod4_offset_left", 2002, 2179},
    {"Mod4_offset_right", 4450, 4843},
    {"Mod4_ampl", -72, -78},
};

class CoefficientGolden : public ::testing::TestWithParam<double>
{
protected:
    double Rate() const { return GetParam(); }
    bool Is44() const { return GetParam() == 44100.0; }
};

TEST_P(CoefficientGolden, DelaysAndModulationInSamplesAtTheCoreRate)
{
    const CoefficientOutputs out = RunAsGraph(Rate());
    for (const SampleRow& row : kSampleRows)
    {
        const double samples = Get(out, row.output) * Rate();
        EXPECT_NEAR(samples, Is44() ? row.samples44 : row.samples48, 1e-9) << row.output;
    }
}

TEST_P(CoefficientGolden, OscillatorsAndStartPhases)
{
    const CoefficientOutputs out = RunAsGraph(Rate());
    EXPECT_DOUBLE_EQ(Get(out, "Mod3_freq"), Is44() ? 0.33645637904557685 : 0.33187874123543293);
    EXPECT_DOUBLE_EQ(Get(out, "Mod4_freq"), Is44() ? 0.15771392767761414 : 0.16021732335503658);
    EXPECT_DOUBLE_EQ(Get(out, "Mod3_startphase"), 0.00390625);
    EXPECT_DOUBLE_EQ(Get(out, "Mod4_startphase"), 0.0);
}

TEST_P(CoefficientGolden, AllpassGains)
{
    const CoefficientOutputs out = RunAsGraph(Rate());
    const double left[9] = {-0.46, 0.5, 0.52, -0.56, 0.56, 0.56, 0.56, 0.56, 0.56};
    const double right[9] = {0.46, -0.5, 0.52, 0.56, 0.56, 0.56, 0.56, 0.56, 0.56};
    for (int s = 0; s < 9; ++s)
    {
        const std::string l = "AP" + std::to_string(s + 1) + "_Left_Gain";
        const std::string r = "AP" + std::to_string(s + 1) + "_Right_Gain";
        EXPECT_DOUBLE_EQ(Get(out, l.c_str()), AsFraction(left[s])) << l;
        EXPECT_DOUBLE_EQ(Get(out, r.c_str()), AsFraction(right[s])) << r;
        EXPECT_NEAR(Get(out, l.c_str()), left[s], 2e-7) << l;
    }
    EXPECT_DOUBLE_EQ(Get(out, "AP5_Left_Gain"), 0.5600000095367443);
}

TEST_P(CoefficientGolden, BiquadsStartAsPassThrough)
{
    const CoefficientOutputs out = RunAsGraph(Rate());
    for (const char* filter : {"SHL1_Left", "SHL1_Right", "EQ1_Left", "EQ1_Right"})
    {
        const std::string f = filter;
        EXPECT_DOUBLE_EQ(Get(out, (f + "_b0").c_str()), 1.0000001192093038) << f;
        for (const char* c : {"_b1", "_b2", "_a1", "_a2"})
            EXPECT_EQ(Get(out, (f + c).c_str()), 0.0) << f << c;
    }
}

TEST_P(CoefficientGolden, OutputSumAndLoopCrossGains)
{
    const CoefficientOutputs out = RunAsGraph(Rate());
    for (const char* side : {"Left", "Right"})
    {
        const std::string s = side;
        EXPECT_DOUBLE_EQ(Get(out, ("Wet_Gain_" + s).c_str()), -0.25000002980232594) << s;
        EXPECT_DOUBLE_EQ(Get(out, ("Dry_Gain_" + s).c_str()), -0.9952681058964855) << s;
    }
    EXPECT_DOUBLE_EQ(Get(out, "Gain_LRT6"), -0.9506161154050965);
    EXPECT_DOUBLE_EQ(Get(out, "Gain_RRT6"), 0.9506159961957927);
}

TEST_P(CoefficientGolden, EngineFreeGeneratorGivesTheSameOutputs)
{
    const CoefficientOutputs byGraph = RunAsGraph(Rate());
    const CoefficientOutputs generated = ComputeCoefficientOutputs(InitialInputsByIndex(), Rate());
    for (int i = 0; i < kCoefficientOutputCount; ++i)
    {
        EXPECT_STREQ(generated[i].name, kCoefficientOutputNames[i]);
        EXPECT_EQ(generated[i].value, byGraph[i].value) << generated[i].name;
        EXPECT_TRUE(std::isfinite(generated[i].value)) << generated[i].name;
    }
}

// The coefficient block's receivers in the graphs: each combiner with the outputs on its connected inputs
// (its other inputs are fixed values); every other output with a receiver reaches one block directly.
const std::vector<std::vector<const char*>> kCombinerInputs = {
    {"Mod3_ampl", "Mod3_ampl"},
    {"Mod3_offset_left", "Mod3_offset_right"},
    {"Mod3_startphase"},
    {"Mod4_ampl", "Mod4_ampl"},
    {"Mod4_offset_left", "Mod4_offset_right"},
    {"Mod4_startphase"},
    {"SHL1_Left_b0", "SHL1_Left_b1", "SHL1_Left_b2", "SHL1_Left_a1", "SHL1_Left_a2"},
    {"SHL1_Right_b0", "SHL1_Right_b1", "SHL1_Right_b2", "SHL1_Right_a1", "SHL1_Right_a2"},
    {"EQ1_Left_b0", "EQ1_Left_b1", "EQ1_Left_b2", "EQ1_Left_a1", "EQ1_Left_a2"},
    {"EQ1_Right_b0", "EQ1_Right_b1", "EQ1_Right_b2", "EQ1_Right_a1", "EQ1_Right_a2"},
    {"EarlySum_Left_LER1", "EarlySum_Left_LER2", "EarlySum_Left_LER4"},
    {"EarlySum_Right_RER1", "EarlySum_Right_RER2", "EarlySum_Right_RER4"},
    {"TailSum_Left_LER7", "TailSum_Left_LER8"},
    {"TailSum_Right_RER7", "TailSum_Right_RER8"},
    {"Wet_Gain_Left", "Wet_Gain_Left", "Dry_Gain_Left"},
    {"Wet_Gain_Right", "Wet_Gain_Right", "Dry_Gain_Right"},
    {"Gain_LRT3_1"},
    {"Gain_RRT3_1"},
    {"Gain_LRT5"},
    {"Gain_RRT5"},
    {"Gain_LRT5"},
    {"Gain_RRT5"},
    {"Gain_LRT3_2"},
    {"Gain_RRT3_2"},
    {"Gain_LRT6"},
    {"Gain_RRT6"},
};
const char* const kUnreceived[] = {"Delay3_Left",  "Delay3_Right", "Delay4_Left",
                                   "Delay4_Right", "In_Gain_Left", "In_Gain_Right"};

// The initial parameter sets give the receivers 168 values (one per direct output, per connected combiner
// input and per combiner vector); the two rate families hold different values in exactly 68 of them (the
// delay times, the feedback and damping filters' coefficients and the modulation settings) and the same in
// the other 100. The decay filters' C0 and C1 are among the equal ones: their ratio is limited to 1.
TEST(CoefficientGoldenRateFamilies, SixtyEightReceiverValuesDependOnTheFamily)
{
    const CoefficientOutputs at44 = RunAsGraph(44100.0);
    const CoefficientOutputs at48 = RunAsGraph(48000.0);
    auto differs = [&](const char* name) { return Get(at44, name) != Get(at48, name); };
    std::set<std::string> viaCombiner;
    int records = 0;
    int changed = 0;
    for (const std::vector<const char*>& inputs : kCombinerInputs)
    {
        bool vectorChanged = false;
        for (const char* in : inputs)
        {
            viaCombiner.insert(in);
            ++records;
            changed += differs(in) ? 1 : 0;
            vectorChanged = vectorChanged || differs(in);
        }
        ++records;
        changed += vectorChanged ? 1 : 0;
    }
    std::vector<std::string> directChanged;
    for (const char* name : kCoefficientOutputNames)
    {
        if (viaCombiner.count(name) != 0 ||
            std::find_if(std::begin(kUnreceived), std::end(kUnreceived),
                         [name](const char* u) { return std::string(u) == name; }) != std::end(kUnreceived))
            continue;
        ++records;
        if (differs(name))
        {
            ++changed;
            directChanged.push_back(name);
        }
    }
    EXPECT_EQ(records, 168);
    EXPECT_EQ(changed, 68);
    EXPECT_EQ(records - changed, 100);
    for (const char* same : {"RtFilt1_Left_C0", "RtFilt1_Left_C1", "RtFilt1_Right_C0", "RtFilt1_Right_C1",
                             "HighCut_Left_dir", "HighCut_Right_dir", "AP1_Left_Gain", "LP1_Left_dir"})
        EXPECT_EQ(std::find(directChanged.begin(), directChanged.end(), same), directChanged.end()) << same;
    EXPECT_EQ(Get(at44, "RtFilt1_Left_C0"), 1.0);
    EXPECT_EQ(Get(at44, "RtFilt1_Left_C1"), 0.0);
}

INSTANTIATE_TEST_SUITE_P(CoreRates, CoefficientGolden, ::testing::Values(44100.0, 48000.0),
                         [](const auto& testInfo) { return testInfo.param == 44100.0 ? "Rate44100" : "Rate48000"; });

} // namespace
