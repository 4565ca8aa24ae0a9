/*
 * Checks the gain matrix's shape rules, its element order and its mixing. Tables of small cases
 * pin down which dimensions are accepted or refused, and with what text, and where each gain lies.
 * The mix of a single frame is compared with a sum written out by hand, then serves as the
 * reference for the chunk kernels. Their random inputs and gains come from one generator shared by
 * all calls, so repeating a failure needs the same seed and the same call order.
 */
#include "engine/blocks/GainMatrixLayout.h"

#include "tests/support/TestSeed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <vector>

using vx::dsp::CheckGainMatrixShape;

TEST(GainMatrixLayout, ShapesAndTheirRefusals)
{
    struct Case
    {
        std::vector<uint32_t> dims;
        int32_t inputs;
        int32_t outputs;
        const char* error;
    };
    // Two-dimensional shapes are outputs by inputs: for three inputs and one output {1, 3} passes,
    // while {3, 1} is refused despite its three elements. A flat vector passes only when one side
    // is mono, so {4} is refused for two by two.
    const std::vector<Case> cases{
        {{3}, 3, 1, nullptr},
        {{1, 3}, 3, 1, nullptr},
        {{3, 1}, 3, 1, "The Matrix does not have the right dimension or number of elements."},
        {{4}, 3, 1, "The Matrix does not have the right number of elements."},
        {{2}, 1, 2, nullptr},
        {{4}, 2, 2, "A 2D matrix is expected."},
        {{2, 2}, 2, 2, nullptr},
        {{1, 3, 1}, 3, 1, "Matrix must be a matrix (or a vector, for mono input/output)."},
        {{}, 3, 1, "Matrix must be a matrix (or a vector, for mono input/output)."},
    };
    for (const Case& c : cases)
    {
        const char* error = CheckGainMatrixShape(c.dims, c.inputs, c.outputs);
        if (c.error == nullptr)
            EXPECT_EQ(error, nullptr);
        else
        {
            ASSERT_NE(error, nullptr);
            EXPECT_STREQ(error, c.error);
        }
    }
}

TEST(GainMatrixLayout, TwoByTwoElementsRunInputMajor)
{
    // Elements in order: in0->out0, in0->out1, in1->out0, in1->out1 (first index fastest).
    using vx::dsp::GainElementIndex;
    // The last two arguments are output, then input. With two outputs the index is output + 2 *
    // input, so output 0 of input 1 is element 2.
    EXPECT_EQ(GainElementIndex(2, 2, 2, 0, 0), 0u);
    EXPECT_EQ(GainElementIndex(2, 2, 2, 1, 0), 1u);
    EXPECT_EQ(GainElementIndex(2, 2, 2, 0, 1), 2u);
    EXPECT_EQ(GainElementIndex(2, 2, 2, 1, 1), 3u);
    EXPECT_EQ(GainElementIndex(1, 3, 1, 0, 2), 2u);
    EXPECT_EQ(GainElementIndex(1, 1, 2, 1, 0), 1u);
}

TEST(GainMatrixLayout, MixFrameSumsInInputOrder)
{
    const double in[] = {1.0, 2.0, 4.0};
    const double gains[] = {0.5, 0.25, 1.0};
    double out = -1.0;
    vx::dsp::MixFrame(
        3, 1, [&](int32_t i) { return in[i]; }, [&](int32_t g) { return gains[g]; },
        [&](int32_t, double y) { out = y; });
    EXPECT_EQ(out, 0.5 * 1.0 + 0.25 * 2.0 + 4.0);
}

