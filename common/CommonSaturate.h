#pragma once
// Sums and differences of 64-bit stream positions and offsets, clamped to the 64-bit range, so that
// no offset a caller passes can overflow a seek target (the target is clamped to the stream
// afterwards anyway).

#include <cstdint>
#include <limits>

inline int64_t CommonSaturatingAdd(int64_t a, int64_t b)
{
    int64_t sum;
    if (__builtin_add_overflow(a, b, &sum))
    {
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    }
    return sum;
}

inline int64_t CommonSaturatingSubtract(int64_t a, int64_t b)
{
    int64_t difference;
    if (__builtin_sub_overflow(a, b, &difference))
    {
        return b < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    }
    return difference;
}
