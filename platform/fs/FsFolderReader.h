#pragma once
// Listing of one folder's direct entries, in batches.
//
// "." and ".." are never listed. Symbolic links are not followed into folders: a
// link to a folder (or a broken link) is left out, a link to a file lists as a file.
// Entries other than regular files and folders are left out. Entries come in the
// order the file system gives them. One reader is used by one thread at a time.

#include "platform/fs/FsError.h"

#include <cstddef>
#include <string>
#include <vector>

namespace zvb::fs
{

struct FsFolderEntry
{
    std::string posixName; // the name as the file system holds it
    bool isFolder = false;
};

class FsFolderReader
{
public:
    FsFolderReader() = default;
    ~FsFolderReader();
    FsFolderReader(const FsFolderReader&) = delete;
    FsFolderReader& operator=(const FsFolderReader&) = delete;

    // Opens the folder (closing one that is open).
    FsResult Open(const std::string& posixFolder);
    void Close();
    bool IsOpen() const { return m_dir != nullptr; }

    // Replaces entries with at most maxCount further entries. Gives 0 while the
    // folder may hold more, kFsNoMoreItems once its end was reached (entries may
    // still hold the last ones), or an error code.
    FsResult ReadBatch(std::size_t maxCount, std::vector<FsFolderEntry>& entries);

private:
    void* m_dir = nullptr; // DIR*
};

} // namespace zvb::fs
