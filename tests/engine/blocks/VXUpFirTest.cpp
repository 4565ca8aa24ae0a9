/*
 * Checks an upsampling FIR block that takes one input sample per UpsamplingRate frames and runs
 * through the phases of its coefficients to fill the frames between. The tests set rate and taps
 * in either order, start, run, and compare with outputs worked out by hand. They also cover
 * padding, a rate change in the middle of a cycle, readiness, refused values and the clearing of
 * history on a restart.
 */
#include "engine/blocks/VXUpFir.h"

#include "BlockTestKit.h"

#include <cmath>
#include <limits>

using namespace blocktest;

namespace
{

using UpRig = Rig<VXUpFir_2in_2out>;

// Input sample n arrives on frame n x rate (the up-converter reads its input every R-th frame).
Signal Spread(const Signal& x, int rate)
{
    Signal s;
    // The frames between input samples carry -99, so a block that read them would give visibly
    // wrong output. Spread({4, 8}, 2) gives 4, -99, 8, -99.
    for (double v : x)
        for (int r = 0; r < rate; ++r)
            s.push_back(r == 0 ? v : -99.0);
    return s;
}

} // namespace

TEST(VXUpFir, RateOnePassesThrough)
{
    UpRig rig(2, 2);
    rig.block->SetDataParm("Coefficients", Real({1.0}));
    rig.block->SetDataParmReal("UpsamplingRate", 1.0);
    rig.Start();
    const auto out = rig.Run({{1, 2, 3}, {4, 5, 6}}, 3);
    EXPECT_EQ(out[0], (Signal{1, 2, 3}));
    EXPECT_EQ(out[1], (Signal{4, 5, 6}));
}

TEST(VXUpFir, PolyphaseOutputs)
{
    UpRig hold(1, 1);
    hold.block->SetDataParmReal("UpsamplingRate", 2.0); // the order of rate and taps does not matter
    hold.block->SetDataParm("Coefficients", Real({1, 1}));
    hold.Start();
    EXPECT_EQ(hold.Run({Spread({1, 2, 3}, 2)}, 6)[0], (Signal{1, 1, 2, 2, 3, 3}));

    UpRig poly(1, 1);
    // At rate 2 the phases take alternate taps, {1, 0.25} and {0.5, 0}. For the second input the
    // even frame is 8 + 0.25 x 4 = 9 and the odd one 0.5 x 8 = 4.
    poly.block->SetDataParm("Coefficients", Real({1, 0.5, 0.25, 0}));
    poly.block->SetDataParmReal("UpsamplingRate", 2.0);
    poly.Start();
    // Even frames x[n] + 0.25 x[n-1], odd frames 0.5 x[n].
    EXPECT_EQ(poly.Run({Spread({4, 8}, 2)}, 4)[0], (Signal{4, 2, 9, 4}));
}

TEST(VXUpFir, TapsThatTheRateDoesNotDivideArePadded)
{
    UpRig rig(1, 1);
    rig.block->SetDataParm("Coefficients", Real({1, 0.5, 0.25}));
    rig.block->SetDataParmReal("UpsamplingRate", 2.0);
    // Three taps at rate 2 are filled up to four, which makes two per phase.
    EXPECT_EQ(rig.block->GetFir().GetTapsPerPhase(), 2);
    rig.Start();
    EXPECT_EQ(rig.Run({Spread({4, 8, 0}, 2)}, 6)[0], (Signal{4, 2, 9, 4, 2, 0}));
}

TEST(VXUpFir, RateChangeRestartsThePhase)
{
    UpRig rig(1, 1, 44100.0, 1);
    rig.block->SetDataParm("Coefficients", Real({1, 1, 1, 1}));
    rig.block->SetDataParmReal("UpsamplingRate", 4.0);
    rig.Start();
    // Three frames into a cycle of four leave the phase at 3.
    rig.Run({{5.0}}, 3);
    EXPECT_EQ(rig.block->GetFir().GetPhase(), 3);
    rig.block->SetDataParmReal("UpsamplingRate", 2.0);
    EXPECT_EQ(rig.block->GetFir().GetPhase(), 0);
    EXPECT_EQ(rig.block->GetFir().GetTapsPerPhase(), 2);
    // With two taps of 1 per phase, a leftover 5 in the history would give 6 here, so the rate
    // change has cleared the history as well.
    EXPECT_EQ(rig.Run({Spread({1}, 2)}, 2)[0], (Signal{1, 1}));
}

TEST(VXUpFir, ReadinessAndRefusals)
{
    UpRig rig(2, 2);
    EXPECT_STREQ(rig.block->NotReadyReason(), "The UpsamplingRate has not been set.");
    rig.block->SetDataParmReal("UpsamplingRate", 2.0);
    EXPECT_STREQ(rig.block->NotReadyReason(), "The filter-coefficients have not been set.");
    // One tap is accepted although the rate is 2. The length is judged only in NotReadyReason,
    // because rate and taps may arrive in either order.
    rig.block->SetDataParm("Coefficients", Real({1.0}));
    EXPECT_STREQ(rig.block->NotReadyReason(),
                 "The the length of the filter-coefficients must be at least the upsampling-rate.");
    rig.block->SetDataParm("Coefficients", Real({1.0, 1.0}));
    EXPECT_EQ(rig.block->NotReadyReason(), nullptr);

    const char* kRate = "UpsamplingRate must be an integer >= 1.";
    for (double bad : {0.5, std::nan(""), std::numeric_limits<double>::infinity(), 1e12})
        EXPECT_STREQ(Text([&] { rig.block->SetDataParmReal("UpsamplingRate", bad); }), kRate) << bad;
    EXPECT_STREQ(Text([&] { rig.block->SetDataParm("UpsamplingRate", Texts({"2"})); }),
                 "Data type mismatch.");
    EXPECT_STREQ(Text(
                     [&] {
                         rig.block->SetDataParm("Coefficients", Shaped({1, 2}, {1, 1}));
                     }),
                 "Coefficients must be a vector.");
    EXPECT_STREQ(Text([&] { rig.block->SetDataParm("Coefficients", new VXData(std::vector<double>{})); }),
                 "Coefficients must hold at least one tap.");
    EXPECT_EQ(rig.block->GetFir().GetRate(), 2);
    EXPECT_EQ(rig.block->GetFir().GetTaps(), 2);
}

TEST(VXUpFir, ResetClearsTheHistory)
{
    UpRig rig(1, 1);
    // The even phase is x[n] + x[n-1], so a 7 left over from the first run would turn the expected
    // 1 into 8.
    rig.block->SetDataParm("Coefficients", Real({1, 0, 1, 0}));
    rig.block->SetDataParmReal("UpsamplingRate", 2.0);
    rig.Start();
    rig.Run({{7.0}}, 2);
    rig.Start();
    EXPECT_EQ(rig.Run({{1.0}}, 2)[0], (Signal{1, 0}));
}
