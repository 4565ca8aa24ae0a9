#include "engine/blocks/FirConverters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using vx::dsp::DecimatorMode;
using vx::dsp::FirDecimator;
using vx::dsp::FirInterpolator;

namespace
{

constexpr const char* kFail = "FIR: Memory allocation failed!";

// One channel through a decimator, holding the last output on frames without one (as the block's
// output channel does); NaN before the first output.
std::vector<double> Decimate(FirDecimator& fir, const std::vector<double>& x)
{
    std::vector<double> y;
    double held = std::nan("");
    for (double v : x)
    {
        fir.Write(0, v);
        if (fir.OutputDue())
            held = fir.Compute(0);
        fir.Advance();
        y.push_back(held);
    }
    return y;
}

std::vector<double> Interpolate(FirInterpolator& fir, const std::vector<double>& x)
{
    std::vector<double> y;
    std::size_t n = 0;
    for (std::size_t frame = 0; frame < x.size() * static_cast<std::size_t>(fir.GetRate()); ++frame)
    {
        if (fir.TakesInput())
        {
            fir.StartInput();
            fir.Write(0, x[n++]);
        }
        y.push_back(fir.Compute(0));
        fir.Advance();
    }
    return y;
}

FirDecimator MakeDecimator(std::vector<double> taps, int32_t rate, double startPhase)
{
    FirDecimator fir(1);
    fir.SetCoefficients(taps.data(), static_cast<int32_t>(taps.size()), kFail);
    fir.SetRate(rate);
    fir.Reset(startPhase);
    return fir;
}

FirInterpolator MakeInterpolator(std::vector<double> taps, int32_t rate)
{
    FirInterpolator fir(1);
    fir.SetCoefficients(taps.data(), static_cast<int32_t>(taps.size()), kFail);
    fir.SetRate(rate, kFail);
    fir.Reset();
    return fir;
}

const std::vector<double> kRamp{1, 2, 3, 4, 5, 6, 7, 8};

} // namespace

TEST(FirConverters, RateOneWithUnitTapPassesThrough)
{
    FirDecimator down = MakeDecimator({1.0}, 1, 0.0);
    EXPECT_EQ(Decimate(down, kRamp), kRamp);
    FirInterpolator up = MakeInterpolator({1.0}, 1);
    EXPECT_EQ(Interpolate(up, kRamp), kRamp);
}

TEST(FirConverters, DecimatorStartPhaseChoosesTheOutputFrames)
{
    // Rate 2, taps (0.5, 0.5): 0.5 x[n] + 0.5 x[n-1] on frames 0, 2, 4, ... held over the next.
    FirDecimator even = MakeDecimator({0.5, 0.5}, 2, 0.0);
    EXPECT_EQ(Decimate(even, kRamp), (std::vector<double>{0.5, 0.5, 2.5, 2.5, 4.5, 4.5, 6.5, 6.5}));
    FirDecimator odd = MakeDecimator({0.5, 0.5}, 2, 1.0);
    const auto y = Decimate(odd, kRamp);
    EXPECT_TRUE(std::isnan(y[0]));
    EXPECT_EQ(std::vector<double>(y.begin() + 1, y.end()),
              (std::vector<double>{1.5, 1.5, 3.5, 3.5, 5.5, 5.5, 7.5}));
    // Start phases congruent modulo the rate give the same frames, whatever their sign or size.
    for (double start : {3.0, -1.0, 5.9, -7.2})
    {
        FirDecimator other = MakeDecimator({0.5, 0.5}, 2, start);
        const auto z = Decimate(other, kRamp);
        EXPECT_EQ(std::vector<double>(z.begin() + 1, z.end()), std::vector<double>(y.begin() + 1, y.end()))
            << start;
    }
    // Non-finite or absurd start phases are safe and count as some phase.
    for (double start : {std::nan(""), std::numeric_limits<double>::infinity(), 1e300, -1e300})
    {
        FirDecimator other = MakeDecimator({0.5, 0.5}, 3, start);
        EXPECT_GE(other.GetPhase(), -2);
        EXPECT_LE(other.GetPhase(), 2);
    }
}

