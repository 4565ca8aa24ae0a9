/*
 * Checks a delay block that turns DelayTime into whole samples and runs one ring per channel. Most
 * tests set the time on a rig, call Start, feed impulses or ones and look at the frame where they
 * come out. Accepted times and new sample rates must restart the rings silent, while refused times
 * must leave the contents untouched. The last test builds its blocks by hand and compares chunk
 * steps with frame steps when the two inputs run at different rates.
 */
#include "engine/blocks/VXDelay.h"

#include "BlockTestKit.h"

#include <cmath>
#include <limits>

using namespace blocktest;

namespace
{
constexpr const char* kBadTime = VXDelay_1in_1out::kBadDelayTime;
}

TEST(VXDelay, DelaysAnImpulseBy1765Samples)
{
    Rig<VXDelay_1in_1out> rig(1, 1);
    // This is 1765 / 44100. The time is truncated to samples, so the product has to reach 1765 and
    // not fall just below it.
    rig.block->SetDataParmReal("DelayTime", 0.04002267573696145);
    EXPECT_EQ(rig.block->GetDelaySamples(), 1765);
    rig.Start();
    // Runs 35 frames past the impulse, so a repeated one would show as well.
    const auto out = rig.Run(rig.Impulse(1), 1800);
    for (std::size_t f = 0; f < out[0].size(); ++f)
        ASSERT_EQ(out[0][f], f == 1765 ? 1.0 : 0.0) << f;
}

TEST(VXDelay, EveryChannelGetsTheSameDelay)
{
    Rig<VXDelay_1in_1out> rig(3, 3, 1000.0);
    rig.block->SetDataParmReal("DelayTime", 0.0059); // 5.9 samples: truncated to 5
    EXPECT_EQ(rig.block->GetDelaySamples(), 5);
    rig.Start();
    // The impulses differ in both value and start frame, so swapped channels would show: they come
    // out at 0 + 5, 1 + 5 and 2 + 5.
    const auto out = rig.Run({{1.0}, {0.0, 2.0}, {0.0, 0.0, 3.0}}, 10);
    EXPECT_EQ(out[0][5], 1.0);
    EXPECT_EQ(out[1][6], 2.0);
    EXPECT_EQ(out[2][7], 3.0);
}

TEST(VXDelay, BelowOneSamplePassesThroughAndIsReady)
{
    // Half a sample truncates to 0, the same as a time of zero. Both count as a delay that has
    // been set, unlike a block that was never given one.
    for (double time : {0.0, 0.5 / 44100.0})
    {
        Rig<VXDelay_1in_1out> rig(1, 1);
        EXPECT_STREQ(rig.block->NotReadyReason(), "The delay time has not been set.");
        rig.block->SetDataParmReal("DelayTime", time);
        EXPECT_EQ(rig.block->GetDelaySamples(), 0);
        rig.Start();
        EXPECT_EQ(rig.Run({{0.25, -1.0}}, 2)[0], (Signal{0.25, -1.0}));
    }
}

TEST(VXDelay, WaitsForTheSampleRateAndFollowsIt)
{
    Rig<VXDelay_1in_1out> rig(1, 1, 0.0);
    rig.block->SetDataParmReal("DelayTime", 0.01);
    EXPECT_TRUE(rig.block->IsDataParmPending("DelayTime"));
    EXPECT_EQ(rig.block->GetDelaySamples(), 0);
    rig.SetSampleRate(1000.0);
    EXPECT_EQ(rig.block->GetDelaySamples(), 10);
    rig.SetSampleRate(2000.0);
    // The length is worked out again from the stored seconds: 0.01 * 2000 = 20.
    EXPECT_EQ(rig.block->GetDelaySamples(), 20);
}

TEST(VXDelay, ANewTimeRestartsTheDelaySilent)
{
    Rig<VXDelay_1in_1out> rig(1, 1, 1000.0, 1); // one-frame chunks: runs stop at any frame
    rig.block->SetDataParmReal("DelayTime", 0.004);
    rig.Start();
    // Six ones fill the 4-sample ring, so anything left over from it would show in the frames
    // after the change.
    rig.Run({{1, 1, 1, 1, 1, 1}}, 6);
    rig.block->SetDataParmReal("DelayTime", 0.003);
    EXPECT_EQ(rig.Continue(4)[0], (Signal{0, 0, 0, 0}));
    // So does a new sample rate.
    rig.Run({{1, 1, 1, 1, 1, 1}}, 6);
    rig.SetSampleRate(2000.0);
    // 0.003 s at 2000 Hz is 6 samples, and the six frames that follow must be silent.
    EXPECT_EQ(rig.block->GetDelaySamples(), 6);
    EXPECT_EQ(rig.Continue(6)[0], Signal(6, 0.0));
}

