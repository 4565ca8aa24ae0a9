/*
 * Checks how preset folders are scanned, made, named and searched, against real files in a sandbox
 * of redirected XDG folders. A test plants its files first, then takes a handling from the fixture
 * and reads the outcome back as strings such as "user:Live/E.zvb", the domain followed by the path
 * below its Presets folder. The list is that of the last scan, so planting has to come before
 * RescanPresetFolders. The fixture holds one handling at a time, and a test that asks for a second
 * one loses the first. The failure cases change environment variables, permissions or the working
 * directory, so that a scan meets folders it cannot open or make.
 */
#include "ZVBLibrary/presets/ZVBPresetHandling.h"

#include "ZVBLibrary/ZVBAudioEffectX.h"
#include "ZVBLibrary/ZVBEmbeddedConfig.h"
#include "tests/ZVBLibrary/presets/PresetTestSupport.h"
#include "tests/platform/gui/ScriptedDialogsFixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ZVBLibrary;
using namespace ZVBTest;

namespace
{

constexpr CommonFourCC kPreset("ZVBp");
constexpr CommonFourCC kText("TEXT");

// Members are destroyed from the last to the first: the handling goes before the effect it was
// built on, and the sandbox goes last. Keep that order when adding members.
class ZVBPresetHandlingTest : public ScriptedDialogsTest
{
protected:
    ZVBPresetHandlingTest() { m_hosted.Start(); }

    // Stores the new handling in m_handling, which destroys the one before, so a reference from an
    // earlier call is dead afterwards. The layout is a local, and the pointer to it is good only
    // until this method returns.
    ZVBPresetHandling& Handling(const char* subPath = "Kvendal", int32_t sysExModel = 0)
    {
        ZVBPresetLayout layout = SubPathLayout(subPath);
        layout.word[kLayoutSysExModel] = sysExModel;
        m_handling = std::make_unique<ZVBPresetHandling>(&m_hosted.Effect(), &layout, nullptr);
        return *m_handling;
    }
    ZVBPresetHandling& Scanned()
    {
        ZVBPresetHandling& handling = Handling();
        handling.RescanPresetFolders();
        return handling;
    }
    // Takes the path in the form a program stores it, relative to a Presets folder and with colons
    // between the names: ":Live:A.zvb" stands for Live/A.zvb.
    void SetProgramPath(const std::string& path)
    {
        m_hosted.Effect().GetCurrentProgram()->SetFilePath(path.c_str());
    }

    PresetSandbox m_sandbox;
    HostedEffect m_hosted;
    std::unique_ptr<ZVBPresetHandling> m_handling;
};

} // namespace

TEST_F(ZVBPresetHandlingTest, ScansSubFoldersFirstAndSharedBeforeUser)
{
    PresetSandbox::Plant(m_sandbox.Shared("Live/A.zvb"));
    PresetSandbox::Plant(m_sandbox.Shared("B.zvb"));
    PresetSandbox::Plant(m_sandbox.User("C.zvb"));
    PresetSandbox::Plant(m_sandbox.User("Live/Deep/D.zvb"));
    PresetSandbox::Plant(m_sandbox.User("Live/E.zvb"));
    // Within a folder the sub-folders come before its own files, at each depth: Live/Deep/D, then
    // Live/E, then C. The shared tree is finished before the user's begins.
    EXPECT_EQ(m_sandbox.Listed(Scanned()),
              (std::vector<std::string>{"shared:Live/A.zvb", "shared:B.zvb", "user:Live/Deep/D.zvb",
                                        "user:Live/E.zvb", "user:C.zvb"}));
}

TEST_F(ZVBPresetHandlingTest, ListsFilesByTypeAndExtension)
{
    const struct
    {
        const char* name;
        CommonFourCC type;
        // The type and the last extension decide together. A ".zvb" file is listed with the preset
        // type, with TEXT or with no type, but the foreign type ABCD keeps it out. "Room.zvbx"
        // fails on its extension, while "Room.zvbx.zvb" passes because the last one counts, and
        // "UPPER.ZVB" passes because letter case does not.
        bool listed;
    } cases[] = {
        {"notes.txt", kText, false},
        {"x.zvb", kText, true},
        {"y.zvb", CommonFourCC("ABCD"), false},
        {"z.zvb", CommonFourCC(), true},
        {"w.zvb", kPreset, true},
        {"Room.zvbx", CommonFourCC(), false},
        {"Room.zvbx.zvb", kPreset, true},
        {"UPPER.ZVB", CommonFourCC(), true},
    };
    for (const auto& c : cases)
        PresetSandbox::Plant(m_sandbox.User(c.name), c.type);
    const std::vector<std::string> listed = m_sandbox.Listed(Scanned());
    for (const auto& c : cases)
    {
        const bool found =
            std::find(listed.begin(), listed.end(), std::string("user:") + c.name) != listed.end();
        EXPECT_EQ(found, c.listed) << c.name;
        zvb::fs::ForgetItemTypes(m_sandbox.User(c.name));
    }
}

