/*
 * Checks the file layer from error codes and path forms up to file access, folder listing and the
 * standard folders. The error and path tests are pure conversions; the others work on real files
 * in a temporary folder, or in a sandbox that points the XDG variables at its own root. Calls
 * return 0 on success and hand results back through reference arguments, so many checks look at
 * both the code and what a failure left in the output. Within a test the steps build on each
 * other: later expectations depend on the files, positions and folders that earlier lines created.
 */
#include "platform/fs/FsError.h"
#include "platform/fs/FsFile.h"
#include "platform/fs/FsFolderReader.h"
#include "platform/fs/FsFolders.h"
#include "platform/fs/FsPath.h"
#include "platform/fs/FsTypeStore.h"
#include "tests/support/TempFolder.h"

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <unistd.h>

using namespace zvb::fs;
using zvb::test::ScopedEnv;
using zvb::test::TempFolder;
using zvb::test::XdgSandbox;

namespace
{

// Packs four characters with the first in the lowest byte: "TEXT" becomes 0x54584554. The array
// reference accepts only literals of four characters plus the NUL, and the uint8_t casts keep a
// negative char from spreading its sign into the higher bytes.
constexpr std::uint32_t Code(const char (&c)[5])
{
    return std::uint32_t(std::uint8_t(c[0])) | std::uint32_t(std::uint8_t(c[1])) << 8 |
           std::uint32_t(std::uint8_t(c[2])) << 16 | std::uint32_t(std::uint8_t(c[3])) << 24;
}

} // namespace

TEST(FsError, ErrnoMapsToPlatformCodes)
{
    struct Case
    {
        int err;
        std::uint32_t code;
    };
    // The low 16 bits hold a negative Mac error number: for ENOENT, 0xFFD5 is -43, file not found,
    // and for ENOSPC, 0xFFDE is -34, disk full.
    const Case cases[] = {{0, 0},
                          {ENOENT, 0x8400FFD5},
                          {ENOSPC, 0x8400FFDE},
                          {EACCES, 0x8400FFCA},
                          {EEXIST, 0x8400FFD0},
                          {ENOTDIR, 0x8400FF88},
                          {EIO, 0x8400FFDC}};
    for (const Case& c : cases)
        EXPECT_EQ(static_cast<std::uint32_t>(CodeFromErrno(c.err)), c.code) << "errno " << c.err;
    EXPECT_EQ(static_cast<std::uint32_t>(CodeFromMacError(kMacEndOfFile)), 0x8400FFD9u);
    // With the top bit set, an error code is negative when read as a signed result.
    EXPECT_LT(kFsEndOfFile, 0);
}

TEST(FsPath, ColonPathsMapToPosixAndBack)
{
    struct Case
    {
        const char* colon;
        const char* posix;
    };
    // The two separators trade places: a slash inside a colon name becomes a colon in the POSIX
    // name, so "tmp:A/B" stays two components. Only "." and ".." are special, so "..." and
    // ".hidden" pass as plain names.
    const Case cases[] = {{"a", "/a"},
                          {"a:b:c", "/a/b/c"},
                          {"Disk:Presets:Hall.zvb", "/Disk/Presets/Hall.zvb"},
                          {"tmp:A/B", "/tmp/A:B"},
                          {"tmp:...", "/tmp/..."},
                          {"tmp:.hidden", "/tmp/.hidden"}};
    for (const Case& c : cases)
    {
        std::string posix;
        ASSERT_TRUE(ColonToPosix(c.colon, posix)) << c.colon;
        EXPECT_EQ(posix, c.posix);
        EXPECT_EQ(PosixToColon(posix), c.colon);
    }
}

TEST(FsPath, RefusesComponentsThatClimb)
{
    // An empty component is refused wherever it stands, so "a::b" and "a:" fail just as "" does.
    // The output keeps its old value on every refusal.
    for (const char* bad : {"", ":", "..", ".", "a:..", "a:.:b", "a:..:etc:passwd", "a::b", "a:"})
    {
        std::string posix = "unchanged";
        EXPECT_FALSE(ColonToPosix(bad, posix)) << bad;
        EXPECT_EQ(posix, "unchanged");
    }
    std::string name;
    EXPECT_FALSE(ColonNameToPosix("..", name));
    // The slash turns into a colon, so "x/.." becomes the single file name "x:.." and cannot
    // climb, while a bare ".." is refused.
    EXPECT_TRUE(ColonNameToPosix("x/..", name));
    EXPECT_EQ(name, "x:..");
}

