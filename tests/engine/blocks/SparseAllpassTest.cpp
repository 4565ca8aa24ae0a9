#include "engine/blocks/SparseAllpass.h"

#include "tests/support/TestSeed.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

using vx::dsp::AllpassForm;
using vx::dsp::SparseAllpass;

namespace
{

std::vector<double> Impulse(SparseAllpass& ap, int frames)
{
    std::vector<double> out;
    for (int f = 0; f < frames; ++f)
        out.push_back(ap.Step(f == 0 ? 1.0 : 0.0));
    return out;
}

// The same write index and the same delay's worth of line, to the bit.
bool SameLines(const SparseAllpass& a, const SparseAllpass& b)
{
    return a.GetDelay() == b.GetDelay() && a.GetLine().GetWriteIndex() == b.GetLine().GetWriteIndex() &&
           std::memcmp(a.GetLine().GetData(), b.GetLine().GetData(),
                       static_cast<std::size_t>(a.GetDelay()) * sizeof(double)) == 0;
}

} // namespace

TEST(SparseAllpass, ImpulseResponseIsTheSameInBothForms)
{
    const std::vector<double> expected{-0.5, 0, 0, 0.75, 0, 0, 0.375, 0, 0, 0.1875};
    for (AllpassForm form : {AllpassForm::Ordinary, AllpassForm::Alternative})
    {
        SparseAllpass ap;
        ap.SetGain(0.5);
        ap.SetDelay(3);
        ap.SetForm(form);
        EXPECT_EQ(Impulse(ap, 10), expected) << static_cast<int>(form);
    }
}

TEST(SparseAllpass, ZeroGainIsAPureDelay)
{
    for (AllpassForm form : {AllpassForm::Ordinary, AllpassForm::Alternative})
    {
        SparseAllpass ap;
        ap.SetGain(0.0);
        ap.SetDelay(5);
        ap.SetForm(form);
        const auto out = Impulse(ap, 8);
        for (int f = 0; f < 8; ++f)
            EXPECT_EQ(out[f], f == 5 ? 1.0 : 0.0);
    }
}

TEST(SparseAllpass, NegativeGainAndStateScaling)
{
    // Same output, different line contents: Ordinary keeps x + G s, Alternative (1 - G^2) x + G s.
    SparseAllpass ordinary;
    SparseAllpass alternative;
    for (SparseAllpass* ap : {&ordinary, &alternative})
    {
        ap->SetGain(-0.46000009298325695);
        ap->SetDelay(7);
    }
    alternative.SetForm(AllpassForm::Alternative);
    for (int f = 0; f < 50; ++f)
    {
        const double x = (f % 5 == 0) ? 1.0 : -0.25;
        EXPECT_NEAR(ordinary.Step(x), alternative.Step(x), 1e-12) << f;
    }
    EXPECT_NE(ordinary.GetLine().GetData()[0], alternative.GetLine().GetData()[0]);
}

TEST(SparseAllpass, RefusedDelayKeepsDelayAndLine)
{
    SparseAllpass ap;
    ap.SetGain(0.5);
    ap.SetDelay(3);
    EXPECT_THROW(ap.SetDelay(0), const char*);
    EXPECT_THROW(ap.SetDelay(16777217), const char*);
    EXPECT_EQ(ap.GetDelay(), 3);
    EXPECT_EQ(ap.GetLine().GetCapacity(), 3);
    EXPECT_EQ(Impulse(ap, 4)[3], 0.75);
}

TEST(SparseAllpass, WithoutALineTheStepIsSilent)
{
    SparseAllpass ap;
    ap.SetGain(0.5);
    EXPECT_FALSE(ap.HasLine());
    EXPECT_EQ(ap.Step(1.0), 0.0);
}

TEST(SparseAllpass, ResetSilencesTheLine)
{
    SparseAllpass ap;
    ap.SetGain(0.5);
    ap.SetDelay(3);
    ap.Step(1.0);
    ap.Reset();
    const auto out = Impulse(ap, 1);
    EXPECT_EQ(out[0], -0.5);
    EXPECT_EQ(ap.Step(0.0), 0.0);
    EXPECT_EQ(ap.Step(0.0), 0.0);
    EXPECT_EQ(ap.Step(0.0), 0.75);
}

TEST(SparseAllpass, ImpulseResponseHasUnitEnergy)
{
    // An allpass passes all energy: the squares of its impulse response sum to 1, in both forms
    // and for gains of either sign.
    for (AllpassForm form : {AllpassForm::Ordinary, AllpassForm::Alternative})
        for (double g : {0.7, -0.46000009298325695, 0.1})
        {
            SparseAllpass ap;
            ap.SetGain(g);
            ap.SetDelay(7);
            ap.SetForm(form);
            double energy = 0.0;
            for (int f = 0; f < 20000; ++f)
            {
                const double y = ap.Step(f == 0 ? 1.0 : 0.0);
                energy += y * y;
            }
            EXPECT_NEAR(energy, 1.0, 1e-12) << g;
        }
}

