/*
 * Sets the gain, delay and form of a sparse allpass block through its data parameters, then checks
 * what the block derived from them and the samples it puts out. MakeAllpass builds a configured
 * rig; a test calls Start on it before Run, because parameters must be in place before stepping.
 * Refused values are checked twice, by the text they give and by the settings left behind. The
 * last two tests compare block output byte for byte or through a shared helper, setting faster
 * ways of stepping against plain single steps.
 */
#include "engine/blocks/VXAllpassSparse.h"

#include "BlockTestKit.h"

#include <cmath>
#include <cstring>
#include <limits>

using namespace blocktest;

namespace
{

// Returns an owning raw pointer, which the callers put into a unique_ptr. The rate is given at
// construction, so N turns into samples as soon as it is set: 0.003 s at 1000 Hz gives 3.
Rig<VXAllpassSparse_1in_1out>* MakeAllpass(double g, double delaySeconds, double rate, const char* form)
{
    auto* rig = new Rig<VXAllpassSparse_1in_1out>(1, 1, rate);
    rig->block->SetDataParmReal("G", g);
    rig->block->SetDataParmReal("N", delaySeconds);
    rig->block->SetDataParmText("Function", form);
    return rig;
}

} // namespace

TEST(VXAllpassSparse, ImpulseResponseInBothForms)
{
    for (const char* form : {"Ordinary", "Alternative"})
    {
        std::unique_ptr<Rig<VXAllpassSparse_1in_1out>> rig(MakeAllpass(0.5, 0.003, 1000.0, form));
        EXPECT_EQ(rig->block->GetAllpass().GetDelay(), 3);
        rig->Start();
        // With g = 0.5 and d = 3 the response is -g at frame 0, 1 - g*g = 0.75 at frame 3 and 0.75
        // * g = 0.375 at frame 6. The two forms must give the same samples.
        EXPECT_EQ(rig->Run(rig->Impulse(1), 7)[0], (Signal{-0.5, 0, 0, 0.75, 0, 0, 0.375})) << form;
    }
}

TEST(VXAllpassSparse, ZeroGainIsADelayAndNegativeGainsWork)
{
    std::unique_ptr<Rig<VXAllpassSparse_1in_1out>> rig(MakeAllpass(0.0, 0.004, 1000.0, "Alternative"));
    rig->Start();
    // At g = 0 the direct part vanishes and 1 - g*g is 1, so the whole impulse arrives after 0.004
    // * 1000 = 4 samples.
    EXPECT_EQ(rig->Run(rig->Impulse(1), 6)[0], (Signal{0, 0, 0, 0, 1, 0}));
    rig->block->SetDataParmReal("G", -0.46000009298325695);
    EXPECT_EQ(rig->block->GetAllpass().GetGain(), -0.46000009298325695);
}

TEST(VXAllpassSparse, DelayIsRoundedAndFollowsTheRate)
{
    Rig<VXAllpassSparse_1in_1out> rig(1, 1, 0.0);
    rig.block->SetDataParmReal("G", 0.5);
    rig.block->SetDataParmReal("N", 0.014036281179138322);
    // A rate of 0 leaves N without a length in samples, so the delay counts as unset although the
    // parameter was given.
    EXPECT_STREQ(rig.block->NotReadyReason(), "The delay time (i.e., filter order) has not been set.");
    rig.SetSampleRate(44100.0);
    // 0.014036281179138322 * 44100 lies within rounding error of 619, so truncation could yield
    // 618; the doubled rate gives 1238 from the same stored seconds.
    EXPECT_EQ(rig.block->GetAllpass().GetDelay(), 619);
    EXPECT_EQ(rig.block->NotReadyReason(), nullptr);
    rig.SetSampleRate(88200.0);
    EXPECT_EQ(rig.block->GetAllpass().GetDelay(), 1238);
}

TEST(VXAllpassSparse, NotReadyUntilGainAndDelay)
{
    Rig<VXAllpassSparse_1in_1out> rig(1, 1);
    EXPECT_STREQ(rig.block->NotReadyReason(), "The gain has not been set.");
    rig.block->SetDataParmReal("N", 0.01);
    // The gain is asked for first: with N set and G still open, the text names the gain.
    EXPECT_STREQ(rig.block->NotReadyReason(), "The gain has not been set.");
    rig.block->SetDataParmReal("G", 0.1);
    EXPECT_EQ(rig.block->NotReadyReason(), nullptr);
}

TEST(VXAllpassSparse, RefusedDelaysKeepTheLine)
{
    std::unique_ptr<Rig<VXAllpassSparse_1in_1out>> rig(MakeAllpass(0.5, 0.003, 1000.0, "Ordinary"));
    // One text covers zero, negative, NaN, infinite and overlong times; 1e6 s at 1000 Hz would be
    // 1e9 samples.
    const char* kBad = "The delay time must be a positive number.";
    const double inf = std::numeric_limits<double>::infinity();
    // 0.0004 s at 1000 Hz is below half a sample: d would be 0.
    for (double n : {0.0, -0.5, 0.0004, std::nan(""), inf, 1e6})
        EXPECT_STREQ(Text([&] { rig->block->SetDataParmReal("N", n); }), kBad) << n;
    EXPECT_EQ(rig->block->GetAllpass().GetDelay(), 3);
    EXPECT_EQ(rig->block->GetAllpass().GetLine().GetCapacity(), 3);
    // The stored parameter must stay in step with the line, so a refused value may reach neither.
    EXPECT_EQ(rig->block->GetDataParm("N")->GetRealValue(), 0.003);
    rig->Start();
    EXPECT_EQ(rig->Run(rig->Impulse(1), 4)[0], (Signal{-0.5, 0, 0, 0.75}));
}

