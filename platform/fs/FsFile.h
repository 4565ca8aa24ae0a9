#pragma once
// Items and open files of the operating-system layer, over POSIX calls.
//
// Paths here are POSIX paths (see FsPath.h for the colon form). Open files are plain
// file descriptors; -1 stands for "no file". Results are the codes of FsError.h.
// Every function may be called from any thread, but one descriptor is used by one
// thread at a time. None of them may run on the audio thread.

#include "platform/fs/FsError.h"

#include <cstdint>
#include <string>

namespace zvb::fs
{

struct FsItemInfo
{
    bool exists = false;
    bool isFolder = false;
    std::int64_t modifiedSeconds = 0; // content modification, seconds since 1970 (UTC)
    std::int32_t modifiedNanoseconds = 0;
};

// stat() of the path (symbolic links are followed). A missing item gives 0 with
// exists false; other failures give their code.
FsResult GetItemInfo(const std::string& posixPath, FsItemInfo& info);

// mkdir with permissions 0755. A folder that exists already gives the
// duplicate-name code.
FsResult CreateFolder(const std::string& posixPath);

// Creates an empty file (0644) where nothing exists yet.
FsResult CreateFile(const std::string& posixPath);

// Removes a file and forgets its type codes.
FsResult RemoveFile(const std::string& posixPath);

// rename() over an existing item, then fsync of the folder that holds the new name,
// so the replacement survives a crash. Type codes move with the file.
FsResult ReplaceFile(const std::string& fromPosixPath, const std::string& toPosixPath);

// Access asked for when a file is opened.
enum FsPermission : int
{
    kFsPermRead = 1,
    kFsPermWrite = 2,
    kFsPermReadWrite = 3,
    kFsPermSharedReadWrite = 4,
    kFsPermDenyWrite = 32,
};

// True when the permission allows writing (a missing file is then created).
bool PermissionWrites(int permission);

// Opens an existing file without truncating it; fd is -1 on failure.
FsResult OpenFork(const std::string& posixPath, int permission, int& fd);

// Reads count bytes at the current position; count returns what was read. Fewer
// bytes than asked give kFsEndOfFile.
FsResult ReadFork(int fd, void* buffer, std::uint32_t& count);

// Writes count bytes at the current position; count returns what was written.
FsResult WriteFork(int fd, const void* buffer, std::uint32_t& count);

FsResult GetForkPosition(int fd, std::int64_t& position);

// Moves to an absolute position: a negative one gives the position error and does
// not move; one beyond the end moves to the end and gives kFsEndOfFile.
FsResult SetForkPosition(int fd, std::int64_t position);

FsResult GetForkSize(int fd, std::int64_t& size);

// ftruncate; the position is left where it was.
FsResult SetForkSize(int fd, std::int64_t size);

// fsync, then close. The descriptor is closed even when the sync fails; the
// first failure is returned.
FsResult CloseFork(int fd);

} // namespace zvb::fs