namespace
{

using ChunkStep = void (*)(SparseAllpass&, const double*, std::ptrdiff_t, double*, int32_t);

void StepTwoLanes(SparseAllpass& ap, const double* in, std::ptrdiff_t stride, double* out, int32_t frames)
{
    ap.StepChunk<2>(in, stride, out, frames);
}

// Built for AVX2, as the graphs' AVX2 schedule builds the four-lane kernel.
__attribute__((target("avx2"), flatten)) void
StepFourLanes(SparseAllpass& ap, const double* in, std::ptrdiff_t stride, double* out, int32_t frames)
{
    ap.StepChunk<4>(in, stride, out, frames);
}

void ExpectChunkStepsMatchSingleSteps(ChunkStep step)
{
    // Line lengths below, at and above the four frames a kernel step takes and around a graph
    // chunk; chunks that end inside a step or cross the line's wrap, up to, at and just beyond the
    // longest run without a loop (a graph chunk); inputs one after the other, evenly spaced or one
    // held value (stride 0), starting on a 16-byte boundary in even chunks and off it in odd ones.
    // The outputs and the line must match Step to the bit.
    const uint32_t seed = zvb::test::TestSeed(20261219u);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    for (AllpassForm form : {AllpassForm::Ordinary, AllpassForm::Alternative})
        for (int32_t delay : {1, 2, 3, 4, 5, 7, 29, 31, 32, 33, 179})
            for (std::ptrdiff_t stride : {1, 3, 0})
                for (int32_t frames : {1, 2, 3, 4, 5, 13, 29, 30, 31, 32, 33, 40})
                {
                    SCOPED_TRACE(testing::Message()
                                 << "form " << static_cast<int>(form) << ", delay " << delay << ", stride "
                                 << stride << ", frames " << frames);
                    SparseAllpass single, chunked, pointers;
                    for (SparseAllpass* ap : {&single, &chunked, &pointers})
                    {
                        ap->SetGain(-0.6180339887);
                        ap->SetDelay(delay);
                        ap->SetForm(form);
                    }
                    for (int chunk = 0; chunk < 9; ++chunk)
                    {
                        // One frame between chunks moves the chunks' start in the line: a chunk of
                        // the line's length then wraps it from a write index other than 0.
                        if (chunk == 5)
                            for (SparseAllpass* ap : {&single, &chunked, &pointers})
                                ap->Step(0.25);
                        std::vector<double> in(static_cast<std::size_t>(frames * 3 + 1));
                        for (double& x : in)
                            x = noise(random);
                        std::vector<const double*> at;
                        std::vector<double> expected, out(static_cast<std::size_t>(frames)),
                            viaPointers = out;
                        const int offset = chunk % 2;
                        for (int32_t f = 0; f < frames; ++f)
                        {
                            at.push_back(&in[static_cast<std::size_t>(offset + f * stride)]);
                            expected.push_back(single.Step(*at.back()));
                        }
                        step(chunked, in.data() + offset, stride, out.data(), frames);
                        pointers.StepChunk(at.data(), 1, viaPointers.data(), 1, frames);
                        ASSERT_EQ(0, std::memcmp(expected.data(), out.data(), out.size() * sizeof(double)))
                            << "chunk " << chunk << ", seed " << seed;
                        ASSERT_EQ(
                            0, std::memcmp(expected.data(), viaPointers.data(), out.size() * sizeof(double)));
                        ASSERT_TRUE(SameLines(single, chunked));
                    }
                }
}

} // namespace

TEST(SparseAllpass, ChunkStepsMatchSingleSteps)
{
    ExpectChunkStepsMatchSingleSteps(StepTwoLanes);
}

TEST(SparseAllpass, FourLaneChunkStepsMatchSingleSteps)
{
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "no AVX2 on this processor";
    ExpectChunkStepsMatchSingleSteps(StepFourLanes);
}

