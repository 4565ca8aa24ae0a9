/*
 * Checks a small recursive filter first by hand-computed outputs, then by comparing its block
 * kernels with simpler ways of running it. The pair kernels, which step a left and a right filter
 * together, are held against two single chunk steps over several memory layouts. The last test
 * holds every chunk form against the frame-by-frame Step, so an error shared by the single and
 * pair chunk forms would still show. Thin wrappers give all kernels one signature, and those built
 * for AVX2 may run only after the processor has been asked for it.
 */
#include "engine/blocks/DampingFilter.h"

#include "BlockTestKit.h"
#include "tests/support/TestSeed.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

using vx::dsp::DampingFilter;

TEST(DampingFilter, DirectPathPassesTheInput)
{
    // C0 scales the input and Dir passes the result to the output, so with both at 1 the output
    // equals the input, provided the coefficients left unset add nothing.
    DampingFilter f;
    f.SetCoefficient(DampingFilter::C0, 1.0);
    f.SetCoefficient(DampingFilter::Dir, 1.0);
    for (double x : {1.0, -2.0, 0.125, 0.0})
        EXPECT_EQ(f.Step(x), x);
}

TEST(DampingFilter, LowpassSectionDecays)
{
    DampingFilter f;
    f.SetCoefficient(DampingFilter::C0, 1.0);
    f.SetCoefficient(DampingFilter::LpIn, 1.0);
    // Each step keeps half of the section's state, so an impulse gives 1, 0.5, 0.25. All values
    // are powers of two, which is why exact comparison works.
    f.SetCoefficient(DampingFilter::LpFb, 0.5);
    f.SetCoefficient(DampingFilter::LpOut, 1.0);
    EXPECT_EQ(f.Step(1.0), 1.0);
    EXPECT_EQ(f.Step(0.0), 0.5);
    EXPECT_EQ(f.Step(0.0), 0.25);
    // Without the reset the next output would be 0.125, half of the last 0.25.
    f.Reset();
    EXPECT_EQ(f.Step(0.0), 0.0);
}

TEST(DampingFilter, InputTapAndHighpassSection)
{
    DampingFilter f;
    f.SetCoefficient(DampingFilter::C0, 0.5);
    f.SetCoefficient(DampingFilter::C1, 0.25); // a = 0.5 x + 0.25 x[n-1]
    f.SetCoefficient(DampingFilter::HpIn, 1.0);
    // The section's state becomes a - 0.5 times its old value. At the second frame the delayed
    // input gives a = 0.25 and the feedback takes away 0.5 * 0.5, leaving 0.
    f.SetCoefficient(DampingFilter::HpFb, -0.5);
    EXPECT_EQ(f.Step(1.0), 0.5);         // hp = 0.5
    EXPECT_EQ(f.Step(0.0), 0.25 - 0.25); // a = 0.25, hp = 0.25 - 0.25
    EXPECT_EQ(f.Step(0.0), 0.0);
}

