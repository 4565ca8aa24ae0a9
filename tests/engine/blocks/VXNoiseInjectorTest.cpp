/*
 * Checks a block that adds scaled noise plus a constant offset to its input, output = input + gain
 * * noise + offset. The noise is a fixed sequence that restarts with the stream and is shared by
 * the channels, so tests can compare exact values. Running the block with silent input, gain 1 and
 * offset 0 exposes the raw sequence. The four-lane chunk step is held to the same bits as
 * frame-by-frame stepping, including the sequence position carried between chunks.
 */
#include "engine/blocks/VXNoiseInjector.h"

#include "BlockTestKit.h"

#include <cmath>
#include <cstring>

using namespace blocktest;

namespace
{
// The first four values of the sequence, compared exactly, so a change in the generator's
// arithmetic or in its starting state fails the tests.
const Signal kFirstNoise{-0.49735093116760254, 0.43420612812042236, -0.3218097686767578, 0.17172563076019287};

// Built for AVX2, as the graphs' AVX2 schedule builds the four-lane step.
__attribute__((target("avx2"), flatten)) void StepFourLanes(VXNoiseInjector_2in_2out& block, int frames)
{
    // The flatten attribute pulls the called code into this function, where it is compiled with
    // AVX2 enabled; the rest of the file keeps the default target.
    block.StepChunkWide<4>(frames);
}
} // namespace

TEST(VXNoiseInjector, FirstValuesAfterReset)
{
    Rig<VXNoiseInjector_2in_2out> mono(1, 1);
    mono.block->SetDataParmReal("NoiseGain", 1.0);
    mono.block->SetDataParmReal("NoiseOffs", 0.0);
    mono.Start();
    EXPECT_EQ(mono.Run({}, 4)[0], kFirstNoise);
    // Every stream start repeats the sequence.
    mono.Start();
    // Without the restart this would be the fifth value of the sequence, not the first.
    EXPECT_EQ(mono.Run({}, 1)[0][0], kFirstNoise[0]);

    // Two channels draw successive values: the first frame gets the first two.
    Rig<VXNoiseInjector_2in_2out> stereo(2, 2);
    stereo.block->SetDataParmReal("NoiseGain", 1.0);
    stereo.block->SetDataParmReal("NoiseOffs", 0.0);
    stereo.Start();
    const auto out = stereo.Run({}, 2);
    EXPECT_EQ(out[0], (Signal{kFirstNoise[0], kFirstNoise[2]}));
    EXPECT_EQ(out[1], (Signal{kFirstNoise[1], kFirstNoise[3]}));
}

TEST(VXNoiseInjector, ReverbSettingsStayCloseToTheInput)
{
    Rig<VXNoiseInjector_2in_2out> rig(2, 2);
    rig.block->SetDataParmReal("NoiseGain", 1e-07);
    rig.block->SetDataParmReal("NoiseOffs", 6e-08);
    rig.Start();
    Signals in(2);
    for (int f = 0; f < 4096; ++f)
    {
        in[0].push_back(std::sin(f * 0.01));
        in[1].push_back(0.0);
    }
    const auto out = rig.Run(in, 4096);
    // The noise stays within 0.5 either way, so a gain of 1e-07 moves a sample by at most 5e-08.
    // With the offset of 6e-08 the added amount lies between about 1e-08 and 1.1e-07 and does not
    // reach zero, even on the silent second channel.
    for (int c = 0; c < 2; ++c)
        for (std::size_t f = 0; f < 4096; ++f)
            ASSERT_LE(std::fabs(out[c][f] - (in[c][f] + 6e-08)), 5e-08 + 1e-17) << c << " " << f;
}

TEST(VXNoiseInjector, ParametersAndTheirLimits)
{
    Rig<VXNoiseInjector_2in_2out> rig(2, 2);
    for (const char* name : {"NoiseGain", "NoiseOffs"})
    {
        EXPECT_EQ(rig.block->GetParmProperty(name, "Min")->GetRealValue(), -1000.0);
        EXPECT_EQ(rig.block->GetParmProperty(name, "Max")->GetRealValue(), 1000.0);
        EXPECT_EQ(*rig.block->GetParmProperty(name, "Scale")->GetFirstString(), "lin");
        EXPECT_FALSE(rig.block->HasParmProperty(name, "Unit"));
        // The range check answers for 1001, while NaN gets the block's own message.
        EXPECT_STREQ(Text([&] { rig.block->SetDataParmReal(name, 1001.0); }),
                     "Data above parameter maximum.");
        EXPECT_STREQ(Text([&] { rig.block->SetDataParmReal(name, std::nan("")); }),
                     VXNoiseInjector_2in_2out::kNotFinite);
    }
    rig.block->SetDataParmReal("NoiseOffs", 0.5);
    EXPECT_EQ(rig.block->GetNoiseOffset(), 0.5);
    // Setting the offset leaves the gain at its default of 0.
    EXPECT_EQ(rig.block->GetNoiseGain(), 0.0);
    EXPECT_STREQ(Text([] { Make<VXNoiseInjector_2in_2out>(2, 1); }),
                 "The number of input and output channels must be the same.");
}

TEST(VXNoiseInjector, FourLaneChunkStepIsTheFrameSteps)
{
    // Running AVX2 instructions on a processor without them would end the whole test program, so
    // the test is skipped there.
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "no AVX2 on this processor";
    // Chunks of whole fours and with one to three frames after them; the sequence runs on from
    // chunk to chunk.
    for (int blockSize : {32, 7, 5, 3})
    {
        SCOPED_TRACE(blockSize);
        Rig<VXNoiseInjector_2in_2out> frames(2, 2, 44100.0, blockSize), quads(2, 2, 44100.0, blockSize);
        Signals input(2);
        for (int n = 0; n < 6 * blockSize; ++n)
        {
            input[0].push_back(std::sin(0.37 * n));
            input[1].push_back(std::cos(0.11 * n));
        }
        for (Rig<VXNoiseInjector_2in_2out>* rig : {&frames, &quads})
        {
            rig->block->SetDataParmReal("NoiseGain", 1e-3);
            rig->block->SetDataParmReal("NoiseOffs", 6e-8);
            rig->Start();
            rig->source->signal = input;
        }
        for (int chunk = 0; chunk < 6; ++chunk)
        {
            // Both sources fill a whole chunk before either block runs, because the wide step
            // reads all frames of the chunk at once.
            for (Rig<VXNoiseInjector_2in_2out>* rig : {&frames, &quads})
                for (int f = 0; f < blockSize; ++f)
                {
                    rig->source->SetCurrentFrame(f);
                    rig->source->Step();
                }
            for (int f = 0; f < blockSize; ++f)
            {
                frames.block->SetCurrentFrame(f);
                frames.block->Step();
            }
            StepFourLanes(*quads.block, blockSize);
            // The comparison is of bits, so even 0.0 against -0.0 would fail. A sequence left at
            // the wrong place by one chunk shows up in the next.
            ASSERT_EQ(0, std::memcmp(frames.block->GetOutputBuffer(), quads.block->GetOutputBuffer(),
                                     static_cast<std::size_t>(2 * blockSize) * sizeof(double)))
                << "chunk " << chunk;
            ASSERT_EQ(frames.block->GetCurrentFrame(), quads.block->GetCurrentFrame());
        }
    }
}
