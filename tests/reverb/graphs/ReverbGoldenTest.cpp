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
using Settings = std::vector<std::pair<std::string, double>>;

struct DoubleCase
{
    std::string what;
    double rate;
    Settings settings;
};

// Every reverb type (spread over the rates), and at each rate every coefficient input at the low
// end of its range and then at the high end together (the level, bypass and wet-kill inputs
// aside, which would silence the wet path).
std::vector<DoubleCase> DoubleCases()
{
    std::vector<DoubleCase> cases;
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
    return cases;
}

// FNV-1a over the bit patterns of the double entry's output, both channels sample by sample, for
// a noise burst into the left input and an impulse into the right, in host calls of 1, 4097 and
// 7 frames in turn.
std::uint64_t DoubleFingerprint(const DoubleCase& c)
{
    Reverb reverb(c.rate, c.settings);
    const auto frames = static_cast<std::size_t>(c.rate * 0.4);
    const std::vector<float> burst = Noise(static_cast<std::size_t>(c.rate * 0.05), 20261219u);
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
    std::uint64_t h = 1469598103934665603ull;
    for (std::size_t i = 0; i < frames; ++i)
        for (double v : {outL[i], outR[i]})
        {
            std::uint64_t bits;
            std::memcpy(&bits, &v, sizeof bits);
            for (int b = 0; b < 8; ++b)
            {
                h ^= (bits >> (8 * b)) & 0xffu;
                h *= 1099511628211ull;
            }
        }
    return h;
}

// Recorded from the block-by-block schedule, before the chunk kernels, in the order of
// DoubleCases.
const std::uint64_t kDoubleFingerprints[] = {
    // clang-format off
    0x5ad9d6f33d4bc7c1ull, // type 0 at 44100 Hz
    0x647a346c7035aa18ull, // type 1 at 48000 Hz
    0x1511fbfc98297b50ull, // type 2 at 88200 Hz
    0x619b324d3a8a7f34ull, // type 3 at 96000 Hz
    0x29e9f1989ff39bc1ull, // type 4 at 44100 Hz
    0x978fb14cc56aa6fdull, // type 5 at 48000 Hz
    0x83f7357d428694faull, // type 6 at 88200 Hz
    0x5d667abbb5c84751ull, // type 7 at 96000 Hz
    0xd775d9d898a74c3full, // type 8 at 44100 Hz
    0x751390521df2dd53ull, // type 9 at 48000 Hz
    0xf04a8c63ba477e37ull, // type 10 at 88200 Hz
    0xf49a52fa940898a5ull, // type 11 at 96000 Hz
    0x3b80a6fc35bf3247ull, // type 12 at 44100 Hz
    0xf6c33964d78c7e5bull, // type 13 at 48000 Hz
    0xaef7b06230a703f7ull, // every input at its minimum at 44100 Hz
    0x0dce6521bd0affacull, // every input at its maximum at 44100 Hz
    0x57f56b9d617772f6ull, // every input at its minimum at 48000 Hz
    0xa217004f7c59f980ull, // every input at its maximum at 48000 Hz
    0xbe096e9e79c41949ull, // every input at its minimum at 88200 Hz
    0xdb5e6611bd4724e9ull, // every input at its maximum at 88200 Hz
    0x8b53e3aaa9847766ull, // every input at its minimum at 96000 Hz
    0xe3ef640187eb5ca0ull, // every input at its maximum at 96000 Hz
    // clang-format on
};
} // namespace

// The output as doubles (the float output would hide a difference in the last bits), for more
// settings than the float fingerprints: both builds of the schedule against the recorded values.
TEST(ReverbGolden, DoubleOutputIsBitIdenticalForEveryTypeAndAtTheInputExtremes)
{
    const bool print = std::getenv("ZVB_PRINT_GOLDEN") != nullptr;
    const std::vector<DoubleCase> cases = DoubleCases();
    if (!print)
    {
        ASSERT_EQ(cases.size(), std::size(kDoubleFingerprints));
    }
    for (bool avx2 : {false, true})
    {
        h6k::AllowAvx2(avx2);
        if (avx2 && !h6k::UsesAvx2())
            break;
        for (std::size_t i = 0; i < cases.size(); ++i)
        {
            const std::uint64_t got = DoubleFingerprint(cases[i]);
            if (print)
                std::printf("    0x%016llxull, // %s at %.0f Hz\n", static_cast<unsigned long long>(got),
                            cases[i].what.c_str(), cases[i].rate);
            else
                EXPECT_EQ(got, kDoubleFingerprints[i]) << cases[i].what << " at " << cases[i].rate << " Hz, "
                                                       << (avx2 ? "AVX2" : "baseline") << " build";
        }
        if (print)
            break;
    }
    h6k::AllowAvx2(true);
}
