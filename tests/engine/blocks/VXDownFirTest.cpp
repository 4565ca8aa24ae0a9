/*
 * Checks a FIR filter that computes an output on every n-th frame and holds it in between, using
 * short signals whose results can be worked out by hand. Outside the half-rate and refusal tests,
 * a test sets parameters through Configure, calls Start and compares what Run returns. The
 * half-rate test wires its blocks itself, because it needs a reader that runs at another rate than
 * its source. The refusal test checks the error text and also that the earlier setting stays in
 * force.
 */
#include "engine/blocks/VXDownFir.h"

#include "BlockTestKit.h"

#include <cmath>
#include <limits>

using namespace blocktest;

namespace
{

using DownRig = Rig<VXDownFir_2in_2out>;

// Each sample is its frame number plus one, so an expected value shows which frames went into it.
const Signal kRamp{1, 2, 3, 4, 5, 6, 7, 8};

// Only sets parameters; the caller still has to call Start or Reset before stepping.
void Configure(AlgoBase& block, VXData* taps, double rate, double startPhase = 0.0)
{
    block.SetDataParm("Coefficients", taps);
    block.SetDataParmReal("DownsamplingRate", rate);
    block.SetDataParmReal("StartPhase", startPhase);
}

} // namespace

TEST(VXDownFir, RateOnePassesThrough)
{
    DownRig rig(2, 2);
    Configure(*rig.block, Real({1.0}), 1.0);
    rig.Start();
    // The second signal is shorter than the run, and the frames past its end are expected to read
    // as 0.
    const auto out = rig.Run({kRamp, {-1, -2}}, 8, true);
    EXPECT_EQ(out[0], kRamp);
    EXPECT_EQ(out[1], (Signal{-1, -2, 0, 0, 0, 0, 0, 0}));
}

TEST(VXDownFir, StartPhaseMovesTheOutputFrames)
{
    DownRig even(1, 1);
    Configure(*even.block, Real({0.5, 0.5}), 2.0);
    even.Start();
    // Outputs fall on frames 0, 2, 4 and 6. Frame 2 gives 0.5 * 3 + 0.5 * 2 = 2.5, held on frame
    // 3; frame 0 has only silence before it and gives 0.5.
    EXPECT_EQ(even.Run({kRamp}, 8, true)[0], (Signal{0.5, 0.5, 2.5, 2.5, 4.5, 4.5, 6.5, 6.5}));

    DownRig odd(1, 1);
    Configure(*odd.block, Real({0.5, 0.5}), 2.0, 1.0);
    odd.Start();
    // Frame 0 has no output yet and holds the initial 0.0.
    EXPECT_EQ(odd.Run({kRamp}, 8, true)[0], (Signal{0, 1.5, 1.5, 3.5, 3.5, 5.5, 5.5, 7.5}));
}

TEST(VXDownFir, OutputsHoldAcrossChunks)
{
    // Rate 3 over 32-frame chunks: the value computed at frame 30 is still held at frame 32.
    DownRig rig(1, 1);
    Configure(*rig.block, Real({1.0}), 3.0);
    rig.Start();
    Signal in;
    // The input equals the frame number, so with a single tap of 1 the output names the frame it
    // was computed on.
    for (int f = 0; f < 64; ++f)
        in.push_back(f);
    const auto out = rig.Run({in}, 64, true);
    EXPECT_EQ(out[0][31], 30.0);
    EXPECT_EQ(out[0][32], 30.0);
    EXPECT_EQ(out[0][33], 33.0);
}

TEST(VXDownFir, HalfRateBlockReadsTheDecimatedSamples)
{
    // A block at execution rate 0.5 fed by the down-converter reads frames 0, 2, 4, ...
    AlgoBase::SetConstructionParameters(0, 1, 32);
    TestSource source;
    auto down = Make<VXDownFir_2in_2out>(1, 1);
    auto half = Make<VXDownFir_2in_2out>(1, 1);
    source.SetBlockId(1);
    down->SetBlockId(2);
    half->SetBlockId(3);
    half->SetExecutionRate(0.5);
    down->Connect(&source, {1}, {1});
    half->Connect(down.get(), {1}, {1});
    Configure(*down, Real({0.5, 0.5}), 2.0);
    // One tap of 1 at rate 1 copies its input, so the output shows exactly which samples this
    // block read.
    Configure(*half, Real({1.0}), 1.0);
    for (AlgoBase* b : {static_cast<AlgoBase*>(&source), static_cast<AlgoBase*>(down.get()),
                        static_cast<AlgoBase*>(half.get())})
        b->SetSampleRate(b == half.get() ? 22050.0 : 44100.0);
    down->Reset();
    half->Reset();
    source.signal = {Signal()};
    for (int f = 0; f < 32; ++f)
        source.signal[0].push_back(f + 1);
    // Each stage finishes its whole chunk before the next one starts, since the reader takes its
    // samples from the finished output of the stage before it.
    for (int f = 0; f < 32; ++f)
    {
        source.SetCurrentFrame(f);
        source.Step();
    }
    for (int f = 0; f < 32; ++f)
    {
        down->SetCurrentFrame(f);
        down->Step();
    }
    down->HoldOutputsToChunkEnd();
    // 16 frames at half rate span the same time as the 32 frames upstream.
    for (int f = 0; f < 16; ++f)
    {
        half->SetCurrentFrame(f);
        half->Step();
    }
    half->HoldOutputsToChunkEnd();
    const double* out = half->GetOutputBuffer();
    for (int f = 0; f < 16; ++f)
        EXPECT_EQ(out[f], 0.5 * (2 * f + 1) + 0.5 * (2 * f)) << f; // 0.5 x[2f] + 0.5 x[2f - 1]
}

