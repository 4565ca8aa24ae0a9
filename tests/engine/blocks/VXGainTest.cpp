#include "engine/blocks/VXGain.h"

#include "BlockTestKit.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace blocktest;

TEST(VXGain, ValueBeforeTheSampleRateTakesEffectAtOnce)
{
    Rig<VXGain_4in_4out> rig(4, 4, 0.0);
    EXPECT_EQ(rig.block->GetGainFactor().GetValue(), 0.0);
    rig.block->SetDataParmReal("GainDb", 12.0);
    EXPECT_EQ(rig.block->GetGainFactor().GetValue(), std::pow(10.0, 12.0 / 20.0));
    EXPECT_EQ(rig.block->GetGainFactor().GetType(), 0); // Step until the rate arrives
    rig.SetSampleRate(44100.0);
    EXPECT_EQ(rig.block->GetGainFactor().GetType(), 1); // Linear
    EXPECT_EQ(rig.block->GetGainFactor().GetTime(), 0.1);
    rig.Start();
    const auto out = rig.Run({{1.0}, {2.0}, {0.0}, {-1.0}}, 1);
    EXPECT_NEAR(out[0][0], 3.981, 1e-3);
    EXPECT_EQ(out[1][0], 2.0 * std::pow(10.0, 0.6));
    EXPECT_EQ(out[3][0], -std::pow(10.0, 0.6));
}

TEST(VXGain, LaterChangesGlideLinearlyOverATenthOfASecond)
{
    Rig<VXGain_4in_4out> rig(1, 1, 0.0);
    rig.block->SetDataParmReal("GainDb", 0.0);
    rig.SetSampleRate(800.0); // N = 800 x 0.1 / 8 = 10 steps
    rig.block->SetDataParmReal("GainDb", 20.0 * std::log10(2.0));
    rig.Start();
    const auto out = rig.Run({Signal(128, 1.0)}, 128);
    EXPECT_EQ(out[0][0], 1.0);
    EXPECT_NEAR(out[0][32], 1.5, 1e-12); // 5 of 10 steps
    EXPECT_NEAR(out[0][64], 1.9, 1e-12); // 9 of 10
    EXPECT_NEAR(out[0][96], 2.0, 1e-12); // settled, never past it
}

TEST(VXGain, RefusedGains)
{
    Rig<VXGain_4in_4out> rig(2, 2);
    rig.block->SetDataParmReal("GainDb", -6.0);
    EXPECT_STREQ(Text([&] { rig.block->SetDataParmReal("GainDb", -121.0); }),
                 "Data below parameter minimum.");
    EXPECT_STREQ(Text([&] { rig.block->SetDataParmReal("GainDb", std::nan("")); }),
                 VXGain_4in_4out::kNotFinite);
    EXPECT_STREQ(Text([&] { rig.block->SetDataParm("GainDb", Texts({"0"})); }), "Data type mismatch.");
    EXPECT_EQ(rig.block->GetGainFactor().GetTarget(), std::pow(10.0, -6.0 / 20.0));
    EXPECT_EQ(*rig.block->GetParmProperty("GainDb", "Unit")->GetFirstString(), "dB");
    EXPECT_STREQ(Text([] { Make<VXGain_4in_4out>(4, 2); }),
                 "The number of input and output channels must be the same.");
}

TEST(VXGain, GlideStepsCountAtTheBlocksOwnRate)
{
    // A half-rate block of an 800 Hz graph has the rate 400: 0.1 s is 5 manager steps there,
    // though the manager ticks at the graph's frame rate, so it arrives twice as fast.
    Rig<VXGain_4in_4out> rig(1, 1, 0.0);
    rig.block->SetDataParmReal("GainDb", 0.0);
    rig.SetSampleRate(400.0);
    rig.block->SetDataParmReal("GainDb", 20.0 * std::log10(2.0));
    rig.Start();
    const auto out = rig.Run({Signal(64, 1.0)}, 64);
    EXPECT_EQ(out[0][0], 1.0);
    EXPECT_NEAR(out[0][32], 2.0, 1e-12); // all 5 steps at ticks 1, 8, 16, 24, 32
}

TEST(VXGain, ChunkStepOverSeparateSourcesMatchesFrameSteps)
{
    // Each channel from a source of its own, so that every input run is contiguous; the gain
    // glides over the chunks. Signed zeros and a NaN pass through as the frame step passes them.
    // The chunk step in pairs and in quads, the last chunk short of the four-frame steps.
    constexpr int kFrames = 32;
    std::vector<std::unique_ptr<TestSource>> sources;
    for (int c = 0; c < 4; ++c)
    {
        AlgoBase::SetConstructionParameters(0, 1, kFrames);
        sources.push_back(std::make_unique<TestSource>());
        sources.back()->SetBlockId(10 + c);
        sources.back()->SetName("Source" + std::to_string(c), "TestSource");
        sources.back()->SetSampleRate(44100.0);
        Signal s;
        for (int n = 0; n < 4 * kFrames; ++n)
            s.push_back(n % 11 == 0 ? -0.0 : std::sin(0.1 * n + c));
        s[5] = std::nan("");
        sources.back()->signal = {s};
    }
    struct Side
    {
        std::unique_ptr<VXGain_4in_4out> block = Make<VXGain_4in_4out>(4, 4, kFrames);
        GliderManager gliders;
    } frames, chunks, quads;
    for (Side* side : {&frames, &chunks, &quads})
    {
        side->block->SetBlockId(2);
        side->block->SetName("UnderTest", "Block");
        side->gliders.SetIntervals(8, 1000);
        side->block->SetGliderManager(&side->gliders);
        for (int c = 0; c < 4; ++c)
            side->block->Connect(sources[static_cast<std::size_t>(c)].get(), {1}, {c + 1});
        side->block->SetSampleRate(44100.0);
        side->block->SetDataParmReal("GainDb", -6.0);
        side->block->Reset();
        side->block->SetState(AlgoBase::kRunning);
        side->block->SetDataParmReal("GainDb", 3.0);
    }
    for (int chunk = 0; chunk < 4; ++chunk)
    {
        for (auto& source : sources)
            for (int f = 0; f < kFrames; ++f)
            {
                source->SetCurrentFrame(f);
                source->Step();
            }
        const int n = chunk == 3 ? kFrames - 2 : kFrames;
        for (int f = 0; f < n; ++f)
        {
            frames.block->SetCurrentFrame(f);
            frames.block->Step();
        }
        chunks.block->StepChunk(n);
        quads.block->StepChunkWide<4>(n);
        for (Side* side : {&chunks, &quads})
        {
            ASSERT_EQ(0, std::memcmp(frames.block->GetOutputBuffer(), side->block->GetOutputBuffer(),
                                     4 * static_cast<std::size_t>(n) * sizeof(double)))
                << "chunk " << chunk << (side == &quads ? ", quads" : "");
            EXPECT_EQ(frames.block->GetCurrentFrame(), side->block->GetCurrentFrame());
        }
        for (int f = 0; f < kFrames; ++f)
            for (Side* side : {&frames, &chunks, &quads})
                side->gliders.Tick();
    }
    EXPECT_NE(frames.block->GetGainFactor().GetValue(), std::pow(10.0, -6.0 / 20.0)); // it glided
}
