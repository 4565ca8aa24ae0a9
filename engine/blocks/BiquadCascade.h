// Biquad cascades in direct form I with shared history, and the layouts of their coefficient data.
//
// Section b computes y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] - a1 y[n-1] - a2 y[n-2] (a0 is never
// read). One channel's state holds 2 x biquads + 2 values: entries 2b, 2b + 1 are the previous two
// inputs of section b, which are at once the previous two outputs of section b - 1; the last two
// hold the previous two outputs of the last section.
//
// Threads: ParseBiquadLayout runs in parameter handlers; BiquadCascadeStep, BiquadCascadeChunk and
// BiquadCascadeChunkPair are noexcept and allocation-free, for the audio thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/blocks/DoublePair.h"
#include "engine/blocks/DoubleQuad.h"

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

// The recursion of one section over a run, on doubles or on DoublePair lanes alike: x(f) gives
// input f, y(f, w) takes output f; x1, x2 (inputs) and y1, y2 (outputs) carry the history.
template <class V, class Input, class Output>
inline void BiquadSectionRun(const Input& x, const Output& y, int32_t frames, const V (&c)[5], V& x1, V& x2,
                             V& y1, V& y2) noexcept
{
    const V b0 = c[0], b1 = c[1], b2 = c[2], a1 = c[3], a2 = c[4];
    // Four frames a pass, so that the histories move on without copies; unrolled further, so that
    // the short runs of a half-rate block (16 frames) are one straight stretch.
    int32_t f = 0;
#pragma GCC unroll 4
    for (; f + 4 <= frames; f += 4)
    {
        const V v0 = x(f), v1 = x(f + 1), v2 = x(f + 2), v3 = x(f + 3);
        const V w0 = ((((b0 * v0 + b1 * x1) + b2 * x2) - a1 * y1) - a2 * y2);
        const V w1 = ((((b0 * v1 + b1 * v0) + b2 * x1) - a1 * w0) - a2 * y1);
        const V w2 = ((((b0 * v2 + b1 * v1) + b2 * v0) - a1 * w1) - a2 * w0);
        const V w3 = ((((b0 * v3 + b1 * v2) + b2 * v1) - a1 * w2) - a2 * w1);
        x2 = v2;
        x1 = v3;
        y2 = w2;
        y1 = w3;
        y(f, w0);
        y(f + 1, w1);
        y(f + 2, w2);
        y(f + 3, w3);
    }
    // The last frames % 4, bounded as such so that the compiler sees the run's limit.
    for (int32_t i = 0; i < (frames & 3); ++i, ++f)
    {
        const V v = x(f);
        const V w = (((b0 * v + b1 * x1) + b2 * x2) - a1 * y1) - a2 * y2;
        x2 = x1;
        x1 = v;
        y2 = y1;
        y1 = w;
        y(f, w);
    }
}

// One section over a run of samples (see BiquadCascadeChunk); x(f) gives input f. Stores the
// section's input history back; returns its output history in y1, y2.
template <class Input>
inline void BiquadSectionChunk(const Input& x, double* out, int32_t outStride, int32_t frames, double* h,
                               const double (&c)[5], double& y1, double& y2) noexcept
{
    double x1 = h[0], x2 = h[1];
    y1 = h[2];
    y2 = h[3];
    BiquadSectionRun(
        x, [out, outStride](int32_t f, double w) { out[f * outStride] = w; }, frames, c, x1, x2, y1, y2);
    h[0] = x1;
    h[1] = x2;
}

// A run of samples through a cascade of at least one section, with the results of one
// BiquadCascadeStep per sample as long as the coefficients hold still: x(f) gives input f, output
// f goes to out[f * outStride]. The sections run one after another over the whole run, each on
// the previous one's output in `out`, so that a section's coefficients and history stay in
// registers.
template <class Input, class Coef>
inline void BiquadCascadeChunk(const Input& x, double* out, int32_t outStride, int32_t frames, double* s,
                               int32_t biquads, const Coef& coef) noexcept
{
    double y1 = 0.0;
    double y2 = 0.0;
    for (int32_t b = 0; b < biquads; ++b)
    {
        const double c[5] = {coef(b, 0), coef(b, 1), coef(b, 2), coef(b, 4), coef(b, 5)};
        // A section's output history is the next section's input history, which that section
        // reads at its own start; so only the last section's is stored here.
        if (b == 0)
            BiquadSectionChunk(x, out, outStride, frames, s, c, y1, y2);
        else
            BiquadSectionChunk([out, outStride](int32_t f) { return out[f * outStride]; }, out, outStride,
                               frames, s + 2 * b, c, y1, y2);
    }
    double* last = s + 2 * biquads;
    last[0] = y1;
    last[1] = y2;
}