TEST(VXDownFir, MaxModeNeverGoesBelowItsFloor)
{
    DownRig rig(1, 1);
    Configure(*rig.block, Real({1.0, 1.0}), 1.0);
    rig.block->SetDataParmText("Mode", "Max");
    rig.Start();
    // The output is the largest tap product in the window, not the sum. Frame 0 is max(-3, 0) = 0
    // because the empty history counts as 0; frame 3 is max(-5, 1) = 1.
    EXPECT_EQ(rig.Run({{-3, 2, 1, -5, -4}}, 5, true)[0], (Signal{0, 2, 2, 1, -4}));
    rig.block->SetDataParm("Coefficients", Real({1.0}));
    rig.Start();
    // With one tap no history zero takes part, so the floor of -1e10 shows instead of -1e12. The
    // mode has survived both the new taps and the restart.
    EXPECT_EQ(rig.Run({{-1e12}}, 1, true)[0][0], -1e10);
}

TEST(VXDownFir, ResetClearsTheHistory)
{
    DownRig rig(1, 1);
    Configure(*rig.block, Real({0.5, 0.5}), 1.0);
    rig.Start();
    rig.Run({{8, 8, 8}}, 3, true);
    rig.Start();
    // A leftover 8 would make this 0.5 * 2 + 0.5 * 8 = 5.
    EXPECT_EQ(rig.Run({{2}}, 1, true)[0][0], 1.0); // no trace of the 8s from before the stop
}

TEST(VXDownFir, ReadinessAndRefusals)
{
    DownRig rig(2, 2);
    EXPECT_STREQ(rig.block->NotReadyReason(), "The DownsamplingRate has not been set.");
    rig.block->SetDataParmReal("DownsamplingRate", 2.7);
    // The fraction is cut off, not rounded: 2.7 gives 2.
    EXPECT_EQ(rig.block->GetFir().GetRate(), 2);
    EXPECT_STREQ(rig.block->NotReadyReason(), "The filter-coefficients have not been set.");
    const char* kRate = "DownsamplingRate must be a positive integer (1 is allowed)";
    const double inf = std::numeric_limits<double>::infinity();
    for (double bad : {0.5, 0.0, -2.0, std::nan(""), inf, 1e10})
        EXPECT_STREQ(Text([&] { rig.block->SetDataParmReal("DownsamplingRate", bad); }), kRate) << bad;
    EXPECT_STREQ(Text([&] { rig.block->SetDataParm("DownsamplingRate", Texts({"2"})); }),
                 "Data type mismatch.");
    EXPECT_EQ(rig.block->GetFir().GetRate(), 2);

    struct Case
    {
        VXData* value;
        const char* text;
    };
    for (const Case& c : {Case{Shaped({2, 2}, {1, 1, 1, 1}), "Coefficients must be a vector."},
                          Case{new VXData(std::vector<double>{}), "Coefficients must hold at least one tap."},
                          Case{Real({1.0, std::nan("")}), "Coefficients must be finite numbers."},
                          Case{Texts({"1"}), "Data type mismatch."}})
        EXPECT_STREQ(Text([&] { rig.block->SetDataParm("Coefficients", c.value); }), c.text);
    // No vector has been accepted so far, so a refused one must not leave any taps behind.
    EXPECT_EQ(rig.block->GetFir().GetTaps(), 0);

    EXPECT_STREQ(Text([&] { rig.block->SetDataParmText("Mode", "Average"); }), "Unknown mode.");
    EXPECT_STREQ(Text([&] { rig.block->SetDataParmReal("Mode", 1.0); }), "Data type mismatch.");
    EXPECT_EQ(rig.block->GetFir().GetMode(), vx::dsp::DecimatorMode::Normal);
    EXPECT_STREQ(Text([&] { rig.block->SetDataParm("StartPhase", Texts({"1"})); }), "Data type mismatch.");
}

TEST(VXDownFir, AbsurdStartPhasesAreSafe)
{
    const double inf = std::numeric_limits<double>::infinity();
    for (double start : {std::nan(""), inf, -inf, 1e300, -3.0})
    {
        DownRig rig(1, 1);
        Configure(*rig.block, Real({1.0}), 4.0, start);
        rig.Start();
        // Only finite output is required here; the frames on which these phases produce output are
        // left open, except for -3 below.
        const auto out = rig.Run({kRamp}, 8, true);
        for (double y : out[0])
            EXPECT_TRUE(std::isfinite(y));
    }
    // -3 is congruent to 1 modulo 4: outputs on frames 1 and 5.
    DownRig rig(1, 1);
    Configure(*rig.block, Real({1.0}), 4.0, -3.0);
    rig.Start();
    EXPECT_EQ(rig.Run({kRamp}, 8, true)[0], (Signal{0, 2, 2, 2, 2, 6, 6, 6}));
}
