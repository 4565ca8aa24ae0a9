/*
 * Runs the file dialog's Open and Save against scripted chooser answers, in a temporary folder
 * whose files carry chosen stored types. The tests queue an answer on m_dialogs before the call,
 * because the dialog consumes it while it runs. Afterwards ShownFileDialogs() tells what the
 * chooser was offered and the result list tells what came back. Folders go in as colon-style
 * specs, and chosen files are compared as POSIX paths.
 */
#include "ZVBLibrary/gui/ZVBFileDialog.h"
#include "platform/fs/FsPath.h"
#include "platform/fs/FsTypeStore.h"
#include "tests/platform/gui/ScriptedDialogsFixture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace ZVBLibrary;

namespace
{

constexpr CommonFourCC kPreset("ZVBp");
constexpr CommonFourCC kText("TEXT");

class ZVBFileDialogTest : public ScriptedDialogsTest
{
protected:
    ZVBFileDialogTest()
    {
        std::filesystem::create_directory(m_folder.Sub("Live"));
        // x.zvb stored as 'TEXT', y.zvb and z.zvb untyped, w.zvb stored as 'ZVBp'.
        for (const char* name : {"x.zvb", "y.zvb", "w.zvb", "notes.txt", "Export.zvp"})
        {
            zvb::test::WriteBytes(m_folder.Sub(name), "data");
        }
        zvb::fs::SetItemTypes(m_folder.Sub("x.zvb"), kText.Word(), 0);
        zvb::fs::SetItemTypes(m_folder.Sub("w.zvb"), kPreset.Word(), 0);
        // Neither its stored type nor its extension makes this one a preset, so only the text
        // dialog may list it.
        zvb::fs::SetItemTypes(m_folder.Sub("Export.zvp"), kText.Word(), 0);
    }
    ~ZVBFileDialogTest() override
    {
        // These are the three names the constructor gave a type. The destructor body runs before
        // m_folder is destroyed, so the paths still name the temporary folder here.
        for (const char* name : {"x.zvb", "w.zvb", "Export.zvp"})
        {
            zvb::fs::ForgetItemTypes(m_folder.Sub(name));
        }
    }

    CommonFileSpec Folder() const
    {
        // The spec is built from a colon path, so the POSIX path of the temporary folder has to be
        // converted first.
        return CommonFileSpec(CommonString(zvb::fs::PosixToColon(m_folder.Path()).c_str()));
    }

    zvb::test::TempFolder m_folder;
};

std::string PosixOf(const CommonFileSpec& file)
{
    return file.GetPosixPath();
}

} // namespace

TEST_F(ZVBFileDialogTest, OpenListsPresetsByStoredTypeElseByExtensionAndTheDialogsOwnTypes)
{
    const CommonFileSpec folder = Folder();
    const CommonFileTypeList presets(1, kPreset);
    const CommonFileTypeList texts(1, kText);
    ZVBFileSpecList results;

    m_dialogs.ChooseFile("y.zvb");
    ZVBFileDialog(&folder, &presets, 0x10, 0).Open(&results, "Load Preset");
    m_dialogs.CancelFile();
    ZVBFileDialog(&folder, &texts, 0x10, 0).Open(&results, "Select preset file");

    const auto& shown = m_dialogs.ShownFileDialogs();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].startFolder, m_folder.Path());
    EXPECT_EQ(shown[0].title, "Load Preset");
    // A stored type outranks the extension: x.zvb is left out because it is stored as 'TEXT',
    // w.zvb is in by its type, and the untyped y.zvb is in by its extension. The sub-folder is
    // listed whatever the types are.
    EXPECT_EQ(shown[0].listed, (std::vector<std::string>{"Live", "w.zvb", "y.zvb"}));
    EXPECT_EQ(shown[1].listed,
              (std::vector<std::string>{"Export.zvp", "Live", "notes.txt", "w.zvb", "x.zvb", "y.zvb"}));

    // Both dialogs share the list, so a count of one also shows that the cancelled second dialog
    // added nothing.
    ASSERT_EQ(results.GetCount(), 1);
    EXPECT_EQ(PosixOf(results.GetHead()->Get()), m_folder.Sub("y.zvb"));
    EXPECT_TRUE(results.GetHead()->Get().GetStoredFileType().IsEmpty());
}

TEST_F(ZVBFileDialogTest, OpenWithoutAUsableFolderStartsInTheDocumentsFolder)
{
    // Live differs from the folder that holds it, so a start folder of Live can only have come
    // from this variable.
    zvb::test::ScopedEnv documents("XDG_DOCUMENTS_DIR", m_folder.Sub("Live"));
    const CommonFileSpec missing(CommonString(zvb::fs::PosixToColon(m_folder.Sub("gone")).c_str()));
    ZVBFileSpecList results;
    m_dialogs.CancelFile();
    m_dialogs.CancelFile();
    // A cancelled Open still answers kCommonOK, unlike a cancelled Save; the caller learns of the
    // cancel from the empty list.
    EXPECT_EQ(ZVBFileDialog(nullptr, nullptr, 0, 0).Open(&results, ""), kCommonOK);
    EXPECT_EQ(ZVBFileDialog(&missing, nullptr, 0, 0).Open(&results, ""), kCommonOK);
    EXPECT_EQ(m_dialogs.ShownFileDialogs().at(0).startFolder, m_folder.Sub("Live"));
    EXPECT_EQ(m_dialogs.ShownFileDialogs().at(1).startFolder, m_folder.Sub("Live"));
    EXPECT_TRUE(results.IsEmpty());
}

