// Dumps made here, raw and as MIDI file SysEx events, converted by the test product (whose
// ApplySysEx puts decoded bytes into "Decay" and "Pre Delay") into preset files in a
// temporary folder, and read back as the preset menu would load them.
#include "ZVBLibrary/presets/ZVBSysExConversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "ZVBLibrary/ZVBChunkCodec.h"
#include "ZVBLibrary/ZVBPresetFile.h"
#include "platform/fs/FsPath.h"
#include "tests/ZVBLibrary/ZVBEffectTestSupport.h"
#include "tests/ZVBLibrary/presets/SysExTestSupport.h"
#include "tests/support/TempFolder.h"

using namespace ZVBLibrary;
using ZVBTest::Bytes;
using ZVBTest::SysExMessage;
namespace fs = std::filesystem;

namespace
{

// The model code every fixture conversion asks for. An 'F' message matches it with model word 5
// and a 'Q' message with word 2, so a case picks a match or a miss through modelWord alone.
constexpr int16_t kModel = 5;

// The library takes paths with colons between the parts, while the tests and std::filesystem use
// slashes, so a path is converted here just before it is handed over.
CommonFileSpec SpecAt(const std::string& posix)
{
    return CommonFileSpec(CommonString(zvb::fs::PosixToColon(posix).c_str()));
}

CommonString ColonOf(const std::string& posix)
{
    return CommonString(zvb::fs::PosixToColon(posix).c_str());
}

// The string is built from an iterator range, so zero bytes within a dump reach the file; a C
// string would end at the first one.
void WriteDump(const std::string& path, const Bytes& bytes)
{
    zvb::test::WriteBytes(path, std::string(bytes.begin(), bytes.end()));
}

// Every file below folder, relative to it, sorted.
std::vector<std::string> FilesBelow(const std::string& folder)
{
    std::vector<std::string> files;
    // A missing folder gives an empty list, where the iterator would throw. An empty result
    // therefore does not show that the folder exists, and tests that care check that on their own.
    if (!fs::exists(folder))
        return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files.push_back(fs::relative(entry.path(), folder).string());
    // Directory order is unspecified, so the list is sorted before it is compared or indexed.
    std::sort(files.begin(), files.end());
    return files;
}

// GCC 12 warns falsely about "text" + std::string at -O3.
std::string Named(const char* stem, int number)
{
    std::string name(stem);
    name += std::to_string(number);
    return name;
}

// Builds a file with filler before, between and after the messages, so the converter has to search
// for each start. None of the filler bytes is 0xF0, the byte that search looks for.
Bytes Dump(const std::vector<SysExMessage>& messages, bool midiFile = false)
{
    Bytes dump = {0x4D, 0x54, 0x68, 0x64}; // whatever stands between messages is passed over
    for (const SysExMessage& m : messages)
    {
        const Bytes raw = ZVBTest::Encode(m);
        ZVBTest::Append(dump, midiFile ? ZVBTest::AsMidiFileEvent(raw) : raw);
        ZVBTest::Append(dump, {0x00, 0x90, 0x3C});
    }
    return dump;
}

// Gives each test a hosted effect and an empty folder of its own. The current program's "Decay" is
// the witness for restoring: it starts at 50, a conversion overwrites it while it borrows the
// program, and afterwards it must read 50 again.
class ZVBSysExConversionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_hosted.Start();
        SetDecay(50.0f);
    }
    ZVBAudioEffectX& Effect() const { return m_hosted.Effect(); }
    float Decay() const
    {
        return Effect().GetCurrentProgram()->GetParameter(ZVBTestProduct::kDecay)->GetValue();
    }
    void SetDecay(float value) const
    {
        Effect().GetCurrentProgram()->GetParameter(ZVBTestProduct::kDecay)->SetValue(value);
    }
    // Tests name files relative to the temporary folder; the result is a slash path for
    // std::filesystem, and SpecAt or ColonOf converts it for the library.
    std::string At(const std::string& relative) const { return m_folder.Sub(relative); }
    // Returns 0 for success and 1 for failure. The base is the output folder wished for, but the
    // conversion may add a suffix when that name is taken. The marker is named after the dump, not
    // after the base.
    int32_t Convert(const std::string& dump, const std::string& base) const
    {
        return ZVBConvertSysExDump(Effect(), SpecAt(At(dump)), ColonOf(At(base)), kModel);
    }
    // "Decay" of a converted file, loaded into program 1 as the preset menu loads it.
    float DecayOfFile(const std::string& relative) const
    {
        // Program 1 is the target so that the current program stays as the conversion left it, and
        // Decay() can still be checked after a file has been loaded.
        ZVBChunkCodec codec(*Effect().GetBank(), ZVBTestProduct::kUniqueID, 1);
        EXPECT_EQ(LoadPresetFile(codec, SpecAt(At(relative)), SpecAt(m_folder.Path())), kCommonOK)
            << relative;
        return Effect().GetBank()->GetProgram(1)->GetParameter(ZVBTestProduct::kDecay)->GetValue();
    }
    // The dumps the menu would offer, from the folder and its subfolders. Only the file names are
    // kept, so a dump in "Sub" appears without its folder, and sorting makes the result
    // independent of the scan order.
    std::vector<std::string> Offered() const
    {
        std::vector<CommonFileSpec> list;
        EXPECT_EQ(ZVBScanSysExFolder(SpecAt(m_folder.Path()), list, true), kCommonOK);
        std::vector<std::string> names;
        for (const CommonFileSpec& file : list)
            names.push_back(file.GetName().GetCString());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Members are destroyed in reverse order, so the effect goes before the folder that its files
    // lie in.
    zvb::test::TempFolder m_folder;
    ZVBTest::HostedEffect m_hosted;
};

} // namespace