namespace
{

// The one-output chunk mix, two and four frames side by side, against MixFrame frame by frame,
// to the bit (signed zeros included: a sum that is -0.0 must not become +0.0 or the other way
// round). Spacing builds strides into the kernel (0: taken at run time from `stride`).
template <int I, unsigned Spacing>
void ExpectChunkMatchesFrames(const std::array<std::ptrdiff_t, I>& stride, int frames, std::mt19937& random)
{
    SCOPED_TRACE(testing::Message() << I << " in, spacing " << std::hex << Spacing << std::dec << ", frames "
                                    << frames << ", strides " << stride[0] << " " << stride[1] << " "
                                    << stride[I - 1]);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    std::vector<std::vector<double>> inputs(I);
    const double* base[I];
    for (int i = 0; i < I; ++i)
    {
        // The last frame reads index (frames - 1) * stride, so this length suffices for strides up
        // to 4: 32 frames reach index 124 of 129 elements.
        inputs[i].resize(static_cast<std::size_t>(frames * 4 + 1));
        for (double& x : inputs[i])
            x = random() % 7 == 0 ? -0.0 : noise(random);
        base[i] = inputs[i].data();
    }
    double gains[I];
    for (double& g : gains)
        g = random() % 5 == 0 ? 0.0 : noise(random);
    // No sum of up to three products of values within -1 to 1 can reach 99, so a frame the kernel
    // leaves unwritten shows up as a mismatch.
    std::vector<double> expected(static_cast<std::size_t>(frames)), out(expected.size(), 99.0);
    for (int f = 0; f < frames; ++f)
        vx::dsp::MixFrame(
            I, 1, [&](int32_t i) { return base[i][f * stride[static_cast<std::size_t>(i)]]; },
            [&](int32_t k) { return gains[k]; },
            [&](int32_t, double y) { expected[static_cast<std::size_t>(f)] = y; });
    vx::dsp::detail::MixRunsToOne<2, I, Spacing>(base, stride.data(), gains, out.data(), frames);
    // Bytes are compared because == treats -0.0 and +0.0 as equal.
    EXPECT_EQ(0, std::memcmp(expected.data(), out.data(), out.size() * sizeof(double))) << "pairs";
    // Without the refill, frames skipped by the four-wide kernel would still hold the two-wide
    // kernel's correct results.
    std::fill(out.begin(), out.end(), 99.0);
    vx::dsp::detail::MixRunsToOne<4, I, Spacing>(base, stride.data(), gains, out.data(), frames);
    EXPECT_EQ(0, std::memcmp(expected.data(), out.data(), out.size() * sizeof(double))) << "quads";
}

} // namespace

TEST(GainMatrixLayout, ChunkMixMatchesFrameMixes)
{
    // Contiguous inputs (whole loads), spaced and held ones and mixes of both in every position,
    // strides taken at run time and built into the kernel, and chunk lengths that end inside a
    // four-frame step.
    using vx::dsp::ContiguousSpacing;
    const uint32_t seed = zvb::test::TestSeed(20261219u);
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    for (int frames : {1, 2, 3, 4, 5, 7, 16, 32})
    {
        // Bit i of the argument marks input i as having stride 1: 5 is binary 101, matching
        // strides {1, 4, 1}. The marked strides must agree with the array passed.
        ExpectChunkMatchesFrames<2, ContiguousSpacing(3)>({1, 1}, frames, random);
        ExpectChunkMatchesFrames<2, ContiguousSpacing(2)>({3, 1}, frames, random);
        ExpectChunkMatchesFrames<2, ContiguousSpacing(1)>({1, 2}, frames, random);
        ExpectChunkMatchesFrames<2, ContiguousSpacing(0)>({0, 2}, frames, random);
        ExpectChunkMatchesFrames<3, ContiguousSpacing(7)>({1, 1, 1}, frames, random);
        ExpectChunkMatchesFrames<3, ContiguousSpacing(6)>({3, 1, 1}, frames, random);
        ExpectChunkMatchesFrames<3, ContiguousSpacing(5)>({1, 4, 1}, frames, random);
        ExpectChunkMatchesFrames<3, ContiguousSpacing(0)>({4, 4, 2}, frames, random);
        // One hex digit per input, lowest first: 0x244 builds in strides 4, 4 and 2, the same ones
        // the line above takes at run time.
        ExpectChunkMatchesFrames<3, 0x244u>({4, 4, 2}, frames, random);
        ExpectChunkMatchesFrames<2, 0x13u>({3, 1}, frames, random);
    }
}
