// The reverb's output, bit for bit: a fingerprint of every output sample for a fixed input
// at each rate and a few settings. Optimisations of the blocks and the schedule must leave
// these unchanged; a deliberate change of the sound updates them (ZVB_PRINT_GOLDEN=1 prints
// the new values).

#include "ModeTableReverbHarness.h"
#include "reverb/graphs/H6KAlgorithm.h"

#include <cstdio>
#include <cstring>

using namespace zvb::modes::testing;

namespace
{
struct GoldenCase
{
    double rate;
    const char* setting; // a coefficient input, or nullptr
    double value;
    int blockFrames;
    std::uint64_t fingerprint;
};

// FNV-1a over the bit patterns of both channels, sample by sample.
std::uint64_t Fingerprint(const Stereo& out)
{
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](float v)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        for (int i = 0; i < 4; ++i)
        {
            h ^= (bits >> (8 * i)) & 0xffu;
            h *= 1099511628211ull;
        }
    };
    for (std::size_t i = 0; i < out.left.size(); ++i)
    {
        mix(out.left[i]);
        mix(out.right[i]);
    }
    return h;
}

// A short burst of noise into the left input, an impulse into the right, then the tail.
Stereo Render(const GoldenCase& c)
{
    std::vector<std::pair<std::string, double>> settings;
    if (c.setting)
        settings.emplace_back(c.setting, c.value);
    Reverb reverb(c.rate, settings);
    const std::size_t frames = static_cast<std::size_t>(c.rate * 0.75);
    std::vector<float> left = Noise(static_cast<std::size_t>(c.rate * 0.05), 20261218u);
    left.resize(frames, 0.0f);
    std::vector<float> right = Impulse(frames);
    return reverb.Run(left, right, c.blockFrames);
}

const GoldenCase kCases[] = {
    {44100.0, nullptr, 0.0, 512, 0xade7fb87d9be5d6aull},
    {48000.0, nullptr, 0.0, 7, 0x8b39d0ea94d4e5b4ull},
    {88200.0, nullptr, 0.0, 512, 0x90f821a899db5f8cull},
    {96000.0, nullptr, 0.0, 64, 0xbbdbd5c3a00c0d18ull},
    {44100.0, "revType", 1.0, 512, 0x0404a3e8c822a222ull},
    {48000.0, "revType", 2.0, 512, 0x23348f1b8f0e3adeull},
    {96000.0, "decay", 290.0, 512, 0x354e7ef01781b264ull},
    {44100.0, "modDepth", 25.0, 512, 0x1a0b1697e25c341full},
};
} // namespace

TEST(ReverbGolden, OutputIsBitIdenticalToTheRecordedFingerprints)
{
    const bool print = std::getenv("ZVB_PRINT_GOLDEN") != nullptr;
    for (const GoldenCase& c : kCases)
    {
        const std::uint64_t got = Fingerprint(Render(c));
        if (print)
            std::printf("    {%.1f, %s%s%s, %.1f, %d, 0x%016llxull},\n", c.rate, c.setting ? "\"" : "",
                        c.setting ? c.setting : "nullptr", c.setting ? "\"" : "", c.value, c.blockFrames,
                        static_cast<unsigned long long>(got));
        else
            EXPECT_EQ(got, c.fingerprint) << "rate " << c.rate << " " << (c.setting ? c.setting : "defaults");
    }
}

// The test above runs whichever build of the schedule the processor takes (AVX2 where it has
// it); the baseline build must give the same fingerprints.
TEST(ReverbGolden, BaselineBuildGivesTheSameFingerprints)
{
    std::printf("this processor runs the %s build by default\n", h6k::UsesAvx2() ? "AVX2" : "baseline");
    h6k::AllowAvx2(false);
    for (const GoldenCase& c : kCases)
        EXPECT_EQ(Fingerprint(Render(c)), c.fingerprint)
            << "rate " << c.rate << " " << (c.setting ? c.setting : "defaults");
    h6k::AllowAvx2(true);
}
