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

namespace
{
// Both channels of the double entry's output, sample by sample, for a noise burst into the left
// input and an impulse into the right, in host calls of 1, 4097 and 7 frames in turn.
std::vector<double> RenderDouble(double rate, const std::vector<std::pair<std::string, double>>& settings)
{
    Reverb reverb(rate, settings);
    const auto frames = static_cast<std::size_t>(rate * 0.4);
    const std::vector<float> burst = Noise(static_cast<std::size_t>(rate * 0.05), 20261219u);
    std::vector<double> left(frames, 0.0), right(frames, 0.0), outL(frames), outR(frames);
    std::copy(burst.begin(), burst.end(), left.begin());
    right[0] = 1.0;
    const int calls[] = {1, 4097, 7};
    for (std::size_t at = 0, k = 0; at < frames; ++k)
    {
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(calls[k % 3]), frames - at);
        double* in[2] = {left.data() + at, right.data() + at};
        double* out[2] = {outL.data() + at, outR.data() + at};
        reverb.Manager()->ProcessDouble(in, out, static_cast<int>(n));
        at += n;
    }
    std::vector<double> both;
    for (std::size_t i = 0; i < frames; ++i)
        both.insert(both.end(), {outL[i], outR[i]});
    return both;
}
} // namespace

// The two builds of the schedule beyond the recorded cases: every reverb type and every
// coefficient input at both ends of its range together, at each rate, compared as doubles (the
// float output would hide a difference in the last bits).
TEST(ReverbGolden, BothBuildsAgreeForEveryTypeAndAtTheInputExtremes)
{
    h6k::AllowAvx2(true);
    if (!h6k::UsesAvx2())
        GTEST_SKIP() << "this processor has no AVX2 build to compare";
    using Settings = std::vector<std::pair<std::string, double>>;
    struct Case
    {
        std::string what;
        double rate;
        Settings settings;
    };
    std::vector<Case> cases;
    const double rates[] = {44100.0, 48000.0, 88200.0, 96000.0};
    for (int type = 0; type <= 13; ++type)
        cases.push_back({"type " + std::to_string(type), rates[type % 4], {{"revType", type}}});
    for (double rate : rates)
        for (bool high : {false, true})
        {
            Settings ends;
            for (const Input& input : kInputs)
                if (std::strcmp(input.name, "byPass") && std::strcmp(input.name, "killWet") &&
                    std::strcmp(input.name, "inLevel") && std::strcmp(input.name, "outLevel"))
                    ends.emplace_back(input.name, high ? input.max : input.min);
            cases.push_back({high ? "every input at its maximum" : "every input at its minimum", rate, ends});
        }
    for (const Case& c : cases)
    {
        const std::string what = c.what + " at " + std::to_string(static_cast<int>(c.rate)) + " Hz";
        const std::vector<double> avx2 = RenderDouble(c.rate, c.settings);
        h6k::AllowAvx2(false);
        const std::vector<double> baseline = RenderDouble(c.rate, c.settings);
        h6k::AllowAvx2(true);
        ASSERT_EQ(avx2.size(), baseline.size());
        double peak = 0.0;
        for (double y : baseline)
            peak = std::max(peak, std::abs(y));
        EXPECT_GT(peak, 0.0) << what << ": the case renders silence";
        EXPECT_EQ(0, std::memcmp(avx2.data(), baseline.data(), avx2.size() * sizeof(double))) << what;
    }
}
