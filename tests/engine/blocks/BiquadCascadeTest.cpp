/*
 * Checks a cascade of second-order filter sections at three levels: the parsing of coefficient
 * dimensions, the step for one frame, and the kernels that process a chunk of frames. The step is
 * tested against responses worked out by hand and a gain formula, and then serves as the reference
 * for the chunk kernels. The kernels share one function signature, so the same test body can drive
 * single, two-lane and four-lane runs. Filter state belongs to the caller and is carried from run
 * to run, so outputs and final states are both compared. Kernels built for AVX2 run only where the
 * processor has it.
 */
#include "engine/blocks/BiquadCascade.h"

#include "BlockTestKit.h"
#include "tests/support/TestSeed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <random>
#include <vector>

using vx::dsp::BiquadLayout;
using vx::dsp::ParseBiquadLayout;

TEST(BiquadCascade, LayoutsOfCoefficientData)
{
    // A null error marks dimensions that must be accepted; only then are the two counts compared.
    struct Case
    {
        std::vector<uint32_t> dims;
        const char* error;
        int32_t biquads;
        int32_t channels;
    };
    const char* kFormat = "Illegal format of coefficient data.";
    const char* kSix = "Coefficient data must contain 6 reals per biquad.";
    // The order is sections, coefficients, channels: {3, 6, 2} is three sections for two channels,
    // and a lone {6} is one section for one channel. A zero section or channel count is reported
    // as a wrong format, not as a wrong number of coefficients.
    const std::vector<Case> cases{
        {{6}, nullptr, 1, 1},       {{2, 6}, nullptr, 2, 1}, {{3, 6, 2}, nullptr, 3, 2},
        {{5}, kSix, 0, 0},          {{2, 5}, kSix, 0, 0},    {{1, 6, 1, 1}, kFormat, 0, 0},
        {{}, kFormat, 0, 0},        {{0, 6}, kFormat, 0, 0}, {{0, 6, 1}, kFormat, 0, 0},
        {{1, 6, 0}, kFormat, 0, 0},
    };
    for (const Case& c : cases)
    {
        BiquadLayout layout;
        const char* error = ParseBiquadLayout(c.dims, layout);
        if (c.error == nullptr)
        {
            EXPECT_EQ(error, nullptr);
            EXPECT_EQ(layout.biquads, c.biquads);
            EXPECT_EQ(layout.channels, c.channels);
        }
        else
        {
            ASSERT_NE(error, nullptr) << c.dims.size();
            EXPECT_STREQ(error, c.error);
        }
    }
}

TEST(BiquadCascade, ElementOrderListsAllB0First)
{
    BiquadLayout layout;
    ASSERT_EQ(ParseBiquadLayout({2, 6, 3}, layout), nullptr);
    // The arguments are channel, section, coefficient. The section runs fastest, then the
    // coefficient, then the channel.
    EXPECT_EQ(layout.ElementIndex(0, 0, 0), 0u); // b0 of section 0
    EXPECT_EQ(layout.ElementIndex(0, 1, 0), 1u); // b0 of section 1
    EXPECT_EQ(layout.ElementIndex(0, 0, 1), 2u); // b1 of section 0
    // Section 1, plus coefficient 5 times 2 sections, plus channel 2 times 12 values per channel:
    // 1 + 10 + 24 = 35, the last of 36.
    EXPECT_EQ(layout.ElementIndex(2, 1, 5), 1u + 5 * 2 + 2 * 6 * 2);
    ASSERT_EQ(ParseBiquadLayout({6}, layout), nullptr);
    // With a single section the index is simply the coefficient number.
    EXPECT_EQ(layout.ElementIndex(0, 0, 4), 4u);
}

namespace
{

// Runs x through a cascade with coefficients c[b][k].
std::vector<double> RunCascade(const std::vector<std::vector<double>>& c, const std::vector<double>& x)
{
    const auto biquads = static_cast<int32_t>(c.size());
    // Two past samples for the input and two for each section's output. A section's output history
    // is the next one's input history, so n sections need 2n + 2 values instead of 4n.
    std::vector<double> s(2 * c.size() + 2, 0.0);
    std::vector<double> y;
    for (double v : x)
        y.push_back(
            vx::dsp::BiquadCascadeStep(v, s.data(), biquads, [&](int32_t b, int32_t k) { return c[b][k]; }));
    return y;
}

} // namespace

TEST(BiquadCascade, IdentityIgnoresA0)
{
    const std::vector<double> x{1.0, -0.5, 0.25, 3.0};
    EXPECT_EQ(RunCascade({{1, 0, 0, 1, 0, 0}}, x), x);
    // Position 3 holds a0. Dividing by it would halve the output, so the unchanged result shows
    // that coefficients are expected to be normalised beforehand.
    EXPECT_EQ(RunCascade({{1, 0, 0, 2, 0, 0}}, x), x);
}