TEST_F(ZVBFileDialogTest, AChooserPathWithoutAValidFileReferenceIsACancel)
{
    const CommonFileSpec folder = Folder();
    ZVBFileSpecList results;
    for (const char* path : {"/", "", "relative"})
    {
        m_dialogs.ChoosePath(path);
        EXPECT_EQ(ZVBFileDialog(&folder, nullptr, 0, 0).Open(&results, ""), kCommonOK) << path;
    }
    EXPECT_TRUE(results.IsEmpty());
}

TEST_F(ZVBFileDialogTest, SaveProposesTheFirstEntrysNameAndAppendsTheChosenFile)
{
    const CommonFileSpec folder = Folder();
    const CommonFileTypeList presets(1, kPreset);
    ZVBFileSpecList results;
    // The list is both input and output: its head gives the proposed name. The count of one after
    // the save shows that this entry is gone and only the chosen file remains.
    results.AddTail(CommonFileSpec(CommonString("Big Hall")));

    m_dialogs.SaveAs("Warm.zvb");
    EXPECT_EQ(ZVBFileDialog(&folder, &presets, 0, 0).Save(&results, "Save Preset"), kCommonOK);
    EXPECT_EQ(m_dialogs.ShownFileDialogs().at(0).proposedName, "Big Hall");
    ASSERT_EQ(results.GetCount(), 1);
    EXPECT_EQ(PosixOf(results.GetHead()->Get()), m_folder.Sub("Warm.zvb"));

    // An empty list proposes nothing; a cancel answers 0x80000001 and appends nothing.
    results.RemoveAll();
    m_dialogs.CancelFile();
    EXPECT_EQ(ZVBFileDialog(&folder, &presets, 0, 0).Save(&results, ""), CommonResultCode(0x80000001u));
    EXPECT_EQ(m_dialogs.ShownFileDialogs().at(1).proposedName, "");
    EXPECT_TRUE(results.IsEmpty());

    // Open accepts a null type list, but Save throws on one.
    EXPECT_THROW(ZVBFileDialog(&folder, nullptr, 0, 0).Save(&results, ""), CommonResult);
}

TEST_F(ZVBFileDialogTest, NamesFromOrToTheChooserBecomeOneNameComponent)
{
    const CommonFileSpec folder = Folder();
    const CommonFileTypeList presets(1, kPreset);
    struct Case
    {
        const char* typed;
        const char* file; // "" when the save is refused
    };
    // A typed '/' becomes '-', so "../up.zvb" stays a plain name inside the folder and does not
    // climb out of it. The names "..", "." and "" cannot name a file, so they end like a cancel.
    const Case cases[] = {
        {"a/b.zvb", "a-b.zvb"}, {"../up.zvb", "..-up.zvb"}, {"..", ""}, {".", ""}, {"", ""}};
    for (const Case& c : cases)
    {
        ZVBFileSpecList results;
        m_dialogs.SaveAs(c.typed);
        const CommonResult code = ZVBFileDialog(&folder, &presets, 0, 0).Save(&results, "");
        if (c.file[0] == '\0')
        {
            EXPECT_EQ(code, CommonResultCode(0x80000001u)) << c.typed;
            EXPECT_TRUE(results.IsEmpty()) << c.typed;
        }
        else
        {
            ASSERT_EQ(results.GetCount(), 1) << c.typed;
            EXPECT_EQ(PosixOf(results.GetHead()->Get()), m_folder.Sub(c.file));
        }
    }

    // A program name with a colon (a POSIX '/'), and one longer than a name may be.
    std::string longName(253, 'n');
    // 253 + 3 = 256 bytes is one too many. The whole character is dropped, leaving 253 bytes and
    // no broken UTF-8 sequence.
    longName += "\xE2\x82\xAC"; // the euro sign, three bytes, would end at byte 256
    EXPECT_EQ(ZVBFileNameComponent(longName.c_str()), std::string(253, 'n'));
    EXPECT_EQ(ZVBFileNameComponent(nullptr), "");
    ZVBFileSpecList results;
    results.AddTail(CommonFileSpec(CommonString("AC/DC")));
    m_dialogs.CancelFile();
    ZVBFileDialog(&folder, &presets, 0, 0).Save(&results, "");
    // The five saves of the loop are already in the log, so back() picks this one. Unlike a typed
    // '/', the one in the program's name turns into ':'.
    EXPECT_EQ(m_dialogs.ShownFileDialogs().back().proposedName, "AC:DC");
}
