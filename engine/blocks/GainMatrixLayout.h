// Gain matrix maths: how a "Matrix" value maps onto the gains of a block with I inputs and O
// outputs, and the mixing step. The gain from input i to output o is gain o x I + i.
//
// Threads: CheckGainMatrixShape runs in parameter handlers; MixFrame is noexcept and allocation-free.
#pragma once

#include "engine/blocks/DoublePair.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vx::dsp
{

// Checks the shape of a matrix value for I inputs and O outputs: null when it is accepted (then
// GainElementIndex tells which element feeds each gain), else the refusal text. A vector is allowed
// only for mono input or output and lists the gains in gain order; a 2-D value is O x I with the
// first index fastest.
const char* CheckGainMatrixShape(const std::vector<uint32_t>& dims, int32_t inputs, int32_t outputs) noexcept;

// The element of an accepted matrix value that feeds gain o x I + i.
inline uint32_t GainElementIndex(std::size_t dimCount, int32_t inputs, int32_t outputs, int32_t o,
                                 int32_t i) noexcept
{
    if (dimCount == 1)
        return static_cast<uint32_t>(o * inputs + i);
    return static_cast<uint32_t>(o + i * outputs);
}

// One frame: out(o) := sum over i in order of in(i) x gain(o x I + i), starting from 0.0.
template <class In, class Gain, class Out>
inline void MixFrame(int32_t inputs, int32_t outputs, const In& in, const Gain& gain, const Out& out) noexcept
{
    for (int32_t o = 0; o < outputs; ++o)
    {
        double acc = 0.0;
        for (int32_t i = 0; i < inputs; ++i)
            acc = acc + in(i)*gain(o * inputs + i);
        out(o, acc);
    }
}

// Frames 0 .. frames-1 of MixFrame for I inputs and O outputs with gains that stay fixed over the
// chunk: in[f x I + i] points at input i of frame f, out is interleaved (frame f, output o at
// f x O + o). Each frame gives exactly the sums of MixFrame.
template <int I, int O>
inline void MixChunk(const double* const* in, const double* gains, double* out, int frames) noexcept
{
    double g[I * O];
    for (int k = 0; k < I * O; ++k)
        g[k] = gains[k];
    for (int f = 0; f < frames; ++f)
    {
        for (int o = 0; o < O; ++o)
        {
            double acc = 0.0;
            for (int i = 0; i < I; ++i)
                acc = acc + *in[i] * g[o * I + i];
            out[o] = acc;
        }
        in += I;
        out += O;
    }
}

namespace detail
{
// Two frames of MixFrame side by side: frame f's input i at p[i][0], frame f + 1's at p[i][s[i]]
// (or p[i][1] when every input is Contiguous); output o of the two frames to y[o] and y[O + o].
template <int I, int O, bool Contiguous>
[[gnu::always_inline]] inline void MixPair(const double* const* p, const std::ptrdiff_t* s,
                                           const DoublePair* g, double* y) noexcept
{
    for (int o = 0; o < O; ++o)
    {
        DoublePair acc = DoublePair::Same(0.0);
        for (int i = 0; i < I; ++i)
        {
            const DoublePair x = Contiguous ? DoublePair::Load(p[i]) : DoublePair::Load(p[i], s[i]);
            acc = acc + x * g[o * I + i];
        }
        if constexpr (O == 1)
            acc.Store(y);
        else
            acc.Store(y + o, O);
    }
}

template <int I, int O, bool Contiguous>
[[gnu::always_inline]] inline void MixChunkRuns(const double* const* in, const std::ptrdiff_t* stride,
                                                const double* gains, double* out, int frames) noexcept
{
    DoublePair g[I * O];
    const double* p[I];
    std::ptrdiff_t s[I];
    std::ptrdiff_t step[I];
    for (int k = 0; k < I * O; ++k)
        g[k] = DoublePair::Same(gains[k]);
    for (int i = 0; i < I; ++i)
    {
        p[i] = in[i];
        s[i] = Contiguous ? 1 : stride[i];
        step[i] = 2 * s[i];
    }
    int f = 0;
    // Four frames a step as two pairs; the input pointers move on instead of being computed
    // from the frame, so that the loop has no index arithmetic per input.
    for (; f + 4 <= frames; f += 4)
    {
        MixPair<I, O, Contiguous>(p, s, g, out + f * O);
        for (int i = 0; i < I; ++i)
            p[i] += step[i];
        MixPair<I, O, Contiguous>(p, s, g, out + (f + 2) * O);
        for (int i = 0; i < I; ++i)
            p[i] += step[i];
    }
    if (f + 2 <= frames)
    {
        MixPair<I, O, Contiguous>(p, s, g, out + f * O);
        for (int i = 0; i < I; ++i)
            p[i] += step[i];
        f += 2;
    }
    if (f < frames)
        for (int o = 0; o < O; ++o)
        {
            double acc = 0.0;
            for (int i = 0; i < I; ++i)
                acc = acc + *p[i] * gains[o * I + i];
            out[f * O + o] = acc;
        }
}
} // namespace detail

// MixChunk with input i of frame f at in[i][f x stride[i]], each frame with exactly the sums of
// MixFrame: two frames side by side, with whole loads where every input is contiguous.
template <int I, int O>
[[gnu::always_inline]] inline void MixChunkStrided(const double* const* in, const std::ptrdiff_t* stride,
                                                   const double* gains, double* out, int frames) noexcept
{
    bool contiguous = true;
    for (int i = 0; i < I; ++i)
        contiguous = contiguous && stride[i] == 1;
    if (contiguous)
        detail::MixChunkRuns<I, O, true>(in, stride, gains, out, frames);
    else
        detail::MixChunkRuns<I, O, false>(in, stride, gains, out, frames);
}

} // namespace vx::dsp