// One section of two cascades side by side over a run (see BiquadCascadeChunkPair): x(f) gives
// the pair of inputs f, y(f, w) takes the pair of outputs f. Stores each cascade's section input
// history back; returns the output histories in y1, y2.
template <class Input, class Output>
inline void BiquadSectionChunkPair(const Input& x, const Output& y, int32_t frames, double* hL, double* hR,
                                   const DoublePair (&c)[5], DoublePair& y1, DoublePair& y2) noexcept
{
    DoublePair x1 = DoublePair::Of(hL[0], hR[0]), x2 = DoublePair::Of(hL[1], hR[1]);
    y1 = DoublePair::Of(hL[2], hR[2]);
    y2 = DoublePair::Of(hL[3], hR[3]);
    BiquadSectionRun(x, y, frames, c, x1, x2, y1, y2);
    hL[0] = x1.Lane0();
    hR[0] = x1.Lane1();
    hL[1] = x2.Lane0();
    hR[1] = x2.Lane1();
}

// Frames a pair of cascades passes from one section to the next through a buffer at a time.
inline constexpr int32_t kBiquadPairRun = 32;

// body(n, xL, xR, oL, oR) for each stretch of a pair run through `biquads` sections, in order: n
// frames from the inputs at xL, xR to the outputs at oL, oR (with the run's strides). A single
// section needs no buffer between sections and takes the whole run as one stretch; more take at
// most kBiquadPairRun frames a stretch.
template <class Body>
inline void ForEachBiquadPairStretch(const double* inL, std::ptrdiff_t inLStride, const double* inR,
                                     std::ptrdiff_t inRStride, double* outL, std::ptrdiff_t outLStride,
                                     double* outR, std::ptrdiff_t outRStride, int32_t frames, int32_t biquads,
                                     const Body& body) noexcept
{
    if (biquads == 1)
    {
        body(frames, inL, inR, outL, outR);
        return;
    }
    for (int32_t start = 0; start < frames; start += kBiquadPairRun)
        body(frames - start < kBiquadPairRun ? frames - start : kBiquadPairRun, inL + start * inLStride,
             inR + start * inRStride, outL + start * outLStride, outR + start * outRStride);
}

// One section of two cascades over a run, four frames a pass: the input taps
// (b0 v + b1 x1) + b2 x2 of two frames of both cascades in one quad [left f, right f, left f + 1,
// right f + 1], the recursion (... - a1 y1) - a2 y2 one frame at a time on both lanes, each lane
// with BiquadCascadeStep's operations in its order. x4(f, v01, v23) gives the inputs of frames
// f .. f + 3 as two such quads, y4(f, w01, w23) takes the outputs alike; x1(f) and y1(f, w) do one
// frame's pair for the frames after the last whole four. hL, hR and y1, y2 as in
// BiquadSectionChunkPair.
template <class Input4, class Input1, class Output4, class Output1>
inline void BiquadSectionChunkQuad(const Input4& x4, const Input1& x1f, const Output4& y4, const Output1& y1f,
                                   int32_t frames, double* hL, double* hR, const double (&cL)[5],
                                   const double (&cR)[5], DoubleQuad::Half& y1, DoubleQuad::Half& y2) noexcept
{
    using Q = DoubleQuad;
    using H = DoubleQuad::Half;
    const Q b0 = Q::Of(cL[0], cR[0], cL[0], cR[0]), b1 = Q::Of(cL[1], cR[1], cL[1], cR[1]);
    const Q b2 = Q::Of(cL[2], cR[2], cL[2], cR[2]);
    const H a1 = {cL[3], cR[3]}, a2 = {cL[4], cR[4]};
    H x1 = {hL[0], hR[0]}, x2 = {hL[1], hR[1]};
    y1 = H{hL[2], hR[2]};
    y2 = H{hL[3], hR[3]};
    // Frames f and f + 1 from their inputs v and the inputs `before` of frames f - 2 and f - 1.
    auto twoFrames = [&](Q v, Q before) noexcept
    {
        const Q ff = (b0 * v + b1 * Q{__builtin_shufflevector(before.v, v.v, 2, 3, 4, 5)}) + b2 * before;
        const H w0 = (ff.Low() - a1 * y1) - a2 * y2;
        const H w1 = (ff.High() - a1 * w0) - a2 * y1;
        y2 = w0;
        y1 = w1;
        return Q{__builtin_shufflevector(w0, w1, 0, 1, 2, 3)};
    };
    int32_t f = 0;
    if (frames >= 4)
    {
        Q before = {__builtin_shufflevector(x2, x1, 0, 1, 2, 3)};
        for (; f + 4 <= frames; f += 4)
        {
            Q v01, v23;
            x4(f, v01, v23);
            const Q w01 = twoFrames(v01, before);
            const Q w23 = twoFrames(v23, v01);
            y4(f, w01, w23);
            before = v23;
        }
        x2 = before.Low();
        x1 = before.High();
    }
    // The last frames % 4, bounded as such so that the compiler sees the run buffer's limit.
    for (int32_t i = 0; i < (frames & 3); ++i, ++f)
    {
        const H v = x1f(f);
        const H w = (((b0.Low() * v + b1.Low() * x1) + b2.Low() * x2) - a1 * y1) - a2 * y2;
        x2 = x1;
        x1 = v;
        y2 = y1;
        y1 = w;
        y1f(f, w);
    }
    hL[0] = x1[0];
    hR[0] = x1[1];
    hL[1] = x2[0];
    hR[1] = x2[1];
}

