// DoubleQuad: four doubles side by side, for chunk loops that run four independent samples (four
// frames, or two frames of two channels) through the same operations at once. Like DoublePair,
// each operation is the plain IEEE operation on each lane, with no fused multiply-add and no
// reassociation, so a loop written with quads gives the scalar loop's results bit for bit.
//
// A GCC vector of four doubles: inside code built for the baseline x86-64 set it becomes two SSE2
// operations per operation, inside a function built for AVX2 (the graphs' second build of their
// schedule) one 256-bit operation. Loads and stores need no alignment.
// Threads: values only; noexcept, allocation-free.
#pragma once

#include <cstddef>

namespace vx::dsp
{

struct DoubleQuad
{
    typedef double Lanes __attribute__((vector_size(32)));
    // Two of the four lanes, as the plain GCC vector (one SSE2 register).
    typedef double Half __attribute__((vector_size(16)));
    Lanes v;

    static DoubleQuad Same(double x) noexcept { return {Lanes{x, x, x, x}}; }
    static DoubleQuad Of(double l0, double l1, double l2, double l3) noexcept
    {
        return {Lanes{l0, l1, l2, l3}};
    }
    static DoubleQuad Load(const double* p) noexcept
    {
        DoubleQuad q;
        __builtin_memcpy(&q.v, p, sizeof(Lanes));
        return q;
    }
    void Store(double* p) const noexcept { __builtin_memcpy(p, &v, sizeof(Lanes)); }
    double Lane(int i) const noexcept { return v[i]; }

    // Lanes 0 and 1; lanes 2 and 3.
    Half Low() const noexcept { return __builtin_shufflevector(v, v, 0, 1); }
    Half High() const noexcept { return __builtin_shufflevector(v, v, 2, 3); }
    // {lo0, lo1, hi0, hi1}.
    static DoubleQuad Join(Half lo, Half hi) noexcept
    {
        return {__builtin_shufflevector(lo, hi, 0, 1, 2, 3)};
    }

    // Two frames of a left and a right channel, [left 0, right 0, left 1, right 1]: frame f of the
    // left one at left[f * leftStride], likewise for the right one.
    static DoubleQuad TwoFrames(const double* left, std::ptrdiff_t leftStride, const double* right,
                                std::ptrdiff_t rightStride) noexcept
    {
        return Of(left[0], right[0], left[leftStride], right[rightStride]);
    }
    // Four frames of two one-sample runs, left[0 .. 3] and right[0 .. 3], as two TwoFrames quads
    // (frames 0, 1 and 2, 3). Through [left 0, right 0, left 2, right 2] and [left 1, right 1,
    // left 3, right 3], which are one shuffle within each half apart from both runs.
    static void LoadFourFrames(const double* left, const double* right, DoubleQuad& f01,
                               DoubleQuad& f23) noexcept
    {
        const DoubleQuad l = Load(left), r = Load(right);
        const Lanes even = __builtin_shufflevector(l.v, r.v, 0, 4, 2, 6);
        const Lanes odd = __builtin_shufflevector(l.v, r.v, 1, 5, 3, 7);
        f01 = {__builtin_shufflevector(even, odd, 0, 1, 4, 5)};
        f23 = {__builtin_shufflevector(even, odd, 2, 3, 6, 7)};
    }
    // Four frames held as two TwoFrames quads (frames 0, 1 and 2, 3) back to the two channels.
    static void StoreFourFrames(DoubleQuad f01, DoubleQuad f23, double* left, std::ptrdiff_t leftStride,
                                double* right, std::ptrdiff_t rightStride) noexcept
    {
        for (int i = 0; i < 2; ++i)
        {
            left[i * leftStride] = f01.Lane(2 * i);
            right[i * rightStride] = f01.Lane(2 * i + 1);
            left[(2 + i) * leftStride] = f23.Lane(2 * i);
            right[(2 + i) * rightStride] = f23.Lane(2 * i + 1);
        }
    }
    // The same for two one-sample runs: left[0 .. 3] and right[0 .. 3].
    static void StoreFourFrames(DoubleQuad f01, DoubleQuad f23, double* left, double* right) noexcept
    {
        DoubleQuad{__builtin_shufflevector(f01.v, f23.v, 0, 2, 4, 6)}.Store(left);
        DoubleQuad{__builtin_shufflevector(f01.v, f23.v, 1, 3, 5, 7)}.Store(right);
    }

    friend DoubleQuad operator+(DoubleQuad a, DoubleQuad b) noexcept { return {a.v + b.v}; }
    friend DoubleQuad operator-(DoubleQuad a, DoubleQuad b) noexcept { return {a.v - b.v}; }
    friend DoubleQuad operator*(DoubleQuad a, DoubleQuad b) noexcept { return {a.v * b.v}; }
};

} // namespace vx::dsp