// A file's place is its preset number less the number of the first message, split into tens: 113 -
// 100 = 13 gives folder 1, place 3, hence "1/3_P113.zvb".
TEST_F(ZVBSysExConversionTest, TwentyFiveMessagesFillThreeFoldersOfTenAndTheProgramComesBack)
{
    std::vector<SysExMessage> messages;
    for (int32_t n = 100; n <= 124; ++n)
        messages.push_back({.number = n, .name = Named("P", n), .decay = static_cast<uint8_t>(n)});
    // The same messages go through both forms into "Raw" and "Mid", which stay on disk for the
    // comparison after the loop.
    for (const bool midiFile : {false, true})
    {
        SCOPED_TRACE(midiFile ? "MIDI file" : "raw");
        const std::string base = midiFile ? "Mid" : "Raw";
        WriteDump(At(base + (midiFile ? ".mid" : ".syx")), Dump(messages, midiFile));
        ASSERT_EQ(Convert(base + (midiFile ? ".mid" : ".syx"), base), 0);
        const std::vector<std::string> files = FilesBelow(At(base));
        // Asserted rather than expected, as front(), back() and the fixed indexes below need the
        // entries to be there.
        ASSERT_EQ(files.size(), 25u);
        EXPECT_EQ(files.front(), "0/0_P100.zvb");
        EXPECT_EQ(files[9], "0/9_P109.zvb");
        EXPECT_EQ(files[10], "1/0_P110.zvb");
        EXPECT_EQ(files.back(), "2/4_P124.zvb");
        // The message carried the decay byte 113 and the parameter comes back 7 higher, as 120.
        // That is far from the 50 of the current program, so the two cannot be confused.
        EXPECT_FLOAT_EQ(DecayOfFile(base + "/1/3_P113.zvb"), 7.0f + 113);
        EXPECT_FLOAT_EQ(Decay(), 50.0f); // borrowed, then put back
    }
    // Both forms give the same files.
    for (const std::string& file : FilesBelow(At("Raw")))
        EXPECT_EQ(zvb::test::ReadBytes(At("Raw/" + file)), zvb::test::ReadBytes(At("Mid/" + file))) << file;
}