TEST(BiquadCascade, DirectFormOneWithSharedHistory)
{
    // Section 0: FIR 1 + 2 z^-1 + z^-2; section 1: one pole y = x + 0.5 y[n-1].
    const auto y = RunCascade({{1, 2, 1, 1, 0, 0}, {1, 0, 0, 1, -0.5, 0}}, {1, 0, 0, 0, 0});
    // FIR gives 1, 2, 1, 0, 0; the pole then gives 1, 2.5, 2.25, 1.125, 0.5625.
    EXPECT_EQ(y, (std::vector<double>{1, 2.5, 2.25, 1.125, 0.5625}));
    // A second-order recursion on its own: y = x - a1 y1 - a2 y2.
    const auto r = RunCascade({{1, 0, 0, 1, -1, 0.5}}, {1, 0, 0, 0});
    // Worked by hand with a1 = -1 and a2 = 0.5: the second output is 1, the third 1 - 0.5 * 1 =
    // 0.5, the fourth 0.5 - 0.5 * 1 = 0.
    EXPECT_EQ(r, (std::vector<double>{1, 1, 0.5, 0}));
}

TEST(BiquadCascade, DcGainMatchesTheTransferFunction)
{
    // The impulse response sums to H(1) = (b0 + b1 + b2) / (1 + a1 + a2), per section.
    const std::vector<std::vector<double>> sections{{0.2, 0.4, 0.2, 1, -0.6, 0.2},
                                                    {1.5, -0.5, 0.1, 1, 0.3, 0.1}};
    // The sections give 0.8 / 0.6 and 1.1 / 1.4, together about 1.0476. c[3] is left out because
    // the step does not read a0.
    double expected = 1.0;
    for (const auto& c : sections)
        expected *= (c[0] + c[1] + c[2]) / (1.0 + c[4] + c[5]);
    // The poles lie at radius sqrt(0.2), about 0.45, and sqrt(0.1), about 0.32, so what is cut off
    // after 4000 samples is far below the tolerance.
    std::vector<double> impulse(4000, 0.0);
    impulse[0] = 1.0;
    double sum = 0.0;
    for (double y : RunCascade(sections, impulse))
        sum += y;
    EXPECT_NEAR(sum, expected, 1e-12);
}

