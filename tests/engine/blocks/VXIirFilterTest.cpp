/*
 * Checks a filter of cascaded second-order sections: how coefficient sets are laid out and
 * refused, when the filter states survive, how coefficients glide, and that stepping two filters
 * as a pair equals stepping each alone. A set reaches the block through SetDataParm, which fixes
 * the number of sections and creates the gliders that GetCoefficientGlider returns. Order
 * therefore matters: a glider setting affects only gliders that exist already, and a set with
 * another section count replaces them.
 */
#include "engine/blocks/VXIirFilter.h"

#include "BlockTestKit.h"
#include "tests/support/TestSeed.h"

#include <cmath>
#include <random>
#include <tuple>
#include <utility>

using namespace blocktest;

namespace
{
using IirRig = Rig<VXIirFilter_1in_1out>;
const Signal kInput{1.0, -0.5, 0.25, 3.0, 0.0, 0.0};
} // namespace

TEST(VXIirFilter, SixElementsMakeOneBiquad)
{
    // The order is b0, b1, b2, a0, a1, a2. The second set has a0 = 2, and a filter that divided by
    // it would return half the input.
    for (auto coefficients : {Real({1, 0, 0, 1, 0, 0}), Real({1, 0, 0, 2, 0, 0})})
    {
        IirRig rig(1, 1);
        EXPECT_STREQ(rig.block->NotReadyReason(), "The filter-coefficients have not been set.");
        rig.block->SetDataParm("Coefficients", coefficients);
        EXPECT_EQ(rig.block->GetBiquads(), 1);
        EXPECT_EQ(rig.block->NotReadyReason(), nullptr);
        rig.Start();
        EXPECT_EQ(rig.Run({kInput}, kInput.size())[0], kInput); // a0 is ignored
    }
}

TEST(VXIirFilter, MatrixMakesCascadedSections)
{
    IirRig rig(1, 1);
    // [2, 6]: elements 0 and 1 are the b0 of sections 0 and 1, then the b1, ...
    // Section 0: 1 + 2 z^-1 + z^-2; section 1: y = x + 0.5 y[n-1].
    rig.block->SetDataParm("Coefficients", Shaped({2, 6}, {1, 1, 2, 0, 1, 0, 1, 1, 0, -0.5, 0, 0}));
    EXPECT_EQ(rig.block->GetBiquads(), 2);
    // Element 4 is a1. It is stored with the sign given and subtracted in the recursion, so -0.5
    // feeds back +0.5 y[n-1].
    EXPECT_EQ(rig.block->GetCoefficientGlider(0, 1, 4)->GetValue(), -0.5);
    rig.Start();
    // Section 0 turns the impulse into 1, 2, 1, 0, 0. Section 1 then gives 1, 2 + 0.5 = 2.5, 1 +
    // 1.25 = 2.25, and halves from there.
    EXPECT_EQ(rig.Run(rig.Impulse(1), 5)[0], (Signal{1, 2.5, 2.25, 1.125, 0.5625}));
}

TEST(VXIirFilter, ChannelsOfTheCoefficients)
{
    IirRig stereo(2, 2);
    EXPECT_STREQ(Text(
                     [&] {
                         stereo.block->SetDataParm("Coefficients", Real({1, 0, 0, 1, 0, 0}));
                     }),
                 "The number of channels of the block and in the coefficient matrix don't match.");
    // [1, 6, 2]: channel 1 gets twice the gain of channel 0.
    stereo.block->SetDataParm("Coefficients", Shaped({1, 6, 2}, {1, 0, 0, 1, 0, 0, 2, 0, 0, 1, 0, 0}));
    stereo.Start();
    // The first dimension varies fastest, so the first six values belong to channel 0 and the last
    // six to channel 1, whose b0 of 2 turns 3 and 4 into 6 and 8.
    const auto out = stereo.Run({{1.0, 2.0}, {3.0, 4.0}}, 2);
    EXPECT_EQ(out[0], (Signal{1.0, 2.0}));
    EXPECT_EQ(out[1], (Signal{6.0, 8.0}));

    // Here the block already holds a one-channel set, and a two-channel one is refused with a
    // different text.
    IirRig mono(1, 1);
    mono.block->SetDataParm("Coefficients", Real({1, 0, 0, 1, 0, 0}));
    EXPECT_STREQ(Text(
                     [&] {
                         mono.block->SetDataParm("Coefficients", Shaped({2, 6, 2}, {}));
                     }),
                 "The number of channels can not change (create a new block-instance instead).");
}

