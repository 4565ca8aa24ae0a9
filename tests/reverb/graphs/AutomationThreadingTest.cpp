// Two producers of parameter changes at once, the UI thread and the audio thread itself, while
// the audio thread streams: every change of each arrives, in its producer's order.

#include "ModeTableReverbHarness.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{

using namespace zvb::modes::testing;

TEST(AutomationThreading, UiAndAudioThreadChangesBothArriveInOrder)
{
    Reverb reverb(48000.0);
    VXAlgorithmManager* manager = reverb.Manager();
    constexpr int kBlocks = 400;
    constexpr int kBlock = 128;

    std::thread audio(
        [&]
        {
            std::vector<float> inL = Noise(kBlock, 3), inR = Noise(kBlock, 4), outL(kBlock), outR(kBlock);
            for (int b = 0; b < kBlocks; ++b)
            {
                // Host automation arriving on the audio thread, before the block it belongs to.
                ASSERT_EQ(manager->SetParameterReal("CoeffComput", "decay", 1.0 + b % 289), nullptr);
                ASSERT_EQ(manager->SetParameterReal("CoeffComput", "revType", b % 14), nullptr);
                reverb.Process(inL.data(), inR.data(), outL.data(), outR.data(), kBlock);
            }
        });
    // The editor moving two other controls meanwhile, through both forms of the call.
    for (int i = 0; i < 3 * kBlocks; ++i)
    {
        manager->SetParameter("CoeffComput", "hiColor", new VXData(-50.0 + i % 101));
        ASSERT_EQ(manager->SetParameterReal("CoeffComput", "diffuse", -50.0 + i % 100), nullptr);
        if (i % 8 == 0)
            std::this_thread::yield();
    }
    audio.join();

    // One more block drains what is still queued; the last value of each producer stands.
    std::vector<float> silence(256), out(256);
    reverb.Process(silence.data(), silence.data(), out.data(), out.data(), 256);
    EXPECT_EQ(reverb.Parameter("CoeffComput", "decay"), 1.0 + (kBlocks - 1) % 289);
    EXPECT_EQ(reverb.Parameter("CoeffComput", "revType"), (kBlocks - 1) % 14);
    EXPECT_EQ(reverb.Parameter("CoeffComput", "hiColor"), -50.0 + (3 * kBlocks - 1) % 101);
    EXPECT_EQ(reverb.Parameter("CoeffComput", "diffuse"), -50.0 + (3 * kBlocks - 1) % 100);
}

} // namespace
