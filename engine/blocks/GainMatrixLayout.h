// Gain matrix maths: how a "Matrix" value maps onto the gains of a block with I inputs and O
// outputs, and the mixing step. The gain from input i to output o is gain o x I + i.
//
// Threads: CheckGainMatrixShape runs in parameter handlers; MixFrame is noexcept and allocation-free.
#pragma once

#include "engine/blocks/DoublePair.h"
#include "engine/blocks/DoubleQuad.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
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

// Input spacings packed four bits an input, input i's at bits 4i: the stride built into a kernel,
// or 0 where the kernel takes it at run time.
constexpr unsigned SpacingOf(unsigned spacing, int input) noexcept
{
    return (spacing >> (4 * input)) & 15u;
}

// Spacing 1 (contiguous) for each input whose bit is set in `mask`, the rest taken at run time.
constexpr unsigned ContiguousSpacing(unsigned mask) noexcept
{
    unsigned spacing = 0;
    for (int i = 0; i < 8; ++i)
        if (((mask >> i) & 1u) != 0)
            spacing |= 1u << (4 * i);
    return spacing;
}

namespace detail
{
// Lanes (2 or 4) frames of one input from x on: one whole load where the input is contiguous,
// else samples s apart.
template <int Lanes, bool Contiguous>
[[gnu::always_inline]] inline auto LoadFrames(const double* x, std::ptrdiff_t s) noexcept
{
    if constexpr (Lanes == 4)
    {
        if constexpr (Contiguous)
            return DoubleQuad::Load(x);
        else
            return DoubleQuad::Join(DoubleQuad::Half{x[0], x[s]}, DoubleQuad::Half{x[2 * s], x[3 * s]});
    }
    else if constexpr (Contiguous)
        return DoublePair::Load(x);
    else
        return DoublePair::Load(x, s);
}

// Lanes frames of MixFrame into one output: input by input in order, from 0.0.
template <int Lanes, unsigned Spacing, class V, int... I>
[[gnu::always_inline]] inline V MixLanes(const double* const* p, const std::ptrdiff_t* s, const V* g,
                                         std::integer_sequence<int, I...>) noexcept
{
    V acc = V::Same(0.0);
    ((acc = acc + LoadFrames<Lanes, SpacingOf(Spacing, I) == 1>(p[I], s[I]) * g[I]), ...);
    return acc;
}

// Frames of MixFrame into one output, Lanes (2 or 4) side by side: input i of frame f at
// in[i][f x s], s being SpacingOf(Spacing, i), or stride[i] where that is 0.
template <int Lanes, int I, unsigned Spacing>
[[gnu::always_inline]] inline void MixRunsToOne(const double* const* in, const std::ptrdiff_t* stride,
                                                const double* gains, double* out, int frames) noexcept
{
    static_assert(Lanes == 2 || Lanes == 4);
    constexpr auto inputs = std::make_integer_sequence<int, I>{};
    DoubleQuad g4[I];
    DoublePair g2[I];
    const double* p[I];
    std::ptrdiff_t s[I];
    for (int i = 0; i < I; ++i)
    {
        g4[i] = DoubleQuad::Same(gains[i]);
        g2[i] = DoublePair::Same(gains[i]);
        p[i] = in[i];
        s[i] = SpacingOf(Spacing, i) != 0 ? SpacingOf(Spacing, i) : stride[i];
    }
    // The input pointers move on instead of being computed from the frame, so that the loop has
    // no index arithmetic per input.
    const auto advance = [&p, &s](int n)
    {
        for (int i = 0; i < I; ++i)
            p[i] += n * s[i];
    };
    int f = 0;
    for (; f + 4 <= frames; f += 4)
    {
        if constexpr (Lanes == 4)
        {
            MixLanes<4, Spacing>(p, s, g4, inputs).Store(out + f);
            advance(4);
        }
        else
        {
            MixLanes<2, Spacing>(p, s, g2, inputs).Store(out + f);
            advance(2);
            MixLanes<2, Spacing>(p, s, g2, inputs).Store(out + f + 2);
            advance(2);
        }
    }
    if (f + 2 <= frames)
    {
        MixLanes<2, Spacing>(p, s, g2, inputs).Store(out + f);
        advance(2);
        f += 2;
    }
    if (f < frames)
    {
        double acc = 0.0;
        for (int i = 0; i < I; ++i)
            acc = acc + *p[i] * gains[i];
        out[f] = acc;
    }
}

// Two inputs mixed into two outputs that read them the other way round, each input loaded once:
// output A is MixFrame of (in[0], in[1]) with gains ga, output B of (in[1], in[0]) with gains gb.
// Lanes (2 or 4) frames side by side; the inputs spaced as in MixRunsToOne.
template <int Lanes, unsigned Spacing>
[[gnu::always_inline]] inline void MixSwappedRuns(const double* const* in, const std::ptrdiff_t* stride,
                                                  const double* ga, const double* gb, double* outA,
                                                  double* outB, int frames) noexcept
{
    static_assert(Lanes == 2 || Lanes == 4);
    constexpr unsigned k0 = SpacingOf(Spacing, 0), k1 = SpacingOf(Spacing, 1);
    constexpr bool c0 = k0 == 1, c1 = k1 == 1;
    const double* p0 = in[0];
    const double* p1 = in[1];
    const std::ptrdiff_t s0 = k0 != 0 ? k0 : stride[0], s1 = k1 != 0 ? k1 : stride[1];
    const auto mix = [&](auto lanes, int f)
    {
        constexpr int n = decltype(lanes)::value;
        using V = std::conditional_t<n == 4, DoubleQuad, DoublePair>;
        const V x0 = LoadFrames<n, c0>(p0, s0), x1 = LoadFrames<n, c1>(p1, s1);
        ((V::Same(0.0) + x0 * V::Same(ga[0])) + x1 * V::Same(ga[1])).Store(outA + f);
        ((V::Same(0.0) + x1 * V::Same(gb[0])) + x0 * V::Same(gb[1])).Store(outB + f);
        p0 += n * s0;
        p1 += n * s1;
    };
    int f = 0;
    for (; f + 4 <= frames; f += 4)
    {
        if constexpr (Lanes == 4)
            mix(std::integral_constant<int, 4>{}, f);
        else
        {
            mix(std::integral_constant<int, 2>{}, f);
            mix(std::integral_constant<int, 2>{}, f + 2);
        }
    }
    if (f + 2 <= frames)
    {
        mix(std::integral_constant<int, 2>{}, f);
        f += 2;
    }
    if (f < frames)
    {
        outA[f] = (0.0 + *p0 * ga[0]) + *p1 * ga[1];
        outB[f] = (0.0 + *p1 * gb[0]) + *p0 * gb[1];
    }
}

} // namespace detail

} // namespace vx::dsp