TEST_F(ZVBSysExConversionTest, NamesNumbersAndWhatIsPassedOver)
{
    struct Case
    {
        const char* name;
        std::vector<SysExMessage> messages;
        std::vector<std::string> files;
    };
    // One matching message puts its file straight into the output folder; two or more go into
    // numbered subfolders. Numbers count from the first message even if that one does not match: 7
    // - 3 = 4 gives "4_Hall". A skipped message leaves a gap, so C keeps place 2. The name ".."
    // becomes "_.", and with "0_" before and ".zvb" after it reads "0__..zvb".
    const Case cases[] = {
        {"one match", {{.number = 9, .name = "Solo"}}, {"0_Solo.zvb"}},
        {"a first message of another model sets the start",
         {{.number = 3, .name = "Other", .modelWord = 1}, {.number = 7, .name = "Hall"}},
         {"4_Hall.zvb"}},
        {"names made safe", {{.number = 1, .name = "A/B:1"}}, {"0_A_B_1.zvb"}},
        {"a leading dot and an empty name",
         {{.number = 1, .name = ".."}, {.number = 2, .name = ""}},
         {"0/0__..zvb", "0/1_Preset.zvb"}},
        {"a wrong checksum is passed over",
         {{.number = 1, .name = "A"},
          {.number = 2, .name = "B", .badChecksum = true},
          {.number = 3, .name = "C"}},
         {"0/0_A.zvb", "0/2_C.zvb"}},
        {"'Q' messages match by their table word",
         {{.model = 'Q', .number = 1, .name = "Q1", .modelWord = 2},
          {.model = 'Q', .number = 2, .modelWord = 5}},
         {"0_Q1.zvb"}},
        {"no match: an empty folder", {{.number = 1, .modelWord = 4}}, {}},
    };
    int k = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh name for each case, so no case finds its output folder taken by an earlier one.
        const std::string name = Named("Dump", k++);
        WriteDump(At(name + ".syx"), Dump(c.messages));
        ASSERT_EQ(Convert(name + ".syx", name), 0);
        // Needed for the case without a match: its file list would be empty even if no folder had
        // been made.
        EXPECT_TRUE(fs::is_directory(At(name)));
        EXPECT_EQ(FilesBelow(At(name)), c.files);
    }
}

TEST_F(ZVBSysExConversionTest, TheMarkerHidesAConvertedDumpUntilItIsTouched)
{
    WriteDump(At("Bank.syx"), Dump({{.number = 1, .name = "One"}}));
    // Holds a real message under another extension, to show that the scan goes by the extension
    // and not by the content.
    WriteDump(At("notes.txt"), Dump({{.number = 1}}));
    fs::create_directories(At("Sub"));
    WriteDump(At("Sub/Deep.mid"), Dump({{.number = 1}}, true));
    // A stale marker longer than a date: replaced whole, none of its tail is left.
    zvb::test::WriteBytes(At("Bank_reg"), std::string(40, 'x'));
    // The stale marker does not hide "Bank.syx", because its text does not hold the date of the
    // dump.
    EXPECT_EQ(Offered(), (std::vector<std::string>{"Bank.syx", "Deep.mid"}));

    ASSERT_EQ(Convert("Bank.syx", "Bank"), 0);
    // Just the date is left, 8 bytes, where the stale marker had 40.
    EXPECT_EQ(fs::file_size(At("Bank_reg")), 8u);
    EXPECT_EQ(Offered(), std::vector<std::string>{"Deep.mid"});
    std::vector<CommonFileSpec> top;
    // Without subfolders nothing remains: "Bank.syx" is hidden by its marker, "notes.txt" has the
    // wrong extension and "Deep.mid" lies one level down.
    EXPECT_EQ(ZVBScanSysExFolder(SpecAt(m_folder.Path()), top, false), kCommonOK);
    EXPECT_TRUE(top.empty());

    // Moves only the date, by five seconds, without waiting or changing the content. The marker no
    // longer agrees with it, so the dump is offered again.
    fs::last_write_time(At("Bank.syx"), fs::last_write_time(At("Bank.syx")) + std::chrono::seconds(5));
    EXPECT_EQ(Offered(), (std::vector<std::string>{"Bank.syx", "Deep.mid"}));
    // A second conversion never writes into the first one's folder.
    ASSERT_EQ(Convert("Bank.syx", "Bank"), 0);
    // "Bank" exists from the first conversion, so the second takes the next free name, with a
    // suffix counted from _01.
    EXPECT_EQ(FilesBelow(At("Bank_01")), std::vector<std::string>{"0_One.zvb"});

    // A marker too short to hold a date means "not converted".
    zvb::test::WriteBytes(At("Bank_reg"), "abc");
    EXPECT_EQ(Offered(), (std::vector<std::string>{"Bank.syx", "Deep.mid"}));
}

