/*
 * Checks the preset menu from its structure to what choosing an item does. The fixture scans the
 * sandbox's folders, builds the menu from the handling's list and writes it out as text, in which
 * commas part the items, braces hold a sub-menu and "-" is a divider. Items are then picked
 * through scripted dialogs or run directly by their listeners, and the effect and the files on
 * disk show the result. Answers for dialogs are queued before the call that opens them. Files must
 * be planted or saved before BuiltShape, which rescans and rebuilds the menu.
 */
#include "ZVBLibrary/presets/ZVBPresetMenu.h"

#include "ZVBLibrary/ZVBAudioEffectX.h"
#include "ZVBLibrary/gui/ZVBPopupMenu.h"
#include "tests/ZVBLibrary/presets/PresetTestSupport.h"
#include "tests/platform/gui/ScriptedDialogsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ZVBLibrary;
using namespace ZVBTest;

namespace
{

// The handling is made in the constructor's body, once the effect has started, and is destroyed
// before the effect because it is declared after it. The menu is declared last and so goes first.
class ZVBPresetMenuTest : public ScriptedDialogsTest
{
protected:
    ZVBPresetMenuTest()
    {
        m_hosted.Start();
        const ZVBPresetLayout layout = SubPathLayout();
        m_handling = std::make_unique<ZVBPresetHandling>(&Effect(), &layout, nullptr);
        m_handling->RescanPresetFolders();
    }

    ZVBAudioEffectX& Effect() const { return m_hosted.Effect(); }
    // Rescans before building, so that files planted since the last call appear. It fills the same
    // m_menu each time, and a test may call it again after adding files.
    std::string BuiltShape()
    {
        m_handling->RescanPresetFolders();
        EXPECT_EQ(m_handling->BuildPresetMenu(&m_menu), kCommonOK);
        return Shape(m_menu);
    }
    // Saves the current program, named and with Decay at value, as a real preset file.
    void SavePreset(const std::string& posix, const char* name, float decay)
    {
        std::filesystem::create_directories(std::filesystem::path(posix).parent_path());
        std::string text = name;
        Effect().setProgramName(text.data());
        m_hosted.SetParameter(ZVBTestProduct::kDecay, decay);
        CommonFileSpec root;
        const CommonFileSpec file = SpecOfPosix(posix);
        // Fills root with the preset folder that holds the file. The save takes it along, and the
        // program's path comes out relative to it, as in ":Live:Warm.zvb".
        m_handling->ClassifyPresetFile(file, &root);
        ASSERT_EQ(Effect().SavePresetFile(file, root), kCommonOK);
    }
    std::string ProgramName() const
    {
        char name[64] = {0};
        Effect().getProgramName(name);
        return name;
    }
    std::string ProgramPath() const { return Effect().GetCurrentProgram()->GetFilePath().GetText(); }
    // Picks the item by its label path from the menu as the user would.
    void Choose(std::vector<std::string> path)
    {
        // The pick is queued first, as ShowAt asks for it while it runs.
        m_dialogs.PickMenu(std::move(path));
        EXPECT_EQ(m_menu.ShowAt(nullptr, ZVBMenuPoint(), nullptr), kCommonOK);
    }

    PresetSandbox m_sandbox;
    HostedEffect m_hosted;
    std::unique_ptr<ZVBPresetHandling> m_handling;
    ZVBPopupButtonItem m_menu;
};

} // namespace

TEST_F(ZVBPresetMenuTest, WithoutFilesOnlyLoadAndSave)
{
    EXPECT_EQ(BuiltShape(), "Load Preset,Save Preset");
}

TEST_F(ZVBPresetMenuTest, UserFilesUnderMyPresetsSharedFoldersThenSharedFiles)
{
    PresetSandbox::Plant(m_sandbox.Shared("Live/A.zvb"));
    PresetSandbox::Plant(m_sandbox.Shared("B.zvb"));
    PresetSandbox::Plant(m_sandbox.User("C.zvb"));
    PresetSandbox::Plant(m_sandbox.User("Studio/D.zvb"));
    // The user's files sit together under "My Presets", with folders ahead of files. Shared
    // folders and then shared files follow at the top level.
    EXPECT_EQ(BuiltShape(), "Load Preset,Save Preset,-,My Presets{Studio{D},C},Live{A},B");
}

