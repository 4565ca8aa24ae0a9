#include "engine/blocks/VXMultitapDelay.h"

#include "BlockTestKit.h"
#include "MultitapChains.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

using namespace blocktest;

namespace
{

// A 3-channel multitap at 1000 Hz with a 64-sample line: input 0 a ramp 1, 2, 3, ...; the taps
// held at the given delays (seconds).
Signals RunTaps(const char* method, double tap1, double tap2, std::size_t frames)
{
    Rig<VXMultitapDelay_3in_3out> rig(3, 3, 1000.0);
    rig.block->SetDataParmReal("MaxDelayTime", 0.063);
    rig.block->SetDataParmText("InterpolationMethod", method);
    rig.Start();
    Signals in(3);
    for (std::size_t f = 0; f < frames; ++f)
    {
        in[0].push_back(static_cast<double>(f + 1));
        in[1].push_back(tap1);
        in[2].push_back(tap2);
    }
    return rig.Run(in, frames);
}

} // namespace

TEST(VXMultitapDelay, NearestTapsRoundHalfUp)
{
    // Frame 9 holds input 10; 2.5 samples back is input 7, 2.4999 back input 8; 0 the input itself.
    const auto out = RunTaps("Nearest", 0.0025, 0.0024999, 10);
    EXPECT_EQ(out[0][9], 10.0);
    EXPECT_EQ(out[1][9], 7.0);
    EXPECT_EQ(out[2][9], 8.0);
    const auto zero = RunTaps("Nearest", 0.0, 0.001, 10);
    EXPECT_EQ(zero[1][9], 10.0);
    EXPECT_EQ(zero[2][9], 9.0);
}

TEST(VXMultitapDelay, LinearTapsInterpolate)
{
    // 3.7 samples: 0.3 x[n-3] + 0.7 x[n-4] = 0.3 * 7 + 0.7 * 6 at frame 9.
    const auto out = RunTaps("Linear", 0.0037, 0.0, 10);
    EXPECT_NEAR(out[1][9], 0.3 * 7 + 0.7 * 6, 1e-12);
    EXPECT_EQ(out[2][9], 10.0);
}

TEST(VXMultitapDelay, TwoChannelFormHasOneTap)
{
    Rig<VXMultitapDelay_2in_2out> rig(2, 2, 1000.0);
    rig.block->SetDataParmReal("MaxDelayTime", 0.01);
    EXPECT_EQ(rig.block->GetTapCount(), 1);
    EXPECT_EQ(rig.block->GetInterpolation(), VXMultitapDelayBase::Interpolation::Linear);
    rig.Start();
    const auto out = rig.Run({{1.0}, {0.002, 0.002, 0.002, 0.002}}, 4);
    EXPECT_EQ(out[0], (Signal{1, 0, 0, 0}));
    EXPECT_EQ(out[1], (Signal{0, 0, 1, 0}));
}

TEST(VXMultitapDelay, LineSizeAndReadiness)
{
    Rig<VXMultitapDelay_3in_3out> rig(3, 3, 0.0);
    EXPECT_STREQ(rig.block->NotReadyReason(), "MaxDelayTime must be set first.");
    rig.block->SetDataParmReal("MaxDelayTime", 0.02319727891156463);
    EXPECT_STREQ(rig.block->NotReadyReason(), "MaxDelayTime must be set first.");
    rig.SetSampleRate(44100.0);
    EXPECT_EQ(rig.block->GetLine().GetCapacity(), 1024); // 1023 asked for
    EXPECT_EQ(rig.block->NotReadyReason(), nullptr);
    EXPECT_EQ(rig.block->GetParmProperty("MaxDelayTime", "UpdateOrder")->GetRealValue(), 1.0);
}

