#include "engine/blocks/DampingFilter.h"

#include <gtest/gtest.h>

using vx::dsp::DampingFilter;

TEST(DampingFilter, DirectPathPassesTheInput)
{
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
    f.SetCoefficient(DampingFilter::LpFb, 0.5);
    f.SetCoefficient(DampingFilter::LpOut, 1.0);
    EXPECT_EQ(f.Step(1.0), 1.0);
    EXPECT_EQ(f.Step(0.0), 0.5);
    EXPECT_EQ(f.Step(0.0), 0.25);
    f.Reset();
    EXPECT_EQ(f.Step(0.0), 0.0);
}

TEST(DampingFilter, InputTapAndHighpassSection)
{
    DampingFilter f;
    f.SetCoefficient(DampingFilter::C0, 0.5);
    f.SetCoefficient(DampingFilter::C1, 0.25); // a = 0.5 x + 0.25 x[n-1]
    f.SetCoefficient(DampingFilter::HpIn, 1.0);
    f.SetCoefficient(DampingFilter::HpFb, -0.5);
    EXPECT_EQ(f.Step(1.0), 0.5);         // hp = 0.5
    EXPECT_EQ(f.Step(0.0), 0.25 - 0.25); // a = 0.25, hp = 0.25 - 0.25
    EXPECT_EQ(f.Step(0.0), 0.0);
}
