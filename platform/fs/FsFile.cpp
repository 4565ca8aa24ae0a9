/*
 * Wraps POSIX calls for items and open descriptors and turns their failures into FsResult codes.
 * The functions that create, remove or rename a file by path also update the type store once the
 * system call has succeeded, so the stored codes follow the files. OpenFork hands out a plain
 * descriptor that the fork functions work on and CloseFork syncs and closes. Reads and writes
 * share one loop, TransferAll, which differs for them only in the call made and the code for a
 * short transfer.
 */
#include "platform/fs/FsFile.h"

#include "platform/fs/FsTypeStore.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zvb::fs
{

namespace
{

std::string ParentOf(const std::string& posixPath)
{
    // Purely textual: "/a/b" gives "/a", "/a" gives "/" and "a" gives ".". A trailing slash would
    // count as the separator, so "/a/b/" gives "/a/b".
    std::size_t slash = posixPath.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return posixPath.substr(0, slash);
}

FsResult SyncFolder(const std::string& posixPath)
{
    int fd = ::open(posixPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return CodeFromErrno(errno);
    // The result is worked out before close(), which may overwrite errno.
    FsResult result = ::fsync(fd) == 0 ? 0 : CodeFromErrno(errno);
    ::close(fd);
    return result;
}

} // namespace

FsResult GetItemInfo(const std::string& posixPath, FsItemInfo& info)
{
    info = FsItemInfo{};
    struct stat st
    {
    };
    if (::stat(posixPath.c_str(), &st) != 0)
    {
        // ENOTDIR means that a component before the last is not a folder, so nothing can exist at
        // the path and it counts as missing, like ENOENT.
        if (errno == ENOENT || errno == ENOTDIR)
            return 0;
        return CodeFromErrno(errno);
    }
    info.exists = true;
    info.isFolder = S_ISDIR(st.st_mode);
    info.modifiedSeconds = static_cast<std::int64_t>(st.st_mtim.tv_sec);
    info.modifiedNanoseconds = static_cast<std::int32_t>(st.st_mtim.tv_nsec);
    return 0;
}

FsResult CreateFolder(const std::string& posixPath)
{
    return ::mkdir(posixPath.c_str(), 0755) == 0 ? 0 : CodeFromErrno(errno);
}

FsResult CreateFile(const std::string& posixPath)
{
    // O_EXCL makes the check and the creation one step: an existing item gives EEXIST, hence the
    // duplicate-name code, and its content stays untouched.
    int fd = ::open(posixPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return CodeFromErrno(errno);
    ::close(fd);
    // Types are stored by path, so an entry left from an earlier file of this name would otherwise
    // attach to the new one.
    ForgetItemTypes(posixPath);
    return 0;
}

FsResult RemoveFile(const std::string& posixPath)
{
    if (::unlink(posixPath.c_str()) != 0)
        return CodeFromErrno(errno);
    ForgetItemTypes(posixPath);
    return 0;
}

FsResult ReplaceFile(const std::string& fromPosixPath, const std::string& toPosixPath)
{
    if (::rename(fromPosixPath.c_str(), toPosixPath.c_str()) != 0)
        return CodeFromErrno(errno);
    MoveItemTypes(fromPosixPath, toPosixPath);
    // A failure here is returned although the rename has already taken place, so an error from
    // this function does not prove that the old file is still there.
    return SyncFolder(ParentOf(toPosixPath));
}

bool PermissionWrites(int permission)
{
    return permission == kFsPermWrite || permission == kFsPermReadWrite ||
           permission == kFsPermSharedReadWrite || permission == kFsPermDenyWrite;
}

FsResult OpenFork(const std::string& posixPath, int permission, int& fd)
{
    fd = -1;
    int flags = O_CLOEXEC;
    switch (permission)
    {
    case kFsPermRead:
        flags |= O_RDONLY;
        break;
    case kFsPermWrite:
        flags |= O_WRONLY; // never O_TRUNC: writing over a file keeps what lies beyond
        break;
    case kFsPermReadWrite:
    case kFsPermSharedReadWrite:
    case kFsPermDenyWrite:
        flags |= O_RDWR;
        break;
    default:
        return CodeFromMacError(kMacParamError);
    }
    int opened = ::open(posixPath.c_str(), flags);
    if (opened < 0)
        return CodeFromErrno(errno);
    struct stat st
    {
    };
    // open() accepts a folder for reading, so the kind is checked on the descriptor itself. fd
    // still holds -1 on this way out.
    if (::fstat(opened, &st) != 0 || S_ISDIR(st.st_mode))
    {
        // st starts zeroed, so after a failed fstat it does not look like a folder and errno is
        // used. The value is saved before close() can change it.
        int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(opened);
        return CodeFromErrno(err);
    }
    fd = opened;
    return 0;
}

namespace
{

// Repeats read() or write() until count bytes moved, the call moved nothing or it failed.
template <typename Bytes, typename Call>
FsResult TransferAll(Bytes* bytes, std::uint32_t& count, Call call, FsResult shortResult)
{
    // count is both input and output. With 100 bytes asked and calls that move 60, 30 and then 0,
    // count ends as 90 and shortResult is returned.
    std::uint32_t asked = count;
    std::uint32_t done = 0;
    while (done < asked)
    {
        ssize_t n = call(bytes + done, asked - done);
        if (n < 0)
        {
            // A signal interrupted the call before it moved anything, so the same range is tried
            // again.
            if (errno == EINTR)
                continue;
            // Bytes moved before the failure are still reported, since the file position has
            // advanced by them.
            count = done;
            return CodeFromErrno(errno);
        }
        if (n == 0)
            break;
        done += static_cast<std::uint32_t>(n);
    }
    count = done;
    return done < asked ? shortResult : 0;
}

} // namespace

FsResult ReadFork(int fd, void* buffer, std::uint32_t& count)
{
    return TransferAll(
        static_cast<unsigned char*>(buffer), count,
        [fd](unsigned char* at, std::uint32_t n) { return ::read(fd, at, n); }, kFsEndOfFile);
}

FsResult WriteFork(int fd, const void* buffer, std::uint32_t& count)
{
    // A write that moves nothing without an error ends the loop and is reported as a full disk.
    return TransferAll(
        static_cast<const unsigned char*>(buffer), count,
        [fd](const unsigned char* at, std::uint32_t n) { return ::write(fd, at, n); },
        CodeFromMacError(kMacDiskFull));
}

FsResult GetForkPosition(int fd, std::int64_t& position)
{
    // Seeking by 0 from the current position moves nothing and returns the offset.
    off_t at = ::lseek(fd, 0, SEEK_CUR);
    if (at < 0)
    {
        position = 0;
        return CodeFromErrno(errno);
    }
    position = static_cast<std::int64_t>(at);
    return 0;
}

FsResult GetForkSize(int fd, std::int64_t& size)
{
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0)
    {
        size = 0;
        return CodeFromErrno(errno);
    }
    size = static_cast<std::int64_t>(st.st_size);
    return 0;
}

FsResult SetForkPosition(int fd, std::int64_t position)
{
    if (position < 0)
        return CodeFromMacError(kMacPositionError);
    std::int64_t size = 0;
    FsResult result = GetForkSize(fd, size);
    if (result != 0)
        return result;
    // The move past the end is shortened, not refused: position 500 in a 200-byte file goes to 200
    // and gives kFsEndOfFile, so a nonzero result can still mean that the position changed.
    FsResult note = 0;
    if (position > size)
    {
        position = size;
        note = kFsEndOfFile;
    }
    if (::lseek(fd, static_cast<off_t>(position), SEEK_SET) < 0)
        return CodeFromErrno(errno);
    return note;
}

FsResult SetForkSize(int fd, std::int64_t size)
{
    if (size < 0)
        return CodeFromMacError(kMacPositionError);
    return ::ftruncate(fd, static_cast<off_t>(size)) == 0 ? 0 : CodeFromErrno(errno);
}

FsResult CloseFork(int fd)
{
    if (fd < 0)
        return CodeFromMacError(kMacBadRefNum);
    FsResult result = 0;
    // EINVAL and EROFS are what fsync gives for descriptors that do not support syncing, so they
    // do not count as a failed close.
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS)
        result = CodeFromErrno(errno);
    if (::close(fd) != 0 && result == 0)
        result = CodeFromErrno(errno);
    return result;
}

} // namespace zvb::fs
