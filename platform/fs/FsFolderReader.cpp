/*
 * Walks one open directory stream and hands out its regular files and folders in batches. Open
 * starts the stream, each ReadBatch goes on where the last one stopped, and Close or the
 * destructor releases it.
 */
#include "platform/fs/FsFolderReader.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace zvb::fs
{

FsFolderReader::~FsFolderReader()
{
    Close();
}

FsResult FsFolderReader::Open(const std::string& posixFolder)
{
    Close();
    DIR* dir = ::opendir(posixFolder.c_str());
    if (dir == nullptr)
        return CodeFromErrno(errno);
    m_dir = dir;
    return 0;
}

void FsFolderReader::Close()
{
    if (m_dir != nullptr)
        ::closedir(static_cast<DIR*>(m_dir));
    m_dir = nullptr;
}

FsResult FsFolderReader::ReadBatch(std::size_t maxCount, std::vector<FsFolderEntry>& entries)
{
    entries.clear();
    if (m_dir == nullptr)
        return CodeFromMacError(kMacFileNotOpen);
    DIR* dir = static_cast<DIR*>(m_dir);
    int dirFd = ::dirfd(dir);
    while (entries.size() < maxCount)
    {
        // readdir returns null both at the end and on failure, and leaves errno alone at the end,
        // so clearing it first tells the two apart.
        errno = 0;
        struct dirent* entry = ::readdir(dir);
        if (entry == nullptr)
            return errno != 0 ? CodeFromErrno(errno) : kFsNoMoreItems;
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st
        {
        };
        // The link itself is examined first, so that a link to a folder is not mistaken for a
        // folder.
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue; // vanished meanwhile
        bool isFolder = S_ISDIR(st.st_mode);
        if (S_ISLNK(st.st_mode))
        {
            if (::fstatat(dirFd, entry->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode))
                continue;
            isFolder = false;
        }
        else if (!isFolder && !S_ISREG(st.st_mode))
            continue;
        entries.push_back(FsFolderEntry{std::move(name), isFolder});
    }
    // The batch is full. If it took exactly the last entry, the next call returns no entries and
    // kFsNoMoreItems.
    return 0;
}

} // namespace zvb::fs
