/*
 * Tests DesignBiquad by evaluating the designed filter's frequency response rather than relying on
 * coefficients alone. Its arguments are rate, filter kind, frequency, width, slope code and gain
 * in dB; it fills the filter and returns 1, or returns 0 with a unity filter when an argument is
 * invalid. Most checks look at 0 Hz, the centre or half the sample rate, where the wanted gain is
 * known exactly.
 */
#include "reverb/coefficients/Orm3FilterDesign.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

namespace
{

using namespace Orm3Module;

// |H| at freqHz, from the filter's transfer function.
double Magnitude(const Orm3Biquad& f, double freqHz, double rateHz)
{
    // One sample of delay at this frequency. It is 1 at 0 Hz and -1 at half the rate, so the two
    // ends reduce to plain and alternating sums of the coefficients.
    const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * freqHz / rateHz);
    const std::complex<double> z2 = z1 * z1;
    return std::abs((f.b0 + f.b1 * z1 + f.b2 * z2) / (1.0 + f.a1 * z1 + f.a2 * z2));
}

double Db(double gain)
{
    return 20.0 * std::log10(gain);
}

TEST(Orm3FilterDesign, LowShelfOfTheOutputEqualiser)
{
    Orm3Biquad f{};
    ASSERT_EQ(DesignBiquad(44100.0, 3, 150.0, 0.0, 9, -2.0, f), 1);
    EXPECT_NEAR(f.b0, 0.996791, 5e-7);
    EXPECT_NEAR(f.b1, -1.941008, 5e-7);
    EXPECT_NEAR(f.b2, 0.944613, 5e-7);
    EXPECT_NEAR(f.a1, -1.940957, 5e-7);
    EXPECT_NEAR(f.a2, 0.941455, 5e-7);
    // The coefficient sums nearly cancel here, about 0.000396 / 0.000498, so the gain of 0.794
    // reacts strongly to small coefficient errors.
    EXPECT_NEAR(Magnitude(f, 0.0, 44100.0), std::pow(10.0, -2.0 / 20.0), 1e-9);
    EXPECT_NEAR(Magnitude(f, 22050.0, 44100.0), 1.0, 1e-9);
}

TEST(Orm3FilterDesign, ShelfNearNyquistKeepsItsGainsAtBothEnds)
{
    // A shelf whose corner lies too close to Nyquist is designed lower, with a flat factor for the rest.
    for (int code : {1, 2, 3, 9})
        for (double gainDb : {-12.0, 12.0})
        {
            Orm3Biquad f{};
            ASSERT_EQ(DesignBiquad(48000.0, 3, 20000.0, 0.0, code, gainDb, f), 1);
            const double dc = Db(Magnitude(f, 0.0, 48000.0));
            const double ny = Db(Magnitude(f, 24000.0, 48000.0));
            // A corner at 20 kHz is close to the 24 kHz end, so the response there only has to be
            // nearer to 0 dB than the full shelf gain; at 0 Hz the gain must be met exactly.
            EXPECT_LT(std::fabs(ny), std::fabs(gainDb)) << code << " " << gainDb;
            EXPECT_TRUE(std::isfinite(f.b0) && std::isfinite(f.a2)) << code << " " << gainDb;
            EXPECT_NEAR(dc, gainDb, 1e-6) << code << " " << gainDb;
        }
}

TEST(Orm3FilterDesign, OtherKinds)
{
    const double rate = 48000.0;
    Orm3Biquad f{};
    ASSERT_EQ(DesignBiquad(rate, 1, 3000.0, 1.0, 0, 6.0, f), 1); // peak, width in octaves
    EXPECT_NEAR(Db(Magnitude(f, 3000.0, rate)), 6.0, 1e-9);
    EXPECT_NEAR(Magnitude(f, 0.0, rate), 1.0, 1e-9);
    ASSERT_EQ(DesignBiquad(rate, 2, 1000.0, 2.0, 0, -6.0, f), 1); // peak, width as quality
    EXPECT_NEAR(Db(Magnitude(f, 1000.0, rate)), -6.0, 1e-9);
    ASSERT_EQ(DesignBiquad(rate, 4, 2000.0, 0.0, 9, 6.0, f), 1); // high shelf
    EXPECT_NEAR(Magnitude(f, 0.0, rate), 1.0, 1e-9);
    EXPECT_NEAR(Db(Magnitude(f, 24000.0, rate)), 6.0, 1e-9);
    // A gain of 0 dB does not turn kinds 5 and 6 into the unity filter, unlike kinds 0 to 4 in the
    // next test.
    ASSERT_EQ(DesignBiquad(rate, 5, 1000.0, 0.0, 0, 0.0, f), 1); // low-pass
    EXPECT_NEAR(Magnitude(f, 0.0, rate), 1.0, 1e-9);
    EXPECT_NEAR(Magnitude(f, 24000.0, rate), 0.0, 1e-9);
    ASSERT_EQ(DesignBiquad(rate, 6, 1000.0, 0.0, 0, 0.0, f), 1); // high-pass
    EXPECT_NEAR(Magnitude(f, 0.0, rate), 0.0, 1e-9);
    EXPECT_NEAR(Magnitude(f, 24000.0, rate), 1.0, 1e-9);
}

TEST(Orm3FilterDesign, UnityAtZeroDecibelsAndForInvalidArguments)
{
    const Orm3Biquad unity = {1.0, 0.0, 0.0, 0.0, 0.0};
    auto isUnity = [&unity](const Orm3Biquad& f) {
        return f.b0 == unity.b0 && f.b1 == 0.0 && f.b2 == 0.0 && f.a1 == 0.0 && f.a2 == 0.0;
    };
    Orm3Biquad f{};
    for (int kind = 0; kind <= 4; ++kind)
    {
        EXPECT_EQ(DesignBiquad(44100.0, kind, 3000.0, 4.0, 9, 0.0, f), 1) << kind;
        EXPECT_TRUE(isUnity(f)) << kind;
    }
    struct Bad
    {
        double rate;
        int kind;
        double freq;
        double width;
        int slope;
        double gain;
    };
    // Each row spoils one argument of an otherwise usable call. The negative width is tried with
    // kind 1, which uses the width. NaN rows matter because a plain range comparison with NaN is
    // false.
    const Bad bad[] = {{0.0, 3, 150, 0, 9, -2},   {-1.0, 3, 150, 0, 9, -2}, {NAN, 3, 150, 0, 9, -2},
                       {44100, 7, 150, 0, 9, -2}, {44100, -1, 150, 0, 9, -2}, {44100, 3, -1, 0, 9, -2},
                       {44100, 3, NAN, 0, 9, -2}, {44100, 1, 150, -1, 0, -2}, {44100, 3, 150, 0, -1, -2},
                       {44100, 3, 150, 0, 9, NAN}};
    for (const Bad& b : bad)
    {
        // Filled with 9s so that a call that returns 0 without writing the filter fails the unity
        // check.
        f = {9, 9, 9, 9, 9};
        EXPECT_EQ(DesignBiquad(b.rate, b.kind, b.freq, b.width, b.slope, b.gain, f), 0);
        EXPECT_TRUE(isUnity(f));
    }
}

} // namespace