TEST_F(ZVBSysExConversionTest, FailuresAnswerOneRestoreTheProgramAndLeaveNoMarker)
{
    // The first message is good and sets another decay, so by the time the second is refused there
    // is a changed program to put back.
    WriteDump(At("Refused.syx"),
              Dump({{.number = 1, .name = "A", .decay = 9}, {.number = 2, .refused = true}}));
    EXPECT_EQ(Convert("Refused.syx", "Refused"), 1);
    EXPECT_FLOAT_EQ(Decay(), 50.0f);
    EXPECT_FALSE(fs::exists(At("Refused_reg")));
    // With no marker written, the failed dump stays on offer and can be tried again.
    EXPECT_EQ(Offered(), std::vector<std::string>{"Refused.syx"});

    EXPECT_EQ(Convert("Missing.syx", "Missing"), 1);
    EXPECT_FALSE(fs::exists(At("Missing")));

    WriteDump(At("Huge.syx"), {});
    // Grows the empty file to one byte over the limit, without building a dump of that size in
    // memory.
    fs::resize_file(At("Huge.syx"), kZVBMaxSysExDumpSize + 1);
    EXPECT_EQ(Convert("Huge.syx", "Huge"), 1);
    // The size is refused before any output folder is made.
    EXPECT_FALSE(fs::exists(At("Huge")));

    // Every output folder taken: nothing is overwritten.
    WriteDump(At("Full.syx"), Dump({{.number = 1, .name = "New"}}));
    fs::create_directories(At("Full"));
    // Takes the plain name and every suffix from _01 to _50, 51 folders in all, after which the
    // conversion gives up.
    for (int i = 1; i <= 50; ++i)
    {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "_%02i", i);
        fs::create_directories(At(std::string("Full") + suffix));
    }
    EXPECT_EQ(Convert("Full.syx", "Full"), 1);
    EXPECT_TRUE(FilesBelow(At("Full_50")).empty());
    EXPECT_FALSE(fs::exists(At("Full_reg")));
}

TEST_F(ZVBSysExConversionTest, ADumpNamedOnlyByItsExtensionConvertsIntoAFolderOfItsOwn)
{
    fs::create_directories(At("Presets"));
    WriteDump(At("Presets/.syx"), Dump({{.number = 1, .name = "X"}}));
    // The menu's output base: the dump's path without its extension, "Presets:" here.
    ASSERT_EQ(ZVBConvertSysExDump(
                  Effect(), SpecAt(At("Presets/.syx")),
                  CommonString((std::string(ColonOf(At("Presets")).GetCString()) + ":").c_str()), kModel),
              0);
    EXPECT_EQ(FilesBelow(At("Presets/Preset")), std::vector<std::string>{"0_X.zvb"});
}

