#pragma once
// Helpers of the binary key records: big-endian words, bounded reads and the boundary
// at which value operations turn thrown codes into results.

#include "common/CommonResult.h"
#include "common/CommonStream.h"
#include "common/registry/REGKey.h"

#include <cstdint>

namespace REGBinary
{

inline void PutBigEndian(unsigned char* out, uint32_t value, int bytes = 4)
{
    for (int i = 0; i < bytes; ++i)
        out[i] = static_cast<unsigned char>(value >> (8 * (bytes - 1 - i)));
}

inline uint32_t GetBigEndian(const unsigned char* in, int bytes = 4)
{
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | in[i];
    return value;
}

// Reads exactly n bytes of a record that still holds available bytes; anything short is
// a damaged record (kREGErrRead, thrown).
inline void ReadExact(CommonStreamWrapper& stream, void* buffer, uint32_t n, int64_t& available)
{
    if (static_cast<int64_t>(n) > available)
        CommonThrow(kREGErrRead);
    uint32_t done = 0;
    try
    {
        stream.Read(buffer, n, &done);
    }
    catch (CommonResult)
    {
        CommonThrow(kREGErrRead);
    }
    if (done != n)
        CommonThrow(kREGErrRead);
    available -= n;
}

inline uint32_t ReadBigEndian32(CommonStreamWrapper& stream, int64_t& available)
{
    unsigned char b[4];
    ReadExact(stream, b, 4, available);
    return GetBigEndian(b);
}

// Runs body: a thrown code is the result, any other failure kCommonErrNoMemory.
template <class F> CommonResult Guarded(F&& body)
{
    try
    {
        return body();
    }
    catch (CommonResult code)
    {
        return code;
    }
    catch (...)
    {
        return kCommonErrNoMemory;
    }
}

} // namespace REGBinary
