#include "engine/blocks/GainMatrixLayout.h"

#include <gtest/gtest.h>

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
