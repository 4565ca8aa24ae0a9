/*
 * Designs one biquad from a frequency, gain and width. DesignBiquad checks the arguments, answers
 * the flat cases at once, and passes w, the frequency as a fraction of the sample rate, to the
 * shelf, peak or pass design. A high shelf is derived from a low shelf of opposite gain. The
 * result reaches the caller only if all five coefficients are finite; otherwise the unity filter
 * set at the start remains.
 */
#include "reverb/coefficients/Orm3FilterDesign.h"

#include <cmath>
#include <numbers>

namespace Orm3Module
{
namespace
{

constexpr Orm3Biquad kUnity = {1.0, 0.0, 0.0, 0.0, 0.0};

// Divides by a0 so that the leading denominator coefficient is 1, as Orm3Biquad implies. A zero a0
// gives non-finite values, which DesignBiquad rejects.
Orm3Biquad Normalised(double b0, double b1, double b2, double a0, double a1, double a2)
{
    return {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
}

// Low shelf of order n (3, 6, 9 or 12 dB per octave by slope code) with its gain G below w = f / rate.
// When the shelf would reach the Nyquist frequency, the design moves below it and a flat factor K makes
// up the gain it cannot reach.
Orm3Biquad DesignShelf(double w, int slopeCode, double gainDb)
{
    // Values for slope code 0, and also for codes above 3.
    double n = 3.0;
    double q = 1.33;
    switch (slopeCode)
    {
    case 1:
        n = 6.0;
        q = 1.0;
        break;
    case 2:
        n = 9.0;
        q = 0.707;
        break;
    case 3:
        n = 12.0;
        q = 0.5;
        break;
    default:
        break;
    }
    // The shelf's slope reaches from w / p to w * p. For 12 dB at n = 6, p is 2: one octave to
    // each side.
    const double p = std::pow(2.0, std::fabs(gainDb) / (2.0 * n));
    const double wl = (w / p < 0.5) ? w / p : 0.499;
    double designDb = gainDb;
    double k = 1.0;
    if (w * p > 0.5)
    {
        // Example: w = 0.4 and 12 dB at n = 6 give wl = 0.2. The centre moves to sqrt(0.1) =
        // 0.316, the 1.32 octaves up to Nyquist carry 7.93 dB, and k supplies the other 4.07 dB, a
        // factor of about 1.6.
        w = std::sqrt(wl * 0.5);
        const double octaves = std::log2(0.5 / std::fmin(0.5, wl));
        designDb = gainDb > 0.0 ? n * octaves : -n * octaves;
        k = std::pow(10.0, (gainDb - designDb) / 20.0);
    }
    const double v = std::pow(10.0, designDb / 20.0);
    const double s = std::pow(v, -0.25);
    const double t = std::tan(std::numbers::pi * w);
    const double kk = 1.0 / (t * s);
    const double kk2 = kk * kk;
    const double b = (1.0 / s + s) * 0.5 * q * 2.0 * kk;
    const double c = std::sqrt(v) * b;
    const double norm = 1.0 / (1.0 + kk2 + b);
    // The gain is v * k at 0 Hz and k at Nyquist.
    return {(v + kk2 + c) * k * norm, -2.0 * (kk2 - v) * k * norm, (v + kk2 - c) * k * norm,
            -2.0 * (kk2 - 1.0) * norm, (1.0 + kk2 - b) * norm};
}

Orm3Biquad DesignPeak(double w, double gainDb, bool widthInOctaves, double width)
{
    // Square root of the linear gain: it multiplies alpha above and divides it below, so the
    // centre gain is a * a.
    const double a = std::pow(10.0, gainDb / 40.0);
    const double w0 = 2.0 * std::numbers::pi * w;
    const double sn = std::sin(w0);
    const double cs = std::cos(w0);
    const double alpha = widthInOctaves ? sn * std::sinh(std::numbers::ln2 / 2.0 * width * w0 / sn)
                                        : sn / (2.0 * width);
    return Normalised(1.0 + alpha * a, -2.0 * cs, 1.0 - alpha * a, 1.0 + alpha / a, -2.0 * cs, 1.0 - alpha / a);
}

Orm3Biquad DesignPass(double w, double q, bool highPass)
{
    const double w0 = 2.0 * std::numbers::pi * w;
    const double sn = std::sin(w0);
    const double cs = std::cos(w0);
    const double alpha = sn / (2.0 * q);
    // These make the numerator zero at 0 Hz for the high pass and at Nyquist for the low pass.
    const double edge = highPass ? (1.0 + cs) / 2.0 : (1.0 - cs) / 2.0;
    const double mid = highPass ? -(1.0 + cs) : 1.0 - cs;
    return Normalised(edge, mid, edge, 1.0 + alpha, -2.0 * cs, 1.0 - alpha);
}

bool Finite(const Orm3Biquad& f)
{
    return std::isfinite(f.b0) && std::isfinite(f.b1) && std::isfinite(f.b2) && std::isfinite(f.a1) &&
           std::isfinite(f.a2);
}

} // namespace

int DesignBiquad(double rateHz, int kind, double freqHz, double width, int slopeCode, double gainDb,
                 Orm3Biquad& out)
{
    out = kUnity;
    // The negated comparisons also catch NaN, which fails every ordered comparison.
    if (!(rateHz > 0.0) || kind < 0 || kind > 6 || !(freqHz >= 0.0) || !(width >= 0.0) || slopeCode < 0 ||
        !std::isfinite(gainDb) || !std::isfinite(rateHz) || !std::isfinite(freqHz))
        return 0;
    const BiquadKind k = static_cast<BiquadKind>(kind);
    if (k == BiquadKind::Unity)
        return 1;
    if (k != BiquadKind::LowPass && k != BiquadKind::HighPass && gainDb == 0.0)
        return 1;
    const double w = freqHz / rateHz;
    Orm3Biquad f = kUnity;
    switch (k)
    {
    case BiquadKind::Peak:
        f = DesignPeak(w, gainDb, true, width);
        break;
    case BiquadKind::PeakNarrow:
        f = DesignPeak(w, gainDb, false, width);
        break;
    case BiquadKind::LowShelf:
        f = DesignShelf(w, slopeCode, gainDb);
        break;
    case BiquadKind::HighShelf:
    {
        // A low shelf of the opposite gain, lifted by the gain: flat at 0 Hz, the gain at Nyquist.
        const Orm3Biquad low = DesignShelf(w, slopeCode, -gainDb);
        const double g = std::pow(10.0, gainDb / 20.0);
        // Only the numerator is scaled; the poles stay.
        f = {low.b0 * g, low.b1 * g, low.b2 * g, low.a1, low.a2};
        break;
    }
    case BiquadKind::LowPass:
    case BiquadKind::HighPass:
        // A width of 0 selects 1/sqrt(2) and avoids a division by zero in DesignPass.
        f = DesignPass(w, width > 0.0 ? width : std::numbers::sqrt2 / 2.0, k == BiquadKind::HighPass);
        break;
    case BiquadKind::Unity:
        break;
    }
    // Catches what the argument checks let through, such as a shelf at 0 Hz.
    if (!Finite(f))
        return 0;
    out = f;
    return 1;
}

} // namespace Orm3Module
