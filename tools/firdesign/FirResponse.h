// Frequency response of an FIR filter, computed from its taps.
// Used by the resampler filter designer and by the tests that check its output.
// Any thread; no allocation.
#pragma once

#include <complex>
#include <cstddef>
#include <numbers>
#include <span>

namespace zvb::fir
{

// H(f) = sum_n h[n] e^{-j 2 pi f n / fs}.
inline std::complex<double> Response(std::span<const double> taps, double freqHz, double sampleRateHz)
{
    const double omega = 2.0 * std::numbers::pi * freqHz / sampleRateHz;
    std::complex<double> sum = 0.0;
    for (std::size_t n = 0; n < taps.size(); ++n)
        sum += taps[n] * std::polar(1.0, -omega * static_cast<double>(n));
    return sum;
}

// Gain relative to the gain at 0 Hz (the sum of the taps), in dB.
inline double RelativeGainDb(std::span<const double> taps, double freqHz, double sampleRateHz)
{
    double dc = 0.0;
    for (double h : taps)
        dc += h;
    return 20.0 * std::log10(std::abs(Response(taps, freqHz, sampleRateHz)) / std::abs(dc));
}

// Group delay in samples: Re( sum n h[n] z^-n / sum h[n] z^-n ).
inline double GroupDelaySamples(std::span<const double> taps, double freqHz, double sampleRateHz)
{
    const double omega = 2.0 * std::numbers::pi * freqHz / sampleRateHz;
    std::complex<double> sum = 0.0;
    std::complex<double> weighted = 0.0;
    for (std::size_t n = 0; n < taps.size(); ++n)
    {
        const std::complex<double> z = std::polar(1.0, -omega * static_cast<double>(n));
        sum += taps[n] * z;
        weighted += static_cast<double>(n) * taps[n] * z;
    }
    return (weighted / sum).real();
}

// The targets one resampling filter is designed to, and checked against.
struct FilterTargets
{
    const char* name;      // constant name in the generated header
    double sampleRateHz;   // host rate the filter runs at
    std::size_t tapCount;  // the last tap is always 0.0
    double head[6];        // the given first taps, kept exactly
    double tapSum;         // gain at 0 Hz
    double passbandEdgeHz; // flat to within passbandRippleDb up to here
    double passbandRippleDb;
    double minus3DbHz;     // where the gain is 3 dB below the gain at 0 Hz
    double stopbandEdgeHz; // at least stopbandAttenuationDb down from here to fs/2
    double stopbandAttenuationDb;
};

// The two resampling filters of the 88.2 and 96 kHz graphs.
inline constexpr FilterTargets kTargets88200 = {"kResamplerTaps88200",
                                                88200.0,
                                                56,
                                                {0.0022705994210659749, 0.017401312603798701,
                                                 0.06826290604344766, 0.17707035360201701,
                                                 0.33057493338508243, 0.45268785797053512},
                                                1.396915569971898,
                                                15000.0,
                                                0.25,
                                                17400.0,
                                                22000.0,
                                                90.0};

inline constexpr FilterTargets kTargets96000 = {"kResamplerTaps96000",
                                                96000.0,
                                                46,
                                                {0.0022352633328855281, 0.016891945331352791,
                                                 0.065675291314326173, 0.16968012198094251,
                                                 0.31739889156313439, 0.4393383975306801},
                                                1.43364384787702,
                                                15000.0,
                                                0.25,
                                                17750.0,
                                                23950.0,
                                                90.0};

} // namespace zvb::fir