namespace
{

using Coefficients = std::vector<double>;
// Looks up coefficients stored section by section, six in a row, so section 1, coefficient 4 is
// element 10. This differs from the order of ElementIndex. It keeps only a pointer: the vector
// must outlive it, and later changes to the vector are seen.
struct CoefAt
{
    const Coefficients* c;
    double operator()(int32_t b, int32_t k) const { return (*c)[static_cast<std::size_t>(6 * b + k)]; }
};
using PairRun = void (*)(const double*, std::ptrdiff_t, const double*, std::ptrdiff_t, double*,
                         std::ptrdiff_t, double*, std::ptrdiff_t, int32_t, double*, double*, int32_t,
                         const CoefAt&, const CoefAt&);

// Gives the kernel template the plain signature of PairRun, so that it can be passed as a function
// pointer.
void RunTwoLanes(const double* inL, std::ptrdiff_t inLStride, const double* inR, std::ptrdiff_t inRStride,
                 double* outL, std::ptrdiff_t outLStride, double* outR, std::ptrdiff_t outRStride,
                 int32_t frames, double* sL, double* sR, int32_t biquads, const CoefAt& coefL,
                 const CoefAt& coefR)
{
    vx::dsp::BiquadCascadeChunkPair<2>(inL, inLStride, inR, inRStride, outL, outLStride, outR, outRStride,
                                       frames, sL, sR, biquads, coefL, coefR);
}

// Built for AVX2, as the graphs' AVX2 schedule builds the four-lane kernel.
__attribute__((target("avx2"), flatten)) void
RunFourLanes(const double* inL, std::ptrdiff_t inLStride, const double* inR, std::ptrdiff_t inRStride,
             double* outL, std::ptrdiff_t outLStride, double* outR, std::ptrdiff_t outRStride, int32_t frames,
             double* sL, double* sR, int32_t biquads, const CoefAt& coefL, const CoefAt& coefR)
{
    // flatten asks the compiler to inline the calls made here, so the kernel's body is itself
    // compiled for AVX2. The function must not be called on a processor without it.
    vx::dsp::BiquadCascadeChunkPair<4>(inL, inLStride, inR, inRStride, outL, outLStride, outR, outRStride,
                                       frames, sL, sR, biquads, coefL, coefR);
}

// The two single chunk runs, left then right; and the same built for AVX2.
void RunSingles(const double* inL, std::ptrdiff_t inLStride, const double* inR, std::ptrdiff_t inRStride,
                double* outL, std::ptrdiff_t outLStride, double* outR, std::ptrdiff_t outRStride,
                int32_t frames, double* sL, double* sR, int32_t biquads, const CoefAt& coefL,
                const CoefAt& coefR)
{
    // The input is read through a callable that applies the stride, while the output takes a
    // pointer and a 32-bit stride, hence the casts.
    vx::dsp::BiquadCascadeChunk([inL, inLStride](int32_t f) { return inL[f * inLStride]; }, outL,
                                static_cast<int32_t>(outLStride), frames, sL, biquads, coefL);
    vx::dsp::BiquadCascadeChunk([inR, inRStride](int32_t f) { return inR[f * inRStride]; }, outR,
                                static_cast<int32_t>(outRStride), frames, sR, biquads, coefR);
}

// The same code as RunSingles, inlined here so that the compiler may use AVX2 instructions for it.
// Results must still equal the frame steps exactly.
__attribute__((target("avx2"), flatten)) void
RunSinglesAvx2(const double* inL, std::ptrdiff_t inLStride, const double* inR, std::ptrdiff_t inRStride,
               double* outL, std::ptrdiff_t outLStride, double* outR, std::ptrdiff_t outRStride,
               int32_t frames, double* sL, double* sR, int32_t biquads, const CoefAt& coefL,
               const CoefAt& coefR)
{
    RunSingles(inL, inLStride, inR, inRStride, outL, outLStride, outR, outRStride, frames, sL, sR, biquads,
               coefL, coefR);
}

// The strides of 1 and of more than 1 are mixed so that contiguous and scattered access are both
// covered, for inputs and outputs separately.
constexpr blocktest::PairLayout kLayouts[] = {
    {"strided", 0, 3, 1 + 3 * 120, 2, 0, 2, 1, 2},
    {"one-sample runs", 0, 1, 120, 1, 0, 1, 120, 1},
    {"one-sample inputs, strided outputs", 0, 1, 120, 1, 0, 2, 1, 2},
};

// The pair kernel against two single chunk runs: cascades of one to three sections with
// different coefficients per lane, every layout of inputs and outputs, runs longer than the pair
// buffer and of odd length, a coefficient changed after every run and the states cleared between
// two runs, and the whole state of both cascades afterwards.
void ExpectPairGivesTheTwoSingleRuns(PairRun runPair)
{
    for (const blocktest::PairLayout& layout : kLayouts)
        for (int32_t biquads : {1, 2, 3})
        {
            SCOPED_TRACE(testing::Message() << layout.name << ", " << biquads << " sections");
            // The generator starts anew for each combination, so the values drawn do not depend on
            // the combinations run before.
            std::mt19937 random(zvb::test::TestSeed(20261219u));
            // Such coefficients need not give a stable filter. With both feedback terms at 0.9 a
            // section grows by about 1.5 per frame at worst, which stays finite over these short
            // runs; an overflow to NaN would break the comparison, as NaN is unequal to itself.
            std::uniform_real_distribution<double> value(-0.9, 0.9);
            Coefficients coef[2] = {Coefficients(6 * static_cast<std::size_t>(biquads)),
                                    Coefficients(6 * static_cast<std::size_t>(biquads))};
            for (Coefficients& c : coef)
                for (double& x : c)
                    x = value(random);
            const auto size = static_cast<std::size_t>(2 * biquads + 2);
            // The pair and the single runs each keep their own states, so neither can hide an
            // error by continuing from the other's history.
            std::vector<double> pairL(size), pairR(size),
                solo[2] = {std::vector<double>(size), std::vector<double>(size)};
            std::vector<double> in(6 * 120);
            for (double& x : in)
                x = value(random);
            // The run lengths add up to 117 frames and include an empty run, which must leave the
            // states alone.
            blocktest::ExpectPairRunsMatchSingleRuns(
                layout, in, {5, 45, 0, 32, 33, 2},
                [&](int32_t run)
                {
                    // The changed position follows the run number and differs between the sides:
                    // with one section and run 2, the left side changes coefficient 2 and the
                    // right side 5 - 2 = 3.
                    const auto k = static_cast<std::size_t>(run) % coef[0].size();
                    coef[0][k] = value(random);
                    coef[1][coef[1].size() - 1 - k] = value(random);
                    // All four states are cleared together; clearing only one kind would make the
                    // next runs differ for no fault of the kernel.
                    if (run == 3)
                        for (std::vector<double>* s : {&pairL, &pairR, &solo[0], &solo[1]})
                            std::fill(s->begin(), s->end(), 0.0);
                },
                [&](const double* xL, const double* xR, double* outL, double* outR, int32_t frames)
                {
                    runPair(xL, layout.inLStride, xR, layout.inRStride, outL, layout.outLStride, outR,
                            layout.outRStride, frames, pairL.data(), pairR.data(), biquads, CoefAt{&coef[0]},
                            CoefAt{&coef[1]});
                },
                [&](int side, const double* x, std::ptrdiff_t stride, double* out, int32_t frames)
                {
                    // The reference writes its output without gaps, whatever stride the layout
                    // gives the pair.
                    vx::dsp::BiquadCascadeChunk([x, stride](int32_t f) { return x[f * stride]; }, out, 1,
                                                frames, solo[side].data(), biquads, CoefAt{&coef[side]});
                },
                [&]
                {
                    // Exact equality without a tolerance. The states are compared too, because a
                    // wrong history after the last run would not appear in any output.
                    EXPECT_EQ(pairL, solo[0]);
                    EXPECT_EQ(pairR, solo[1]);
                });
        }
}

} // namespace

