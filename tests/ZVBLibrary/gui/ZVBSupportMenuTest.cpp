// The support menu as a developer uses it: Shift+Alt+left on the open editor of the test
// product, with "EnableSupportMenu" in the preferences of a temporary XDG config, and the
// file dialogs answered by the scripted set.
#include "ZVBLibrary/gui/ZVBSupportMenu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ZVBLibrary/ZVBResultCodes.h"
#include "ZVBLibrary/ZVBStaticParameters.h"
#include "common/registry/KVRegistry.h"
#include "platform/fs/FsPath.h"
#include "platform/fs/FsTypeStore.h"
#include "tests/ZVBLibrary/gui/ZVBEditorTestSupport.h"
#include "tests/platform/gui/ScriptedDialogsFixture.h"
#include "tests/support/TempFolder.h"

using namespace ZVBLibrary;
using namespace ZVBTest;

namespace
{

using Bytes = std::vector<unsigned char>;

CommonFileSpec FileAt(const std::string& posix)
{
    return CommonFileSpec(CommonString(zvb::fs::PosixToColon(posix).c_str()));
}

Bytes ReadFile(const std::string& path)
{
    const std::string text = zvb::test::ReadBytes(path);
    return Bytes(text.begin(), text.end());
}

void WriteFile(const std::string& path, const Bytes& bytes)
{
    zvb::test::WriteBytes(path, std::string(bytes.begin(), bytes.end()));
}

// Preferences are written first and the editor is opened later, which is why the host is a pointer
// filled by OpenEditor. m_sandbox is declared before m_host and so outlives it: the editor is torn
// down while its temporary folders still exist.
class ZVBSupportMenuTest : public ScriptedDialogsTest
{
protected:
    // The preferences the effect reads when it opens.
    void EnableSupportMenu()
    {
        // Call this before OpenEditor, or the effect has already read its preferences. The key
        // gets no value here; its presence is enough to turn the menu on.
        ZVBPreferencesFile file;
        ASSERT_EQ(file.Load(), kCommonOK);
        REGHandle key = 0;
        ASSERT_EQ(file.Registry()->CreateKey(kREGUserRoot, "EnableSupportMenu", kREGTypeDefault, &key),
                  kCommonOK);
        ASSERT_EQ(file.Save(), kCommonOK);
    }
    void OpenEditor()
    {
        m_host = std::make_unique<EditorHost>();
        m_host->hosted.Start();
        ASSERT_EQ(m_host->Open(), 1);
        m_host->Idle();
        // The result is dropped: this call clears the entries logged while opening, so a test sees
        // only what its own click adds.
        EditorHost::Log();
    }
    // Queue the menu pick and the file dialog answers before this call, because the menu opens and
    // runs its command while the click is handled.
    void ShiftAltClick()
    {
        m_host->window.Press(kKnobAt.Offset(5, 5), gui::kLButton | gui::kShift | gui::kAlt);
        m_host->window.Release();
        m_host->Idle();
    }
    ZVBAudioEffectX& Effect() const { return m_host->hosted.Effect(); }
    Bytes Chunk(bool isPreset) const
    {
        // The bytes are copied at once, so a chunk kept by a test stays the same when the effect
        // builds its next one. A size of 0 or less gives an empty vector, and the pointer is not
        // read.
        void* data = nullptr;
        const int32_t size = Effect().getChunk(&data, isPreset);
        const auto* bytes = static_cast<const unsigned char*>(data);
        return size > 0 ? Bytes(bytes, bytes + size) : Bytes();
    }
    float Decay() const { return m_host->Parameter(ZVBTestProduct::kDecay)->GetValue(); }
    void SetDecay(float value) const { m_host->Parameter(ZVBTestProduct::kDecay)->SetValue(value); }
    // Only builds the path. The out folder exists once a test creates it, and Out("") names the
    // folder itself.
    std::string Out(const std::string& name) const { return m_sandbox.Root().Sub("out/" + name); }

