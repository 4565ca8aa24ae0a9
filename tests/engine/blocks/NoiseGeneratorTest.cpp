/*
 * Pins the noise generator to exact values after a reset, checks its range over 100000 draws, and
 * compares two calls of Next with one combined step of the same recurrence.
 */
#include "engine/blocks/NoiseGenerator.h"

#include <gtest/gtest.h>

TEST(NoiseGenerator, FirstValuesAfterReset)
{
    vx::dsp::NoiseGenerator noise;
    noise.SetState(1);
    noise.Reset();
    EXPECT_EQ(noise.GetState(), 22222u);
    EXPECT_EQ(noise.Next(), -0.49735093116760254);
    EXPECT_EQ(noise.Next(), 0.43420612812042236);
    EXPECT_EQ(noise.Next(), -0.3218097686767578);
    EXPECT_EQ(noise.Next(), 0.17172563076019287);
    noise.Reset();
    EXPECT_EQ(noise.Next(), -0.49735093116760254);
}

TEST(NoiseGenerator, StaysInsideHalfUnitInterval)
{
    vx::dsp::NoiseGenerator noise;
    for (int i = 0; i < 100000; ++i)
    {
        const double n = noise.Next();
        ASSERT_GE(n, -0.5);
        ASSERT_LT(n, 0.5);
    }
}

TEST(NoiseGenerator, TwoStepsAtOnceAreTwoSingleSteps)
{
    using vx::dsp::NoiseGenerator;
    for (uint32_t s : {0u, 1u, 22222u, 0x7FFFFFu, 0x80000000u, 0xFFFFFFFFu, 3141592653u})
    {
        NoiseGenerator noise;
        noise.SetState(s);
        noise.Next();
        noise.Next();
        // Two multiply-and-add steps collapse into one of the same form, and unsigned wrapping
        // modulo 2^32 keeps them equal for large start states too.
        EXPECT_EQ(noise.GetState(), s * NoiseGenerator::kMultiplier2 + NoiseGenerator::kIncrement2) << s;
    }
}
