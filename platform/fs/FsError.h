#pragma once
// Result codes of the operating-system layer.
//
// The utility library reports platform errors as 0x84000000 | (e & 0xFFFF), where e
// is the classic platform error value (fnfErr -43, dskFulErr -34, ...). POSIX errno
// values are first translated to those values so callers see the codes they expect.
// Any thread may call these functions.

#include <cstdint>

namespace zvb::fs
{

using FsResult = std::int32_t;

// Classic platform error values that the layer produces.
enum FsMacError : int
{
    kMacNoErr = 0,
    kMacDirFull = -33,
    kMacDiskFull = -34,
    kMacNoSuchVolume = -35,
    kMacIoError = -36,
    kMacBadName = -37,
    kMacFileNotOpen = -38,
    kMacEndOfFile = -39,
    kMacPositionError = -40,
    kMacTooManyOpen = -42,
    kMacFileNotFound = -43,
    kMacWriteProtected = -44,
    kMacFileLocked = -45,
    kMacFileBusy = -47,
    kMacDuplicateName = -48,
    kMacParamError = -50,
    kMacBadRefNum = -51,
    kMacPermission = -54,
    kMacMemFull = -108,
    kMacDirNotFound = -120,
    kMacNoMoreItems = -1417,
};

// 0x84000000 | (macErr & 0xFFFF); 0 stays 0.
FsResult CodeFromMacError(int macErr);

// The classic error value for a POSIX errno (unknown values give kMacIoError).
int MacErrorFromErrno(int err);

// CodeFromMacError(MacErrorFromErrno(err)); 0 stays 0.
FsResult CodeFromErrno(int err);

// 0x8400FFD9: fewer bytes read than asked.
inline constexpr FsResult kFsEndOfFile = static_cast<FsResult>(0x8400FFD9u);
// 0x8400FFD5: nothing exists at the path.
inline constexpr FsResult kFsNotFound = static_cast<FsResult>(0x8400FFD5u);
// 0x8400FFCE: a path that the layer refuses (an empty, "." or ".." component).
inline constexpr FsResult kFsBadPath = static_cast<FsResult>(0x8400FFCEu);
// 0x8400FA77: a folder listing has no further entries.
inline constexpr FsResult kFsNoMoreItems = static_cast<FsResult>(0x8400FA77u);

} // namespace zvb::fs