TEST_F(ZVBPresetHandlingTest, OddTreesAreListedOrLeftOutWithoutThrowing)
{
    // The handling's own full paths use the colon as separator, so a colon inside a POSIX folder
    // name must not be taken for a folder boundary.
    PresetSandbox::Plant(m_sandbox.User("a:b/In Colon.zvb"));
    // 251 letters and the four of ".zvb" make 255 bytes, the longest name that common Linux file
    // systems take.
    PresetSandbox::Plant(m_sandbox.User(std::string(251, 'n') + ".zvb"));
    // These bytes are not valid UTF-8. The test asks just that the scan gets past them and makes
    // no demand on whether the two files are listed.
    PresetSandbox::Plant(m_sandbox.User("bad\xff\xfe/Inside.zvb"));
    PresetSandbox::Plant(m_sandbox.User("bad\xff.zvb"));
    // A pipe has the right extension but is no regular file, and opening one for reading would
    // block until a writer came.
    ASSERT_EQ(::mkfifo(m_sandbox.User("pipe.zvb").c_str(), 0644), 0);
    // The link points back at the folder that holds it, so a scan that followed it would go round
    // in circles.
    std::filesystem::create_directory_symlink(m_sandbox.UserPresets(), m_sandbox.User("loop"));
    // The first "d" and 60 more give 61 nested folders, still short enough for one path.
    std::string deep = "d";
    for (int level = 0; level < 60; ++level)
        deep += "/d";
    PresetSandbox::Plant(m_sandbox.User(deep + "/Deep.zvb"));
    PresetSandbox::Plant(m_sandbox.User("Plain.zvb"));

    ZVBPresetHandling& handling = Handling();
    EXPECT_NO_THROW(handling.RescanPresetFolders());
    const std::vector<std::string> listed = m_sandbox.Listed(handling);
    const auto has = [&](const std::string& name)
    { return std::find(listed.begin(), listed.end(), "user:" + name) != listed.end(); };
    EXPECT_TRUE(has("Plain.zvb"));
    EXPECT_TRUE(has("a:b/In Colon.zvb"));
    EXPECT_TRUE(has(std::string(251, 'n') + ".zvb"));
    EXPECT_TRUE(has(deep + "/Deep.zvb"));
    EXPECT_FALSE(has("pipe.zvb"));
    EXPECT_FALSE(has("loop/Plain.zvb")) << "links to folders are not followed";
}

TEST_F(ZVBPresetHandlingTest, AnUnreadableSubFolderIsSkipped)
{
    // Permission bits do not hold root back, so the locked folder would be read and the
    // expectation below would be wrong.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every folder";
    PresetSandbox::Plant(m_sandbox.User("Locked/L.zvb"));
    PresetSandbox::Plant(m_sandbox.User("Open.zvb"));
    ::chmod(m_sandbox.User("Locked").c_str(), 0);
    ZVBPresetHandling& handling = Handling();
    // The folder is locked just for the scan. Its mode is put back right after, so that the
    // sandbox can be emptied.
    EXPECT_NO_THROW(handling.RescanPresetFolders());
    ::chmod(m_sandbox.User("Locked").c_str(), 0755);
    // Locked is readable again by now, yet its file is absent, since the list comes from the
    // finished scan.
    EXPECT_EQ(m_sandbox.Listed(handling), std::vector<std::string>{"user:Open.zvb"});
}