TEST(FsPath, PosixPathsAreResolvedLexically)
{
    // The root gives an empty colon path, which ColonToPosix refuses, so the root is the one path
    // here that does not go both ways.
    EXPECT_EQ(PosixToColon("/"), "");
    // Worked out from the text alone, without looking at the disk: "." is dropped, ".." cancels b,
    // and the last slash adds nothing, leaving a and c. A ".." at the root, as in the last line,
    // stays at the root.
    EXPECT_EQ(PosixToColon("/a/./b/../c/"), "a:c");
    EXPECT_EQ(PosixToColon("//a//b"), "a:b");
    EXPECT_EQ(PosixToColon("/../a"), "a");
}

TEST(FsFile, OpenReadWriteSizeAndClose)
{
    TempFolder tmp;
    std::string path = tmp.Sub("f.bin");
    int fd = -1;
    // Opening never creates the file: a missing one gives the ENOENT code and leaves fd at -1.
    EXPECT_EQ(OpenFork(path, kFsPermRead, fd), static_cast<FsResult>(0x8400FFD5u));
    EXPECT_EQ(fd, -1);
    ASSERT_EQ(CreateFile(path), 0);
    // Creation is exclusive, so a second call reports the existing file and does not replace it.
    EXPECT_EQ(CreateFile(path), CodeFromErrno(EEXIST));

    ASSERT_EQ(OpenFork(path, kFsPermWrite, fd), 0);
    // The count goes both ways: the bytes wanted on entry, the bytes done on return. It has to be
    // set again before each call.
    std::uint32_t n = 10;
    EXPECT_EQ(WriteFork(fd, "0123456789", n), 0);
    EXPECT_EQ(n, 10u);
    EXPECT_EQ(CloseFork(fd), 0);

    // Write permission does not truncate: writing 3 bytes keeps the other 7.
    ASSERT_EQ(OpenFork(path, kFsPermWrite, fd), 0);
    n = 3;
    EXPECT_EQ(WriteFork(fd, "abc", n), 0);
    EXPECT_EQ(CloseFork(fd), 0);
    EXPECT_EQ(zvb::test::ReadBytes(path), "abc3456789");

    ASSERT_EQ(OpenFork(path, kFsPermReadWrite, fd), 0);
    std::int64_t size = 0, pos = -1;
    EXPECT_EQ(GetForkSize(fd, size), 0);
    EXPECT_EQ(size, 10);
    EXPECT_EQ(SetForkPosition(fd, 6), 0);
    char buffer[16] = {};
    // From position 6 of 10 only 4 of the 8 bytes exist. The read reports end of file but still
    // delivers those 4, so a caller must look at n before dropping the data.
    n = 8;
    EXPECT_EQ(ReadFork(fd, buffer, n), kFsEndOfFile);
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(std::string(buffer, 4), "6789");
    // Seeking past the end is an error that still moves: the position stops at the file size, 10.
    // A negative position gets a different code.
    EXPECT_EQ(SetForkPosition(fd, 12), kFsEndOfFile);
    EXPECT_EQ(GetForkPosition(fd, pos), 0);
    EXPECT_EQ(pos, 10);
    EXPECT_EQ(SetForkPosition(fd, -1), CodeFromMacError(kMacPositionError));
    EXPECT_EQ(SetForkSize(fd, 4), 0);
    EXPECT_EQ(GetForkSize(fd, size), 0);
    EXPECT_EQ(size, 4);
    EXPECT_EQ(CloseFork(fd), 0);
    EXPECT_EQ(CloseFork(-1), CodeFromMacError(kMacBadRefNum));

    EXPECT_NE(OpenFork(tmp.Path(), kFsPermRead, fd), 0) << "a folder is no file";
    // fd still held the number of the fork closed above, so this shows that a failed open
    // overwrites it with -1.
    EXPECT_EQ(fd, -1);
    EXPECT_NE(OpenFork(path, 7, fd), 0);
}