// The current program is only lent to the conversion: without a backup nothing is applied,
// a backup that cannot be read back fails the conversion, and a product that throws gets
// its program back all the same.
TEST(ZVBSysExConversion, NoBackupNoConversionAndAFailedRestoreFails)
{
    // A test product whose backup, restore and apply steps can each be made to fail. With all
    // switches off it behaves like the plain product.
    struct Plugin : ZVBTestProduct::Plugin
    {
        using ZVBTestProduct::Plugin::Plugin;
        CommonResult WritePresetContent(ICommonStream* stream, int32_t index, int32_t mode) override
        {
            // Fails before anything is written, so the caller is left with no usable backup.
            return failWrite ? CommonResultCode(0x80000001u)
                             : ZVBAudioEffectX::WritePresetContent(stream, index, mode);
        }
        CommonResult ReadPresetContent(ICommonStream* stream, int32_t index, int32_t mode) override
        {
            // Fails before anything is read, so the program keeps what the dump put there.
            return failRead ? CommonResultCode(0x80000001u)
                            : ZVBAudioEffectX::ReadPresetContent(stream, index, mode);
        }
        CommonResult ApplySysEx(ZVBSysExPreset* preset) override
        {
            // Counted before the call, so an apply that is refused or throws counts too.
            ++applied;
            const CommonResult result = ZVBTestProduct::Plugin::ApplySysEx(preset);
            // Thrown only after the real apply, when the program has already changed; an earlier
            // throw would leave nothing to restore and prove nothing.
            if (throwAfterApply)
                throw CommonResultCode(0x80000003u);
            return result;
        }
        float Decay() { return GetCurrentProgram()->GetParameter(ZVBTestProduct::kDecay)->GetValue(); }
        bool failWrite = false;
        bool failRead = false;
        bool throwAfterApply = false;
        int applied = 0;
    };
    zvb::test::TempFolder folder;
    ZVBTestProduct::UseConfiguration();
    Plugin effect(&ZVBTestProduct::HostCallback);
    ASSERT_EQ(effect.InitPlugin(), kCommonOK);
    // One message only, so each conversion adds at most one to the applied count.
    WriteDump(folder.Sub("Bank.syx"), Dump({{.number = 1, .name = "A"}}));
    const CommonFileSpec dump = SpecAt(folder.Sub("Bank.syx"));

    effect.failWrite = true;
    EXPECT_EQ(ZVBConvertSysExDump(effect, dump, ColonOf(folder.Sub("One")), kModel), 1);
    EXPECT_EQ(effect.applied, 0);
    EXPECT_TRUE(FilesBelow(folder.Sub("One")).empty());

    effect.failWrite = false;
    effect.failRead = true;
    EXPECT_EQ(ZVBConvertSysExDump(effect, dump, ColonOf(folder.Sub("Two")), kModel), 1);
    // The message was applied this time, so the answer 1 comes from the restore, and even then no
    // marker is written.
    EXPECT_EQ(effect.applied, 1);
    EXPECT_FALSE(fs::exists(folder.Sub("Bank_reg")));

    // A product that throws after changing the program: the program is still put back.
    effect.failRead = false;
    effect.throwAfterApply = true;
    // The failed restore above put nothing back, so a known value is set again before the next
    // check.
    effect.GetCurrentProgram()->GetParameter(ZVBTestProduct::kDecay)->SetValue(50.0f);
    // The exception must not reach the caller: it is turned into the ordinary failure answer.
    EXPECT_EQ(ZVBConvertSysExDump(effect, dump, ColonOf(folder.Sub("Thrown")), kModel), 1);
    EXPECT_EQ(effect.applied, 2);
    EXPECT_FLOAT_EQ(effect.Decay(), 50.0f);
    EXPECT_FALSE(fs::exists(folder.Sub("Bank_reg")));

    effect.throwAfterApply = false;
    // The same effect and dump succeed once all switches are off, so the failures above came from
    // the switches alone. Each conversion uses its own output folder, which keeps a taken name
    // from playing a part.
    EXPECT_EQ(ZVBConvertSysExDump(effect, dump, ColonOf(folder.Sub("Three")), kModel), 0);
    EXPECT_TRUE(fs::exists(folder.Sub("Bank_reg")));
}
