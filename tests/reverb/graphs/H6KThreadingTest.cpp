// A streaming graph on an audio thread while the controlling thread queues changes, some of
// which fail on the audio thread, and collects the failures.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "H6KTestRig.h"

TEST(H6KThreading, FailedDrainsReachTheControllingThread)
{
    H6KRigOptions options;
    options.outSum = {0.3, 0.3, 0.8};
    H6KTestRig rig(options);
    auto& graph = dynamic_cast<H6KGraph<h6k::k44100>&>(rig.Graph());

    std::atomic<bool> done{false};
    std::atomic<int> badSent{0};
    std::thread audio(
        [&]
        {
            std::vector<float> left(64, 0.1f), right(64, -0.1f);
            float* io[2] = {left.data(), right.data()};
            // Keep going until every bad change has been drained, and then some.
            for (int call = 0; call < 4000 && !(done.load() && call > 2000); ++call)
                rig.Manager().Process(io, io, 64);
        });

    // The manager takes kept failures itself before each controlling-thread call and
    // prints them; the test takes the rest directly.
    ::testing::internal::CaptureStderr();
    int taken = 0;
    std::string text;
    for (int i = 0; i < 200; ++i)
    {
        if (i % 4 == 0)
        {
            rig.Set("NoSuchBlock", "GainDb", 0.0);
            badSent.fetch_add(1);
        }
        else
            rig.Set("WET_GAIN", "GainDb", -0.01 * i);
        if (graph.TakeQueueError(text))
        {
            ++taken;
            EXPECT_TRUE(text.find("NoSuchBlock") != std::string::npos ||
                        text.find("failure") != std::string::npos)
                << text;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    done.store(true);
    audio.join();
    if (graph.TakeQueueError(text))
        ++taken;
    const std::string printed = ::testing::internal::GetCapturedStderr();
    for (size_t at = printed.find("a queued change failed"); at != std::string::npos;
         at = printed.find("a queued change failed", at + 1))
        ++taken;
    EXPECT_GT(taken, 0);
    EXPECT_LE(taken, badSent.load());
}
