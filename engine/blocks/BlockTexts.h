// Failure texts that several block classes share, and the small value checks behind them.
// Handlers run on the controlling thread or on the audio thread between two chunks.
#pragma once

#include "engine/VXData.h"

#include <cmath>
#include <cstdint>

namespace vx::blocks
{

inline constexpr const char* kDataTypeMismatch = "Data type mismatch.";
inline constexpr const char* kChannelsDiffer = "The number of input and output channels must be the same.";

// Type REAL with at least `minElements` elements.
inline bool IsReal(const VXData& value, uint32_t minElements = 1)
{
    return value.GetType() == VXData::REAL && value.GetElementCount() >= minElements;
}

// Type STRING with at least one element.
inline bool IsText(const VXData& value)
{
    return value.GetType() == VXData::STRING && value.GetElementCount() >= 1;
}

// Every element of a REAL value is finite.
inline bool AllFinite(const VXData& value)
{
    const double* x = value.GetRealArray();
    for (uint32_t i = 0; i < value.GetElementCount(); ++i)
        if (!std::isfinite(x[i]))
            return false;
    return true;
}

} // namespace vx::blocks

namespace vx::blocks
{

inline constexpr const char* kCoefficientsNotVector = "Coefficients must be a vector.";
inline constexpr const char* kCoefficientsEmpty = "Coefficients must hold at least one tap.";
inline constexpr const char* kCoefficientsNotFinite = "Coefficients must be finite numbers.";

// The checks of an FIR "Coefficients" value, or null when it is usable: REAL, one dimension, at
// least one and at most kMaxSamples finite taps.
inline const char* CheckFirTaps(const VXData& value)
{
    if (value.GetType() != VXData::REAL)
        return kDataTypeMismatch;
    if (value.GetDims().size() != 1)
        return kCoefficientsNotVector;
    if (value.GetElementCount() < 1 || value.GetElementCount() > 16777216u)
        return kCoefficientsEmpty;
    if (!AllFinite(value))
        return kCoefficientsNotFinite;
    return nullptr;
}

// A rate or size parameter: REAL, element 0 in [1, 2^24]; NaN and infinities fail.
inline bool IsCountInRange(const VXData& value)
{
    return IsReal(value) && value.GetRealValue() >= 1.0 && value.GetRealValue() <= 16777216.0;
}

} // namespace vx::blocks
