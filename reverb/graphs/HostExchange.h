// The exchange of a graph's process entries with the host: the host's two channel buffers (float
// or double) on one side, the interleaved stereo chunks of "MemoryIO" on the other.
//
// In: a NaN or infinity from the host would circulate in the feedback network for good (and silence
// everything, dry signal included, at the output): it enters as 0.0; every other sample enters as
// its exact double value. Out: the host gets no NaN, infinity or denormal: the sample rounded to
// the host's type leaves as +0 unless it is a normal number.
//
// Four frames at a time in SSE2 lanes where the machine has them, and float channels eight at a
// time through ExchangeFramesAvx2 where the graph runs its AVX2 build; every sample comes out
// exactly as the one-sample forms ToHost and FromHost give it.
// Threads: audio thread; noexcept, allocation-free.
#pragma once

#include <cmath>
#include <cstdint>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#define ZVB_HOST_EXCHANGE_AVX2 1
#include <immintrin.h>
#else
#define ZVB_HOST_EXCHANGE_AVX2 0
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
// x where it is finite, +0 elsewhere; a float is finite exactly when its double is.
inline __m128 FiniteOrZero(__m128 x) noexcept
{
    return _mm_and_ps(_mm_cmplt_ps(_mm_and_ps(x, AbsMaskPs()), _mm_set1_ps(HUGE_VALF)), x);
}
// x where it is a normal number, +0 elsewhere. On the bits of |x| as an integer, the normal
// numbers are 2^23 .. 2^31 - 2^23 - 1: one exponent step more puts them above 2^24 - 1 and wraps
// the infinities and NaNs round to negative, so one signed compare tells them apart.
inline __m128 NormalOrZero(__m128 x) noexcept
{
    const __m128i a = _mm_and_si128(_mm_castps_si128(x), _mm_set1_epi32(0x7FFFFFFF));
    const __m128i normal =
        _mm_cmpgt_epi32(_mm_add_epi32(a, _mm_set1_epi32(0x00800000)), _mm_set1_epi32(0x00FFFFFF));
    return _mm_and_ps(_mm_castsi128_ps(normal), x);
}

// A chunk pair; on a 16-byte boundary (Aligned) the load folds into the operation that takes it.
template <bool Aligned> inline __m128d LoadChunk(const double* p) noexcept
{
    if constexpr (Aligned)
        return _mm_load_pd(p);
    else
        return _mm_loadu_pd(p);
}

