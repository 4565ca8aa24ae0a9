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

// MixChunk with input i of frame f at in[i][f x stride[i]]: two frames at a time, each with exactly
// the sums of MixFrame.
template <int I, int O>
inline void MixChunkStrided(const double* const* in, const std::ptrdiff_t* stride, const double* gains,
                            double* out, int frames) noexcept
{
    DoublePair g[I * O];
    for (int k = 0; k < I * O; ++k)
        g[k] = DoublePair::Same(gains[k]);
    int f = 0;
    for (; f + 1 < frames; f += 2)
        for (int o = 0; o < O; ++o)
        {
            DoublePair acc = DoublePair::Same(0.0);
            for (int i = 0; i < I; ++i)
                acc = acc + DoublePair::Load(in[i] + f * stride[i], stride[i]) * g[o * I + i];
            acc.Store(out + f * O + o, O);
        }
    for (; f < frames; ++f)
        for (int o = 0; o < O; ++o)
        {
            double acc = 0.0;
            for (int i = 0; i < I; ++i)
                acc = acc + in[i][f * stride[i]] * gains[o * I + i];
            out[f * O + o] = acc;
        }
}

} // namespace vx::dsp