    zvb::test::XdgSandbox m_sandbox;
    std::unique_ptr<EditorHost> m_host;
};

} // namespace

TEST_F(ZVBSupportMenuTest, WithoutThePreferenceTheClickReachesTheControl)
{
    OpenEditor();
    ShiftAltClick();
    EXPECT_TRUE(m_dialogs.ShownMenus().empty());
    EXPECT_EQ(EditorHost::Log(), (std::vector<std::string>{"begin 0", "end 0"}));
}

TEST_F(ZVBSupportMenuTest, TheClickShowsTheSixItemsAndValidateHeapDoesNothing)
{
    EnableSupportMenu();
    OpenEditor();
    m_dialogs.PickMenu({"Validate heap"});
    ShiftAltClick();
    ASSERT_EQ(m_dialogs.ShownMenus().size(), 1u);
    std::vector<std::string> texts;
    for (const auto& item : m_dialogs.ShownMenus()[0].menus[0].items)
        texts.push_back(platform::gui::IsMenuDivider(item.text) ? "-" : item.text);
    // Nine rows: six commands and three dividers. Dividers are reduced to a dash above, so their
    // real text does not matter.
    EXPECT_EQ(texts, (std::vector<std::string>{"Export Preset...", "Import Preset...", "-", "Export Bank...",
                                               "Import Bank...", "-", "Save Bank as source code...", "-",
                                               "Validate heap"}));
    EXPECT_EQ(m_dialogs.ShownMenus()[0].parent,
              reinterpret_cast<platform::gui::DialogWindow>(&m_host->window));
    EXPECT_TRUE(EditorHost::Log().empty()); // the knob saw nothing
    EXPECT_TRUE(m_dialogs.ShownFileDialogs().empty());
}

TEST_F(ZVBSupportMenuTest, PresetAndBankExportsAreTheChunksAndImportThemBack)
{
    EnableSupportMenu();
    OpenEditor();
    std::filesystem::create_directories(Out(""));
    struct Case
    {
        const char* exportItem;
        const char* importItem;
        const char* exportTitle;
        const char* importTitle;
        bool isPreset;
    };
    const Case cases[] = {
        {"Export Preset...", "Import Preset...", "Save preset file", "Select preset file", true},
        {"Export Bank...", "Import Bank...", "Save bank file", "Select bank file", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.exportItem);
        SetDecay(123.0f);
        // The export is compared with the chunk taken just before it, so the file must hold
        // exactly those bytes, with no header or line ending added.
        const Bytes chunk = Chunk(c.isPreset);
        const std::string name = c.isPreset ? "Preset" : "Bank";
        m_dialogs.PickMenu({c.exportItem});
        m_dialogs.SaveAs(name, Out(""));
        ShiftAltClick();
        // While the menu lived, text files took the source-file extension.
        const std::string file = Out(name + ".cpp");
        EXPECT_EQ(ReadFile(file), chunk);
        EXPECT_EQ(m_dialogs.ShownFileDialogs().back().title, c.exportTitle);

        // Moving the value away from 123 makes the import visible; without this step the check for
        // 123 would pass even if nothing was read.
        SetDecay(200.0f);
        m_dialogs.PickMenu({c.importItem});
        m_dialogs.ChoosePath(file);
        ShiftAltClick();
        EXPECT_EQ(m_dialogs.ShownFileDialogs().back().title, c.importTitle);
        EXPECT_FLOAT_EQ(Decay(), 123.0f);
        EXPECT_EQ(Chunk(c.isPreset), chunk);
    }
    EXPECT_STREQ(CommonFileSpec::GetExtensionForType(CommonFourCC("TEXT")).GetCString(), "txt");
}