TEST(VXDelay, RefusedTimesKeepTheRings)
{
    Rig<VXDelay_1in_1out> rig(2, 2, 1000.0, 1);
    rig.block->SetDataParmReal("DelayTime", 0.004);
    rig.Start();
    rig.Run({{1.0}, {2.0}}, 2); // two frames into the rings
    struct Case
    {
        VXData* value;
        const char* text;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Three checks answer with their own texts: the parameter's minimum for -1, the data type for
    // a string, and the block's handler for NaN, infinity, an empty list and 1e6 s, which would be
    // 1e9 samples.
    for (const Case& c :
         {Case{Real({-1.0}), "Data below parameter minimum."}, Case{Real({std::nan("")}), kBadTime},
          Case{Real({inf}), kBadTime}, Case{Real({1e6}), kBadTime},
          Case{new VXData(std::vector<double>{}), kBadTime}, Case{Texts({"x"}), "Data type mismatch."}})
        EXPECT_STREQ(Text([&] { rig.block->SetDataParm("DelayTime", c.value); }), c.text);
    EXPECT_EQ(rig.block->GetDelaySamples(), 4);
    EXPECT_EQ(rig.block->GetDataParm("DelayTime")->GetRealValue(), 0.004);
    // The rings kept their contents: the impulses come out 4 frames after they went in.
    const auto out = rig.Continue(3);
    // Two frames ran before the refusals, so frame 4 is the third one here.
    EXPECT_EQ(out[0], (Signal{0, 0, 1}));
    EXPECT_EQ(out[1], (Signal{0, 0, 2}));
}

TEST(VXDelay, ResetSilencesTheRings)
{
    Rig<VXDelay_1in_1out> rig(1, 1, 1000.0, 1);
    rig.block->SetDataParmReal("DelayTime", 0.002);
    rig.Start();
    rig.Run({{5.0}}, 1);
    // The 5.0 is still in the 2-sample ring at this point; the second Start must clear it, or it
    // would come out in the next frames.
    rig.Start();
    EXPECT_EQ(rig.Run({}, 4)[0], (Signal{0, 0, 0, 0}));
}

TEST(VXDelay, ChannelCountsMustMatch)
{
    // Both counts are within the limits, so only their difference can be refused; 1025 and 1025
    // below are equal, so only the range can be.
    EXPECT_STREQ(Text([] { Make<VXDelay_1in_1out>(2, 1); }),
                 "The number of input and output channels must be the same.");
    EXPECT_STREQ(Text([] { Make<VXDelay_1in_1out>(1025, 1025); }),
                 "Number of input/output channels out of range.");
}

// Channel 1 reads a block at the delay's rate (a run), channel 2 a block at half the rate (no
// run): the chunk step must still exchange every ring once per frame, as the frame steps do.
TEST(VXDelay, ChunkStepWithOneInputOfAnotherRateMatchesFrameSteps)
{
    struct Chain
    {
        std::unique_ptr<TestSource> full;
        std::unique_ptr<TestSource> half;
        // Declared last and so destroyed first, before the sources it is connected to. Moving a
        // Chain leaves the blocks at their heap addresses, so the connections hold.
        std::unique_ptr<VXDelay_1in_1out> delay;
    };
    const auto makeChain = []
    {
        Chain c;
        AlgoBase::SetConstructionParameters(0, 1, 32);
        c.full = std::make_unique<TestSource>();
        AlgoBase::SetConstructionParameters(0, 1, 32);
        c.half = std::make_unique<TestSource>();
        c.half->SetExecutionRate(0.5);
        c.delay = Make<VXDelay_1in_1out>(2, 2);
        c.delay->Connect(c.full.get(), {1}, {1});
        c.delay->Connect(c.half.get(), {1}, {2});
        for (AlgoBase* b : std::initializer_list<AlgoBase*>{c.full.get(), c.half.get(), c.delay.get()})
            b->SetSampleRate(1000.0);
        // 45 samples is more than a 32-frame chunk and no multiple of it, so the ring wraps inside
        // chunks.
        c.delay->SetDataParmReal("DelayTime", 0.045);
        c.delay->Reset();
        c.delay->SetState(AlgoBase::kRunning);
        Signal a(256);
        // Half as many samples as the other signal, because this source makes half as many frames
        // per chunk.
        Signal b(128);
        for (std::size_t f = 0; f < a.size(); ++f)
            a[f] = std::sin(0.3 * static_cast<double>(f));
        for (std::size_t f = 0; f < b.size(); ++f)
            b[f] = std::cos(0.7 * static_cast<double>(f));
        c.full->signal = {a};
        c.half->signal = {b};
        return c;
    };
    Chain steps = makeChain();
    Chain chunks = makeChain();
    for (int k = 0; k < 8; ++k)
    {
        // Both sources finish their chunk before either delay steps, since StepChunk reads the
        // whole chunk at once.
        for (Chain* c : {&steps, &chunks})
        {
            for (int f = 0; f < c->full->GetFramesPerCall(); ++f)
            {
                c->full->SetCurrentFrame(f);
                c->full->Step();
            }
            for (int f = 0; f < c->half->GetFramesPerCall(); ++f)
            {
                c->half->SetCurrentFrame(f);
                c->half->Step();
            }
        }
        for (int f = 0; f < 32; ++f)
        {
            steps.delay->SetCurrentFrame(f);
            steps.delay->Step();
        }
        chunks.delay->StepChunk(32);
        // Compares 2 channels * 32 frames bit for bit.
        ASSERT_EQ(0, std::memcmp(steps.delay->GetOutputBuffer(), chunks.delay->GetOutputBuffer(),
                                 64 * sizeof(double)))
            << "chunk " << k;
    }
    // Equal write indices show that the rings moved on by the same number of frames, which equal
    // output alone would not prove.
    for (int32_t c = 0; c < 2; ++c)
        EXPECT_EQ(steps.delay->GetRing(c)->GetWriteIndex(), chunks.delay->GetRing(c)->GetWriteIndex()) << c;
}
