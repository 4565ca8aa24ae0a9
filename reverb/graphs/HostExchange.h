// The exchange of a graph's process entries with the host: the host's two channel buffers (float
// or double) on one side, the interleaved stereo chunks of "MemoryIO" on the other.
//
// In: a NaN or infinity from the host would circulate in the feedback network for good (and silence
// everything, dry signal included, at the output): it enters as 0.0; every other sample enters as
// its exact double value. Out: the host gets no NaN, infinity or denormal: the sample rounded to
// the host's type leaves as +0 unless it is a normal number.
//
// Four frames at a time in SSE2 lanes where the machine has them; every sample comes out exactly
// as the one-sample forms ToHost and FromHost give it.
// Threads: audio thread; noexcept, allocation-free.
#pragma once

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace h6k
{

template <class Sample> inline Sample ToHost(double x) noexcept
{
    const Sample s = static_cast<Sample>(x);
    return std::isnormal(s) ? s : Sample(0);
}

template <class Sample> inline double FromHost(Sample x) noexcept
{
    const double d = static_cast<double>(x);
    return std::isfinite(d) ? d : 0.0;
}

#if defined(__SSE2__)
namespace exchange
{
inline __m128d AbsMaskPd() noexcept
{
    return _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFFll));
}
inline __m128 AbsMaskPs() noexcept
{
    return _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
}
// x where it is finite, +0 elsewhere (a NaN compares false).
inline __m128d FiniteOrZero(__m128d x) noexcept
{
    const __m128d inf = _mm_set1_pd(HUGE_VAL);
    return _mm_and_pd(_mm_cmplt_pd(_mm_and_pd(x, AbsMaskPd()), inf), x);
}
// x where it is a normal number, +0 elsewhere.
inline __m128d NormalOrZero(__m128d x) noexcept
{
    const __m128d a = _mm_and_pd(x, AbsMaskPd());
    const __m128d normal =
        _mm_and_pd(_mm_cmpge_pd(a, _mm_set1_pd(0x1p-1022)), _mm_cmplt_pd(a, _mm_set1_pd(HUGE_VAL)));
    return _mm_and_pd(normal, x);
}
inline __m128 NormalOrZero(__m128 x) noexcept
{
    const __m128 a = _mm_and_ps(x, AbsMaskPs());
    const __m128 normal =
        _mm_and_ps(_mm_cmpge_ps(a, _mm_set1_ps(0x1p-126f)), _mm_cmplt_ps(a, _mm_set1_ps(HUGE_VALF)));
    return _mm_and_ps(normal, x);
}

// Four frames in: left and right as pairs of doubles (frames 0-1 and 2-3 of each).
inline void LoadFour(const float* p, __m128d& lo, __m128d& hi) noexcept
{
    const __m128 v = _mm_loadu_ps(p);
    lo = _mm_cvtps_pd(v);
    hi = _mm_cvtps_pd(_mm_movehl_ps(v, v));
}
inline void LoadFour(const double* p, __m128d& lo, __m128d& hi) noexcept
{
    lo = _mm_loadu_pd(p);
    hi = _mm_loadu_pd(p + 2);
}
// Four frames out, from pairs of doubles (frames 0-1 and 2-3 of one channel).
inline void StoreFour(float* p, __m128d lo, __m128d hi) noexcept
{
    const __m128 v = _mm_movelh_ps(_mm_cvtpd_ps(lo), _mm_cvtpd_ps(hi));
    _mm_storeu_ps(p, NormalOrZero(v));
}
inline void StoreFour(double* p, __m128d lo, __m128d hi) noexcept
{
    _mm_storeu_pd(p, NormalOrZero(lo));
    _mm_storeu_pd(p + 2, NormalOrZero(hi));
}
} // namespace exchange
#endif

// `frames` frames: host input frame j into chunkIn[2j], chunkIn[2j + 1] and chunkOut[2j],
// chunkOut[2j + 1] out to the host's frame j. A null channel pointer reads as silence on input and
// is skipped on output. Each frame's input is taken before its output is written, so the host may
// pass the same buffers both ways.
template <class Sample>
inline void ExchangeFrames(const Sample* inL, const Sample* inR, Sample* outL, Sample* outR, double* chunkIn,
                           const double* chunkOut, int frames) noexcept
{
    int j = 0;
#if defined(__SSE2__)
    if (inL != nullptr && inR != nullptr && outL != nullptr && outR != nullptr)
        for (; j + 4 <= frames; j += 4)
        {
            using namespace exchange;
            __m128d l01, l23, r01, r23;
            LoadFour(inL + j, l01, l23);
            LoadFour(inR + j, r01, r23);
            l01 = FiniteOrZero(l01);
            l23 = FiniteOrZero(l23);
            r01 = FiniteOrZero(r01);
            r23 = FiniteOrZero(r23);
            const __m128d f0 = _mm_loadu_pd(chunkOut + 2 * j);
            const __m128d f1 = _mm_loadu_pd(chunkOut + 2 * j + 2);
            const __m128d f2 = _mm_loadu_pd(chunkOut + 2 * j + 4);
            const __m128d f3 = _mm_loadu_pd(chunkOut + 2 * j + 6);
            _mm_storeu_pd(chunkIn + 2 * j, _mm_unpacklo_pd(l01, r01));
            _mm_storeu_pd(chunkIn + 2 * j + 2, _mm_unpackhi_pd(l01, r01));
            _mm_storeu_pd(chunkIn + 2 * j + 4, _mm_unpacklo_pd(l23, r23));
            _mm_storeu_pd(chunkIn + 2 * j + 6, _mm_unpackhi_pd(l23, r23));
            StoreFour(outL + j, _mm_unpacklo_pd(f0, f1), _mm_unpacklo_pd(f2, f3));
            StoreFour(outR + j, _mm_unpackhi_pd(f0, f1), _mm_unpackhi_pd(f2, f3));
        }
#endif
    for (; j < frames; ++j)
    {
        chunkIn[2 * j] = inL != nullptr ? FromHost(inL[j]) : 0.0;
        chunkIn[2 * j + 1] = inR != nullptr ? FromHost(inR[j]) : 0.0;
        if (outL != nullptr)
            outL[j] = ToHost<Sample>(chunkOut[2 * j]);
        if (outR != nullptr)
            outR[j] = ToHost<Sample>(chunkOut[2 * j + 1]);
    }
}

} // namespace h6k
