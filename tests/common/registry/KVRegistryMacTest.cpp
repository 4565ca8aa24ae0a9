/*
 * Runs the store's LoadFile and SaveFile against the folders an XdgSandbox supplies, one file for
 * the user root and one for the local root. Tests usually save from one Store, then check the raw
 * bytes on disk or load them into another Store, so the files carry the state. The last argument
 * picks the form: 1 is text, 0 is binary. The failure cases check that neither the store nor an
 * earlier file changes when a call is refused.
 */
#include "common/registry/KVRegistryMac.h"
#include "common/CommonFileSpec.h"
#include "platform/fs/FsPath.h"
#include "tests/common/registry/RegistryTestSupport.h"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>

using zvb::test::ReadBytes;
using zvb::test::ScopedEnv;
using zvb::test::Store;
using zvb::test::WriteBytes;
using zvb::test::XdgSandbox;

namespace
{

const char* const kName = "KVPluginRegistry";

std::string UserFile(const XdgSandbox& sandbox)
{
    return sandbox.UserPrefs() + "/" + kName;
}

std::string LocalFile(const XdgSandbox& sandbox)
{
    return sandbox.LocalPrefs() + "/" + kName;
}

// Counts regular files directly inside the folder, without descending. The folder has to exist,
// because this directory_iterator constructor throws otherwise.
size_t FilesIn(const std::string& folder)
{
    size_t n = 0;
    for (auto& entry : std::filesystem::directory_iterator(folder))
        n += entry.is_regular_file() ? 1 : 0;
    return n;
}

} // namespace

TEST(KVRegistryMac, LoadWithoutFilesKeepsBothRoots)
{
    XdgSandbox sandbox;
    Store store;
    store.SetFloat("InMemory", 1.0f);
    // With neither file present the load still succeeds, and the key held in memory survives.
    EXPECT_EQ(store.Access()->LoadFile(kName, 1), kCommonOK);
    EXPECT_EQ(store.Float("InMemory"), 1.0f);
    EXPECT_EQ(store.Count(kREGLocalRoot), 0);
}

TEST(KVRegistryMac, SaveWritesBothFilesAndLoadReadsThem)
{
    XdgSandbox sandbox;
    {
        Store store;
        store.SetFloat("Static/Public/Gain", 0.5f);
        store.Make("Machine", kREGTypeDefault, kREGLocalRoot);
        EXPECT_EQ(store.Access()->SaveFile(kName, 1), kCommonOK);
    }
    const std::string user = ReadBytes(UserFile(sandbox));
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(user.rfind("////", 0), 0u);
    // Each level indents by two spaces; Gain is the third level, which gives six. The line ends in
    // a bare carriage return.
    EXPECT_NE(user.find("      VALUE \"0.500000\"\r"), std::string::npos);
    EXPECT_NE(ReadBytes(LocalFile(sandbox)).find("NAME \"Machine\""), std::string::npos);
    CommonFileSpec fileSpec;
    fileSpec.SetPathText(zvb::fs::PosixToColon(UserFile(sandbox)).c_str());
    EXPECT_EQ(fileSpec.GetFinderType(), CommonFourCC("TEXT"));
    EXPECT_EQ(FilesIn(sandbox.UserPrefs()), 1u) << "no temporary file is left behind";

    Store loaded;
    // Exists only in memory, so the load must drop it; looking up a missing key then gives NaN.
    loaded.SetFloat("Lost", 2.0f);
    EXPECT_EQ(loaded.Access()->LoadFile(kName, 1), kCommonOK);
    EXPECT_EQ(loaded.Float("Static/Public/Gain"), 0.5f);
    EXPECT_TRUE(std::isnan(loaded.Float("Lost"))) << "a root whose file exists is replaced";
    EXPECT_EQ(loaded.Count(kREGLocalRoot), 1);

    // Binary form through the same files; an older, longer file is replaced whole.
    WriteBytes(UserFile(sandbox), std::string(20000, 'x'));
    EXPECT_EQ(loaded.Access()->SaveFile(kName, 0), kCommonOK);
    EXPECT_EQ(ReadBytes(UserFile(sandbox)).substr(0, 8), "KREG0100");
    // Overwriting in place would leave 20000 bytes. By the record layout this tree needs 119: 12
    // for the file header, 24 for the root, 27 each for Static and Public, 29 for Gain.
    EXPECT_LT(ReadBytes(UserFile(sandbox)).size(), 200u);
    Store binary;
    EXPECT_EQ(binary.Access()->LoadFile(kName, 0), kCommonOK);
    EXPECT_EQ(binary.Float("Static/Public/Gain"), 0.5f);
}

