// Every reverb type at the largest decay: 10 s of noise, then 10 s of silence, stay finite
// and bounded, with no subnormal number in the silent tail.

#include "ModeTableReverbHarness.h"

#include <gtest/gtest.h>

namespace
{

using namespace zvb::modes::testing;

class LargestDecay : public ::testing::TestWithParam<int>
{
};

TEST_P(LargestDecay, StaysFiniteAndBounded)
{
    const int type = GetParam();
    Reverb reverb(44100.0, {{"revType", static_cast<double>(type)}, {"decay", 290.0}});
    std::string what = "type ";
    what += std::to_string(type);
    what += " decay 290";
    ExpectRobust(reverb, what, 100u + static_cast<std::uint32_t>(type));
}

INSTANTIATE_TEST_SUITE_P(EveryType, LargestDecay, ::testing::Range(0, 14));

} // namespace
