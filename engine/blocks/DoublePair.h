// DoublePair: two doubles side by side, for chunk loops that run two independent samples (two
// frames, or two channels) through the same operations at once. Each operation is the plain IEEE
// operation on each lane, exactly as the scalar code does it: no fused multiply-add and no
// reassociation, so a loop written with pairs gives the scalar loop's results bit for bit.
//
// SSE2 on x86-64 (every x86-64 processor has it); two plain doubles elsewhere.
// Threads: values only; noexcept, allocation-free.
#pragma once

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vx::dsp
{

#if defined(__SSE2__)

struct DoublePair
{
    __m128d v;

    static DoublePair Same(double x) noexcept { return {_mm_set1_pd(x)}; }
    static DoublePair Of(double lane0, double lane1) noexcept { return {_mm_set_pd(lane1, lane0)}; }
    // p[0] and p[1].
    static DoublePair Load(const double* p) noexcept { return {_mm_loadu_pd(p)}; }
    // p[0] and p[1], p on a 16-byte boundary: the load may then fold into the operation that
    // takes the pair.
    static DoublePair LoadAligned(const double* p) noexcept { return {_mm_load_pd(p)}; }
    // p[0] and p[stride].
    static DoublePair Load(const double* p, std::ptrdiff_t stride) noexcept
    {
        return {_mm_loadh_pd(_mm_load_sd(p), p + stride)};
    }
    // *lane0p and *lane1p.
    static DoublePair LoadLanes(const double* lane0p, const double* lane1p) noexcept
    {
        return {_mm_loadh_pd(_mm_load_sd(lane0p), lane1p)};
    }
    void Store(double* p) const noexcept { _mm_storeu_pd(p, v); }
    void Store(double* p, std::ptrdiff_t stride) const noexcept
    {
        _mm_store_sd(p, v);
        _mm_storeh_pd(p + stride, v);
    }
    // *lane0p := lane 0, *lane1p := lane 1.
    void StoreLanes(double* lane0p, double* lane1p) const noexcept
    {
        _mm_store_sd(lane0p, v);
        _mm_storeh_pd(lane1p, v);
    }
    double Lane0() const noexcept { return _mm_cvtsd_f64(v); }
    double Lane1() const noexcept { return _mm_cvtsd_f64(_mm_unpackhi_pd(v, v)); }

    friend DoublePair operator+(DoublePair a, DoublePair b) noexcept { return {_mm_add_pd(a.v, b.v)}; }
    friend DoublePair operator-(DoublePair a, DoublePair b) noexcept { return {_mm_sub_pd(a.v, b.v)}; }
    friend DoublePair operator*(DoublePair a, DoublePair b) noexcept { return {_mm_mul_pd(a.v, b.v)}; }
};

#else

struct DoublePair
{
    double a, b;

    static DoublePair Same(double x) noexcept { return {x, x}; }
    static DoublePair Of(double lane0, double lane1) noexcept { return {lane0, lane1}; }
    static DoublePair Load(const double* p) noexcept { return {p[0], p[1]}; }
    static DoublePair LoadAligned(const double* p) noexcept { return {p[0], p[1]}; }
    static DoublePair Load(const double* p, std::ptrdiff_t stride) noexcept { return {p[0], p[stride]}; }
    static DoublePair LoadLanes(const double* lane0p, const double* lane1p) noexcept
    {
        return {*lane0p, *lane1p};
    }
    void Store(double* p) const noexcept
    {
        p[0] = a;
        p[1] = b;
    }
    void Store(double* p, std::ptrdiff_t stride) const noexcept
    {
        p[0] = a;
        p[stride] = b;
    }
    void StoreLanes(double* lane0p, double* lane1p) const noexcept
    {
        *lane0p = a;
        *lane1p = b;
    }
    double Lane0() const noexcept { return a; }
    double Lane1() const noexcept { return b; }

    friend DoublePair operator+(DoublePair x, DoublePair y) noexcept { return {x.a + y.a, x.b + y.b}; }
    friend DoublePair operator-(DoublePair x, DoublePair y) noexcept { return {x.a - y.a, x.b - y.b}; }
    friend DoublePair operator*(DoublePair x, DoublePair y) noexcept { return {x.a * y.a, x.b * y.b}; }
};

#endif

} // namespace vx::dsp
