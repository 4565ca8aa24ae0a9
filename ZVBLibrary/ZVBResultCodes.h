#pragma once
// Result codes of the effect, its processing object and the entry (family 0x8016xxxx and the
// general codes they use).

#include "common/CommonResult.h"

namespace ZVBLibrary
{

// A request refused: no programs, a rate or block size the processing refused, a foreign
// exception, an engine that refused a graph or mode.
inline constexpr CommonResult kZVBErrFailed = CommonResultCode(0x80000001u);
// The chunk stream could not be made.
inline constexpr CommonResult kZVBErrSystemObject = kCommonErrSystemObject;
// A missing object: creator, processing object, program, parameter.
inline constexpr CommonResult kZVBErrMissing = kCommonErrNoMemory;
// The host answered version 0.
inline constexpr CommonResult kZVBErrHostVersion = CommonResultCode(0x80160000u);
// The bank, the processing object or its channel buffers could not be made.
inline constexpr CommonResult kZVBErrNotMade = CommonResultCode(0x80160001u);
// The processing object's gain and peak arrays could not be made.
inline constexpr CommonResult kZVBErrArrays = CommonResultCode(0x80160004u);
// A processing object is attached already.
inline constexpr CommonResult kZVBErrAttached = CommonResultCode(0x80160008u);

} // namespace ZVBLibrary
