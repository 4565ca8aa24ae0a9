/*
 * Maps POSIX errno values to classic platform error numbers and packs those into 32-bit result
 * codes, with CodeFromErrno chaining the two steps.
 */
#include "platform/fs/FsError.h"

#include <cerrno>

namespace zvb::fs
{

FsResult CodeFromMacError(int macErr)
{
    // Zero returns early because packing it would give 0x84000000, which callers that compare with
    // 0 would take for a failure.
    if (macErr == 0)
        return 0;
    // The mask keeps the low 16 bits of the two's complement value: -43 is 0xFFFFFFD5, so the
    // result is 0x8400FFD5, the same value as kFsNotFound.
    return static_cast<FsResult>(0x84000000u | (static_cast<std::uint32_t>(macErr) & 0xFFFFu));
}

int MacErrorFromErrno(int err)
{
    switch (err)
    {
    case 0:
        return kMacNoErr;
    case ENOENT:
        return kMacFileNotFound;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return kMacDiskFull;
    case EACCES:
    case EPERM:
        return kMacPermission;
    case EROFS:
        return kMacWriteProtected;
    case EEXIST:
    case ENOTEMPTY:
        return kMacDuplicateName;
    case ENOTDIR:
        return kMacDirNotFound;
    case EISDIR:
    case EINVAL:
        return kMacParamError;
    case ENAMETOOLONG:
        return kMacBadName;
    case EMFILE:
    case ENFILE:
        return kMacTooManyOpen;
    case EBADF:
        return kMacBadRefNum;
    case EBUSY:
    case ETXTBSY:
        return kMacFileBusy;
    case ENOMEM:
        return kMacMemFull;
    case ENODEV:
    case ENXIO:
        return kMacNoSuchVolume;
    default:
        return kMacIoError;
    }
}

FsResult CodeFromErrno(int err)
{
    return CodeFromMacError(MacErrorFromErrno(err));
}

} // namespace zvb::fs
