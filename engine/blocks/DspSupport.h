// Shared limits and helpers of the DSP block library.
//
// Everything here may be called on any thread; nothing allocates except AllocateArray, which is
// called only from constructors and parameter handlers, never from a per-frame step.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace vx::dsp
{

// Largest line, tap, chunk or table size (in samples) a block accepts: 2^24 samples is about three
// minutes at 96 kHz, far beyond any reverb, and keeps every index and bias in 32-bit range.
inline constexpr double kMaxSamples = 16777216.0;

// True when x is a finite number in [lo, hi]. NaN fails every comparison and so is refused.
inline bool InRange(double x, double lo, double hi) noexcept
{
    return x >= lo && x <= hi;
}

// Truncation toward zero of a value already checked to lie within int32 range.
inline int32_t TruncToInt(double x) noexcept
{
    return static_cast<int32_t>(x);
}

// Truncation toward zero for values that may be anything: NaN gives 0, out-of-range values clamp
// to +-kMaxSamples. Used where a value cannot be refused (an audio input, a reset-time setting).
inline int32_t TruncClamped(double x) noexcept
{
    if (!(x == x))
        return 0;
    if (x > kMaxSamples)
        return static_cast<int32_t>(kMaxSamples);
    if (x < -kMaxSamples)
        return -static_cast<int32_t>(kMaxSamples);
    return static_cast<int32_t>(x);
}

// Whether two channels read as runs, frame f's samples at left[f x leftStride] and
// right[f x rightStride], lie side by side: each frame's right sample just after its left one, so
// that one pair load takes both.
inline bool SideBySide(const double* left, std::ptrdiff_t leftStride, const double* right,
                       std::ptrdiff_t rightStride) noexcept
{
    return right == left + 1 && rightStride == leftStride;
}

// Array of n value-initialised elements, or the text thrown when memory is not available, so that
// an allocation failure travels like every other engine failure (a C string).
template <class T> std::unique_ptr<T[]> AllocateArray(std::size_t n, const char* failureText)
{
    std::unique_ptr<T[]> p(new (std::nothrow) T[n > 0 ? n : 1]());
    if (!p)
        throw failureText;
    return p;
}

} // namespace vx::dsp