TEST_F(ZVBPresetMenuTest, FolderNamesMergeIgnoringCaseUnderTheFirstName)
{
    PresetSandbox::Plant(m_sandbox.User("live/A.zvb"));
    PresetSandbox::Plant(m_sandbox.User("Live/B.zvb"));
    BuiltShape();
    // Load Preset, Save Preset and the divider take places 0 to 2, so "My Presets" is child 3.
    const ZVBPopupMenuItem* mine = m_menu.GetChild(3);
    ASSERT_EQ(mine->GetItemCount(), 1);
    // Which of the two spellings the scan meets first depends on the file system, so it is taken
    // from the list: "user:" is five characters and the next four are the folder's name.
    const std::string first = m_sandbox.Listed(*m_handling)[0].substr(5, 4);
    EXPECT_EQ(mine->GetChild(0)->GetName(), first);
    EXPECT_EQ(mine->GetChild(0)->GetItemCount(), 2);
}

TEST_F(ZVBPresetMenuTest, LabelsAreNamesWithoutTheLastExtensionAndNeverDividers)
{
    const struct
    {
        const char* file;
        // A label that begins with "-" or "(-" would be taken for a divider, so it gets a space in
        // front. "a(-" stays as it is because the mark is not at its start, and ".zvb" is all
        // extension and leaves an empty label.
        const char* label;
    } cases[] = {
        {"-Soft.zvb", " -Soft"},
        {"(-.zvb", " (-"},
        {"-.zvb", " -"},
        {"Room.zvbx.zvb", "Room.zvbx"},
        {".zvb", ""},
        {"Hall.ZVB", "Hall"},
        {"a(-.zvb", "a(-"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZVBPresetFileLabel(SpecOfPosix(m_sandbox.User(c.file))), c.label) << c.file;
    EXPECT_EQ(ZVBMenuSafeLabel("-Dash"), " -Dash");
}

TEST_F(ZVBPresetMenuTest, FilesNamedLikeMenuItemsNeverGainChildren)
{
    // Shared files that look like the fixed items, a divider and an empty label, a shared
    // folder called "My Presets" and one whose name starts with "-".
    for (const char* name : {".zvb", "Load Preset.zvb", "Save Preset.zvb", "-.zvb", "(-.zvb"})
        PresetSandbox::Plant(m_sandbox.Shared(name));
    PresetSandbox::Plant(m_sandbox.Shared("My Presets/X.zvb"));
    PresetSandbox::Plant(m_sandbox.Shared("-Dash/F.zvb"));
    PresetSandbox::Plant(m_sandbox.Shared("Top.zvb"));
    PresetSandbox::Plant(m_sandbox.User("Y.zvb"));
    BuiltShape();

    ASSERT_GE(m_menu.GetItemCount(), 4);
    // Shared files with the same labels exist further down. The two items at the top must still be
    // plain entries with their dialog listeners.
    for (int32_t i : {0, 1})
    {
        const auto* item = static_cast<const ZVBPopupButtonItem*>(m_menu.GetChild(i));
        EXPECT_EQ(item->GetItemCount(), 0) << item->GetName();
        EXPECT_NE(dynamic_cast<DialogHandlingListener*>(item->GetListener()), nullptr) << item->GetName();
    }
    EXPECT_EQ(m_menu.GetChild(0)->GetName(), std::string("Load Preset"));
    EXPECT_EQ(Shape(*m_menu.GetChild(3)), "Y") << "the shared \"My Presets\" stays apart from the user's";
    std::vector<std::string> top;
    // Places 4 and up hold the shared entries, the two folders first and then the files. The order
    // inside each group follows the file system, so both groups are sorted before comparing.
    for (int32_t i = 4; i < m_menu.GetItemCount(); ++i)
    {
        std::string item = m_menu.GetChild(i)->GetName();
        if (m_menu.GetChild(i)->GetItemCount() > 0)
        {
            item += '{';
            item += Shape(*m_menu.GetChild(i));
            item += '}';
        }
        top.push_back(item);
    }
    std::vector<std::string> folders(top.begin(), top.begin() + 2);
    std::sort(folders.begin(), folders.end());
    EXPECT_EQ(folders, (std::vector<std::string>{" -Dash{F}", "My Presets{X}"}));
    std::vector<std::string> files(top.begin() + 2, top.end());
    std::sort(files.begin(), files.end());
    // In byte order the empty label comes first, then the space, and "(" comes before "-".
    EXPECT_EQ(files, (std::vector<std::string>{"", " (-", " -", "Load Preset", "Save Preset", "Top"}));
}

TEST_F(ZVBPresetMenuTest, SubMenusForPathsAnswerTheMenuForAnEmptyPath)
{
    ZVBFolderMenus folders;
    ZVBPopupButtonItem menu;
    EXPECT_EQ(folders.Find(&menu, ""), &menu);
    EXPECT_EQ(folders.Find(&menu, ":::"), &menu);
    // Find makes the sub-menus that are missing on the way down. The empty part between the two
    // colons is passed over, so the path has the three levels A, b and C.
    ZVBPopupButtonItem* deep = folders.Find(&menu, ":A::b:C");
    ASSERT_NE(deep, nullptr);
    // The same path in other letter case answers the same sub-menu, and the menus keep the
    // spelling they were made with.
    EXPECT_EQ(folders.Find(&menu, "a:B:c"), deep);
    EXPECT_EQ(Shape(menu), "A{b{C}}");
    deep->AddItem("leaf", 0u);
    EXPECT_EQ(Shape(menu), "A{b{C{leaf}}}");
}

TEST_F(ZVBPresetMenuTest, ChoosingAListedFileLoadsIt)
{
    SavePreset(m_sandbox.Shared("Live/Warm.zvb"), "Warm", 0.25f);
    SavePreset(m_sandbox.User("Cold.zvb"), "Cold", 0.75f);
    // The last save left the program as "Cold" with Decay at 0.75. Moving it away from both files
    // makes each load visible.
    std::string other = "Other";
    Effect().setProgramName(other.data());
    m_hosted.SetParameter(ZVBTestProduct::kDecay, 0.5f);
    BuiltShape();

    Choose({"Live", "Warm"});
    EXPECT_EQ(ProgramName(), "Warm");
    EXPECT_FLOAT_EQ(m_hosted.GetParameter(ZVBTestProduct::kDecay), 0.25f);
    EXPECT_EQ(ProgramPath(), ":Live:Warm.zvb");

    // The listener keeps its own copy of the file: a rescan while the menu is open that
    // rebuilds the list does not pull it away.
    for (int i = 0; i < 40; ++i)
        PresetSandbox::Plant(m_sandbox.User("More/" + std::to_string(i) + ".zvb"));
    BuiltShape();
    // This scan comes after the menu was built and before the choice, which is the case a listener
    // pointing into the list would not survive.
    m_handling->RescanPresetFolders();
    Choose({"My Presets", "Cold"});
    EXPECT_EQ(ProgramName(), "Cold");
    EXPECT_FLOAT_EQ(m_hosted.GetParameter(ZVBTestProduct::kDecay), 0.75f);
}

TEST_F(ZVBPresetMenuTest, AFileThatDoesNotLoadIsToldWithAStopAlert)
{
    PresetSandbox::Plant(m_sandbox.User("Broken.zvb"), CommonFourCC(), "not a preset");
    EXPECT_EQ(BuiltShape(), "Load Preset,Save Preset,-,My Presets{Broken}");
    m_dialogs.PickMenu({"My Presets", "Broken"});
    m_dialogs.PressButton(0);
    // The alert opens while the menu is handling the choice, so its answer was queued along with
    // the pick. The menu call itself still answers success.
    EXPECT_EQ(m_menu.ShowAt(nullptr, ZVBMenuPoint(), nullptr), kCommonOK);
    ASSERT_EQ(m_dialogs.ShownAlerts().size(), 1u);
    EXPECT_EQ(m_dialogs.ShownAlerts()[0].text, "Cannot read Preset. Maybe it is not for this Plug-In?");
    EXPECT_EQ(m_dialogs.ShownAlerts()[0].kind, platform::gui::AlertKind::Stop);
}

TEST_F(ZVBPresetMenuTest, LoadPresetThroughTheDialog)
{
    SavePreset(m_sandbox.User("Live/Warm.zvb"), "Warm", 0.25f);
    m_hosted.SetParameter(ZVBTestProduct::kDecay, 0.5f);
    BuiltShape();
    auto* load = static_cast<ZVBPopupButtonItem*>(m_menu.GetChild(0));
    m_dialogs.ChoosePath(m_sandbox.User("Live/Warm.zvb"));
    // Runs the item's listener without showing the menu. 0 stands for success here.
    EXPECT_EQ(load->ExecuteListener(nullptr, nullptr), 0);
    EXPECT_FLOAT_EQ(m_hosted.GetParameter(ZVBTestProduct::kDecay), 0.25f);
    EXPECT_EQ(ProgramPath(), ":Live:Warm.zvb");
    EXPECT_EQ(m_dialogs.ShownFileDialogs().back().title, "Load Preset");
    EXPECT_EQ(m_dialogs.ShownFileDialogs().back().startFolder, m_sandbox.UserPresets());

    m_dialogs.CancelFile();
    // Cancelling the open counts as success, whereas a cancelled save answers 1 further down.
    EXPECT_EQ(load->ExecuteListener(nullptr, nullptr), 0) << "a cancelled open";
    PresetSandbox::Plant(m_sandbox.User("Broken.zvb"), CommonFourCC(), "junk");
    m_dialogs.ChoosePath(m_sandbox.User("Broken.zvb"));
    EXPECT_EQ(load->ExecuteListener(nullptr, nullptr), 1) << "a failed load is answered, not shown";
}

TEST_F(ZVBPresetMenuTest, SavePresetProposesTheProgramNameAndRenamesTheProgram)
{
    // The colon and the slash separate folders in the two path forms, so each becomes "-" in the
    // proposed name: "Big: Hall/2" gives "Big- Hall-2".
    std::string name = "Big: Hall/2";
    Effect().setProgramName(name.data());
    m_hosted.SetParameter(ZVBTestProduct::kDecay, 0.3f);
    BuiltShape();
    auto* save = static_cast<ZVBPopupButtonItem*>(m_menu.GetChild(1));

    // The name is given without an extension. The file still ends up as Warm.zvb, and the program
    // takes the name without it.
    m_dialogs.SaveAs("Warm", m_sandbox.User("Live"));
    std::filesystem::create_directories(m_sandbox.User("Live"));
    EXPECT_EQ(save->ExecuteListener(nullptr, nullptr), 0);
    EXPECT_EQ(m_dialogs.ShownFileDialogs().back().proposedName, "Big- Hall-2");
    EXPECT_EQ(m_dialogs.ShownFileDialogs().back().title, "Save Preset");
    EXPECT_TRUE(std::filesystem::is_regular_file(m_sandbox.User("Live/Warm.zvb")));
    EXPECT_EQ(ProgramName(), "Warm");
    EXPECT_EQ(ProgramPath(), ":Live:Warm.zvb");
    EXPECT_EQ(m_sandbox.Listed(*m_handling), std::vector<std::string>{"user:Live/Warm.zvb"}) << "rescanned";

    m_dialogs.CancelFile();
    EXPECT_EQ(save->ExecuteListener(nullptr, nullptr), 1) << "a cancelled save";
}

TEST_F(ZVBPresetMenuTest, ProposedNamesAreOneNameOrNone)
{
    const struct
    {
        const char* program;
        const char* proposed;
    } cases[] = {
        {"Hall", "Hall"}, {"a:b/c", "a-b-c"}, {"", ""}, {"   ", ""}, {".", ""}, {"..", ""}, {"...", "..."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZVBProposedPresetName(c.program), c.proposed) << '"' << c.program << '"';
}

TEST_F(ZVBPresetMenuTest, ASaveInPlaceThatCannotBeWrittenKeepsTheOldFileAndAnswersFailure)
{
    // The old file is longer than the new content, so a save that did not replace the file
    // whole would leave a tail of it.
    const std::string target = m_sandbox.User("Hall.zvb");
    SavePreset(target, "Hall", 0.4f);
    const std::string original = zvb::test::ReadBytes(target);
    // Makes the target 8192 bytes longer than a fresh save of the same program, so a write over
    // its beginning would leave "#" signs behind.
    zvb::test::WriteBytes(target, original + std::string(8192, '#'));
    const std::string old = zvb::test::ReadBytes(target);
    BuiltShape();
    auto* save = static_cast<ZVBPopupButtonItem*>(m_menu.GetChild(1));

    const auto saveInChild = [&](rlim_t limitBytes) -> int
    {
        // The size limit is set in a child process because it would hold for every later write of
        // the test run. The child also has its own copy of the effect, so the second save starts
        // from the same program as the first.
        const pid_t child = ::fork();
        if (child == 0)
        {
            platform::gui::ScriptedDialogs dialogs;
            platform::gui::ScopedDialogServices scope(dialogs);
            dialogs.SaveAs("Hall.zvb");
            ::signal(SIGXFSZ, SIG_IGN);
            // With SIGXFSZ ignored, a write past the limit fails with an error and does not kill
            // the child. The child leaves by _exit, which skips the fixture's destructors and so
            // leaves the sandbox to the parent.
            const rlimit limit{limitBytes, limitBytes};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            ::_exit(save->ExecuteListener(nullptr, nullptr));
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // -1 marks a child ended by a signal, which keeps it apart from the listener's answers 0
        // and 1.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(saveInChild(16), 1);
    EXPECT_EQ(zvb::test::ReadBytes(target), old);
    // Hall.zvb is the folder's one entry, so the failed save left no partial file beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_sandbox.UserPresets()), {}), 1);

    EXPECT_EQ(saveInChild(RLIM_INFINITY), 0);
    EXPECT_EQ(zvb::test::ReadBytes(target), original) << "no tail of the longer old file";
}