TEST(FsFile, ItemInfoAndFolders)
{
    TempFolder tmp;
    FsItemInfo info;
    // A missing item is an answer, not an error: the call returns 0 with exists false, even when
    // the parent folder is missing too.
    EXPECT_EQ(GetItemInfo(tmp.Sub("none"), info), 0);
    EXPECT_FALSE(info.exists);
    EXPECT_EQ(GetItemInfo(tmp.Sub("none/deeper"), info), 0);
    EXPECT_FALSE(info.exists);
    EXPECT_EQ(CreateFolder(tmp.Sub("d")), 0);
    EXPECT_EQ(CreateFolder(tmp.Sub("d")), CodeFromErrno(EEXIST));
    // CreateFolder makes one level only and needs the parent to exist. CreateFolderPath below
    // makes every missing level and also succeeds when the whole path is already there.
    EXPECT_EQ(CreateFolder(tmp.Sub("x/y")), CodeFromErrno(ENOENT));
    EXPECT_EQ(GetItemInfo(tmp.Sub("d"), info), 0);
    EXPECT_TRUE(info.exists);
    EXPECT_TRUE(info.isFolder);
    // A loose bound that only shows a real time was filled in, not zero.
    EXPECT_GT(info.modifiedSeconds, 1000000000);
    EXPECT_EQ(CreateFolderPath(tmp.Sub("p/q/r")), 0);
    EXPECT_TRUE(std::filesystem::is_directory(tmp.Sub("p/q/r")));
    EXPECT_EQ(CreateFolderPath(tmp.Sub("p/q/r")), 0);
}

TEST(FsFile, ReplaceMovesContentAndTypes)
{
    TempFolder tmp;
    // The old content is longer than the new, so any bytes left over from it would show in the
    // comparison.
    zvb::test::WriteBytes(tmp.Sub("old"), "old content, longer");
    zvb::test::WriteBytes(tmp.Sub("new.tmp"), "new");
    // The types are set on the temporary file, because the replacement must carry them to the
    // final name along with the content.
    SetItemTypes(tmp.Sub("new.tmp"), Code("TEXT"), Code("ZVBh"));
    ASSERT_EQ(ReplaceFile(tmp.Sub("new.tmp"), tmp.Sub("old")), 0);
    EXPECT_EQ(zvb::test::ReadBytes(tmp.Sub("old")), "new");
    EXPECT_FALSE(std::filesystem::exists(tmp.Sub("new.tmp")));
    std::uint32_t type = 0, creator = 0;
    EXPECT_TRUE(GetItemTypes(tmp.Sub("old"), type, creator));
    EXPECT_EQ(type, Code("TEXT"));
    EXPECT_EQ(creator, Code("ZVBh"));
    EXPECT_FALSE(GetItemTypes(tmp.Sub("new.tmp"), type, creator));
    // A failed lookup zeroes its outputs, so the values read for "old" do not linger.
    EXPECT_EQ(type, 0u);
    EXPECT_EQ(RemoveFile(tmp.Sub("old")), 0);
    // Removing the file removes its types as well.
    EXPECT_FALSE(GetItemTypes(tmp.Sub("old"), type, creator));
    EXPECT_EQ(RemoveFile(tmp.Sub("old")), CodeFromErrno(ENOENT));
}

TEST(FsFolderReader, ListsInBatchesWithoutDotsOrFolderLinks)
{
    TempFolder tmp;
    std::filesystem::create_directories(tmp.Sub("dir/sub"));
    for (int i = 0; i < 60; ++i)
        zvb::test::WriteBytes(tmp.Sub("dir/f" + std::to_string(i)), "x");
    std::filesystem::create_directory_symlink(tmp.Sub("dir/sub"), tmp.Sub("dir/linkToSub"));
    // This link points back to an ancestor; a recursive walk that followed it would never end.
    std::filesystem::create_directory_symlink(tmp.Path(), tmp.Sub("dir/linkUp"));
    std::filesystem::create_symlink(tmp.Sub("dir/f0"), tmp.Sub("dir/linkToFile"));
    std::filesystem::create_symlink(tmp.Sub("missing"), tmp.Sub("dir/broken"));

    FsFolderReader reader;
    ASSERT_EQ(reader.Open(tmp.Sub("dir")), 0);
    std::vector<FsFolderEntry> batch;
    std::set<std::string> files, folders;
    std::vector<std::size_t> sizes;
    FsResult result = 0;
    while (result == 0)
    {
        // The batch is collected whatever the result is, since the call that ends the listing may
        // still carry entries. The 62 listed items are 60 files, one file link and one folder.
        result = reader.ReadBatch(28, batch);
        sizes.push_back(batch.size());
        for (const FsFolderEntry& e : batch)
            (e.isFolder ? folders : files).insert(e.posixName);
    }
    EXPECT_EQ(result, kFsNoMoreItems);
    // The broken link shows up in neither set, and the two links to folders are left out too.
    EXPECT_EQ(files.size(), 61u); // 60 files and the link to a file
    EXPECT_TRUE(files.count("linkToFile"));
    EXPECT_EQ(folders, std::set<std::string>{"sub"});
    // After two full batches of 28, 6 entries remain. How the end is reported is left open, so
    // only the first two sizes are fixed.
    ASSERT_GE(sizes.size(), 3u);
    EXPECT_EQ(sizes[0], 28u);
    EXPECT_EQ(sizes[1], 28u);

    EXPECT_NE(reader.Open(tmp.Sub("nothing")), 0);
    // The reader was open from the earlier listing; a failed Open must not leave it on the old
    // folder, and reading from it then fails.
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_NE(reader.ReadBatch(28, batch), 0);
}

