/*
 * Checks a damping filter block that needs eight named scalar coefficients before it reports
 * itself ready. SetAll writes a whole coefficient set, Start begins a run, and the outputs or the
 * filter's own getters are then compared with exact expected values. The last test runs a left and
 * a right filter through the pair step and, with the same data, through single steps, and compares
 * outputs and state.
 */
#include "engine/blocks/VXReverbFilter.h"

#include "BlockTestKit.h"
#include "tests/support/TestSeed.h"

#include <cmath>
#include <map>
#include <random>
#include <utility>

using namespace blocktest;

namespace
{

void SetAll(AlgoBase& block, const std::map<std::string, double>& nonZero)
{
    // Walks all of kNames, not just the map, so names missing from the map are written as 0.0 and
    // nothing survives from an earlier call. A key that is not in kNames is never looked up and
    // has no effect.
    for (const char* name : VXReverbFilter_1in_1out::kNames)
    {
        const auto it = nonZero.find(name);
        block.SetDataParmReal(name, it == nonZero.end() ? 0.0 : it->second);
    }
}

} // namespace

TEST(VXReverbFilter, DirectPathAndLowpassSection)
{
    Rig<VXReverbFilter_1in_1out> rig(1, 1);
    SetAll(*rig.block, {{"C0", 1.0}, {"dir", 1.0}});
    rig.Start();
    EXPECT_EQ(rig.Run({{0.5, -1.0, 2.0}}, 3)[0], (Signal{0.5, -1.0, 2.0}));

    // The second SetAll also puts dir back to 0, so only the lowpass path is heard. With a
    // feedback of 0.5 the impulse halves on each frame: 1, 0.5, 0.25, 0.125.
    SetAll(*rig.block, {{"C0", 1.0}, {"lpin", 1.0}, {"lpfb", 0.5}, {"lpout", 1.0}});
    rig.Start();
    EXPECT_EQ(rig.Run(rig.Impulse(1), 4)[0], (Signal{1.0, 0.5, 0.25, 0.125}));
}

TEST(VXReverbFilter, ReadyOnlyWithAllEight)
{
    Rig<VXReverbFilter_1in_1out> rig(1, 1);
    // Sets the first seven names and leaves the eighth, which has to be dir for the readiness
    // check after the loop to hold.
    for (int k = 0; k < 7; ++k)
    {
        rig.block->SetDataParmReal(VXReverbFilter_1in_1out::kNames[k], 1.0);
        EXPECT_STREQ(rig.block->NotReadyReason(), "The coefficients have not been set.");
    }
    rig.block->SetDataParmReal("dir", 1.0);
    EXPECT_EQ(rig.block->NotReadyReason(), nullptr);
    EXPECT_EQ(rig.block->GetFilter().GetCoefficient(vx::dsp::DampingFilter::LpOut), 1.0);
}

TEST(VXReverbFilter, RefusedCoefficientsKeepTheOldOnes)
{
    Rig<VXReverbFilter_1in_1out> rig(1, 1);
    SetAll(*rig.block, {{"C0", 1.0}, {"lpin", 0.25}});
    EXPECT_STREQ(Text(
                     [&] {
                         rig.block->SetDataParm("lpin", Real({1.0, 2.0}));
                     }),
                 "Parameter must be a scalar.");
    EXPECT_STREQ(Text([&] { rig.block->SetDataParmReal("lpin", std::nan("")); }),
                 "Parameter must be a finite number.");
    EXPECT_STREQ(Text([&] { rig.block->SetDataParm("lpin", Texts({"1"})); }), "Data type mismatch.");
    // The refused sets must not reach the filter, so lpin still reads 0.25.
    EXPECT_EQ(rig.block->GetFilter().GetCoefficient(vx::dsp::DampingFilter::LpIn), 0.25);
    rig.block->SetDataParmReal("hpfb", 0.75);
    EXPECT_EQ(rig.block->GetFilter().GetCoefficient(vx::dsp::DampingFilter::HpFb), 0.75);
    EXPECT_EQ(rig.block->GetFilter().GetCoefficient(vx::dsp::DampingFilter::LpIn), 0.25);
}

// The pair step of a left and a right filter with different coefficients gives the two chunk
// steps' outputs and leaves both filters in the same state.
TEST(VXReverbFilter, PairStepGivesTheTwoChunkSteps)
{
    std::mt19937 random(zvb::test::TestSeed(20261219u));
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    Rig<VXReverbFilter_1in_1out> pairL(1, 1), pairR(1, 1), soloL(1, 1), soloR(1, 1);
    // Each pair rig shares its coefficients and input with its solo rig, while left and right get
    // different random draws, so a pair step that mixed up the two sides would show.
    for (auto [a, b] : {std::pair{&pairL, &soloL}, std::pair{&pairR, &soloR}})
    {
        std::map<std::string, double> coefficients;
        for (const char* name : VXReverbFilter_1in_1out::kNames)
            coefficients[name] = value(random);
        SetAll(*a->block, coefficients);
        SetAll(*b->block, coefficients);
        // Four chunks of 32 frames, the same 4 and 32 that are passed to the comparison below.
        Signal input(4 * 32);
        for (double& x : input)
            x = value(random);
        a->source->signal = b->source->signal = {input};
    }
    for (Rig<VXReverbFilter_1in_1out>* rig : {&pairL, &pairR, &soloL, &soloR})
        rig->Start();
    Rig<VXReverbFilter_1in_1out>* pair[2] = {&pairL, &pairR};
    Rig<VXReverbFilter_1in_1out>* single[2] = {&soloL, &soloR};
    ExpectPairStepMatchesSingleSteps<VXReverbFilter_1in_1out>(
        pair, single, 4, 32,
        [](const VXReverbFilter_1in_1out& a, const VXReverbFilter_1in_1out& b)
        {
            EXPECT_EQ(a.GetFilter().GetPreviousInput(), b.GetFilter().GetPreviousInput());
            EXPECT_EQ(a.GetFilter().GetLp(), b.GetFilter().GetLp());
            EXPECT_EQ(a.GetFilter().GetHp(), b.GetFilter().GetHp());
        });
}