// BiquadCascadeChunkPair with Lanes = 4, for code built for AVX2. Inputs and outputs that are
// one-sample runs on both sides load and store four frames at a time.
template <class CoefL, class CoefR>
inline void BiquadCascadeChunkQuad(const double* inL, std::ptrdiff_t inLStride, const double* inR,
                                   std::ptrdiff_t inRStride, double* outL, std::ptrdiff_t outLStride,
                                   double* outR, std::ptrdiff_t outRStride, int32_t frames, double* sL,
                                   double* sR, int32_t biquads, const CoefL& coefL,
                                   const CoefR& coefR) noexcept
{
    using Q = DoubleQuad;
    using H = DoubleQuad::Half;
    // Frame f of the run buffer at run[2 f] (left) and run[2 f + 1] (right).
    double run[2 * kBiquadPairRun];
    auto fromRun4 = [&run](int32_t f, Q& v01, Q& v23) noexcept
    {
        v01 = Q::Load(run + 2 * f);
        v23 = Q::Load(run + 2 * f + 4);
    };
    auto fromRun1 = [&run](int32_t f) noexcept
    {
        H v;
        __builtin_memcpy(&v, run + 2 * f, sizeof(H));
        return v;
    };
    auto toRun4 = [&run](int32_t f, Q w01, Q w23) noexcept
    {
        w01.Store(run + 2 * f);
        w23.Store(run + 2 * f + 4);
    };
    auto toRun1 = [&run](int32_t f, H w) noexcept { __builtin_memcpy(run + 2 * f, &w, sizeof(H)); };
    const bool onesIn = inLStride == 1 && inRStride == 1, onesOut = outLStride == 1 && outRStride == 1;
    auto stretch = [&](int32_t n, const double* xL, const double* xR, double* oL, double* oR) noexcept
    {
        auto in4 = [xL, inLStride, xR, inRStride](int32_t f, Q& v01, Q& v23) noexcept
        {
            v01 = Q::TwoFrames(xL + f * inLStride, inLStride, xR + f * inRStride, inRStride);
            v23 = Q::TwoFrames(xL + (f + 2) * inLStride, inLStride, xR + (f + 2) * inRStride, inRStride);
        };
        auto in1 = [xL, inLStride, xR, inRStride](int32_t f) noexcept {
            return H{xL[f * inLStride], xR[f * inRStride]};
        };
        auto out4 = [oL, outLStride, oR, outRStride](int32_t f, Q w01, Q w23) noexcept
        { Q::StoreFourFrames(w01, w23, oL + f * outLStride, outLStride, oR + f * outRStride, outRStride); };
        auto out1 = [oL, outLStride, oR, outRStride](int32_t f, H w) noexcept
        {
            oL[f * outLStride] = w[0];
            oR[f * outRStride] = w[1];
        };
        auto onesIn4 = [xL, xR](int32_t f, Q& v01, Q& v23) noexcept
        { Q::LoadFourFrames(xL + f, xR + f, v01, v23); };
        auto onesOut4 = [oL, oR](int32_t f, Q w01, Q w23) noexcept
        { Q::StoreFourFrames(w01, w23, oL + f, oR + f); };
        H y1 = {0.0, 0.0}, y2 = {0.0, 0.0};
        for (int32_t b = 0; b < biquads; ++b)
        {
            double cL[5], cR[5];
            for (int32_t i = 0; i < 5; ++i)
            {
                const int32_t k = i < 3 ? i : i + 1; // a0 is never read
                cL[i] = coefL(b, k);
                cR[i] = coefR(b, k);
            }
            double* const hL = sL + 2 * b;
            double* const hR = sR + 2 * b;
            const bool first = b == 0, last = b == biquads - 1;
            if (first && last && onesIn && onesOut)
                BiquadSectionChunkQuad(onesIn4, in1, onesOut4, out1, n, hL, hR, cL, cR, y1, y2);
            else if (first && last)
                BiquadSectionChunkQuad(in4, in1, out4, out1, n, hL, hR, cL, cR, y1, y2);
            else if (first)
                BiquadSectionChunkQuad(in4, in1, toRun4, toRun1, n, hL, hR, cL, cR, y1, y2);
            else if (last)
                BiquadSectionChunkQuad(fromRun4, fromRun1, out4, out1, n, hL, hR, cL, cR, y1, y2);
            else
                BiquadSectionChunkQuad(fromRun4, fromRun1, toRun4, toRun1, n, hL, hR, cL, cR, y1, y2);
        }
        sL[2 * biquads] = y1[0];
        sR[2 * biquads] = y1[1];
        sL[2 * biquads + 1] = y2[0];
        sR[2 * biquads + 1] = y2[1];
    };
    ForEachBiquadPairStretch(inL, inLStride, inR, inRStride, outL, outLStride, outR, outRStride, frames,
                             biquads, stretch);
}

