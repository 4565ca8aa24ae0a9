// Biquad cascades in direct form I with shared history, and the layouts of their coefficient data.
//
// Section b computes y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] - a1 y[n-1] - a2 y[n-2] (a0 is never
// read). One channel's state holds 2 x biquads + 2 values: entries 2b, 2b + 1 are the previous two
// inputs of section b, which are at once the previous two outputs of section b - 1; the last two
// hold the previous two outputs of the last section.
//
// Threads: ParseBiquadLayout runs in parameter handlers; BiquadCascadeStep and BiquadCascadeChunk
// are noexcept and allocation-free, for the audio thread.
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

// One section over a run of samples (see BiquadCascadeChunk); x(f) gives input f. Stores the
// section's input history back; returns its output history in y1, y2.
template <class Input>
inline void BiquadSectionChunk(const Input& x, double* out, int32_t outStride, int32_t frames, double* h,
                               const double (&c)[5], double& y1, double& y2) noexcept
{
    const double b0 = c[0], b1 = c[1], b2 = c[2], a1 = c[3], a2 = c[4];
    double x1 = h[0], x2 = h[1];
    y1 = h[2];
    y2 = h[3];
    for (int32_t f = 0; f < frames; ++f)
    {
        const double v = x(f);
        const double w = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = v;
        y2 = y1;
        y1 = w;
        out[f * outStride] = w;
    }
    h[0] = x1;
    h[1] = x2;
}

// A run of samples through a cascade of at least one section, with the results of one
// BiquadCascadeStep per sample as long as the coefficients hold still: input f is
// *in[f * inStride], output f goes to out[f * outStride]. The sections run one after another over
// the whole run, each on the previous one's output in `out`, so that a section's coefficients and
// history stay in registers.
template <class Coef>
inline void BiquadCascadeChunk(const double* const* in, int32_t inStride, double* out, int32_t outStride,
                               int32_t frames, double* s, int32_t biquads, const Coef& coef) noexcept
{
    double y1 = 0.0;
    double y2 = 0.0;
    for (int32_t b = 0; b < biquads; ++b)
    {
        const double c[5] = {coef(b, 0), coef(b, 1), coef(b, 2), coef(b, 4), coef(b, 5)};
        // A section's output history is the next section's input history, which that section
        // reads at its own start; so only the last section's is stored here.
        if (b == 0)
            BiquadSectionChunk([in, inStride](int32_t f) { return *in[f * inStride]; }, out, outStride,
                               frames, s, c, y1, y2);
        else
            BiquadSectionChunk([out, outStride](int32_t f) { return out[f * outStride]; }, out, outStride,
                               frames, s + 2 * b, c, y1, y2);
    }
    double* last = s + 2 * biquads;
    last[0] = y1;
    last[1] = y2;
}

} // namespace vx::dsp
