// Filter sections of the coefficient module: input hi-cut shelf, tail low-passes LP2, the three-band
// decay filters and the output equaliser. All time constants use the core rate of the work record.
#include "reverb/coefficients/Orm3FilterDesign.h"
#include "reverb/coefficients/Orm3Numeric.h"
#include "reverb/coefficients/Orm3Sections.h"

#include <cmath>

namespace Orm3Module
{
namespace
{

constexpr double kFilterOffHz = 20000.0;
// Shortest decay time of a band, single precision as in the rest of the decay design.
constexpr double kShortestDecaySeconds = static_cast<double>(0.003f);
constexpr double kDecayGainScale = static_cast<double>(0.707f);

// One-pole coefficient of a frequency; 0 (no filtering) from 20 kHz up.
double PoleOf(const Orm3WorkRecord& w, double freqHz)
{
    return freqHz >= kFilterOffHz ? 0.0 : std::exp(freqHz * w.minusTwoPiOverRate);
}

double LimitedTime(double seconds)
{
    return seconds > kShortestDecaySeconds ? seconds : kShortestDecaySeconds;
}

// Halves the numerator until its largest coefficient is below 1, or doubles it while the largest is
// tiny; both bounded, so a degenerate design cannot hang the audio thread.
void FitNumerator(double (&h)[3])
{
    auto largest = [&h] { return std::fmax(std::fabs(h[0]), std::fmax(std::fabs(h[1]), std::fabs(h[2]))); };
    double m = largest();
    for (int n = 0; n < 128 && m >= 1.0 && m > 1e-30; ++n, m = largest())
        for (double& c : h)
            c *= 0.5;
    for (int n = 0; n < 128 && m < 6e-6 && m > 1e-30; ++n, m = largest())
        for (double& c : h)
            c *= 2.0;
}

// The module stores biquads halved: b0/2, b1/2, b2/2 (fitted), a1/2, a2/2.
void WriteBiquad(Orm3ModuleState& state, const Orm3Biquad& f, int leftWord, int rightWord)
{
    double h[3] = {f.b0 / 2.0, f.b1 / 2.0, f.b2 / 2.0};
    FitNumerator(h);
    const double words[5] = {h[0], h[1], h[2], f.a1 / 2.0, f.a2 / 2.0};
    for (int k = 0; k < 5; ++k)
    {
        Fraction17(state, leftWord + k, words[k]);
        Fraction17(state, rightWord + k, words[k]);
    }
}

} // namespace

void ColourTail(Orm3ModuleState& state)
{
    Orm3WorkRecord& w = state.work;
    w.type.hiCutBaseHz = RoundToShort(w.slots[0] * w.slots[9]);
    w.type.lp2LeftHz = RoundToShort(w.slots[1] * w.slots[10]);
    w.type.lp2RightHz = RoundToShort(w.slots[1] * w.slots[11]);
    for (int i = 0; i < 7; ++i)
        w.type.decayFilter[i] = w.slots[kDecayFilterSlots[i]];

    const double left = PoleOf(w, w.type.lp2LeftHz);
    const double right = PoleOf(w, w.type.lp2RightHz);
    Fraction9(state, 32, 1.0 - left);
    Fraction9(state, 35, left);
    Fraction9(state, 46, 1.0 - right);
    Fraction9(state, 49, right);

    WriteHiCutShelf(state);
    WriteDecayFilters(state);
}

void WriteHiCutShelf(Orm3ModuleState& state)
{
    const Orm3WorkRecord& w = state.work;
    const double f = w.type.hiCutBaseHz;
    const double a = w.type.hiCutShelfDb;
    double c = 0.0;
    double x = 0.0;
    double g = 1.0;
    if (f < kFilterOffHz && a < 0.0)
    {
        g = std::pow(10.0, a * 0.05);
        c = std::exp(f * w.minusTwoPiOverRate);
        x = (1.0 - c) * (1.0 - g);
    }
    for (int word : {70, 73})
    {
        Fraction17(state, word, c);
        Fraction17(state, word + 1, 0.5 * x);
        Fraction17(state, word + 2, 0.5 * g);
    }
}

void WriteDecayFilters(Orm3ModuleState& state)
{
    // Computed in double throughout: in single precision the band gains of short decays underflow to 0
    // and the ratio r becomes 0/0.
    const Orm3WorkRecord& w = state.work;
    const double* s = w.type.decayFilter; // F12, F13, F14, f16, f17, f18, F15
    const double t = w.type.decaySeconds;

    const double cLow = std::exp(s[3] * w.minusTwoPiOverRate);
    const double cMid = std::exp(s[4] * w.minusTwoPiOverRate);
    const double cHigh = std::exp(s[5] * w.minusTwoPiOverRate);

    const double tA = LimitedTime(t * s[0]);
    const double tB = LimitedTime(t * s[1]);
    const double tC = LimitedTime(t);
    const double tD = LimitedTime(t * s[2]);
    const double tE = LimitedTime(t * s[6]);

    double loopSamples = 0.0;
    for (int d = kDelayAP4Left; d <= kDelayDelay4Right; ++d)
        loopSamples += w.type.delays[d];
    const double x = -0.75 * loopSamples * w.inverseRate;

    const double gA = kDecayGainScale * std::pow(10.0, x / tA);
    const double gB = kDecayGainScale * std::pow(10.0, x / tB);
    const double gC = kDecayGainScale * std::pow(10.0, x / tC);
    const double gD = kDecayGainScale * std::pow(10.0, x / tD);
    double r = std::pow(10.0, x / tE) * kDecayGainScale / gD;
    r = r > 0.0 ? (r < 1.0 ? r : 1.0) : 0.0; // NaN gives 0

    const double filter1[8] = {0.5 * (1.0 + r), 0.5 * (1.0 - r), cLow, 1.0 - cLow, cMid,
                               (1.0 - cMid) * (gB - gC), gC, gA - gB};
    for (int k = 0; k < 8; ++k)
    {
        Fraction17(state, 26 + k, filter1[k]);
        Fraction17(state, 34 + k, filter1[k]);
    }
    Fraction17(state, 58, cHigh);
    Fraction17(state, 59, -(gC - gD) * (1.0 - cHigh));
    Fraction17(state, 60, -gD);
    Fraction17(state, 61, cHigh);
    Fraction17(state, 62, (gC - gD) * (1.0 - cHigh));
    Fraction17(state, 63, gD);
}

void WriteEqFilters(Orm3ModuleState& state)
{
    const Orm3WorkRecord& w = state.work;
    Orm3Biquad shelf{};
    Orm3Biquad eq{};
    DesignBiquad(w.coreRate, static_cast<int>(BiquadKind::LowShelf), w.type.shl1Hz, 0.0, w.type.shl1Slope,
                 w.type.shl1GainDb, shelf);
    DesignBiquad(w.coreRate, static_cast<int>(BiquadKind::Peak), w.type.eq1Hz, w.type.eq1Width, 0,
                 w.type.eq1GainDb, eq);
    WriteBiquad(state, shelf, 120, 130);
    WriteBiquad(state, eq, 125, 135);
}

} // namespace Orm3Module