// Four frames each way, from host frame 0 and chunk frame 0 on, every input read before any output
// is written. Float channels are checked, interleaved and rounded as floats: four samples an
// operation, and the chunk's stereo pairs widen or narrow in place. Aligned: chunkOut starts on a
// 16-byte boundary.
template <bool Aligned>
inline void ExchangeFour(const float* inL, const float* inR, float* outL, float* outR, double* chunkIn,
                         const double* chunkOut) noexcept
{
    const __m128 l = FiniteOrZero(_mm_loadu_ps(inL));
    const __m128 r = FiniteOrZero(_mm_loadu_ps(inR));
    const __m128 f01 = _mm_movelh_ps(_mm_cvtpd_ps(LoadChunk<Aligned>(chunkOut)),
                                     _mm_cvtpd_ps(LoadChunk<Aligned>(chunkOut + 2)));
    const __m128 f23 = _mm_movelh_ps(_mm_cvtpd_ps(LoadChunk<Aligned>(chunkOut + 4)),
                                     _mm_cvtpd_ps(LoadChunk<Aligned>(chunkOut + 6)));
    const __m128 lr01 = _mm_unpacklo_ps(l, r);
    const __m128 lr23 = _mm_unpackhi_ps(l, r);
    _mm_storeu_pd(chunkIn, _mm_cvtps_pd(lr01));
    _mm_storeu_pd(chunkIn + 2, _mm_cvtps_pd(_mm_movehl_ps(lr01, lr01)));
    _mm_storeu_pd(chunkIn + 4, _mm_cvtps_pd(lr23));
    _mm_storeu_pd(chunkIn + 6, _mm_cvtps_pd(_mm_movehl_ps(lr23, lr23)));
    _mm_storeu_ps(outL, NormalOrZero(_mm_shuffle_ps(f01, f23, _MM_SHUFFLE(2, 0, 2, 0))));
    _mm_storeu_ps(outR, NormalOrZero(_mm_shuffle_ps(f01, f23, _MM_SHUFFLE(3, 1, 3, 1))));
}
// Double channels: two frames a pair.
template <bool Aligned>
inline void ExchangeFour(const double* inL, const double* inR, double* outL, double* outR, double* chunkIn,
                         const double* chunkOut) noexcept
{
    const __m128d l01 = FiniteOrZero(_mm_loadu_pd(inL));
    const __m128d l23 = FiniteOrZero(_mm_loadu_pd(inL + 2));
    const __m128d r01 = FiniteOrZero(_mm_loadu_pd(inR));
    const __m128d r23 = FiniteOrZero(_mm_loadu_pd(inR + 2));
    const __m128d f0 = LoadChunk<Aligned>(chunkOut);
    const __m128d f1 = LoadChunk<Aligned>(chunkOut + 2);
    const __m128d f2 = LoadChunk<Aligned>(chunkOut + 4);
    const __m128d f3 = LoadChunk<Aligned>(chunkOut + 6);
    _mm_storeu_pd(chunkIn, _mm_unpacklo_pd(l01, r01));
    _mm_storeu_pd(chunkIn + 2, _mm_unpackhi_pd(l01, r01));
    _mm_storeu_pd(chunkIn + 4, _mm_unpacklo_pd(l23, r23));
    _mm_storeu_pd(chunkIn + 6, _mm_unpackhi_pd(l23, r23));
    _mm_storeu_pd(outL, NormalOrZero(_mm_unpacklo_pd(f0, f1)));
    _mm_storeu_pd(outL + 2, NormalOrZero(_mm_unpacklo_pd(f2, f3)));
    _mm_storeu_pd(outR, NormalOrZero(_mm_unpackhi_pd(f0, f1)));
    _mm_storeu_pd(outR + 2, NormalOrZero(_mm_unpackhi_pd(f2, f3)));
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
    {
        // The graph's chunks start on a 16-byte boundary, and so does every frame of them.
        if ((reinterpret_cast<std::uintptr_t>(chunkOut) & 15u) == 0)
            for (; j + 4 <= frames; j += 4)
                exchange::ExchangeFour<true>(inL + j, inR + j, outL + j, outR + j, chunkIn + 2 * j,
                                             chunkOut + 2 * j);
        else
            for (; j + 4 <= frames; j += 4)
                exchange::ExchangeFour<false>(inL + j, inR + j, outL + j, outR + j, chunkIn + 2 * j,
                                              chunkOut + 2 * j);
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

#if ZVB_HOST_EXCHANGE_AVX2
namespace exchange
{
__attribute__((target("avx2"))) inline __m256 FiniteOrZero(__m256 x) noexcept
{
    const __m256 a = _mm256_and_ps(x, _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF)));
    return _mm256_and_ps(_mm256_cmp_ps(a, _mm256_set1_ps(HUGE_VALF), _CMP_LT_OQ), x);
}
// As the four-lane form.
__attribute__((target("avx2"))) inline __m256 NormalOrZero(__m256 x) noexcept
{
    const __m256i a = _mm256_and_si256(_mm256_castps_si256(x), _mm256_set1_epi32(0x7FFFFFFF));
    const __m256i normal =
        _mm256_cmpgt_epi32(_mm256_add_epi32(a, _mm256_set1_epi32(0x00800000)), _mm256_set1_epi32(0x00FFFFFF));
    return _mm256_and_ps(_mm256_castsi256_ps(normal), x);
}
// Eight frames each way, as ExchangeFour: the 128-bit halves of the 256-bit float operations hold
// frames 0-3 and 4-7, and each chunk quad widens from or narrows to two stereo frames.
__attribute__((target("avx2"))) inline void ExchangeEight(const float* inL, const float* inR, float* outL,
                                                          float* outR, double* chunkIn,
                                                          const double* chunkOut) noexcept
{
    const __m256 l = FiniteOrZero(_mm256_loadu_ps(inL));
    const __m256 r = FiniteOrZero(_mm256_loadu_ps(inR));
    const __m256 f0145 =
        _mm256_insertf128_ps(_mm256_castps128_ps256(_mm256_cvtpd_ps(_mm256_loadu_pd(chunkOut))),
                             _mm256_cvtpd_ps(_mm256_loadu_pd(chunkOut + 8)), 1);
    const __m256 f2367 =
        _mm256_insertf128_ps(_mm256_castps128_ps256(_mm256_cvtpd_ps(_mm256_loadu_pd(chunkOut + 4))),
                             _mm256_cvtpd_ps(_mm256_loadu_pd(chunkOut + 12)), 1);
    const __m256 lr0145 = _mm256_unpacklo_ps(l, r);
    const __m256 lr2367 = _mm256_unpackhi_ps(l, r);
    _mm256_storeu_pd(chunkIn, _mm256_cvtps_pd(_mm256_castps256_ps128(lr0145)));
    _mm256_storeu_pd(chunkIn + 4, _mm256_cvtps_pd(_mm256_castps256_ps128(lr2367)));
    _mm256_storeu_pd(chunkIn + 8, _mm256_cvtps_pd(_mm256_extractf128_ps(lr0145, 1)));
    _mm256_storeu_pd(chunkIn + 12, _mm256_cvtps_pd(_mm256_extractf128_ps(lr2367, 1)));
    _mm256_storeu_ps(outL, NormalOrZero(_mm256_shuffle_ps(f0145, f2367, _MM_SHUFFLE(2, 0, 2, 0))));
    _mm256_storeu_ps(outR, NormalOrZero(_mm256_shuffle_ps(f0145, f2367, _MM_SHUFFLE(3, 1, 3, 1))));
}
} // namespace exchange

