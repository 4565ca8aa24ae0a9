// The effect on a host's audio thread while its user-interface thread sets parameters,
// programs, chunks, bypass, block sizes and sample rates (ThreadSanitizer watches this one).

#include "ZVBLibrary/ZVBAudioEffectX.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

#include "ZVBEffectTestSupport.h"

using namespace platform::vst;
using ZVBTest::HostedEffect;
using ZVBTest::StereoBlock;

namespace
{

TEST(AudioEffectXThreading, AudioThreadRunsOnWhileTheUserChangesEverything)
{
    // The audio thread seeds its generator with this value and the user thread with seed + 1, so
    // no generator is shared and the two draw different sequences.
    const uint32_t seed = zvb::test::TestSeed(20261219u);
    HostedEffect effect;
    effect.Start(44100.0f, 256);
    void* data = nullptr;
    const intptr_t size = effect.Dispatch(effGetChunk, 0, 0, &data);
    ASSERT_GT(size, 0);
    // The bytes are copied because the loop passes them back again and again, after calls that may
    // have changed the memory effGetChunk pointed to.
    std::vector<unsigned char> bank(static_cast<unsigned char*>(data),
                                    static_cast<unsigned char*>(data) + size);

    std::atomic<bool> stop{false};
    std::atomic<int32_t> blocks{0};
    std::atomic<bool> finite{true};
    std::thread audio(
        [&]
        {
            std::mt19937 random(seed);
            // The effect starts with blocks of 256, so lengths up to 600 let calls fall below and
            // above the configured size.
            std::uniform_int_distribution<int32_t> frames(1, 600);
            StereoBlock block(600);
            block.FillNoise(random);
            // Relaxed order is enough: the flag carries no data, and join() orders this thread's
            // work before the final checks.
            while (!stop.load(std::memory_order_relaxed))
            {
                const int32_t n = frames(random);
                effect.Record()->processReplacing(effect.Record(), block.Inputs(), block.Outputs(), n);
                for (int32_t i = 0; i < n; ++i)
                    if (!std::isfinite(block.outLeft[i]) || !std::isfinite(block.outRight[i]))
                        finite = false;
                ++blocks;
            }
        });

    std::mt19937 random(seed + 1);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    const float rates[] = {44100.0f, 48000.0f, 96000.0f, 32000.0f, 88200.0f};
    for (int32_t round = 0; round < 120; ++round)
    {
        for (int32_t index = 0; index < ZVBTestProduct::kAutomatable; ++index)
            effect.SetParameter(index, value(random));
        effect.Dispatch(effSetProgram, 0, round % ZVBTestProduct::kPrograms);
        effect.Dispatch(effSetBypass, 0, round % 3 == 0 ? 1 : 0);
        if (round % 4 == 0)
        {
            EXPECT_EQ(effect.Dispatch(effSetChunk, 0, size, bank.data()), size);
        }
        // Some hosts change the block size without stopping first.
        if (round % 5 == 0)
            effect.Dispatch(effSetBlockSize, 0, 100 + 7 * round);
        // Round 8 picks rates[1], 48000, with blocks of 128 + 64 * 2 = 256; round 40 is back at
        // 44100. The audio thread goes on calling processReplacing throughout the stop and the
        // change.
        if (round % 8 == 0)
        {
            effect.Stop();
            effect.Configure(rates[(round / 8) % 5], 128 + 64 * (round % 3));
        }
        std::this_thread::yield();
    }
    stop = true;
    audio.join();
    EXPECT_TRUE(finite.load());
    EXPECT_GT(blocks.load(), 0);
}

} // namespace