namespace
{

void ExpectMixedStepsMatchSingleSteps(ChunkStep step)
{
    // One allpass taken through every entry in turn, as a graph does when its input layout or
    // chunk length changes: aligned inputs one after the other, off the boundary, evenly spaced,
    // through pointers, single frames, and chunks shorter than, as long as and longer than a
    // graph chunk. Each entry leaves the line where the next one, of another length, picks it up.
    enum class Entry
    {
        Aligned,
        Unaligned,
        Strided,
        Pointers,
        Single
    };
    struct Call
    {
        Entry entry;
        int32_t frames;
    };
    const Call calls[] = {{Entry::Aligned, 16},  {Entry::Pointers, 5}, {Entry::Aligned, 16},
                          {Entry::Strided, 9},   {Entry::Aligned, 32}, {Entry::Aligned, 40},
                          {Entry::Aligned, 16},  {Entry::Single, 1},   {Entry::Aligned, 16},
                          {Entry::Unaligned, 7}, {Entry::Aligned, 16}, {Entry::Aligned, 75},
                          {Entry::Aligned, 3},   {Entry::Strided, 33}, {Entry::Aligned, 16},
                          {Entry::Pointers, 40}, {Entry::Aligned, 16}, {Entry::Aligned, 32}};
    const uint32_t seed = zvb::test::TestSeed(20261219u);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    for (AllpassForm form : {AllpassForm::Ordinary, AllpassForm::Alternative})
        for (int32_t delay : {5, 33, 41, 179})
        {
            SparseAllpass single, chunked;
            for (SparseAllpass* ap : {&single, &chunked})
            {
                ap->SetGain(0.5773502691896258);
                ap->SetDelay(delay);
                ap->SetForm(form);
            }
            // Rounds enough for each call to meet the line at many write indices.
            for (int32_t round = 0; round < 12; ++round)
                for (const Call& call : calls)
                {
                    SCOPED_TRACE(testing::Message()
                                 << "form " << static_cast<int>(form) << ", delay " << delay << ", round "
                                 << round << ", entry " << static_cast<int>(call.entry) << ", frames "
                                 << call.frames << ", seed " << seed);
                    const std::ptrdiff_t stride = call.entry == Entry::Strided ? 3 : 1;
                    const int offset = call.entry == Entry::Unaligned ? 1 : 0;
                    alignas(16) double in[3 * 75 + 1];
                    for (double& x : in)
                        x = noise(random);
                    std::vector<const double*> at;
                    std::vector<double> expected, out(static_cast<std::size_t>(call.frames), 99.0);
                    for (int32_t f = 0; f < call.frames; ++f)
                    {
                        at.push_back(&in[offset + f * stride]);
                        expected.push_back(single.Step(*at.back()));
                    }
                    if (call.entry == Entry::Pointers)
                        chunked.StepChunk(at.data(), 1, out.data(), 1, call.frames);
                    else if (call.entry == Entry::Single)
                        out[0] = chunked.Step(in[0]);
                    else
                        step(chunked, in + offset, stride, out.data(), call.frames);
                    ASSERT_EQ(0, std::memcmp(expected.data(), out.data(), out.size() * sizeof(double)));
                    ASSERT_TRUE(SameLines(single, chunked));
                }
        }
}

} // namespace

TEST(SparseAllpass, MixedChunkStepsMatchSingleSteps)
{
    ExpectMixedStepsMatchSingleSteps(StepTwoLanes);
}

TEST(SparseAllpass, FourLaneMixedChunkStepsMatchSingleSteps)
{
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "no AVX2 on this processor";
    ExpectMixedStepsMatchSingleSteps(StepFourLanes);
}

TEST(SparseAllpass, ChunkStepsMatchSingleStepsAcrossDelayChanges)
{
    // The chunk kernel takes the slot it writes as the one d frames back, so the line must stay
    // exactly the delay long through every resize: shorter in place, longer within the reserved
    // room, longer beyond it (a new line), down to one sample and below a chunk, a refused
    // delay, and silence before any line; and a larger reserve that moves a line in use, and a
    // change of form. Delays change between chunks at whatever write index the line has reached.
    const uint32_t seed = zvb::test::TestSeed(20261219u);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    constexpr int32_t kFrames = 32;
    for (AllpassForm form : {AllpassForm::Ordinary, AllpassForm::Alternative})
    {
        SparseAllpass single, chunked;
        for (SparseAllpass* ap : {&single, &chunked})
        {
            ap->SetGain(0.7071067811865476);
            ap->SetForm(form);
        }
        std::vector<double> in(kFrames), expected(kFrames), out(kFrames, 99.0);
        chunked.StepChunk(in.data(), 1, out.data(), kFrames);
        EXPECT_EQ(out, std::vector<double>(kFrames, 0.0));
        for (SparseAllpass* ap : {&single, &chunked})
            ap->ReserveDelay(300);
        int32_t step = 0;
        for (int32_t delay : {179, 45, 300, 7, 1, 2, 611, 33, 0, 32, 31, 200})
        {
            SCOPED_TRACE(testing::Message()
                         << "form " << static_cast<int>(form) << ", delay " << delay << ", seed " << seed);
            for (SparseAllpass* ap : {&single, &chunked})
                if (delay > 0)
                    ap->SetDelay(delay);
                else
                    EXPECT_THROW(ap->SetDelay(delay), const char*);
            for (SparseAllpass* ap : {&single, &chunked})
                if (delay == 33)
                    ap->ReserveDelay(5000);
                else if (delay == 7)
                    ap->SetForm(form == AllpassForm::Ordinary ? AllpassForm::Alternative
                                                              : AllpassForm::Ordinary);
            ASSERT_EQ(chunked.GetLine().GetCapacity(), chunked.GetDelay());
            // Each delay runs for a different number of chunks, so that the next change meets
            // the line at another write index.
            for (int32_t chunk = 0; chunk < 1 + step % 4; ++chunk)
            {
                for (int32_t f = 0; f < kFrames; ++f)
                {
                    in[static_cast<std::size_t>(f)] = noise(random);
                    expected[static_cast<std::size_t>(f)] = single.Step(in[static_cast<std::size_t>(f)]);
                }
                chunked.StepChunk(in.data(), 1, out.data(), kFrames);
                ASSERT_EQ(0, std::memcmp(expected.data(), out.data(), out.size() * sizeof(double)));
                ASSERT_TRUE(SameLines(single, chunked));
            }
            ++step;
        }
    }
}