// ExchangeFrames of float channels, eight frames a step; only where the processor has AVX2.
__attribute__((target("avx2"))) inline void ExchangeFramesAvx2(const float* inL, const float* inR,
                                                               float* outL, float* outR, double* chunkIn,
                                                               const double* chunkOut, int frames) noexcept
{
    int j = 0;
    if (inL != nullptr && inR != nullptr && outL != nullptr && outR != nullptr)
        for (; j + 8 <= frames; j += 8)
            exchange::ExchangeEight(inL + j, inR + j, outL + j, outR + j, chunkIn + 2 * j, chunkOut + 2 * j);
    if (j == frames)
        return;
    const auto at = [j](auto* p) { return p != nullptr ? p + j : nullptr; };
    ExchangeFrames(at(inL), at(inR), at(outL), at(outR), chunkIn + 2 * j, chunkOut + 2 * j, frames - j);
}
#endif

// ExchangeFrames, or ExchangeFramesAvx2 for float channels when `avx2` (the graph runs its AVX2
// build, so the processor has it).
template <class Sample>
inline void ExchangeFramesOn(bool avx2, const Sample* inL, const Sample* inR, Sample* outL, Sample* outR,
                             double* chunkIn, const double* chunkOut, int frames) noexcept
{
#if ZVB_HOST_EXCHANGE_AVX2
    if constexpr (std::is_same_v<Sample, float>)
        if (avx2)
        {
            ExchangeFramesAvx2(inL, inR, outL, outR, chunkIn, chunkOut, frames);
            return;
        }
#endif
    ExchangeFrames(inL, inR, outL, outR, chunkIn, chunkOut, frames);
}

} // namespace h6k
