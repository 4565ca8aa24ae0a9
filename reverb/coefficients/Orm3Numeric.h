// Defined numeric conversions of the coefficient module. Every double-to-integer conversion of the
// module goes through these: NaN and out-of-range values map to the limits instead of being undefined.
#pragma once

#include <cstdint>

namespace Orm3Module
{

// Single-precision value of 2.26757e-5 (1/44100): scales the 44.1 kHz delays of the types to the core rate.
inline constexpr double kRateFactorScale = static_cast<double>(2.26757e-5f);

// Truncation toward zero into 32 bits; NaN and values below the range give the most negative integer,
// values above it the most positive.
constexpr std::int32_t TruncToInt32(double v)
{
    if (!(v > -2147483648.0))
        return INT32_MIN;
    if (v >= 2147483647.0)
        return INT32_MAX;
    return static_cast<std::int32_t>(v);
}

// Truncation toward zero into 16 bits, saturating; NaN gives -32768.
constexpr std::int16_t TruncToShort(double v)
{
    if (!(v > -32768.0))
        return INT16_MIN;
    if (v >= 32767.0)
        return INT16_MAX;
    return static_cast<std::int16_t>(v);
}

// v + 0.5 truncated into 16 bits (the module's rounding of curve-slot products).
constexpr std::int16_t RoundToShort(double v)
{
    return TruncToShort(v + 0.5);
}

// Factor that scales a 44.1 kHz sample count to the core rate (0.9999984 at 44100, 1.0884336 at 48000).
constexpr double RateFactor(double coreRate)
{
    return static_cast<double>(static_cast<float>(coreRate)) * kRateFactorScale;
}

// A type's delay (samples at 44.1 kHz) at the rate of `rateFactor`, limited to its line size.
constexpr std::int32_t ScaleDelay(std::int32_t delay, std::int32_t lineSize, double rateFactor)
{
    const std::int32_t q = TruncToShort((delay + 1) * rateFactor + 0.49);
    return q - 1 < lineSize ? q - 1 : lineSize;
}

} // namespace Orm3Module
