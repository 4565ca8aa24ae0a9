// Steady-state processing through the manager allocates nothing and takes no lock:
// operator new, malloc and the mutex calls are counted while a counting section is open.

#include "ModeTableReverbHarness.h"

#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"

#include <mutex>

namespace
{

using namespace zvb::modes::testing;

class SteadyState : public ::testing::TestWithParam<double>
{
};

TEST_P(SteadyState, ProcessAllocatesNothingAndTakesNoLock)
{
    const double rate = GetParam();
    Reverb reverb(rate);
    constexpr int kBlock = 512;
    std::vector<float> inL = Noise(kBlock, 1), inR = Noise(kBlock, 2), outL(kBlock), outR(kBlock);
    // Warm-up: the first drains of the command ring and the first glides.
    for (int i = 0; i < 200; ++i)
        reverb.Process(inL.data(), inR.data(), outL.data(), outR.data(), kBlock);
    long allocations = 0;
    long locks = 0;
    {
        zvb::test::CountingSection section;
        for (int i = 0; i < 400; ++i)
            reverb.Process(inL.data(), inR.data(), outL.data(), outR.data(), i % 2 ? kBlock : 37);
        allocations = section.Allocations();
        locks = section.Locks();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(locks, 0);

    // The counters do count: one allocation and, where locks are counted, one lock inside a
    // section are seen.
    {
        zvb::test::CountingSection section;
        static int* volatile p;
        p = new int(3);
        delete p;
        EXPECT_GE(section.Allocations(), 1);
        if (zvb::test::CountsMallocAndLocks())
        {
            std::mutex m;
            m.lock();
            m.unlock();
            EXPECT_GE(section.Locks(), 1);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FourRates, SteadyState, ::testing::Values(44100.0, 48000.0, 88200.0, 96000.0),
                         [](const auto& testInfo)
                         { return std::to_string(static_cast<int>(testInfo.param)); });

} // namespace
