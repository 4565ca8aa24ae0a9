// Host automation from the audio thread: every input of the coefficient block changed every
// block, queued on the audio thread itself and applied there by the next drain, allocates
// nothing and takes no lock, at all four rates, the reverb type included, from the first
// change after the start on.

#include "ModeTableReverbHarness.h"

#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"

namespace
{

using namespace zvb::modes::testing;

constexpr int kBlock = 256;

// Input k at block b: steps over the whole range; switches flip, the type goes through all 14.
double ValueAt(const Input& input, int block, int k)
{
    const int step = block + 5 * k;
    if (input.max - input.min <= 1.0)
        return step % 2 == 0 ? input.min : input.max;
    if (std::string(input.name) == "revType")
        return static_cast<double>(step % 14);
    return input.min + (input.max - input.min) * static_cast<double>(step % 9) / 8.0;
}

class Automation : public ::testing::TestWithParam<double>
{
};

TEST_P(Automation, EveryInputEveryBlockAllocatesNothingAndTakesNoLock)
{
    Reverb reverb(GetParam());
    VXAlgorithmManager* manager = reverb.Manager();
    std::vector<float> inL = Noise(kBlock, 1), inR = Noise(kBlock, 2), outL(kBlock), outR(kBlock);
    int block = 0;
    auto automate = [&](int blocks)
    {
        for (int end = block + blocks; block < end; ++block)
        {
            for (int k = 0; k < static_cast<int>(std::size(kInputs)); ++k)
                ASSERT_EQ(
                    manager->SetParameterReal("CoeffComput", kInputs[k].name, ValueAt(kInputs[k], block, k)),
                    nullptr);
            reverb.Process(inL.data(), inR.data(), outL.data(), outR.data(), kBlock);
        }
    };
    long allocations = 0;
    long locks = 0;
    {
        zvb::test::CountingSection section;
        automate(200);
        allocations = section.Allocations();
        locks = section.Locks();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(locks, 0);
    // The changes were applied: a 256-frame block holds at least one drain.
    for (int k = 0; k < static_cast<int>(std::size(kInputs)); ++k)
        EXPECT_EQ(reverb.Parameter("CoeffComput", kInputs[k].name), ValueAt(kInputs[k], block - 1, k))
            << kInputs[k].name;
    for (float y : outL)
        ASSERT_TRUE(std::isfinite(y));
}

INSTANTIATE_TEST_SUITE_P(FourRates, Automation, ::testing::Values(44100.0, 48000.0, 88200.0, 96000.0),
                         [](const auto& testInfo)
                         { return std::to_string(static_cast<int>(testInfo.param)); });

} // namespace
