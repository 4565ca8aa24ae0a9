#include "ZVBEditorTestSupport.h"

#include <atomic>
#include <thread>

namespace ZVBTest
{
namespace
{

// Host automation sets parameters from another thread while the editor idles: whatever
// interleaving, the last value set reaches the knob by the next idle.
TEST(ZVBVstEditorThreading, TheLastValueAlwaysReachesTheControl)
{
    const uint32_t seed = zvb::test::TestSeed(18u);
    std::mt19937 random(seed);
    EditorHost host;
    ASSERT_EQ(host.Open(), 1);
    for (int round = 0; round < 20; ++round)
    {
        const int steps = 200 + static_cast<int>(random() % 200);
        const float last = static_cast<float>(random() % 1000) / 999.0f;
        std::atomic<bool> done{false};
        std::thread automation(
            [&]
            {
                for (int i = 0; i < steps; ++i)
                    host.hosted.SetParameter(ZVBTestProduct::kDecay, static_cast<float>(i % 100) / 99.0f);
                host.hosted.SetParameter(ZVBTestProduct::kDecay, last);
                done = true;
            });
        while (!done)
            host.Idle();
        automation.join();
        host.Idle();
        EXPECT_NEAR(host.editor->knob->GetValue(), host.Parameter(ZVBTestProduct::kDecay)->GetNormalized(),
                    1e-6f)
            << "seed " << seed << " round " << round;
        EXPECT_NEAR(host.editor->knob->GetValue(), last, 1e-5f) << "seed " << seed << " round " << round;
    }
    host.Close();
}

} // namespace
} // namespace ZVBTest
