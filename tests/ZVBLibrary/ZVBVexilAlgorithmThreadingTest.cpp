// Graph changes while the audio thread keeps calling the bridge: no block may run inside the
// manager while a graph is dropped (ThreadSanitizer and AddressSanitizer watch this one).

#include "ZVBLibrary/ZVBVexilAlgorithm.h"

#include <gtest/gtest.h>

#include "ZVBLibrary/ZVBVexilFloat.h"
#include "ZVBTestProduct.h"

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

using namespace ZVBLibrary;

namespace
{

class Bridge : public ZVBVexilAlgorithm
{
public:
    Bridge() : ZVBVexilAlgorithm((ZVBTestProduct::RegisterGraphs(), nullptr), 44100.0f, 2, 2) {}
    int32_t ParameterChanged(int32_t, ZVBVstPreset*, int32_t) override { return 1; }
};

TEST(VexilAlgorithmThreading, GraphChangesWaitForTheBlockInFlight)
{
    Bridge bridge;
    ASSERT_EQ(bridge.Open(), 0);
    ASSERT_EQ(bridge.SetBlockSize(128), 1);
    bridge.SetParameterUpdateStrategy(1);
    ASSERT_EQ(bridge.SelectAlgorithm(0, 0), 0);
    bridge.Resume();

    std::atomic<bool> stop{false};
    std::atomic<bool> finite{true};
    std::thread audio(
        [&]
        {
            std::vector<float> left(128, 0.1f), right(128, -0.1f), outLeft(128), outRight(128);
            float* in[2] = {left.data(), right.data()};
            float* out[2] = {outLeft.data(), outRight.data()};
            while (!stop.load(std::memory_order_relaxed))
            {
                bridge.ProcessAudio(in, out, 128);
                if (!std::isfinite(outLeft[0]) || !std::isfinite(outRight[127]))
                    finite = false;
            }
        });
    const char* graphs[2][2] = {{"H6KAlgorithm88200", "Mode96000"}, {"H6KAlgorithm44100", "Mode44100"}};
    for (int32_t i = 0; i < 12; ++i)
    {
        EXPECT_EQ(bridge.SetAlgorithm(graphs[i % 2][0], graphs[i % 2][1]), 0);
        EXPECT_EQ(bridge.SetMode(graphs[i % 2][1]), 0);
    }
    stop = true;
    audio.join();
    EXPECT_TRUE(finite.load());
    EXPECT_FALSE(bridge.IsLocked());
    bridge.Suspend();
}

// Pending parameters are sent from the audio thread between blocks, outside the block itself:
// a graph change must not drop the graph under such a send either.
TEST(VexilAlgorithmThreading, GraphChangesWaitForAParameterSendInFlight)
{
    Bridge bridge;
    ASSERT_EQ(bridge.Open(), 0);
    ASSERT_EQ(bridge.SetBlockSize(128), 1);
    // Not streaming: every send goes straight into the loaded graph's blocks.
    bridge.SetParameterUpdateStrategy(1);
    ASSERT_EQ(bridge.SelectAlgorithm(0, 0), 0);

    ZVBVexilFloat decay(1, 100.0f, 7.0f, 290.0f, "Decay", "ms", "%.1f", "%.1f", 0, 69, "CoeffComput", "decay",
                        "lin", 1.0f, 1.0f);
    std::atomic<bool> stop{false};
    std::atomic<int32_t> sent{0};
    std::thread audio(
        [&]
        {
            for (double value = 7.0; !stop.load(std::memory_order_relaxed);
                 value = value < 280.0 ? value + 1.0 : 7.0)
                if (bridge.SendParameterValue(&decay, value))
                    sent.fetch_add(1, std::memory_order_relaxed);
        });
    const char* graphs[2][2] = {{"H6KAlgorithm88200", "Mode96000"}, {"H6KAlgorithm44100", "Mode44100"}};
    for (int32_t i = 0; i < 40; ++i)
        EXPECT_EQ(bridge.SetAlgorithm(graphs[i % 2][0], graphs[i % 2][1]), 0);
    while (sent.load(std::memory_order_relaxed) == 0)
        std::this_thread::yield();
    stop = true;
    audio.join();
    EXPECT_FALSE(bridge.IsLocked());
}

} // namespace
