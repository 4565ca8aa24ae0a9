/*
 * Saves single programs to preset files and loads them into other programs of a bank through a
 * chunk codec, whose current program says which one is written or filled. A loaded program takes
 * its path from where the file lies under the preset root, not from the path stored inside it.
 * Refused files are checked by capturing the whole bank before and after, as a failed load must
 * leave no trace. The last test checks the path rule alone, without touching the disk.
 */
#include "ZVBLibrary/ZVBPresetFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ZVBChunkTestSupport.h"
#include "common/CommonFile.h"
#include "platform/fs/FsPath.h"
#include "tests/support/TempFolder.h"

using namespace ZVBLibrary;
using namespace ZVBTest;

namespace
{

CommonFileSpec FileAt(const std::string& posix)
{
    // Tests name files with slashes, while CommonFileSpec gets the colon form, which is why the
    // expected paths below look like ":Live:Hall 1.zvb".
    return CommonFileSpec(CommonString(zvb::fs::PosixToColon(posix).c_str()));
}

void WriteFile(const std::string& posix, const Bytes& bytes)
{
    // Binary mode keeps the bytes as they are, and trunc drops an earlier file of the same name.
    std::ofstream out(posix, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes ReadFile(const std::string& posix)
{
    std::ifstream in(posix, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class PresetFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(m_tmp.Sub("Presets/Live"));
        // Twelve programs, so the tests may use indices 0 to 11.
        FillBank(m_bank, ProductTemplate(), 12);
        Personalise(m_bank, 5);
        // Stored paths are relative to this folder: a file directly in it gets ":name", one in
        // Live gets ":Live:name".
        m_root = FileAt(m_tmp.Sub("Presets"));
    }
    zvb::test::TempFolder m_tmp;
    ZVBVstPresetBank m_bank;
    CommonFileSpec m_root;
};

} // namespace

TEST_F(PresetFile, SaveAndLoadIntoAnotherProgram)
{
    // The last argument is the current program, here 4, which the save below writes out.
    ZVBChunkCodec codec(m_bank, kQ5TR, 4);
    const CommonFileSpec file = FileAt(m_tmp.Sub("Presets/Hall 1.zvb"));
    ASSERT_EQ(SavePresetFile(codec, file, m_root), 0);
    EXPECT_STREQ(m_bank.GetProgram(4)->GetFilePath().GetText(), ":Hall 1.zvb");
    const Bytes content = ReadFile(m_tmp.Sub("Presets/Hall 1.zvb"));
    // Asserted, because the next lines index into the content and would read past the end of a
    // shorter file.
    ASSERT_GE(content.size(), 68u);
    EXPECT_EQ(content[3], 64); // the program record, no chunk header before it
    EXPECT_EQ(content[15], 13);

    const BankState before = Capture(m_bank);
    // Only the codec's current program changes; the same file now fills program 9 instead of 4.
    codec.SetCurrentProgram(9);
    ASSERT_EQ(LoadPresetFile(codec, file, m_root), 0);
    const BankState after = Capture(m_bank);
    EXPECT_EQ(after.programs[9].name, before.programs[4].name);
    EXPECT_EQ(after.programs[9].path, ":Hall 1.zvb");
    for (size_t k = 0; k < 13; ++k)
        EXPECT_FLOAT_EQ(after.programs[9].values[k], before.programs[4].values[k]);
    // Loading into program 9 must not touch the program the file was saved from.
    EXPECT_TRUE(after.programs[4] == before.programs[4]);

    // Moved into a subfolder of the root, the file takes the path of its new place.
    std::filesystem::rename(m_tmp.Sub("Presets/Hall 1.zvb"), m_tmp.Sub("Presets/Live/Hall 1.zvb"));
    codec.SetCurrentProgram(10);
    ASSERT_EQ(LoadPresetFile(codec, FileAt(m_tmp.Sub("Presets/Live/Hall 1.zvb")), m_root), 0);
    EXPECT_STREQ(m_bank.GetProgram(10)->GetFilePath().GetText(), ":Live:Hall 1.zvb");

    // Rewriting a shorter program leaves no tail of the old file.
    m_bank.GetProgram(4)->SetName("x");
    m_bank.GetProgram(4)->SetExtraText("");
    codec.SetCurrentProgram(4);
    ASSERT_EQ(SavePresetFile(codec, file, m_root), 0);
    EXPECT_EQ(ReadFile(m_tmp.Sub("Presets/Hall 1.zvb")).size(),
              content.size() - 10 - 5); // name and extra text shorter
}

TEST_F(PresetFile, MoreParametersAndAnOlderAutomatableCount)
{
    // 15 parameter chunks written by a plug-in with 4 automatable parameters.
    ChunkBuilder b;
    b.PresetRecord(15, 4, "Older", ":ignored.zvb");
    // Each value is 10 plus the stored ID, so a value found in the program tells which chunk it
    // came from.
    for (uint32_t id = 0; id < 15; ++id)
        b.Parameter(id, 10.0f + id);
    WriteFile(m_tmp.Sub("Presets/Older.zvb"), b.Get());
    ZVBChunkCodec codec(m_bank, kQ5TR, 2);
    ASSERT_EQ(LoadPresetFile(codec, FileAt(m_tmp.Sub("Presets/Older.zvb")), m_root), 0);
    const ZVBVstPreset* p = m_bank.GetProgram(2);
    EXPECT_STREQ(p->GetFilePath().GetText(), ":Older.zvb");
    // IDs below the stored automatable count of 4 mean the same parameter on both sides and are
    // not shifted.
    for (int32_t id = 0; id < 4; ++id)
        EXPECT_FLOAT_EQ(p->GetParameter(id)->GetValue(), 10.0f + id);
    // Stored 4 (the first non-automatable one) lands on 5; only 13 chunks are read.
    for (int32_t stored = 4; stored < 12; ++stored)
        EXPECT_FLOAT_EQ(p->GetParameter(stored + 1)->GetValue(), 10.0f + stored) << stored;
}

TEST_F(PresetFile, RefusedFilesChangeNothing)
{
    ChunkBuilder foreign;
    // Record and parameter chunk both carry an ID other than the plug-in's.
    foreign.PresetRecord(1, 5, "Foreign", "", "", 0x41424344).Parameter(0, 1.0f, 0x41424344);
    WriteFile(m_tmp.Sub("Presets/Foreign.zvb"), foreign.Get());
    ChunkBuilder damaged;
    // The first chunk is good and the second names parameter 77, which does not exist. The load
    // must therefore check everything before it applies the first value.
    damaged.PresetRecord(2, 5, "Damaged").Parameter(0, 1.0f).Parameter(77, 2.0f);
    WriteFile(m_tmp.Sub("Presets/Damaged.zvb"), damaged.Get());
    ChunkBuilder good;
    good.PresetRecord(1, 5, "Good").Parameter(0, 3.0f);
    Bytes truncated = good.Get();
    // Cuts into the last parameter chunk, after a complete program record.
    truncated.resize(truncated.size() - 2);
    WriteFile(m_tmp.Sub("Presets/Short.zvb"), truncated);
    const struct
    {
        const char* name;
        CommonResult result;
    } cases[] = {{"Foreign.zvb", kForeign}, {"Damaged.zvb", kMissing}, {"Short.zvb", kEnd}};
    ZVBChunkCodec codec(m_bank, kQ5TR, 3);
    // Covers the whole bank, so a stray write to a program other than the current 3 is caught as
    // well.
    const BankState before = Capture(m_bank);
    for (const auto& c : cases)
    {
        EXPECT_EQ(LoadPresetFile(codec, FileAt(m_tmp.Sub(std::string("Presets/") + c.name)), m_root),
                  c.result)
            << c.name;
        EXPECT_TRUE(Capture(m_bank) == before) << c.name;
    }
    // Only the sign is checked for a file that does not exist; failures are negative.
    EXPECT_LT(LoadPresetFile(codec, FileAt(m_tmp.Sub("Presets/Missing.zvb")), m_root), 0);
    EXPECT_TRUE(Capture(m_bank) == before);
}

TEST(PresetPath, RootIsTakenOffTheFrontOnly)
{
    // The root matches without regard to case ("/TMP/p" for "/tmp/P") and only as whole folder
    // names, so "/tmp/Pre" is no root of "/tmp/Presets". It is removed once, which keeps the
    // second "tmp:P" of the third row.
    const struct
    {
        const char* file;
        const char* root;
        // A leading colon marks a path below the root; without a match the full path stays and has
        // none.
        const char* relative;
    } cases[] = {
        {"/tmp/P/Hall.zvb", "/tmp/P", ":Hall.zvb"},
        {"/tmp/P/Live/Hall.zvb", "/TMP/p", ":Live:Hall.zvb"},
        {"/tmp/P/tmp/P/Hall.zvb", "/tmp/P", ":tmp:P:Hall.zvb"},
        {"/tmp/Presets/Hall.zvb", "/tmp/Pre", "tmp:Presets:Hall.zvb"},
        {"/other/Hall.zvb", "/tmp/P", "other:Hall.zvb"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(RelativePresetPath(FileAt(c.file), FileAt(c.root)).GetText(), c.relative) << c.file;
}