TEST(BiquadCascade, PairGivesTheTwoSingleRunsBitForBit)
{
    ExpectPairGivesTheTwoSingleRuns(RunTwoLanes);
}

TEST(BiquadCascade, FourLanePairGivesTheTwoSingleRunsBitForBit)
{
    // Running the AVX2 build on a processor without it would stop the program with an illegal
    // instruction.
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "no AVX2 on this processor";
    ExpectPairGivesTheTwoSingleRuns(RunFourLanes);
}

// Every chunk kernel against BiquadCascadeStep frame by frame, on two sections (the first fed
// from the input, the second from the first's output), over runs of every length that leaves
// frames over from the four-frame passes, the state carried from run to run.
TEST(BiquadCascade, ChunkKernelsGiveTheFrameStepsForEveryRunLength)
{
    constexpr int32_t kBiquads = 2;
    std::mt19937 random(zvb::test::TestSeed(20261220u));
    std::uniform_real_distribution<double> value(-0.5, 0.5); // stable sections: |a2| < 1, |a1| < 1 + a2
    Coefficients coef[2];
    std::vector<double> in[2], expected[2], reference[2];
    for (int side = 0; side < 2; ++side)
    {
        coef[side].resize(6 * kBiquads);
        for (double& c : coef[side])
            c = value(random);
        // Starts from silence and then runs through all lengths without a reset, just as each
        // kernel's state does below.
        reference[side].assign(2 * kBiquads + 2, 0.0);
        for (int32_t frames : blocktest::kTailRuns)
            for (int32_t f = 0; f < frames; ++f)
            {
                in[side].push_back(value(random));
                // The expected output is made one frame at a time, so it does not depend on how
                // the frames are split into runs.
                expected[side].push_back(vx::dsp::BiquadCascadeStep(in[side].back(), reference[side].data(),
                                                                    kBiquads, CoefAt{&coef[side]}));
            }
    }
    // avx2 marks the kernels that need the processor check. The single runs are listed as well, so
    // they are tested against the frame steps and not only used as a reference.
    const struct
    {
        const char* name;
        bool avx2;
        PairRun run;
    } kernels[] = {{"single chunk runs", false, RunSingles},
                   {"single chunk runs built for AVX2", true, RunSinglesAvx2},
                   {"two-lane pair run", false, RunTwoLanes},
                   {"four-lane pair run", true, RunFourLanes}};
    for (const auto& kernel : kernels)
    {
        // Moves on instead of skipping the test, so that the kernels that can run are still
        // checked.
        if (kernel.avx2 && !__builtin_cpu_supports("avx2"))
            continue;
        SCOPED_TRACE(kernel.name);
        std::vector<double> state[2], out[2];
        for (int side = 0; side < 2; ++side)
        {
            // Each kernel begins with cleared states, as the reference did.
            state[side].assign(2 * kBiquads + 2, 0.0);
            out[side].resize(in[side].size());
        }
        // Start of the current run within the concatenated input; it advances by the run length so
        // that the pieces join without gaps.
        std::size_t at = 0;
        for (int32_t frames : blocktest::kTailRuns)
        {
            kernel.run(&in[0][at], 1, &in[1][at], 1, &out[0][at], 1, &out[1][at], 1, frames, state[0].data(),
                       state[1].data(), kBiquads, CoefAt{&coef[0]}, CoefAt{&coef[1]});
            at += static_cast<std::size_t>(frames);
        }
        for (int side = 0; side < 2; ++side)
        {
            EXPECT_EQ(out[side], expected[side]) << "side " << side;
            // The final history must match as well, otherwise a following run would drift away
            // from the frame steps.
            EXPECT_EQ(state[side], reference[side]) << "side " << side;
        }
    }
}
