// The reverb plug-in with an audio thread running its blocks while the host's main thread
// moves its parameters (and with them the wet/dry law), switches programs and hands
// chunks back: every output stays finite. Runs under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ZVBLibrary/ZVBEntry.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestSeed.h"
#include "tools/vst-host/VstHost.h"

using namespace platform::vst;
using zvb::vsthost::VstHost;

TEST(ReverbPluginThreading, AudioRunsWhileTheHostChangesParametersProgramsAndChunks)
{
    zvb::test::XdgSandbox sandbox;
    std::string error;
    auto host = VstHost::Start(&VSTPluginMain, zvb::vsthost::HostIdentity{}, error);
    ASSERT_NE(host, nullptr) << error;
    host->Open();
    host->SetSampleRate(48000);
    host->SetBlockSize(64);
    host->Resume();

    std::atomic<bool> stop{false};
    // Only ever changed to false, so a single bad sample in any block is remembered until the
    // check after the join.
    std::atomic<bool> finite{true};
    std::atomic<int> blocks{0};
    std::thread audio(
        [&]
        {
            std::vector<float> l(64), r(64), ol(64), orr(64);
            float* in[2] = {l.data(), r.data()};
            float* out[2] = {ol.data(), orr.data()};
            for (int n = 0; !stop.load(); ++n)
            {
                // Feeds a single 1.0 every 997 samples. As 997 is not a multiple of 64, the
                // impulse moves within the block: first at offset 0, next in block 15 at offset
                // 37.
                for (int i = 0; i < 64; ++i)
                    l[i] = r[i] = (n * 64 + i) % 997 == 0 ? 1.0f : 0.0f;
                host->ProcessReplacing(in, out, 64);
                for (int i = 0; i < 64; ++i)
                    if (!std::isfinite(ol[i]) || !std::isfinite(orr[i]))
                        finite = false;
                ++blocks;
            }
        });

    // The seed is printed if the check fails, so the random choices of that run are known.
    const std::uint32_t seed = zvb::test::TestSeed(std::random_device{}());
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int step = 0; step < 300; ++step)
    {
        switch (step % 5)
        {
        case 0:
            host->Dispatch(effSetProgram, 0, static_cast<intptr_t>(random() % 36));
            break;
        // The step numbers here are 1, 6, 11 and so on, so the flag alternates and both kinds of
        // chunk are exchanged.
        case 1:
        {
            const std::vector<unsigned char> chunk = host->GetChunk(step % 2 == 0);
            host->SetChunk(chunk, step % 2 == 0);
            break;
        }
        default:
            host->SetParameter(static_cast<int32_t>(random() % 5), unit(random));
            break;
        }
        if (step % 50 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The 300 steps may finish before the audio thread has done much, so the test waits for at
    // least 200 processed blocks.
    while (blocks.load() < 200)
        std::this_thread::yield();
    // The audio thread uses the host and this function's locals by reference, so it must be joined
    // before Suspend and before they go out of scope.
    stop = true;
    audio.join();
    EXPECT_TRUE(finite.load()) << "seed " << seed;
    host->Suspend();
}