TEST(FsFolders, DomainsFollowTheXdgVariables)
{
    XdgSandbox sandbox;
    const std::string& root = sandbox.Root().Path();
    struct Case
    {
        FsDomain domain;
        FsFolderKind kind;
        std::string expected;
    };
    const Case cases[] = {
        {FsDomain::User, FsFolderKind::Preferences, root + "/config"},
        {FsDomain::Local, FsFolderKind::Preferences, root + "/xdg-config"},
        {FsDomain::User, FsFolderKind::ApplicationSupport, root + "/data"},
        {FsDomain::Local, FsFolderKind::ApplicationSupport, root + "/xdg-data"},
        {FsDomain::User, FsFolderKind::Documents, root + "/docs"},
    };
    for (const Case& c : cases)
    {
        // Starting from "x" shows that a failed search clears the output. The same lookup then
        // creates the folder, and a third call finds it without being asked to create.
        std::string found = "x";
        EXPECT_EQ(FindFolder(c.domain, c.kind, false, found), kFsNotFound) << c.expected;
        EXPECT_EQ(found, "");
        ASSERT_EQ(FindFolder(c.domain, c.kind, true, found), 0) << c.expected;
        EXPECT_EQ(found, c.expected);
        EXPECT_TRUE(std::filesystem::is_directory(found));
        EXPECT_EQ(FindFolder(c.domain, c.kind, false, found), 0);
    }
    std::string found;
    // The Local domain has no Documents folder, so even a request to create one fails.
    EXPECT_EQ(FindFolder(FsDomain::Local, FsFolderKind::Documents, true, found), kFsNotFound);
}

TEST(FsFolders, DefaultsAndIgnoredValues)
{
    XdgSandbox sandbox;
    const std::string home = sandbox.Root().Sub("home");
    std::string found;
    {
        // Unset, relative and empty values are all ignored, and each falls back to its default
        // under the home folder.
        ScopedEnv unset("XDG_CONFIG_HOME", std::nullopt);
        ScopedEnv relative("XDG_DATA_HOME", "relative/data");
        ScopedEnv empty("XDG_DOCUMENTS_DIR", "");
        // This variable holds a list separated by colons: the relative entry is skipped, the next
        // one is used, and its trailing slash is dropped.
        ScopedEnv dirs("XDG_CONFIG_DIRS", "relative:" + sandbox.Root().Sub("second") + "/");
        ASSERT_EQ(FindFolder(FsDomain::User, FsFolderKind::Preferences, true, found), 0);
        EXPECT_EQ(found, home + "/.config");
        ASSERT_EQ(FindFolder(FsDomain::User, FsFolderKind::ApplicationSupport, true, found), 0);
        EXPECT_EQ(found, home + "/.local/share");
        ASSERT_EQ(FindFolder(FsDomain::User, FsFolderKind::Documents, true, found), 0);
        EXPECT_EQ(found, home + "/Documents");
        ASSERT_EQ(FindFolder(FsDomain::Local, FsFolderKind::Preferences, true, found), 0);
        EXPECT_EQ(found, sandbox.Root().Sub("second"));
    }
    {
        ScopedEnv unsetDirs("XDG_CONFIG_DIRS", std::nullopt);
        ScopedEnv unsetData("XDG_DATA_DIRS", std::nullopt);
        // These defaults are real system folders, so the expected result depends on the machine,
        // and create stays false to leave them alone.
        EXPECT_EQ(FindFolder(FsDomain::Local, FsFolderKind::Preferences, false, found) == 0,
                  std::filesystem::is_directory("/etc/xdg"));
        EXPECT_EQ(found, std::filesystem::is_directory("/etc/xdg") ? "/etc/xdg" : "");
        EXPECT_EQ(FindFolder(FsDomain::Local, FsFolderKind::ApplicationSupport, false, found) == 0,
                  std::filesystem::is_directory("/usr/local/share"));
        EXPECT_EQ(found, std::filesystem::is_directory("/usr/local/share") ? "/usr/local/share" : "");
    }
    // A file where the folder belongs.
    zvb::test::WriteBytes(sandbox.Root().Sub("config"), "not a folder");
    EXPECT_EQ(FindFolder(FsDomain::User, FsFolderKind::Preferences, true, found),
              CodeFromMacError(kMacDirNotFound));
}