// Two cascades with the same number of sections side by side, the left one in one lane and the
// right one in the other: the results of BiquadCascadeChunk on each (also when their coefficients
// differ). Input f of the left cascade is inL[f * inLStride], its output f goes to
// outL[f * outLStride], its state is sL and coefL its coefficients; likewise for the right one.
// A cascade of several sections passes each section's output to the next through a pair buffer,
// a stretch of at most kBiquadPairRun frames at a time. Lanes = 4 (for code built for AVX2) runs the
// input taps of two frames of both cascades in one DoubleQuad (see BiquadCascadeChunkQuad).
template <int Lanes = 2, class CoefL, class CoefR>
inline void BiquadCascadeChunkPair(const double* inL, std::ptrdiff_t inLStride, const double* inR,
                                   std::ptrdiff_t inRStride, double* outL, std::ptrdiff_t outLStride,
                                   double* outR, std::ptrdiff_t outRStride, int32_t frames, double* sL,
                                   double* sR, int32_t biquads, const CoefL& coefL,
                                   const CoefR& coefR) noexcept
{
    static_assert(Lanes == 2 || Lanes == 4);
    if constexpr (Lanes == 4)
    {
        BiquadCascadeChunkQuad(inL, inLStride, inR, inRStride, outL, outLStride, outR, outRStride, frames, sL,
                               sR, biquads, coefL, coefR);
        return;
    }
    DoublePair run[kBiquadPairRun];
    auto stretch = [&](int32_t n, const double* xL, const double* xR, double* oL, double* oR) noexcept
    {
        auto in = [xL, inLStride, xR, inRStride](int32_t f)
        { return DoublePair::LoadLanes(xL + f * inLStride, xR + f * inRStride); };
        auto out = [oL, outLStride, oR, outRStride](int32_t f, DoublePair w)
        { w.StoreLanes(oL + f * outLStride, oR + f * outRStride); };
        auto fromRun = [&run](int32_t f) { return run[f]; };
        auto toRun = [&run](int32_t f, DoublePair w) { run[f] = w; };
        DoublePair y1 = DoublePair::Same(0.0), y2 = DoublePair::Same(0.0);
        for (int32_t b = 0; b < biquads; ++b)
        {
            DoublePair c[5];
            for (int32_t i = 0; i < 5; ++i)
            {
                const int32_t k = i < 3 ? i : i + 1; // a0 is never read
                c[i] = DoublePair::Of(coefL(b, k), coefR(b, k));
            }
            const bool first = b == 0, last = b == biquads - 1;
            if (first && last)
                BiquadSectionChunkPair(in, out, n, sL, sR, c, y1, y2);
            else if (first)
                BiquadSectionChunkPair(in, toRun, n, sL, sR, c, y1, y2);
            else if (last)
                BiquadSectionChunkPair(fromRun, out, n, sL + 2 * b, sR + 2 * b, c, y1, y2);
            else
                BiquadSectionChunkPair(fromRun, toRun, n, sL + 2 * b, sR + 2 * b, c, y1, y2);
        }
        sL[2 * biquads] = y1.Lane0();
        sR[2 * biquads] = y1.Lane1();
        sL[2 * biquads + 1] = y2.Lane0();
        sR[2 * biquads + 1] = y2.Lane1();
    };
    ForEachBiquadPairStretch(inL, inLStride, inR, inRStride, outL, outLStride, outR, outRStride, frames,
                             biquads, stretch);
}

} // namespace vx::dsp