namespace
{

using PairStep = void (*)(DampingFilter&, DampingFilter&, const double*, std::ptrdiff_t, const double*,
                          std::ptrdiff_t, double*, std::ptrdiff_t, double*, std::ptrdiff_t, int32_t);

// Fixes the lane count at two and matches the PairStep signature, so that tests can take any
// kernel as a plain function pointer.
void StepTwoLanes(DampingFilter& l, DampingFilter& r, const double* inL, std::ptrdiff_t inLStride,
                  const double* inR, std::ptrdiff_t inRStride, double* outL, std::ptrdiff_t outLStride,
                  double* outR, std::ptrdiff_t outRStride, int32_t frames)
{
    DampingFilter::StepChunkPair<2>(l, r, inL, inLStride, inR, inRStride, outL, outLStride, outR, outRStride,
                                    frames);
}

// Built for AVX2, as the graphs' AVX2 schedule builds the four-lane kernel.
__attribute__((target("avx2"), flatten)) void
StepFourLanes(DampingFilter& l, DampingFilter& r, const double* inL, std::ptrdiff_t inLStride,
              const double* inR, std::ptrdiff_t inRStride, double* outL, std::ptrdiff_t outLStride,
              double* outR, std::ptrdiff_t outRStride, int32_t frames)
{
    // The flatten attribute asks for the calls to be inlined here, so that the kernel's body is
    // itself built with the AVX2 target and not just this wrapper.
    DampingFilter::StepChunkPair<4>(l, r, inL, inLStride, inR, inRStride, outL, outLStride, outR, outRStride,
                                    frames);
}

// The two single chunk steps, left then right; and the same built for AVX2.
void StepSingles(DampingFilter& l, DampingFilter& r, const double* inL, std::ptrdiff_t inLStride,
                 const double* inR, std::ptrdiff_t inRStride, double* outL, std::ptrdiff_t outLStride,
                 double* outR, std::ptrdiff_t outRStride, int32_t frames)
{
    // The two filters share no state, so the left one can finish its whole run before the right
    // one starts. Output strides are narrowed to the 32-bit type that StepChunk is given.
    l.StepChunk(inL, inLStride, outL, static_cast<int32_t>(outLStride), frames);
    r.StepChunk(inR, inRStride, outR, static_cast<int32_t>(outRStride), frames);
}

__attribute__((target("avx2"), flatten)) void
StepSinglesAvx2(DampingFilter& l, DampingFilter& r, const double* inL, std::ptrdiff_t inLStride,
                const double* inR, std::ptrdiff_t inRStride, double* outL, std::ptrdiff_t outLStride,
                double* outR, std::ptrdiff_t outRStride, int32_t frames)
{
    StepSingles(l, r, inL, inLStride, inR, inRStride, outL, outLStride, outR, outRStride, frames);
}

// Apart and strided; the two inputs side by side in one interleaved run; one-sample runs of
// their own; and one side's runs contiguous while the other's are not.
constexpr blocktest::PairLayout kLayouts[] = {
    {"strided", 0, 3, 1 + 3 * 80, 2, 0, 2, 1, 2},
    {"interleaved inputs, one-sample outputs", 0, 2, 1, 2, 0, 1, 80, 1},
    {"one-sample inputs and outputs", 0, 1, 80, 1, 0, 1, 80, 1},
    {"contiguous left only", 0, 1, 80, 4, 0, 1, 81, 2},
};

// The pair kernel against two single chunk steps: different coefficients in the two lanes, every
// layout of inputs and outputs, odd run lengths, the state carried across runs, a coefficient
// changed after every run and a reset between two runs.
void ExpectPairGivesTheTwoSingleSteps(PairStep stepPair)
{
    // The runs below add up to 64 frames, so a one-sample run starting at 0 ends before offset 80,
    // where the other side starts. In the first layout the right input starts at 241, past the
    // left side's last read at 63 * 3 = 189.
    for (const blocktest::PairLayout& layout : kLayouts)
    {
        SCOPED_TRACE(layout.name);
        // A new generator for each layout keeps its draws independent of how many the layouts
        // before it made.
        std::mt19937 random(zvb::test::TestSeed(20261219u));
        std::uniform_real_distribution<double> value(-1.0, 1.0);
        // solo[0] mirrors pairL and solo[1] mirrors pairR; each coefficient change and reset must
        // reach both members of a couple, or their outputs drift apart.
        DampingFilter pairL, pairR, solo[2];
        auto setCoefficient = [&](int32_t k)
        {
            // The sides get different values, so a kernel that mixed up its lanes would not match.
            const double l = value(random), r = value(random);
            pairL.SetCoefficient(k, l);
            solo[0].SetCoefficient(k, l);
            pairR.SetCoefficient(k, r);
            solo[1].SetCoefficient(k, r);
        };
        for (int32_t k = 0; k < DampingFilter::kCount; ++k)
            setCoefficient(k);
        // The furthest read is in the last layout, at 80 + 63 * 4 = 332, well inside these 640
        // samples.
        std::vector<double> in(8 * 80);
        for (double& x : in)
            x = value(random);
        // Lengths 1, 7, 5 and 3 leave one or three frames over after four-frame passes, 32 and 16
        // leave none, and 0 must leave outputs and states alone.
        blocktest::ExpectPairRunsMatchSingleRuns(
            layout, in, {1, 7, 32, 0, 16, 5, 3},
            [&](int32_t run)
            {
                // Runs ahead of each kernel call, the first included, so no run can rely on
                // coefficients kept from the one before. Run 4, the 16-frame one, also starts from
                // cleared state.
                setCoefficient(run % DampingFilter::kCount);
                if (run == 4)
                    for (DampingFilter* f : {&pairL, &pairR, &solo[0], &solo[1]})
                        f->Reset();
            },
            [&](const double* xL, const double* xR, double* outL, double* outR, int32_t frames)
            {
                stepPair(pairL, pairR, xL, layout.inLStride, xR, layout.inRStride, outL, layout.outLStride,
                         outR, layout.outRStride, frames);
            },
            [&](int side, const double* x, std::ptrdiff_t stride, double* out, int32_t frames)
            {
                // Through the single step's per-frame pointers, as a block with no input run takes it.
                std::vector<const double*> pointers;
                // With stride 3 the pointers are x, x + 3, x + 6 and so on. A run of 0 frames
                // leaves the list empty, so the step must not read through it.
                for (int32_t f = 0; f < frames; ++f)
                    pointers.push_back(x + f * stride);
                solo[side].StepChunk(pointers.data(), 1, out, 1, frames);
            },
            [&]
            {
                // Outputs alone would not show a state stored wrongly at the end of a run until
                // the next run used it, and the last run has no successor.
                for (auto [p, s] : {std::pair{&pairL, &solo[0]}, std::pair{&pairR, &solo[1]}})
                {
                    EXPECT_EQ(p->GetPreviousInput(), s->GetPreviousInput());
                    EXPECT_EQ(p->GetLp(), s->GetLp());
                    EXPECT_EQ(p->GetHp(), s->GetHp());
                }
            });
    }
}

} // namespace

