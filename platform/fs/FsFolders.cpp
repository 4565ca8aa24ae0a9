/*
 * Picks a folder path from a domain and a kind, using environment variables with fixed or
 * home-based defaults, and creates it on request. FolderOf only works out text; FindFolder then
 * strips trailing slashes, looks at the disk and calls CreateFolderPath when asked. An empty
 * string stands for "no such folder" through all the helpers and becomes kFsNotFound at the end.
 */
#include "platform/fs/FsFolders.h"

#include "platform/fs/FsFile.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace zvb::fs
{

namespace
{

// An absolute value of the variable, or "" when it is unset, empty or relative.
std::string AbsoluteEnv(const char* name)
{
    // Testing the first character covers the empty value too, since that character is then the
    // terminating NUL.
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/')
        return {};
    return value;
}

// The first absolute entry of a ':'-separated list variable.
std::string FirstAbsoluteEntry(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr)
        return {};
    std::string list = value;
    std::size_t start = 0;
    while (start <= list.size())
    {
        std::size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        // Empty and relative entries are skipped, not treated as the end: "rel::/a:/b" gives "/a".
        std::string entry = list.substr(start, end - start);
        if (!entry.empty() && entry[0] == '/')
            return entry;
        // After the last entry start becomes list.size() + 1, which ends the loop.
        start = end + 1;
    }
    return {};
}

std::string HomeFolder()
{
    std::string home = AbsoluteEnv("HOME");
    if (!home.empty())
        return home;
    // getpwuid_r puts the strings that entry points to into this buffer, so it must live until
    // pw_dir has been copied into the returned string.
    std::vector<char> buffer(16384);
    struct passwd entry
    {
    };
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] == '/')
        return found->pw_dir;
    return {};
}

std::string UnderHome(const char* relative)
{
    std::string home = HomeFolder();
    if (home.empty())
        return {};
    return home + "/" + relative;
}

std::string StripTrailingSlashes(std::string path)
{
    // The size test keeps the root: "/a//" becomes "/a", but "/" stays as it is.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string FolderOf(FsDomain domain, FsFolderKind kind)
{
    std::string path;
    if (domain == FsDomain::User)
    {
        switch (kind)
        {
        case FsFolderKind::Preferences:
            path = AbsoluteEnv("XDG_CONFIG_HOME");
            return path.empty() ? UnderHome(".config") : path;
        case FsFolderKind::ApplicationSupport:
            path = AbsoluteEnv("XDG_DATA_HOME");
            return path.empty() ? UnderHome(".local/share") : path;
        case FsFolderKind::Documents:
            path = AbsoluteEnv("XDG_DOCUMENTS_DIR");
            return path.empty() ? UnderHome("Documents") : path;
        }
        return {};
    }
    switch (kind)
    {
    case FsFolderKind::Preferences:
        path = FirstAbsoluteEntry("XDG_CONFIG_DIRS");
        return path.empty() ? std::string("/etc/xdg") : path;
    case FsFolderKind::ApplicationSupport:
        path = FirstAbsoluteEntry("XDG_DATA_DIRS");
        return path.empty() ? std::string("/usr/local/share") : path;
    case FsFolderKind::Documents:
        return {};
    }
    return {};
}

} // namespace

FsResult CreateFolderPath(const std::string& posixFolder)
{
    FsItemInfo info;
    FsResult result = GetItemInfo(posixFolder, info);
    if (result != 0)
        return result;
    if (info.exists)
        return info.isFolder ? 0 : CodeFromMacError(kMacDirNotFound);
    std::size_t slash = posixFolder.find_last_of('/');
    // Parents are made first, because mkdir creates one level only. For "/a/b/c" with just "/a"
    // present, the calls go down to "/a", which exists, and then make "/a/b" and "/a/b/c" on the
    // way back. A slash at index 0 stops the descent at the root.
    if (slash != std::string::npos && slash > 0)
    {
        result = CreateFolderPath(posixFolder.substr(0, slash));
        if (result != 0)
            return result;
    }
    result = CreateFolder(posixFolder);
    // A trailing slash leads here as well: for "/a/b/" the recursive call makes "/a/b", and mkdir
    // then reports that it exists.
    if (result == CodeFromMacError(kMacDuplicateName))
        return 0; // made by somebody else meanwhile
    return result;
}

FsResult FindFolder(FsDomain domain, FsFolderKind kind, bool create, std::string& posixFolder)
{
    // Cleared first, so the output is empty after any failure and is set only once the folder is
    // known to exist.
    posixFolder.clear();
    std::string path = StripTrailingSlashes(FolderOf(domain, kind));
    // Reached for local Documents, and for user folders when neither the variable nor a home
    // folder gives an absolute path.
    if (path.empty())
        return kFsNotFound;
    FsItemInfo info;
    FsResult result = GetItemInfo(path, info);
    if (result != 0)
        return result;
    if (info.exists && !info.isFolder)
        return CodeFromMacError(kMacDirNotFound);
    if (!info.exists)
    {
        if (!create)
            return kFsNotFound;
        result = CreateFolderPath(path);
        if (result != 0)
            return result;
    }
    posixFolder = path;
    return 0;
}

} // namespace zvb::fs
