// Every reverb type at random settings of all 17 inputs (a seeded sweep, ZVB_TEST_SEED to
// repeat; the input level within its top 24 dB so that the network is driven, the wet
// path on): 10 s of noise, then 10 s of silence, stay finite and bounded, with no
// subnormal number in the silent tail.

#include "ModeTableReverbHarness.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace zvb::modes::testing;

class RandomSettings : public ::testing::TestWithParam<int> {};

TEST_P(RandomSettings, StayFiniteAndBounded)
{
    const int type = GetParam();
    const std::uint32_t seed = TestSeed(20261218u + static_cast<std::uint32_t>(type));
    std::mt19937 rng(seed);
    std::vector<std::pair<std::string, double>> settings;
    std::string what = "type ";
    what += std::to_string(type);
    for (const Input& in : kInputs) {
        double v = std::uniform_real_distribution<double>(in.min, in.max)(rng);
        if (std::string(in.name) == "revType")
            v = type;
        if (std::string(in.name) == "killWet" || std::string(in.name) == "byPass")
            v = 0.0; // keep the wet path running
        if (std::string(in.name) == "inLevel")
            v = std::uniform_real_distribution<double>(-24.0, 0.0)(rng); // drive the network
        settings.emplace_back(in.name, v);
        what += ' ';
        what += in.name;
        what += '=';
        what += std::to_string(v);
    }
    Reverb reverb(44100.0, settings);
    ExpectRobust(reverb, what, seed + 1);
}

INSTANTIATE_TEST_SUITE_P(EveryType, RandomSettings, ::testing::Range(0, 14));

} // namespace
