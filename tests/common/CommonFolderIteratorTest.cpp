/*
 * Runs StCommonFolderIterator over real folders built with TempFolder, covering empty and unusable
 * folders, filters by kind and type code, and a folder of sixty files. List drains an iterator by
 * pairing GetCurrent with Next and collects the names, while ConstructionCode turns the code
 * thrown by the constructor into a return value. In the flags argument 1 selects files, 2 folders
 * and 3 both.
 */
#include "common/CommonFolderIterator.h"
#include "platform/fs/FsPath.h"
#include "platform/fs/FsTypeStore.h"
#include "tests/support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>

namespace
{

using zvb::test::TempFolder;

CommonFileSpec Folder(const std::string& posix)
{
    CommonFileSpec fileSpec;
    fileSpec.SetPathText(zvb::fs::PosixToColon(posix).c_str());
    return fileSpec;
}

// Every name the iterator hands out, with a trailing '/' for folders.
std::multiset<std::string> List(const std::string& posix, int32_t flags, const CommonFileTypeList* filter)
{
    std::multiset<std::string> names;
    StCommonFolderIterator it(Folder(posix), flags, filter);
    CommonFileSpec fileSpec;
    // An empty folder ends the loop here, before the body runs; otherwise the break after Next
    // ends it.
    for (CommonResult r = it.GetCurrent(&fileSpec); r != kCommonErrNoMoreEntries; r = it.GetCurrent(&fileSpec))
    {
        EXPECT_EQ(r, kCommonOK);
        // IsFolder describes the current entry, so it has to be read before Next moves on.
        names.insert(std::string(fileSpec.GetName().GetCString()) + (it.IsFolder() ? "/" : ""));
        if (it.Next() == kCommonErrNoMoreEntries)
            break;
    }
    return names;
}

CommonResult ConstructionCode(const std::string& posix)
{
    try
    {
        StCommonFolderIterator it(Folder(posix), 3, nullptr);
    }
    catch (CommonResult code)
    {
        return code;
    }
    return kCommonOK;
}

} // namespace

TEST(StCommonFolderIterator, EmptyFolderAndBadFolders)
{
    TempFolder tmp;
    StCommonFolderIterator it(Folder(tmp.Path()), 3, nullptr);
    CommonFileSpec fileSpec;
    EXPECT_EQ(it.GetCurrent(&fileSpec), kCommonErrNoMoreEntries);
    EXPECT_EQ(it.Next(), kCommonErrNoMoreEntries);
    EXPECT_FALSE(it.IsFolder());

    zvb::test::WriteBytes(tmp.Sub("file"), "");
    EXPECT_EQ(ConstructionCode(tmp.Sub("file")), kCommonErrNoFolder);
    EXPECT_EQ(ConstructionCode(tmp.Sub("missing")), kCommonErrNoFolder);
    try
    {
        // A spec without a path gets its own code, distinct from the one for a path that is
        // missing or names a file.
        StCommonFolderIterator bad(CommonFileSpec(), 3, nullptr);
        ADD_FAILURE();
    }
    catch (CommonResult code)
    {
        EXPECT_EQ(code, kCommonErrInvalidFileSpec);
    }
}

TEST(StCommonFolderIterator, FiltersByKindAndType)
{
    TempFolder tmp;
    std::filesystem::create_directory(tmp.Sub("sub"));
    for (const char* name : {"Hall.zvb", "Room.ZVB", "dump.syx", "notes.txt", "typed", "plain"})
        zvb::test::WriteBytes(tmp.Sub(name), "x");
    // Hall.zvb is still expected under the ZVBp filter with this stored type, so its extension
    // decides. The other two stored types do count: "typed" has no extension, and notes.txt is
    // listed as SYSX.
    zvb::fs::SetItemTypes(tmp.Sub("Hall.zvb"), CommonFourCC("????").Word(), 0);
    zvb::fs::SetItemTypes(tmp.Sub("typed"), CommonFourCC("ZVBp").Word(), 0);
    zvb::fs::SetItemTypes(tmp.Sub("notes.txt"), CommonFourCC("SYSX").Word(), 0);
    std::filesystem::create_directory_symlink(tmp.Sub("sub"), tmp.Sub("link"));

    CommonFileTypeList presets(1, CommonFourCC("ZVBp"));
    EXPECT_EQ(List(tmp.Path(), 1, &presets), (std::multiset<std::string>{"Hall.zvb", "Room.ZVB", "typed"}));
    CommonFileTypeList dumps(1, CommonFourCC("SYSX"));
    // The type filter applies to files only, so the folder stays in the list.
    EXPECT_EQ(List(tmp.Path(), 3, &dumps), (std::multiset<std::string>{"dump.syx", "notes.txt", "sub/"}));
    EXPECT_EQ(List(tmp.Path(), 2, nullptr), (std::multiset<std::string>{"sub/"}));
    // Six files and "sub" make seven; the symbolic link to the folder is not listed.
    EXPECT_EQ(List(tmp.Path(), 3, nullptr).size(), 7u);
}

TEST(StCommonFolderIterator, ListsLargeFoldersAcrossBatchesAndStartsOver)
{
    TempFolder tmp;
    for (int i = 0; i < 60; ++i)
    {
        std::string name = "f";
        name += std::to_string(i);
        name += ".zvb";
        zvb::test::WriteBytes(tmp.Sub(name), "");
    }
    std::multiset<std::string> names = List(tmp.Path(), 1, nullptr);
    EXPECT_EQ(names.size(), 60u);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 60u);

    StCommonFolderIterator it(Folder(tmp.Path()), 1, nullptr);
    // Counting starts at 1 because a new iterator already stands on the first entry, leaving 59
    // successful Next calls.
    int count = 1;
    while (it.Next() == kCommonOK)
        ++count;
    EXPECT_EQ(count, 60);
    EXPECT_EQ(it.First(), kCommonOK);
    CommonFileSpec fileSpec;
    EXPECT_EQ(it.GetCurrent(&fileSpec), kCommonOK);
}