TEST(DampingFilter, PairGivesTheTwoSingleStepsBitForBit)
{
    ExpectPairGivesTheTwoSingleSteps(StepTwoLanes);
}

TEST(DampingFilter, FourLanePairGivesTheTwoSingleStepsBitForBit)
{
    // Running the AVX2 build on a processor without it could stop the whole test program with an
    // illegal instruction, so the check comes before the call.
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "no AVX2 on this processor";
    ExpectPairGivesTheTwoSingleSteps(StepFourLanes);
}

// Every chunk kernel against Step frame by frame, over runs of every length that leaves frames
// over from the four-frame passes, the state carried from run to run.
TEST(DampingFilter, ChunkKernelsGiveTheFrameStepsForEveryRunLength)
{
    std::mt19937 random(zvb::test::TestSeed(20261220u));
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    // These filters go through all the samples once, 252 per side, and their final state is later
    // the expected end state for each kernel.
    DampingFilter reference[2];
    std::vector<double> in[2], expected[2];
    for (int side = 0; side < 2; ++side)
    {
        for (int32_t k = 0; k < DampingFilter::kCount; ++k)
            reference[side].SetCoefficient(k, value(random));
        for (int32_t frames : blocktest::kTailRuns)
            for (int32_t f = 0; f < frames; ++f)
            {
                // Step is called one frame at a time and never reset between lengths, so the
                // expected outputs form one unbroken stream.
                in[side].push_back(value(random));
                expected[side].push_back(reference[side].Step(in[side].back()));
            }
    }
    const struct
    {
        const char* name;
        bool avx2;
        PairStep step;
    } kernels[] = {{"single chunk steps", false, StepSingles},
                   {"single chunk steps built for AVX2", true, StepSinglesAvx2},
                   {"two-lane pair step", false, StepTwoLanes},
                   {"four-lane pair step", true, StepFourLanes}};
    for (const auto& kernel : kernels)
    {
        // Moves on to the next kernel instead of skipping the test, because the plain builds can
        // still be checked.
        if (kernel.avx2 && !__builtin_cpu_supports("avx2"))
            continue;
        SCOPED_TRACE(kernel.name);
        // New filters for each kernel, so each starts from the same state as the reference did and
        // takes only its coefficients from it.
        DampingFilter filter[2];
        std::vector<double> out[2];
        for (int side = 0; side < 2; ++side)
        {
            for (int32_t k = 0; k < DampingFilter::kCount; ++k)
                filter[side].SetCoefficient(k, reference[side].GetCoefficient(k));
            // The kernels write through raw pointers, so the output must have its full size before
            // the first run.
            out[side].resize(in[side].size());
        }
        std::size_t at = 0;
        for (int32_t frames : blocktest::kTailRuns)
        {
            // Both sides advance by the same offset and the filters are not reset, so a wrong
            // state after a short run spoils the runs that follow. No length is 0, so the offset
            // stays inside the vectors at every call.
            kernel.step(filter[0], filter[1], &in[0][at], 1, &in[1][at], 1, &out[0][at], 1, &out[1][at], 1,
                        frames);
            at += static_cast<std::size_t>(frames);
        }
        for (int side = 0; side < 2; ++side)
        {
            // Compares the whole stream at once; the state checks after it cover what the last
            // run, of 35 frames, left behind.
            EXPECT_EQ(out[side], expected[side]) << "side " << side;
            EXPECT_EQ(filter[side].GetPreviousInput(), reference[side].GetPreviousInput());
            EXPECT_EQ(filter[side].GetLp(), reference[side].GetLp());
            EXPECT_EQ(filter[side].GetHp(), reference[side].GetHp());
        }
    }
}