TEST(KVRegistryMac, DamagedUserFileFailsAndTouchesNothing)
{
    XdgSandbox sandbox;
    {
        Store store;
        store.Make("Machine", kREGTypeDefault, kREGLocalRoot);
        ASSERT_EQ(store.Access()->SaveFile(kName, 1), kCommonOK);
    }
    // Header and structure are well formed; only the float text does not scan, so the failure
    // comes after parsing has begun.
    const std::string damaged = "KVREGBASE \"01.00\"\rTYPE \"KFlt\"\r{\rNAME \"G\"\rVALUE \"oops\"\r}\r";
    WriteBytes(UserFile(sandbox), damaged);
    Store store;
    store.SetFloat("Kept", 4.0f);
    EXPECT_EQ(store.Access()->LoadFile(kName, 1), kREGErrRead);
    EXPECT_EQ(store.Float("Kept"), 4.0f);
    EXPECT_EQ(store.Count(kREGLocalRoot), 0) << "the local file is not read after a failure";
    EXPECT_EQ(ReadBytes(UserFile(sandbox)), damaged);
}

TEST(KVRegistryMac, FailedSaveKeepsThePreviousFile)
{
    XdgSandbox sandbox;
    Store store;
    store.SetFloat("G", 1.0f);
    ASSERT_EQ(store.Access()->SaveFile(kName, 1), kCommonOK);
    const std::string before = ReadBytes(UserFile(sandbox));
    REGHandle s = store.Make("S", kREGTypeString);
    // A text line cannot carry 1020 characters of value, so the save fails because of the content
    // and not because of the disk.
    store->SetValue(s, std::string(1020, 'v').data(), 1020);
    EXPECT_EQ(store.Access()->SaveFile(kName, 1), kREGErrWrite);
    EXPECT_EQ(ReadBytes(UserFile(sandbox)), before);
    EXPECT_EQ(FilesIn(sandbox.UserPrefs()), 1u);

    // The machine-wide folder cannot be written: the user file is saved all the same.
    store->SetValue(s, "short", 5);
    {
        // No folder can exist beneath a regular file, so the local path is unusable. The block
        // limits this to one save.
        ScopedEnv blocked("XDG_CONFIG_DIRS", UserFile(sandbox) + "/below-a-file");
        EXPECT_LT(store.Access()->SaveFile(kName, 1), 0);
    }
    EXPECT_NE(ReadBytes(UserFile(sandbox)).find("VALUE \"short\""), std::string::npos);
}

TEST(KVRegistryMac, UnusableMachineFolderStillLoadsTheUserFile)
{
    XdgSandbox sandbox;
    {
        Store store;
        store.SetFloat("G", 0.25f);
        ASSERT_EQ(store.Access()->SaveFile(kName, 1), kCommonOK);
    }
    // Needs the user file saved above, since that file is what blocks the path. Unlike a save, a
    // load treats the unusable local folder as having nothing to read.
    ScopedEnv blocked("XDG_CONFIG_DIRS", UserFile(sandbox) + "/below-a-file");
    Store store;
    EXPECT_EQ(store.Access()->LoadFile(kName, 1), kCommonOK);
    EXPECT_EQ(store.Float("G"), 0.25f);
}

TEST(KVRegistryMac, FileNamesAreChecked)
{
    XdgSandbox sandbox;
    Store store;
    // 63 characters is the longest accepted name; 64 is refused below.
    const std::string longest(63, 'n');
    EXPECT_EQ(store.Access()->SaveFile(longest.c_str(), 1), kCommonOK);
    EXPECT_TRUE(std::filesystem::exists(sandbox.UserPrefs() + "/" + longest));
    EXPECT_EQ(store.Access()->LoadFile(longest.c_str(), 1), kCommonOK);
    const std::string tooLong(64, 'n');
    // The cast gives every list element the type const char*; a plain nullptr would stop the
    // loop's list type from being deduced.
    for (const char* bad : {tooLong.c_str(), "", "..", ".", "a:b", static_cast<const char*>(nullptr)})
    {
        EXPECT_EQ(store.Access()->SaveFile(bad, 1), kREGErrWrite) << (bad ? bad : "null");
        EXPECT_EQ(store.Access()->LoadFile(bad, 1), kREGErrRead) << (bad ? bad : "null");
    }
    EXPECT_FALSE(std::filesystem::exists(sandbox.UserPrefs() + "/" + tooLong));
}

TEST(KVRegistryMac, UserFolderThatCannotBeHad)
{
    XdgSandbox sandbox;
    // An ordinary file occupies the folder's path. This is an error even for loading, whereas a
    // merely absent file is not.
    WriteBytes(sandbox.UserPrefs(), "a file where the folder belongs");
    Store store;
    EXPECT_EQ(store.Access()->LoadFile(kName, 1), kREGErrRead);
    EXPECT_EQ(store.Access()->SaveFile(kName, 1), kREGErrWrite);
}