TEST_F(ZVBPresetHandlingTest, ASubFolderTooDeepToOpenIsSkipped)
{
    // A folder whose path is longer than the system takes cannot be opened, even by root.
    const std::string name(200, 'f');
    // Keeps a descriptor of the working directory. The test moves through the deep tree by chdir,
    // and the directory belongs to the whole process, so later tests need it restored.
    const int back = ::open(".", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(back, 0);
    ASSERT_EQ(::chdir(m_sandbox.UserPresets().c_str()), 0);
    int made = 0;
    // Going down one relative step at a time avoids the limit on path length. 24 folders of 200
    // letters and a slash are 4824 bytes, more than the 4096 Linux takes in one path. Each folder
    // entered gets one In.zvb, and made counts the folders the clean-up has to undo.
    for (; made < 24 && ::mkdir(name.c_str(), 0755) == 0 && ::chdir(name.c_str()) == 0; ++made)
        ::close(::open("In.zvb", O_WRONLY | O_CREAT, 0644));
    ASSERT_EQ(::fchdir(back), 0);
    PresetSandbox::Plant(m_sandbox.User("Open.zvb"));

    ZVBPresetHandling& handling = Handling();
    EXPECT_NO_THROW(handling.RescanPresetFolders());
    const std::vector<std::string> listed = m_sandbox.Listed(handling);
    EXPECT_NE(std::find(listed.begin(), listed.end(), "user:Open.zvb"), listed.end());
    EXPECT_GT(listed.size(), 1u) << "the files above the folders too deep to open stay listed";

    // The test's own clean-up cannot take such paths: walk down and remove upwards.
    ASSERT_EQ(::chdir(m_sandbox.UserPresets().c_str()), 0);
    for (int level = 0; level < made; ++level)
        ASSERT_EQ(::chdir(name.c_str()), 0);
    // From the deepest folder upwards: remove its file, step out, then remove the folder, which is
    // empty by then because the one inside it went in the round before.
    for (int level = 0; level < made; ++level)
    {
        ASSERT_EQ(::unlink("In.zvb"), 0);
        ASSERT_EQ(::chdir(".."), 0);
        ASSERT_EQ(::rmdir(name.c_str()), 0);
    }
    ASSERT_EQ(::fchdir(back), 0);
    ::close(back);
    // Checked last, so that a shorter tree is still cleaned up before the test reports that it
    // never reached the intended depth.
    EXPECT_EQ(made, 24);
}

TEST_F(ZVBPresetHandlingTest, MakesBothPresetFoldersBelowTheSubPath)
{
    // Takes away whatever the sandbox already has below the sub-path, so that folders found
    // afterwards were made by the scan.
    std::filesystem::remove_all(m_sandbox.Root() + "/data/Kvendal");
    std::filesystem::remove_all(m_sandbox.Root() + "/xdg-data/Kvendal");
    ZVBPresetHandling& handling = Scanned();
    for (const std::string& folder : {m_sandbox.UserPresets(), m_sandbox.SharedPresets()})
    {
        struct stat info = {};
        ASSERT_EQ(::stat(folder.c_str(), &info), 0) << folder;
        EXPECT_EQ(info.st_mode & 0777, 0755u);
    }
    EXPECT_EQ(handling.GetContext()->userFolder.GetPosixPath(), m_sandbox.UserPresets());
    EXPECT_EQ(handling.GetContext()->sharedFolder.GetPosixPath(), m_sandbox.SharedPresets());

    // The first "/" of the sub-path separates folders; a second one stays in a name.
    ZVBPresetHandling& nested = Handling("Kvendal/Tools/X");
    nested.RescanPresetFolders();
    EXPECT_EQ(nested.GetContext()->userFolder.GetPosixPath(),
              m_sandbox.Root() + "/data/Kvendal/Tools:X/ZVB Test Effect/Presets");
}

TEST_F(ZVBPresetHandlingTest, TheProductsFolderIsNamedForPresetHandlingElseAfterTheEffect)
{
    const char* const product = EmbeddedPluginConfiguration;
    const std::string named = "<EmbeddedPluginConfiguration>effectName=ZVB Test Effect,"
                              "effectNameForPresetHandling=Shared Name,</EmbeddedPluginConfiguration>";
    // The global points into the local string named, so it has to be set back before the test
    // ends. That happens straight after the scan, ahead of the expectations.
    EmbeddedPluginConfiguration = named.c_str();
    ZVBPresetHandling& handling = Scanned();
    EmbeddedPluginConfiguration = product;
    EXPECT_EQ(handling.GetContext()->userFolder.GetPosixPath(),
              m_sandbox.Root() + "/data/Kvendal/Shared Name/Presets");

    // With the former configuration back, the folder takes the effect's name again. The result is
    // read through m_handling because this call destroyed the earlier object.
    Scanned();
    EXPECT_EQ(m_handling->GetContext()->userFolder.GetPosixPath(), m_sandbox.UserPresets());
    EXPECT_NE(m_sandbox.UserPresets().find("/ZVB Test Effect/"), std::string::npos);
}

TEST_F(ZVBPresetHandlingTest, OneFolderForBothDomainsIsTheUsersAndScannedOnce)
{
    // Both domains now resolve to the same data folder. Without a check for that, C.zvb would be
    // listed twice, once as shared and once as the user's.
    zvb::test::ScopedEnv same("XDG_DATA_DIRS", m_sandbox.Root() + "/data");
    PresetSandbox::Plant(m_sandbox.User("C.zvb"));
    ZVBPresetHandling& handling = Scanned();
    EXPECT_EQ(m_sandbox.Listed(handling), std::vector<std::string>{"user:C.zvb"});
    EXPECT_EQ(handling.ClassifyPresetFile(handling.GetPresetFiles()[0], nullptr), kPresetFileUser);
}

TEST_F(ZVBPresetHandlingTest, AMissingSharedDomainGivesNoSharedPresets)
{
    // A regular file stands where a folder would be needed, so nothing can be made below it.
    // Unlike permission bits, this stops root as well.
    PresetSandbox::Plant(m_sandbox.Root() + "/blocker");
    zvb::test::ScopedEnv shared("XDG_DATA_DIRS", m_sandbox.Root() + "/blocker/share");
    PresetSandbox::Plant(m_sandbox.User("C.zvb"));
    ZVBPresetHandling& handling = Handling();
    EXPECT_NO_THROW(handling.RescanPresetFolders());
    EXPECT_EQ(m_sandbox.Listed(handling), std::vector<std::string>{"user:C.zvb"});
    EXPECT_TRUE(handling.GetContext()->sharedFolder.IsEmpty());
}

TEST_F(ZVBPresetHandlingTest, AMissingUserFolderIsToldOncePerHandling)
{
    PresetSandbox::Plant(m_sandbox.Root() + "/blocker");
    zvb::test::ScopedEnv user("XDG_DATA_HOME", m_sandbox.Root() + "/blocker/data");
    // Queues the answer for one alert ahead of the scans. The second scan fails in the same way
    // but must stay silent.
    m_dialogs.PressButton(0);
    ZVBPresetHandling& handling = Handling();
    EXPECT_NO_THROW(handling.RescanPresetFolders());
    EXPECT_NO_THROW(handling.RescanPresetFolders());
    ASSERT_EQ(m_dialogs.ShownAlerts().size(), 1u);
    EXPECT_EQ(m_dialogs.ShownAlerts()[0].text, "Error while getting the preset folder !");
    EXPECT_EQ(m_dialogs.ShownAlerts()[0].kind, platform::gui::AlertKind::Stop);
}

TEST_F(ZVBPresetHandlingTest, TheIconDataFolderIsLookedUpOnlyForSysExConversion)
{
    ZVBPresetHandling& plain = Handling("Kvendal", 0);
    plain.RescanPresetFolders();
    EXPECT_TRUE(plain.GetIconDataFolderSpec().IsEmpty());
    EXPECT_FALSE(std::filesystem::exists(m_sandbox.Root() + "/docs"));

    ZVBPresetHandling& sysex = Handling("Kvendal", 0x51);
    sysex.RescanPresetFolders();
    // The folder's path is worked out without making the folder itself, as the next check shows.
    EXPECT_EQ(sysex.GetIconDataFolderSpec().GetPosixPath(), m_sandbox.Root() + "/docs/Marquell Data");
    EXPECT_FALSE(std::filesystem::exists(m_sandbox.Root() + "/docs/Marquell Data"));

    // Without a documents folder the presets are still scanned.
    PresetSandbox::Plant(m_sandbox.Root() + "/blocker");
    zvb::test::ScopedEnv docs("XDG_DOCUMENTS_DIR", m_sandbox.Root() + "/blocker/docs");
    PresetSandbox::Plant(m_sandbox.User("C.zvb"));
    // The same handling scans again after the variable has changed, so this covers a lookup that
    // fails after one that worked.
    EXPECT_NO_THROW(sysex.RescanPresetFolders());
    EXPECT_EQ(m_sandbox.Listed(sysex), std::vector<std::string>{"user:C.zvb"});
}

TEST_F(ZVBPresetHandlingTest, ClassifiesByFolderWithASeparatorAfterIt)
{
    ZVBPresetHandling& handling = Scanned();
    // The full path has colons between the names, so the case check below appends ":x.zvb" and not
    // "/x.zvb".
    const std::string userColon = handling.GetContext()->userFolder.GetFullPath().GetCString();
    std::string upper = userColon;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const struct
    {
        std::string path;
        int32_t kind;
    } cases[] = {
        {m_sandbox.User("x.zvb"), kPresetFileUser},
        {m_sandbox.User("Live/x.zvb"), kPresetFileUser},
        {m_sandbox.Shared("x.zvb"), kPresetFileShared},
        {m_sandbox.UserPresets() + " Old/x.zvb", kPresetFileOutside},
        {m_sandbox.SharedPresets() + "X/x.zvb", kPresetFileOutside},
        {m_sandbox.Root() + "/x.zvb", kPresetFileOutside},
    };
    for (const auto& c : cases)
    {
        // The root starts out filled, so that an empty one afterwards proves the call cleared it
        // for an outside file.
        CommonFileSpec root = SpecOfPosix(m_sandbox.Root());
        EXPECT_EQ(handling.ClassifyPresetFile(SpecOfPosix(c.path), &root), c.kind) << c.path;
        EXPECT_EQ(root.IsEmpty(), c.kind == kPresetFileOutside) << c.path;
    }
    // Letter case does not count.
    EXPECT_EQ(handling.ClassifyPresetFile(CommonFileSpec(CommonString((upper + ":x.zvb").c_str())), nullptr),
              kPresetFileUser);
}

TEST_F(ZVBPresetHandlingTest, LocatesTheCurrentProgramsFileUserFolderFirst)
{
    PresetSandbox::Plant(m_sandbox.Shared("Live/A.zvb"));
    PresetSandbox::Plant(m_sandbox.Shared("B.zvb"));
    PresetSandbox::Plant(m_sandbox.User("B.zvb"));
    ZVBPresetHandling& handling = Scanned();
    ASSERT_EQ(m_sandbox.Listed(handling),
              (std::vector<std::string>{"shared:Live/A.zvb", "shared:B.zvb", "user:B.zvb"}));

    SetProgramPath(":Live:A.zvb");
    EXPECT_EQ(handling.LocateCurrentPresetFile(), 1);
    EXPECT_EQ(handling.GetCurrentPresetFileIndex(), 0);
    SetProgramPath(":B.zvb");
    // B.zvb exists in both domains, at index 1 for shared and index 2 for the user. The user's one
    // is found although it stands later in the list.
    EXPECT_EQ(handling.LocateCurrentPresetFile(), 1);
    EXPECT_EQ(handling.GetCurrentPresetFileIndex(), 2);

    // Nothing found leaves the index; nothing is thrown, opened or made.
    const std::string bad[] = {"",
                               ":",
                               ":Missing.zvb",
                               ":..:..:B.zvb",
                               ":Live::A.zvb",
                               "::Live:A.zvb:",
                               ":.:B.zvb",
                               "\\B.zvb",
                               "\\Live\\A.zvb",
                               ":" + std::string(16382, 'a'),
                               std::string(16383, ':')};
    for (const std::string& path : bad)
    {
        SetProgramPath(path);
        EXPECT_NO_THROW(EXPECT_EQ(handling.LocateCurrentPresetFile(), 0) << path.substr(0, 40));
        EXPECT_EQ(handling.GetCurrentPresetFileIndex(), 2);
    }
    // The user's folder still holds just B.zvb, so the failed lookups left nothing on disk.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_sandbox.UserPresets()), {}), 1);

    // FindPresetFileIndex compares the full path with its letter case.
    EXPECT_EQ(handling.FindPresetFileIndex(SpecOfPosix(m_sandbox.Shared("Live/A.zvb"))), 1);
    EXPECT_EQ(handling.GetCurrentPresetFileIndex(), 0);
    EXPECT_EQ(handling.FindPresetFileIndex(SpecOfPosix(m_sandbox.Shared("live/a.zvb"))), 0);
    EXPECT_EQ(handling.GetCurrentPresetFileIndex(), 0);
}
