// The seed of a randomised test: ZVB_TEST_SEED when set, else the test's own fixed seed.
// The seed is printed and recorded as the test's "seed" property (in the XML report), so a
// failing run can be repeated with ZVB_TEST_SEED=<seed>.
#pragma once

#include <cstdint>

namespace zvb::test
{
inline constexpr const char* kSeedVariable = "ZVB_TEST_SEED";

// Call from inside a test (the property belongs to the running test).
std::uint32_t TestSeed(std::uint32_t fallback);
} // namespace zvb::test
