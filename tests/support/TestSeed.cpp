/*
 * Picks the seed, prints it and records it with the running test. An unset or empty variable gives
 * the fallback; text without leading digits gives seed 0.
 */
#include "tests/support/TestSeed.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace zvb::test
{
std::uint32_t TestSeed(std::uint32_t fallback)
{
    const char* text = std::getenv(kSeedVariable);
    const std::uint32_t seed =
        text != nullptr && *text != '\0' ? static_cast<std::uint32_t>(std::strtoul(text, nullptr, 10)) : fallback;
    std::printf("seed %u (set %s to repeat)\n", seed, kSeedVariable);
    ::testing::Test::RecordProperty("seed", std::to_string(seed));
    return seed;
}
} // namespace zvb::test
