/*
 * Builds the chosen test signal as one channel of samples, its length rounded to the nearest whole
 * frame.
 */
#include "tools/reverb-render/TestSignals.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace zvb::render
{

std::vector<float> MakeSignal(Signal signal, double seconds, double sampleRateHz, std::uint32_t seed)
{
    const auto frames = static_cast<std::size_t>(std::llround(seconds * sampleRateHz));
    std::vector<float> out(frames, 0.0f);
    switch (signal)
    {
    case Signal::Impulse:
        if (!out.empty())
            out[0] = 1.0f;
        break;
    case Signal::Noise:
    {
        std::mt19937 rng(seed);
        // The standard deviation is the RMS: 10^(-12/20) is about 0.251. Full scale is thus nearly
        // four deviations out, and the clamp below touches few samples.
        std::normal_distribution<double> gauss(0.0, std::pow(10.0, -12.0 / 20.0));
        for (float& x : out)
            x = static_cast<float>(std::clamp(gauss(rng), -1.0, 1.0));
        break;
    }
    case Signal::Sweep:
    {
        const double f0 = 20.0;
        // Keeps the end below half the sample rate: at 44100 Hz the sweep stops at 19845 Hz, at
        // 48000 Hz it reaches 20000.
        const double f1 = std::min(20000.0, 0.45 * sampleRateHz);
        const double k = std::log(f1 / f0);
        for (std::size_t n = 0; n < frames; ++n)
        {
            const double t = static_cast<double>(n) / sampleRateHz;
            // The integral of 2 pi f0 e^(k t / seconds), so the frequency is f0 at the start and
            // reaches f1 at t = seconds.
            const double phase =
                2.0 * std::numbers::pi * f0 * seconds / k * (std::exp(t / seconds * k) - 1.0);
            out[n] = static_cast<float>(0.5 * std::sin(phase));
        }
        break;
    }
    }
    return out;
}

} // namespace zvb::render
