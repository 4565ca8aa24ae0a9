#pragma once
// Result codes of the utility library, the preferences store and the framework.
//
// A code is a signed 32-bit value: 0 success, positive success with a note, negative (high bit
// set) failure. Test for failure with CommonFailed (code < 0), never with != 0. Where an
// operation cannot return a code (constructors, the stream wrappers' Read and Write) it throws
// the code as a CommonResult (int32_t) with CommonThrow; catch it as CommonResult. A code is never
// carried in a 64-bit type, where 0x80000006 would read as a positive value, that is success.

#include <cstdint>

using CommonResult = int32_t;

constexpr CommonResult CommonResultCode(uint32_t bits)
{
    return static_cast<CommonResult>(bits);
}

constexpr bool CommonFailed(CommonResult code)
{
    return code < 0;
}

constexpr bool CommonSucceeded(CommonResult code)
{
    return code >= 0;
}

// A platform error value e (a negative 16-bit OS error, an errno mapped to one) as a code.
constexpr CommonResult CommonPlatformError(int32_t error)
{
    return error == 0 ? 0 : CommonResultCode(0x84000000u | (static_cast<uint32_t>(error) & 0xFFFFu));
}

// Throws the code as a CommonResult. Only for places that cannot return a code.
[[noreturn]] inline void CommonThrow(CommonResult code)
{
    throw code;
}

inline constexpr CommonResult kCommonOK = 0;

// General family 0x8000xxxx.
inline constexpr CommonResult kCommonErrUnexpected = CommonResultCode(0x80000000u); // not a code was caught
inline constexpr CommonResult kCommonErrChunkSearch =
    CommonResultCode(0x80000001u); // not a code, in FindChunk
inline constexpr CommonResult kCommonErrSystemObject =
    CommonResultCode(0x80000002u); // system object or buffer
inline constexpr CommonResult kCommonErrNoMemory =
    CommonResultCode(0x80000003u); // allocation, missing object
inline constexpr CommonResult kCommonErrOutOfRange =
    CommonResultCode(0x80000004u); // position/size; unknown id
inline constexpr CommonResult kCommonErrNotSupported =
    CommonResultCode(0x80000006u); // operation or interface
inline constexpr CommonResult kCommonErrAlreadyRegistered = CommonResultCode(0x80000007u);
inline constexpr CommonResult kCommonErrNotRegistered = CommonResultCode(0x80000008u);
inline constexpr CommonResult kCommonErrBadObject = CommonResultCode(0x8000000au); // given to a wrapper
inline constexpr CommonResult kCommonErrChunkNotFound = CommonResultCode(0x8000000cu);
inline constexpr CommonResult kCommonErrInvalidArgument = CommonResultCode(0x8000000du);
inline constexpr CommonResult kCommonErrExtensionNotRegistered = CommonResultCode(0x8000000eu);
inline constexpr CommonResult kCommonErrEndOfStream = CommonResultCode(0x80000015u);   // short read
inline constexpr CommonResult kCommonErrStreamFull = CommonResultCode(0x80000016u);    // short write
inline constexpr CommonResult kCommonErrNoMoreEntries = CommonResultCode(0x8000001fu); // end of iteration
inline constexpr CommonResult kCommonErrNoFolder = CommonResultCode(0x80000021u);
inline constexpr CommonResult kCommonErrConversion = CommonResultCode(0x80000026u); // text conversion

// Files family 0x8001xxxx.
inline constexpr CommonResult kCommonErrFileNotOpen = CommonResultCode(0x80010000u); // or creating it failed
inline constexpr CommonResult kCommonErrBadOpenMode = CommonResultCode(0x80010004u);
inline constexpr CommonResult kCommonErrCreateFolder = CommonResultCode(0x80010007u);
inline constexpr CommonResult kCommonErrFSSpec = CommonResultCode(0x80010009u); // old-style record
inline constexpr CommonResult kCommonErrInvalidFileSpec = CommonResultCode(0x8001000bu);
inline constexpr CommonResult kCommonErrIsFile = CommonResultCode(0x8001000cu); // folder needed
inline constexpr CommonResult kCommonErrParentNotFolder = CommonResultCode(0x8001000du);
inline constexpr CommonResult kCommonErrNothingAtPath = CommonResultCode(0x8001000eu);
inline constexpr CommonResult kCommonErrFileInTheWay = CommonResultCode(0x80010010u);
inline constexpr CommonResult kCommonErrBadMode = CommonResultCode(0x80010014u);
inline constexpr CommonResult kCommonErrNameToUnicode = CommonResultCode(0x80010016u);
inline constexpr CommonResult kCommonErrParentMissing = CommonResultCode(0x80010017u);
inline constexpr CommonResult kCommonErrCreateVolume = CommonResultCode(0x80010018u);

// Successes with a note, 0x2001xxxx.
inline constexpr CommonResult kCommonNoteTypeDiffers = CommonResultCode(0x20010002u);
inline constexpr CommonResult kCommonNoteFolderExists = CommonResultCode(0x20010004u);
inline constexpr CommonResult kCommonNoteHadExtension = CommonResultCode(0x20010005u);