TEST(VXIirFilter, RefusedCoefficientsLeaveTheFilter)
{
    IirRig rig(1, 1);
    rig.block->SetDataParm("Coefficients", Real({0.5, 0, 0, 1, 0, 0}));
    struct Case
    {
        VXData* value;
        const char* text;
    };
    const char* kSix = "Coefficient data must contain 6 reals per biquad.";
    const char* kFormat = "Illegal format of coefficient data.";
    for (const Case& c : {Case{Real({1, 0, 0, 1, 0}), kSix}, Case{Shaped({2, 5}, {}), kSix},
                          Case{Shaped({1, 6, 1, 1}, {}), kFormat}, Case{Shaped({0, 6}, {}), kFormat},
                          Case{Shaped({0, 6, 1}, {}), kFormat}, Case{Texts({"1"}), "Data type mismatch."},
                          Case{Real({1, 0, 0, 1, std::nan(""), 0}), VXIirFilter_1in_1out::kNotFinite}})
        EXPECT_STREQ(Text([&] { rig.block->SetDataParm("Coefficients", c.value); }), c.text);
    EXPECT_EQ(rig.block->GetBiquads(), 1);
    rig.Start();
    // The accepted b0 of 0.5 halves the input. Had the set with the NaN in a1 been stored up to
    // the bad element, b0 would be 1 and the output 2.
    EXPECT_EQ(rig.Run({{2.0}}, 1)[0][0], 1.0);
}

TEST(VXIirFilter, FlushStatesOnEveryCoefficientSet)
{
    // y = x + 0.5 y[n-1]; a new coefficient set restarts from silence while FlushStates is 1.
    const auto pole = [] { return Real({1, 0, 0, 1, -0.5, 0}); };
    IirRig rig(1, 1, 44100.0, 1);
    rig.block->SetDataParm("Coefficients", pole());
    rig.Start();
    rig.Run(rig.Impulse(1), 1);
    rig.block->SetDataParm("Coefficients", pole());
    // The impulse left y = 1, so without the flush these frames would be 0.5 and 0.25. Setting
    // identical coefficients is enough to flush.
    EXPECT_EQ(rig.Continue(2)[0], (Signal{0.0, 0.0}));

    // With FlushStates 0 the states survive coefficient sets and stream starts.
    rig.block->SetDataParmReal("FlushStates", 0.0);
    rig.Run(rig.Impulse(1), 1); // y = 1
    rig.block->SetDataParm("Coefficients", pole());
    EXPECT_EQ(rig.Continue(1)[0][0], 0.5);
    rig.Start();
    // Silence goes in, so 0.25 can only be the 0.5 of the previous frame decaying across Start.
    EXPECT_EQ(rig.Run({}, 1)[0][0], 0.25);

    EXPECT_STREQ(Text([&] { rig.block->SetDataParmReal("FlushStates", 0.5); }),
                 "FlushStates must be a boolean (0 or 1).");
    EXPECT_STREQ(Text([&] { rig.block->SetDataParm("FlushStates", Texts({"1"})); }), "Data type mismatch.");
    EXPECT_EQ(rig.block->GetDataParm("FlushStates")->GetRealValue(), 0.0);
}

TEST(VXIirFilter, NewSectionCountRebuildsGlidersAtTheirDefaults)
{
    IirRig rig(1, 1);
    rig.block->SetDataParm("Coefficients", Real({1, 0, 0, 1, 0, 0}));
    rig.block->SetGlider(VXIirFilter_1in_1out::kGliderName, 1, 0.5, 1e-6);
    // Not used after the section count changes below; from there on the gliders are looked up
    // afresh.
    const Glider* first = rig.block->GetCoefficientGlider(0, 0, 0);
    EXPECT_EQ(first->GetType(), 1);
    EXPECT_EQ(rig.block->GetCoefficientGlider(0, 0, 5)->GetType(), 1); // the whole group
    rig.block->SetDataParm("Coefficients", Shaped({2, 6}, {1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0}));
    // Type 0 steps at once. The linear setting made for the old gliders does not carry over to the
    // new ones.
    EXPECT_EQ(rig.block->GetCoefficientGlider(0, 1, 0)->GetType(), 0);
    EXPECT_EQ(rig.block->GetCoefficientGlider(0, 0, 0)->GetName(), "IirCoefGlider");
    // All coefficient gliders form one group, and a lookup by name must yield the first of the
    // rebuilt ones.
    EXPECT_EQ(rig.block->GetGliderBank().Find("IirCoefGlider"), rig.block->GetCoefficientGlider(0, 0, 0));
}