TEST_F(ZVBSupportMenuTest, AChosenFileIsImportedFromWhereItIs)
{
    EnableSupportMenu();
    OpenEditor();
    std::filesystem::create_directories(Out(""));
    SetDecay(99.0f);
    const Bytes preset = Chunk(true);
    // A text file of the 'TEXT' type whose extension is not the source extension.
    WriteFile(Out("Kept.txt"), preset);
    zvb::fs::SetItemTypes(Out("Kept.txt"), CommonFourCC("TEXT").Word(), 0);
    // While the menu lives, the 'TEXT' type stands for the source extension, so a path rebuilt
    // from the type would point to Kept.cpp. Only a read of Kept.txt itself can bring 99 back from
    // 11.
    SetDecay(11.0f);
    m_dialogs.PickMenu({"Import Preset..."});
    m_dialogs.ChoosePath(Out("Kept.txt"));
    ShiftAltClick();
    EXPECT_FLOAT_EQ(Decay(), 99.0f);
}

TEST_F(ZVBSupportMenuTest, CancelledDialogsWriteAndReadNothing)
{
    EnableSupportMenu();
    OpenEditor();
    ZVBSupportMenu menu(&Effect(), 0);
    // Indices count the commands and skip the dividers: 0 to 3 are the exports and imports, 4 is
    // the bank source and 5 is Validate heap. A cancelled dialog still answers 1, while 5 and -1
    // answer 0 and open no dialog.
    for (int32_t index = 0; index <= 4; ++index)
    {
        m_dialogs.CancelFile();
        EXPECT_EQ(menu.OnCommand(index), 1) << index;
    }
    EXPECT_EQ(menu.OnCommand(5), 0);
    EXPECT_EQ(menu.OnCommand(-1), 0);
    EXPECT_EQ(m_dialogs.ShownFileDialogs().size(), 5u);
    EXPECT_FALSE(std::filesystem::exists(Out("")));
}

TEST_F(ZVBSupportMenuTest, RefusedImportsAnswerAFailureAndChangeNoProgram)
{
    OpenEditor();
    std::filesystem::create_directories(Out(""));
    // Made by hand, the menu needs no preference; that only decides whether the click opens it.
    ZVBSupportMenu menu(&Effect(), 0);
    const Bytes preset = Chunk(true);
    const Bytes bank = Chunk(false);
    // Flipping the bits of one byte always gives a different ID while the rest of the chunk stays
    // as it was, so the ID alone has to cause the refusal.
    Bytes otherPlugin = preset;
    // The unique ID of the program chunk's record (after the 12-byte outer header, the
    // 12-byte program header and the record's length word).
    otherPlugin[28] ^= 0xFF;
    struct Case
    {
        const char* name;
        Bytes bytes;
        bool isPreset;
    };
    const Case cases[] = {
        {"empty", {}, true},
        {"truncated", Bytes(preset.begin(), preset.begin() + static_cast<long>(preset.size() / 2)), true},
        {"another plug-in's chunk", otherPlugin, true},
        {"a bank as a preset", bank, true},
        {"a preset as a bank", preset, false},
    };
    // The preset and bank above were taken before this change, so a refused import that still
    // applied their old value would show up against the bank chunk kept here.
    SetDecay(150.0f);
    const Bytes before = Chunk(false);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteFile(Out("in.txt"), c.bytes);
        EXPECT_EQ(menu.Import(FileAt(Out("in.txt")), c.isPreset), kZVBErrFailed);
        EXPECT_EQ(Chunk(false), before);
    }
    // Larger than 16 MiB: refused before it is read.
    std::filesystem::resize_file(Out("in.txt"), kZVBMaxChunkFileSize + 1);
    // The file is stretched to one byte over the limit, 16777216 + 1, without writing that much
    // data.
    EXPECT_EQ(menu.Import(FileAt(Out("in.txt")), false), kZVBErrFailed);
    EXPECT_EQ(Chunk(false), before);
    EXPECT_TRUE(CommonFailed(menu.Import(FileAt(Out("missing.txt")), false)));
}