TEST(VXMultitapDelay, RateChangeKeepsTheNewestSamples)
{
    Rig<VXMultitapDelay_2in_2out> rig(2, 2, 1000.0, 1);
    rig.block->SetDataParmReal("MaxDelayTime", 0.007); // 7.5 -> 7 asked, 8 held
    rig.Start();
    rig.Run({{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}, 10);
    rig.SetSampleRate(500.0); // 4 asked: 4 held, the newest 7..10 in order
    const auto& line = rig.block->GetLine();
    ASSERT_EQ(line.GetCapacity(), 4);
    EXPECT_EQ(Signal(line.GetData(), line.GetData() + 4), (Signal{7, 8, 9, 10}));
    rig.SetSampleRate(2000.0); // 14 asked: 16 held, the rest 0
    ASSERT_EQ(line.GetCapacity(), 16);
    EXPECT_EQ(Signal(line.GetData(), line.GetData() + 6), (Signal{7, 8, 9, 10, 0, 0}));
}

TEST(VXMultitapDelay, RefusedValuesChangeNothing)
{
    Rig<VXMultitapDelay_3in_3out> rig(3, 3, 1000.0);
    rig.block->SetDataParmReal("MaxDelayTime", 0.01);
    const char* kMax = "MaxDelayTime must be a positive duration in seconds.";
    const double inf = std::numeric_limits<double>::infinity();
    for (double bad : {0.0, -1.0, std::nan(""), inf, 1e9})
        EXPECT_STREQ(Text([&] { rig.block->SetDataParmReal("MaxDelayTime", bad); }), kMax) << bad;
    EXPECT_EQ(rig.block->GetLine().GetCapacity(), 16);

    const char* kMethod = "Unknown/unimplemented interpolation method";
    EXPECT_STREQ(Text([&] { rig.block->SetDataParmText("InterpolationMethod", "nearest"); }), kMethod);
    EXPECT_STREQ(Text([&] { rig.block->SetDataParmReal("InterpolationMethod", 0.0); }),
                 "Data type mismatch.");
    EXPECT_EQ(rig.block->GetInterpolation(), VXMultitapDelayBase::Interpolation::Linear);
}

TEST(VXMultitapDelay, AbsurdTapInputsStaySafe)
{
    const double inf = std::numeric_limits<double>::infinity();
    for (double tap : {std::nan(""), inf, -inf, 1e30, -1e30})
    {
        const auto out = RunTaps("Linear", tap, tap, 40);
        for (const auto& channel : out)
            for (double y : channel)
                ASSERT_TRUE(std::isfinite(y)) << tap;
    }
}

TEST(VXMultitapDelay, MoreOutputsThanInputsAreRefused)
{
    EXPECT_STREQ(Text([] { Make<VXMultitapDelay_3in_3out>(2, 3); }),
                 "The number of output channels must be at most the number of taps plus one.");
    // Fewer outputs than inputs: taps = outputs - 1.
    auto block = Make<VXMultitapDelay_3in_3out>(3, 2);
    EXPECT_EQ(block->GetTapCount(), 1);
}

// The tap input wired to the block's own output 0, which holds the frame's audio once the frame
// has been written: the chunk step must read it after the write, as Step does, for a tap that
// moves and for one held over the chunk.
TEST(VXMultitapDelay, TapFedFromItsOwnOutputReadsTheFrameJustWritten)
{
    for (const bool held : {false, true})
    {
        SCOPED_TRACE(held ? "held" : "moving");
        Signal audio(12 * 32);
        for (std::size_t f = 0; f < audio.size(); ++f)
            audio[f] = held ? 0.02 + 0.001 * static_cast<double>(f / 32)
                            : 0.045 + 0.012 * std::sin(0.05 * static_cast<double>(f));
        MultitapChains<VXMultitapDelay_2in_2out> chains(2, 32);
        chains.AddSource({audio}, {1}, {1});
        for (auto* c : chains.Both())
            c->block->Connect(c->block.get(), {1}, {2});
        chains.Start(1000.0, 0.063, "Linear");
        for (int k = 0; k < 12; ++k)
        {
            chains.RunChunk(32, [](VXMultitapDelay_2in_2out& block, int) { block.StepChunk(32); });
            ASSERT_EQ(0, std::memcmp(chains.steps.block->GetOutputBuffer(),
                                     chains.chunks.block->GetOutputBuffer(), 64 * sizeof(double)))
                << "chunk " << k;
        }
    }
}

// Both taps fed by the two outputs of one block, as a parameter block feeds them in the graphs:
// the chunk step finds taps held over the chunk from that block's frames, so a change in any
// frame of either tap, the last one included, must still be read as Step reads it.
TEST(VXMultitapDelay, TapsFromOneTwoChannelBlockMatchStepWhereverTheyChange)
{
    for (const int frames : {32, 31})
        for (const char* method : {"Linear", "Nearest"})
        {
            SCOPED_TRACE(std::string(method) + ", " + std::to_string(frames) + " frames a chunk");
            constexpr int kChunks = 20;
            const std::size_t length = static_cast<std::size_t>(kChunks * frames);
            Signals taps(2, Signal(length));
            Signal audio(length);
            for (std::size_t f = 0; f < length; ++f)
            {
                const std::size_t k = f / static_cast<std::size_t>(frames);
                const std::size_t inChunk = f % static_cast<std::size_t>(frames);
                audio[f] = std::sin(0.3 * static_cast<double>(f)) + 0.001 * static_cast<double>(f);
                // Chunk k % 5: both held; tap 1 changes in the last frame; tap 2 from frame 1 on;
                // both in mid-chunk; both by one unit in the last place only (tap 1 from frame 9
                // on, tap 2 in the last frame), which moves a "Linear" read's weights.
                const bool last = inChunk + 1 == static_cast<std::size_t>(frames);
                const bool changes1 = (k % 5 == 1 && last) || (k % 5 == 3 && inChunk >= 9);
                const bool changes2 = (k % 5 == 2 && inChunk >= 1) || (k % 5 == 3 && inChunk >= 17);
                taps[0][f] = 0.0203 + 0.0011 * static_cast<double>(k) + (changes1 ? 0.0037 : 0.0);
                taps[1][f] = 0.0307 - 0.0009 * static_cast<double>(k) + (changes2 ? 0.0041 : 0.0);
                if (k % 5 == 4 && inChunk >= 9)
                    taps[0][f] = std::nextafter(taps[0][f], 1.0);
                if (k % 5 == 4 && last)
                    taps[1][f] = std::nextafter(taps[1][f], 0.0);
            }
            MultitapChains<VXMultitapDelay_3in_3out> chains(3, frames);
            chains.AddSource({audio}, {1}, {1});
            chains.AddSource(taps, {1, 2}, {2, 3});
            chains.Start(1000.0, 0.063, method);
            for (int k = 0; k < kChunks; ++k)
            {
                chains.RunChunk(frames, [](VXMultitapDelay_3in_3out& block, int n) { block.StepChunk(n); });
                ASSERT_EQ(0, std::memcmp(chains.steps.block->GetOutputBuffer(),
                                         chains.chunks.block->GetOutputBuffer(),
                                         static_cast<std::size_t>(3 * frames) * sizeof(double)))
                    << "chunk " << k;
            }
        }
}