TEST(FirConverters, DecimatorMaxModeTakesTheLargestWeightedSample)
{
    FirDecimator fir = MakeDecimator({1.0, 1.0}, 1, 0.0);
    fir.SetMode(DecimatorMode::Max);
    EXPECT_EQ(Decimate(fir, {-3, 2, 1, -5, -4}), (std::vector<double>{0, 2, 2, 1, -4}));
    FirDecimator floor = MakeDecimator({1.0}, 1, 0.0);
    floor.SetMode(DecimatorMode::Max);
    EXPECT_EQ(Decimate(floor, {-1e12}), (std::vector<double>{-1e10}));
}

TEST(FirConverters, DecimatorResetClearsTheHistory)
{
    FirDecimator fir = MakeDecimator({0.5, 0.5}, 1, 0.0);
    Decimate(fir, {8.0, 8.0});
    fir.Reset(0.0);
    EXPECT_EQ(Decimate(fir, {2.0}), (std::vector<double>{1.0}));
}

TEST(FirConverters, DecimatorNewLengthMakesNewHistory)
{
    FirDecimator fir = MakeDecimator({0.5, 0.5}, 1, 0.0);
    Decimate(fir, {8.0, 8.0});
    const double same[] = {1.0, 1.0};
    fir.SetCoefficients(same, 2, kFail); // same length keeps the history
    EXPECT_EQ(Decimate(fir, {0.0}), (std::vector<double>{8.0}));
    const double three[] = {1.0, 1.0, 1.0};
    fir.SetCoefficients(three, 3, kFail);
    EXPECT_EQ(fir.GetTaps(), 3);
    EXPECT_EQ(Decimate(fir, {1.0}), (std::vector<double>{1.0}));
}

TEST(FirConverters, InterpolatorPhases)
{
    FirInterpolator hold = MakeInterpolator({1, 1}, 2);
    EXPECT_EQ(Interpolate(hold, {1, 2, 3}), (std::vector<double>{1, 1, 2, 2, 3, 3}));
    // (1, 0.5, 0.25, 0): even frames x[n] + 0.25 x[n-1], odd frames 0.5 x[n].
    FirInterpolator poly = MakeInterpolator({1, 0.5, 0.25, 0}, 2);
    EXPECT_EQ(Interpolate(poly, {4, 8}), (std::vector<double>{4, 2, 9, 4}));
}

TEST(FirConverters, InterpolatorPadsTapsWhenTheRateDoesNotDivideThem)
{
    // Three taps at rate 2: phase 1 reads h[1] and h[3], which counts as zero.
    FirInterpolator fir = MakeInterpolator({1, 0.5, 0.25}, 2);
    EXPECT_EQ(fir.GetTapsPerPhase(), 2);
    EXPECT_EQ(Interpolate(fir, {4, 8}), (std::vector<double>{4, 2, 9, 4}));
    // A rate above the tap count: one tap per phase, the missing phases silent.
    FirInterpolator wide = MakeInterpolator({1, 0.5}, 4);
    EXPECT_EQ(wide.GetTapsPerPhase(), 1);
    EXPECT_EQ(Interpolate(wide, {2}), (std::vector<double>{2, 1, 0, 0}));
}

TEST(FirConverters, InterpolatorRateChangeRestartsPhaseAndHistory)
{
    FirInterpolator fir = MakeInterpolator({1, 1, 1, 1}, 4);
    fir.StartInput();
    fir.Write(0, 5.0);
    fir.Advance();
    fir.Advance();
    fir.Advance(); // phase 3 of 4
    fir.SetRate(2, kFail);
    EXPECT_EQ(fir.GetPhase(), 0);
    EXPECT_EQ(fir.GetTapsPerPhase(), 2);
    EXPECT_EQ(Interpolate(fir, {1}), (std::vector<double>{1, 1}));
    // New taps rebuild the history too.
    const double taps[] = {2, 2};
    fir.SetCoefficients(taps, 2, kFail);
    EXPECT_EQ(fir.GetTapsPerPhase(), 1);
    EXPECT_EQ(Interpolate(fir, {3}), (std::vector<double>{6, 6}));
}

TEST(FirConverters, InterpolatorResetClearsHistory)
{
    FirInterpolator fir = MakeInterpolator({1, 0, 1, 0}, 2);
    Interpolate(fir, {7});
    fir.Reset();
    EXPECT_EQ(Interpolate(fir, {1}), (std::vector<double>{1, 0}));
}