TEST(VXIirFilter, GliderSettingBeforeAnyCoefficientsIsHarmless)
{
    // Before the sample rate (it waits) and after it (it applies at once): neither throws.
    IirRig early(1, 1, 0.0);
    early.block->SetGlider(VXIirFilter_1in_1out::kGliderName, 1, 0.1, 1e-6);
    // Text returns nullptr when the call throws nothing. The waiting setting is applied here while
    // there is no glider to receive it.
    EXPECT_EQ(Text([&] { early.SetSampleRate(44100.0); }), nullptr);
    EXPECT_EQ(Text([&] { early.block->SetGlider(VXIirFilter_1in_1out::kGliderName, 2, 0.2, 1e-6); }),
              nullptr);
    early.block->SetDataParm("Coefficients", Real({1, 0, 0, 1, 0, 0}));
    // Neither earlier setting is remembered for gliders created later, so this first set takes
    // effect at once and frame 0 already passes 3.0.
    EXPECT_EQ(early.block->GetCoefficientGlider(0, 0, 0)->GetType(), 0);
    early.Start();
    EXPECT_EQ(early.Run({{3.0}}, 1)[0][0], 3.0);
}

TEST(VXIirFilter, GlidedCoefficientsMoveTogether)
{
    IirRig rig(1, 1, 800.0);
    // This set has to come before SetGlider, so that there are gliders to configure. The next set
    // keeps the section count and with it the setting.
    rig.block->SetDataParm("Coefficients", Real({0, 0, 0, 1, 0, 0}));
    // Linear over 0.08 s at 800 Hz: N = 800 x 0.08 / 8 = 8 manager steps.
    rig.block->SetGlider(VXIirFilter_1in_1out::kGliderName, 1, 0.08, 1e-6);
    rig.block->SetDataParm("Coefficients", Real({1, 0, 0, 1, 0, 0}));
    rig.Start();
    // A constant input of 1 makes the output equal to the current b0.
    Signal ones(96, 1.0);
    const auto out = rig.Run({ones}, 96);
    // Coefficients whose target equals their value do not count as active. b0 still counts
    // although it arrived before the run ended.
    EXPECT_EQ(rig.gliders.GetActiveCount(), 1); // only b0 moves
    // Steps come at ticks 1, 8, 16, ...: 5 of the 8 after the first chunk, all 8 after the second.
    EXPECT_EQ(out[0][0], 0.0);
    // Each step adds 1/8, which is exact in binary, so exact comparison works: 5 / 8 = 0.625.
    EXPECT_EQ(out[0][32], 0.625);
    EXPECT_EQ(out[0][64], 1.0);
}

// The pair step of a left and a right filter gives the two chunk steps' outputs and states: with
// the same section count side by side, with different counts one after the other.
TEST(VXIirFilter, PairStepGivesTheTwoChunkSteps)
{
    std::mt19937 random(zvb::test::TestSeed(20261219u));
    // The range does not keep the filters stable: a1 = a2 = -0.9 puts a pole at 1.5. Over 96
    // frames the growth stays finite, which the comparison needs, as a NaN never equals itself.
    std::uniform_real_distribution<double> value(-0.9, 0.9);
    for (auto [left, right] : {std::pair{1u, 1u}, std::pair{2u, 2u}, std::pair{1u, 2u}})
    {
        IirRig pairL(1, 1), pairR(1, 1), soloL(1, 1), soloR(1, 1);
        // Each pair-stepped filter has a twin with the same coefficients and input, so a
        // difference can only come from the way of stepping.
        for (auto [a, b, biquads] : {std::tuple{&pairL, &soloL, left}, std::tuple{&pairR, &soloR, right}})
        {
            auto* coefficients = new VXData(std::vector<uint32_t>{biquads, 6}, VXData::REAL);
            for (uint32_t i = 0; i < 6 * biquads; ++i)
            {
                const double c = value(random);
                coefficients->SetRealAt(&c, i);
            }
            // The copy is made before the original is handed over, so each block gets an object of
            // its own.
            b->block->SetDataParm("Coefficients", new VXData(*coefficients));
            a->block->SetDataParm("Coefficients", coefficients);
            Signal input(3 * 32);
            for (double& x : input)
                x = value(random);
            a->source->signal = b->source->signal = {input};
        }
        for (IirRig* rig : {&pairL, &pairR, &soloL, &soloR})
            rig->Start();
        IirRig* pair[2] = {&pairL, &pairR};
        IirRig* single[2] = {&soloL, &soloR};
        SCOPED_TRACE(testing::Message() << left << "/" << right << " sections");
        ExpectPairStepMatchesSingleSteps<VXIirFilter_1in_1out>(
            pair, single, 3, 32,
            [](const VXIirFilter_1in_1out& a, const VXIirFilter_1in_1out& b)
            {
                // Must hold before the loop, whose bound comes from a alone. There are 2 n + 2
                // states for n sections: 4 for one, 6 for two.
                ASSERT_EQ(a.GetBiquads(), b.GetBiquads());
                for (int32_t i = 0; i < 2 * a.GetBiquads() + 2; ++i)
                    EXPECT_EQ(a.GetStates()[i], b.GetStates()[i]) << "state " << i;
            });
    }
}