TEST(VXAllpassSparse, RefusedGainsAndForms)
{
    std::unique_ptr<Rig<VXAllpassSparse_1in_1out>> rig(MakeAllpass(0.5, 0.003, 1000.0, "Alternative"));
    EXPECT_STREQ(Text([&] { rig->block->SetDataParm("G", Real({0.1, 0.2})); }), "Gain must be a scalar.");
    EXPECT_STREQ(Text([&] { rig->block->SetDataParm("G", Texts({"0.1"})); }), "Gain must be a scalar.");
    EXPECT_STREQ(Text([&] { rig->block->SetDataParmReal("G", std::nan("")); }),
                 "Gain must be a finite number.");
    EXPECT_EQ(rig->block->GetAllpass().GetGain(), 0.5);
    EXPECT_STREQ(Text([&] { rig->block->SetDataParmText("Function", "Other"); }),
                 "Unknown Function selected. Not changed.");
    EXPECT_STREQ(Text([&] { rig->block->SetDataParmReal("Function", 1.0); }), "Data type mismatch.");
    EXPECT_EQ(rig->block->GetAllpass().GetForm(), vx::dsp::AllpassForm::Alternative);
}

TEST(VXAllpassSparse, PairStepIsTheTwoSingleSteps)
{
    // Different gains, forms and lengths, so that the two lines wrap at different frames.
    std::unique_ptr<Rig<VXAllpassSparse_1in_1out>> rigs[4];
    // k % 2 picks the settings, so rigs 0 and 2 are twins, as are 1 and 3. One of each goes into
    // the pair, the other into the single steps.
    for (int k = 0; k < 4; ++k)
    {
        rigs[k].reset(k % 2 == 0 ? MakeAllpass(0.6180339887, 0.005, 1000.0, "Ordinary")
                                 : MakeAllpass(-0.46000009298325695, 0.041, 1000.0, "Alternative"));
        Signal s;
        // 8 * 32 samples cover the 8 chunks of 32 frames stepped below; the phase k % 2 gives the
        // two blocks of a pair different input.
        for (int n = 0; n < 8 * 32; ++n)
            s.push_back(std::sin(0.37 * n + k % 2));
        rigs[k]->Start();
        rigs[k]->source->signal = {s};
    }
    Rig<VXAllpassSparse_1in_1out>* pair[2] = {rigs[0].get(), rigs[1].get()};
    Rig<VXAllpassSparse_1in_1out>* single[2] = {rigs[2].get(), rigs[3].get()};
    ExpectPairStepMatchesSingleSteps(pair, single, 8, 32);
}

TEST(VXAllpassSparse, ChunkStepFollowsItsInputFromUnconnectedToSpaced)
{
    // Chunks of an unconnected input, then of the middle output of a three-output source (samples
    // three apart), against the same frames stepped one by one.
    constexpr int kFrames = 32;
    // TestSource takes no constructor arguments, so its channel and frame counts have to be set
    // just before it is built.
    AlgoBase::SetConstructionParameters(0, 3, kFrames);
    TestSource source;
    source.SetSampleRate(1000.0);
    Signal s;
    for (int n = 0; n < 6 * kFrames; ++n)
        s.push_back(std::sin(0.61 * n));
    source.signal = {Signal{}, s, Signal{}};
    std::unique_ptr<VXAllpassSparse_1in_1out> blocks[2];
    for (auto& block : blocks)
    {
        block = Make<VXAllpassSparse_1in_1out>(1, 1, kFrames);
        block->SetSampleRate(1000.0);
        block->SetDataParmReal("G", 0.6180339887);
        // 13 samples do not divide 32, so later chunks start at other places in the line.
        block->SetDataParmReal("N", 0.013);
        block->Reset();
    }
    for (int chunk = 0; chunk < 6; ++chunk)
    {
        // Chunks 0 and 1 run unconnected. There is no Reset at the switch, so the line carries
        // over into the connected chunks.
        if (chunk == 2)
            for (auto& block : blocks)
                block->Connect(&source, {2}, {1});
        // The source fills its whole chunk first, because StepChunk reads all 32 input frames in
        // one call.
        for (int f = 0; f < kFrames; ++f)
        {
            source.SetCurrentFrame(f);
            source.Step();
        }
        blocks[0]->StepChunk(kFrames);
        for (int f = 0; f < kFrames; ++f)
        {
            blocks[1]->SetCurrentFrame(f);
            blocks[1]->Step();
        }
        ASSERT_EQ(
            std::memcmp(blocks[0]->GetOutputBuffer(), blocks[1]->GetOutputBuffer(), kFrames * sizeof(double)),
            0)
            << "chunk " << chunk;
    }
}