TEST_F(ZVBSupportMenuTest, AFailedExportKeepsTheOldFile)
{
    OpenEditor();
    std::filesystem::create_directories(Out(""));
    ZVBSupportMenu menu(&Effect(), 0);
    WriteFile(Out("old.cpp"), Bytes{'o', 'l', 'd'});
    // The write fails part of the way: a child process may write no file above 16 bytes
    // (this holds for root too).
    const pid_t child = ::fork();
    // The limit is set in a child because it holds for a whole process and would otherwise stay in
    // force for the tests that follow. With SIGXFSZ ignored, a write past 16 bytes returns an
    // error instead of killing the child. _exit leaves without running the test program's exit
    // handlers or flushing its copied output buffers a second time.
    if (child == 0)
    {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{16, 16};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(CommonFailed(menu.Export(FileAt(Out("old.cpp")), false)) ? 1 : 0);
    }
    // If fork fails, child is -1 and status stays 0, which reads as exit code 0, so the check
    // fails instead of passing unnoticed.
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "the failed export answers a failure";
    EXPECT_EQ(ReadFile(Out("old.cpp")), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Out("")), {}), 1) << "no temporary file left";
    // Exporting over a longer file leaves none of its tail.
    WriteFile(Out("long.cpp"), Bytes(100000, 'x'));
    ASSERT_EQ(menu.Export(FileAt(Out("long.cpp")), true), kCommonOK);
    EXPECT_EQ(ReadFile(Out("long.cpp")), Chunk(true));
}

TEST_F(ZVBSupportMenuTest, TheTextTypeHasTheSourceExtensionExactlyWhileAMenuLives)
{
    OpenEditor();
    const CommonFourCC text("TEXT");
    ASSERT_STREQ(CommonFileSpec::GetExtensionForType(text).GetCString(), "txt");
    {
        ZVBSupportMenu menu(&Effect(), 0);
        EXPECT_STREQ(CommonFileSpec::GetExtensionForType(text).GetCString(), "cpp");
    }
    EXPECT_STREQ(CommonFileSpec::GetExtensionForType(text).GetCString(), "txt");
    // A destructor does not run when its constructor throws, so a constructor that had already
    // switched the extension would leave cpp behind; the next check looks for that.
    EXPECT_THROW(ZVBSupportMenu(nullptr, 0), CommonResult);
    EXPECT_STREQ(CommonFileSpec::GetExtensionForType(text).GetCString(), "txt");
    // The frame's factory needs the frame's editor and effect.
    gui::Frame* frame = m_host->editor->GetFrame();
    ASSERT_NE(frame, nullptr);
    ZVBFrame bare(gui::Rect(0, 0, 10, 10), nullptr, nullptr);
    EXPECT_THROW(ZVBSupportMenu::Create(&bare), CommonResult);
    std::unique_ptr<ZVBFrameMenu> made(ZVBSupportMenu::Create(m_host->editor->GetFrame()));
    EXPECT_NE(made, nullptr);
}

TEST_F(ZVBSupportMenuTest, AnEmptyChunkIsAFailureAndWritesNothing)
{
    struct EmptyChunkPlugin : ZVBTestProduct::Plugin
    {
        using Plugin::Plugin;
        int32_t getChunk(void** data, bool) override
        {
            *data = nullptr;
            return 0;
        }
    };
    EmptyChunkPlugin effect(&ZVBTestProduct::HostCallback);
    std::filesystem::create_directories(Out(""));
    WriteFile(Out("kept.cpp"), Bytes{'k'});
    ZVBSupportMenu menu(&effect, 0);
    EXPECT_EQ(menu.Export(FileAt(Out("new.cpp")), true), kZVBErrFailed);
    // The existing file must survive, so the empty chunk has to be noticed before the target is
    // replaced.
    EXPECT_EQ(menu.Export(FileAt(Out("kept.cpp")), false), kZVBErrFailed);
    EXPECT_EQ(menu.ExportBankSource(FileAt(Out("source.cpp"))), kZVBErrFailed);
    EXPECT_FALSE(std::filesystem::exists(Out("new.cpp")));
    EXPECT_FALSE(std::filesystem::exists(Out("source.cpp")));
    EXPECT_EQ(ReadFile(Out("kept.cpp")), Bytes{'k'});
}
