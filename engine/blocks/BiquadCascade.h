// Biquad cascades in direct form I with shared history, and the layouts of their coefficient data.
//
// Section b computes y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] - a1 y[n-1] - a2 y[n-2] (a0 is never
// read). One channel's state holds 2 x biquads + 2 values: entries 2b, 2b + 1 are the previous two
// inputs of section b, which are at once the previous two outputs of section b - 1; the last two
// hold the previous two outputs of the last section.
//
// Threads: ParseBiquadLayout runs in parameter handlers; BiquadCascadeStep is noexcept and
// allocation-free, for the audio thread.
#pragma once

#include <cstdint>
#include <vector>

namespace vx::dsp
{

inline constexpr int32_t kBiquadCoefficients = 6; // b0, b1, b2, a0, a1, a2

// Shape of a coefficient value: {6} is one biquad of one channel, {B, 6} B biquads of one channel,
// {B, 6, C} B biquads of each of C channels.
struct BiquadLayout
{
    int32_t biquads = 0;
    int32_t channels = 0;
    int32_t dims = 0;

    // Element of coefficient k (0..5) of biquad b of channel c; the first index runs fastest.
    uint32_t ElementIndex(int32_t c, int32_t b, int32_t k) const noexcept
    {
        if (dims == 1)
            return static_cast<uint32_t>(k);
        return static_cast<uint32_t>(b + k * biquads + c * kBiquadCoefficients * biquads);
    }
};

// Fills the layout from the dimension list; returns the refusal text, or null when the shape is
// acceptable. A shape with no biquads or no channels is refused.
const char* ParseBiquadLayout(const std::vector<uint32_t>& dims, BiquadLayout& layout) noexcept;

// One sample through a cascade; coef(b, k) gives the current coefficient k of section b.
template <class Coef>
inline double BiquadCascadeStep(double v, double* s, int32_t biquads, const Coef& coef) noexcept
{
    for (int32_t b = 0; b < biquads; ++b)
    {
        double* h = s + 2 * b;
        const double w =
            coef(b, 0) * v + coef(b, 1) * h[0] + coef(b, 2) * h[1] - coef(b, 4) * h[2] - coef(b, 5) * h[3];
        h[1] = h[0];
        h[0] = v;
        v = w;
    }
    double* last = s + 2 * biquads;
    last[1] = last[0];
    last[0] = v;
    return v;
}

} // namespace vx::dsp
