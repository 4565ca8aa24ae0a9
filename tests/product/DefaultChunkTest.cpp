/*
 * Pins the built-in bank of 56 programs from four sides: its raw bytes, the programs read from it,
 * the bytes written back from those programs, and the C++ source that holds it. The layout test
 * reads the array directly through Word and Text. The DefaultBank fixture goes through
 * ZVBChunkCodec instead, so its tests call Load before they ask for a value. The last test runs
 * the whole effect in a test host, exports its bank as source, compiles that, and compares the
 * bytes the resulting program writes with the host's chunk.
 */
#include "product/DefaultChunk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ZVBLibrary/ZVBAudioEffectX.h"
#include "ZVBLibrary/ZVBBankSource.h"
#include "ZVBLibrary/ZVBChunkCodec.h"
#include "ZVBLibrary/ZVBEntry.h"
#include "ZVBLibrary/gui/ZVBSupportMenu.h"
#include "common/CommonMemStream.h"
#include "platform/fs/FsPath.h"
#include "platform/vst/VstEffectBase.h"
#include "product/CreateParameters.h"
#include "product/WetDryLaw.h"
#include "tests/product/FactoryNames.h"
#include "tests/support/Shell.h"
#include "tests/support/TempFolder.h"
#include "tools/vst-host/VstHost.h"

using namespace ZVBLibrary;

namespace
{

// The ASCII codes of Q, 5, T and R with Q in the top byte, which is how Word returns these four
// bytes from the chunk.
constexpr uint32_t kQ5TR = 0x51355452u;

// Puts the value together byte by byte, the first byte highest, so the result depends neither on
// the machine's byte order nor on at being aligned. There is no range check: at + 4 must not pass
// the end of the array.
uint32_t Word(size_t at)
{
    const unsigned char* p = g_DefaultBankChunk + at;
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// Takes exactly n bytes, so zeros inside the range stay in the string and a name's terminator can
// be compared too.
std::string Text(size_t at, size_t n)
{
    return std::string(reinterpret_cast<const char*>(g_DefaultBankChunk + at), n);
}

// Factory programs name the preset file they came from.
std::string FilePath(const std::string& name)
{
    // Factory names have at most 24 characters, so with the backslash, the extension and the
    // terminator 30 of the 64 bytes are used.
    char path[64];
    std::snprintf(path, sizeof path, "\\%s.zvb", name.c_str());
    return path;
}

// The built-in bank read into a bank of count programs of the reverb's template.
class DefaultBank : public ::testing::Test
{
protected:
    // The number of programs is set by what is added here, not by the chunk: with 36 the codec
    // keeps the first 36 of 56 and still returns 0. A failed read ends only Load, because a fatal
    // gtest assertion returns from its own function; the calling test goes on.
    void Load(int32_t count)
    {
        ZVBVstPreset program;
        CreateParameters(&program);
        program.InitName("Default");
        for (int32_t i = 0; i < count; ++i)
            m_bank.AddProgram(program);
        CommonMemStreamWrapper stream(true, 2048);
        uint32_t n = kDefaultBankChunkSize;
        stream.Get()->Write(g_DefaultBankChunk, &n);
        // The stream is shared by writing and reading, so it has to go back to the first byte
        // before the codec reads.
        stream.Get()->SetPosition(0);
        ASSERT_EQ(m_codec.ReadChunk(stream.Get(), false), 0);
    }
    float Value(int32_t program, int32_t id) const
    {
        return m_bank.GetProgram(program)->GetParameter(id)->GetValue();
    }

    ZVBVstPresetBank m_bank;
    // Built from m_bank, so it must stay declared after it: members are initialised in the order
    // of their declaration.
    ZVBChunkCodec m_codec{m_bank, kQ5TR};
};

} // namespace

TEST(DefaultChunkLayout, HeadersLengthsAndProgramOffsets)
{
    EXPECT_EQ(sizeof g_DefaultBankChunk, 32287u);
    EXPECT_EQ(Text(0, 4), "ZVBC");
    EXPECT_EQ(Word(4), 0x100u);
    // Each length counts the bytes after its own field: 32287 - 12 = 32275 here, and 32287 - 24 =
    // 32263 for the bank chunk nested inside.
    EXPECT_EQ(Word(8), 32275u);
    EXPECT_EQ(Text(12, 8), "ZVBCABnk");
    EXPECT_EQ(Word(20), 32263u);
    // Bank record {20, 'Q5TR', "0100", 56, 0}, then the name: 37 bytes.
    EXPECT_EQ(Word(24), 20u);
    EXPECT_EQ(Word(28), kQ5TR);
    EXPECT_EQ(Text(32, 4), "0100");
    EXPECT_EQ(Word(36), 56u);
    EXPECT_EQ(Word(40), 0u);
    EXPECT_EQ(Word(44), 13u);
    // The stored length of 13 includes the terminating zero, and the explicit 13 makes std::string
    // keep it.
    EXPECT_EQ(Text(48, 13), std::string("Default Bank", 13));

    size_t at = 61;
    size_t nameBytes = 0;
    for (uint32_t k = 0; k < 56; ++k)
    {
        SCOPED_TRACE(k);
        if (k == 36)
        {
            // The factory programs end here: 61 + 36 * (12 + 542) + 2 * 581 = 21167.
            EXPECT_EQ(at, 21167u);
        }
        // Fatal, because a wrong tag means a wrong offset, and the length read next could send the
        // later reads past the array.
        ASSERT_EQ(Text(at, 8), "ZVBCAPre");
        const uint32_t length = Word(at + 8);
        const size_t content = at + 12;
        const std::string name = k < 36 ? ZVBTest::kFactoryNames[k] : "Default";
        const std::string path = k < 36 ? FilePath(name) : std::string();
        // A record of 64 bytes, 4 for the name's length, the name with its zero, the path and 13 *
        // 36 = 468 bytes of parameters make 537 + name + path. A factory path is the name plus 5
        // characters, which gives 542 + 2 * name; "Default" has 7 characters and no path, which
        // gives 544.
        EXPECT_EQ(length, k < 36 ? 542 + 2 * name.size() : 544u);
        EXPECT_EQ(Word(content), 64u);
        EXPECT_EQ(Word(content + 4), kQ5TR);
        EXPECT_EQ(Word(content + 12), 13u); // parameter chunks
        EXPECT_EQ(Word(content + 16), 5u);  // automatable count
        EXPECT_EQ(Word(content + 20), k);   // index
        // Unlike the name's length at 64, this one counts no terminator.
        EXPECT_EQ(Word(content + 24), path.size());
        for (size_t w = 28; w < 64; w += 4)
            EXPECT_EQ(Word(content + w), 0u) << w; // extra text, data words, reserved
        EXPECT_EQ(Word(content + 64), name.size() + 1);
        EXPECT_EQ(Text(content + 68, name.size() + 1), std::string(name.c_str(), name.size() + 1));
        EXPECT_EQ(Text(content + 69 + name.size(), path.size()), path);
        size_t parameter = content + 69 + name.size() + path.size();
        for (uint32_t id = 0; id < 13; ++id, parameter += 36)
        {
            ASSERT_EQ(Text(parameter, 8), "ZVBCAPar");
            EXPECT_EQ(Word(parameter + 8), 24u);
            EXPECT_EQ(Word(parameter + 24), id);
            EXPECT_EQ(Word(parameter + 28), 4u);
        }
        EXPECT_EQ(parameter, content + length);
        if (k < 36)
            nameBytes += name.size();
        at = content + length;
    }
    // 61 + 36 * 554 + 2 * 581 + 20 * 556 = 32287, so the last program ends exactly where the array
    // does.
    EXPECT_EQ(at, 32287u);
    EXPECT_EQ(nameBytes, 581u);
}

TEST_F(DefaultBank, ReadsIntoTheEffectsProgramsAndKeepsTheFirst36)
{
    Load(36);
    for (int32_t k = 0; k < 36; ++k)
    {
        char name[25];
        m_bank.GetProgram(k)->GetName(name);
        EXPECT_STREQ(name, ZVBTest::kFactoryNames[k]);
        EXPECT_EQ(m_bank.GetProgram(k)->GetFilePath().GetText(), FilePath(ZVBTest::kFactoryNames[k]));
    }
    EXPECT_EQ(Value(0, kParamDecayTime), 123.443f);
    EXPECT_EQ(Value(15, kParamColor), 1.99999f);
    EXPECT_EQ(Value(31, kParamPreDelay), 60.6667f);
    EXPECT_EQ(Value(32, kParamWetDryMix), 56.0f);
    EXPECT_EQ(Value(35, kParamDecayTime), 198.615f);
}

TEST_F(DefaultBank, LevelsFollowTheWetDryLawAndMetersTheirBallistics)
{
    Load(56);
    for (int32_t k = 0; k < 56; ++k)
    {
        SCOPED_TRACE(k);
        const ZVBVstPreset& program = *m_bank.GetProgram(k);
        const float mix = program.GetParameter(kParamWetDryMix)->GetNormalizedValue();
        const float kill = program.GetParameter(kParamKillDry)->GetNormalizedValue();
        const WetDryLevels levels = ApplyWetDryLaw(mix, kill);
        // A law result of 0 becomes -49 dB, 0.5 becomes -24.5 dB and 1 becomes 0 dB.
        const double wetDb = -49.0 + 49.0 * levels.wet;
        const double dryDb = -49.0 + 49.0 * levels.dry;
        // 37 takes in the 36 factory programs and the first "Default", at index 36.
        if (k < 37)
        {
            EXPECT_NEAR(Value(k, kParamWetLevel), wetDb, 1e-3);
            EXPECT_NEAR(Value(k, kParamEarlyLevel), wetDb, 1e-3);
            EXPECT_NEAR(Value(k, kParamDryLevel), dryDb, 1e-3);
        }
        else
        {
            // The "Default" programs after the first carry the levels of a 50 mix.
            for (int32_t id : {kParamWetLevel, kParamEarlyLevel, kParamDryLevel})
                EXPECT_EQ(Value(k, id), -12.7222f);
        }
        // Indexed from kParamMeterDummy, so the order here must follow five consecutive parameter
        // IDs.
        const float meters[5] = {0, 30, 10, 30, 0};
        for (int32_t i = 0; i < 5; ++i)
            EXPECT_EQ(Value(k, kParamMeterDummy + i), meters[i]);
        if (k >= 36)
        {
            EXPECT_EQ(Value(k, kParamDecayTime), 7.0f);
            EXPECT_EQ(Value(k, kParamKillDry), 1.0f);
        }
    }
}

// The bank is exactly what the framework's chunk writer gives for its programs, which is
// also what the bank-as-source export writes out.
TEST_F(DefaultBank, IsWhatTheChunkWriterWrites)
{
    // All 56 are needed: a bank of 36 drops the last 20 programs and could not give the same bytes
    // back.
    Load(56);
    CommonMemStreamWrapper out(true, 2048);
    ASSERT_EQ(m_codec.WriteChunk(out.Get(), false), 0);
    ASSERT_EQ(out.Get()->GetSize(), 32287);
    EXPECT_EQ(std::memcmp(out.GetMemStream()->GetBuffer(), g_DefaultBankChunk, 32287), 0);
}

// The built-in bank's source is exactly what the support menu's source export writes, and
// what that export writes compiles, unchanged, to the bytes of the effect's getChunk.
TEST(DefaultChunkSource, IsTheSourceExportAndTheExportCompilesToTheEffectsChunk)
{
    EXPECT_EQ(ZVBBankSourceText(g_DefaultBankChunk, kDefaultBankChunkSize),
              zvb::test::ReadBytes(DEFAULT_CHUNK_SOURCE));

    // Declared before the host, so it is in place when the effect starts and is removed only after
    // the host is gone.
    zvb::test::XdgSandbox sandbox;
    std::string error;
    auto host = zvb::vsthost::VstHost::Start(&VSTPluginMain, zvb::vsthost::HostIdentity{}, error);
    ASSERT_NE(host, nullptr) << error;
    ASSERT_EQ(host->Open(), 0);
    const std::vector<unsigned char> chunk = host->GetChunk(false);
    ASSERT_FALSE(chunk.empty());
    const std::string folder = sandbox.Root().Sub("export");
    std::filesystem::create_directories(folder);
    {
        // The menu gets the effect object behind the host's own record, so it exports the same
        // bank that GetChunk returned above.
        ZVBSupportMenu menu(
            static_cast<ZVBAudioEffectX*>(platform::vst::VstEffectBase::FromRecord(host->Effect())), 0);
        // The name has no extension, yet Dump.cpp includes DefaultChunk.cpp: the export adds the
        // ending.
        const CommonFileSpec file(CommonString(zvb::fs::PosixToColon(folder + "/DefaultChunk").c_str()));
        ASSERT_EQ(menu.ExportBankSource(file), kCommonOK);
    }
    // A program that includes the exported file as it is and writes out its array.
    zvb::test::WriteBytes(folder + "/Dump.cpp",
                          "#include \"DefaultChunk.cpp\"\n"
                          "#include <cstdio>\n"
                          "int main(int, char** argv)\n"
                          "{\n"
                          "    std::FILE* out = std::fopen(argv[1], \"wb\");\n"
                          "    if (out == nullptr)\n"
                          "        return 1;\n"
                          "    std::fwrite(g_DefaultBankChunk, 1, sizeof g_DefaultBankChunk, out);\n"
                          "    return std::fclose(out) != 0;\n"
                          "}\n");
    // The paths stand in single quotes so that a folder with spaces in its name stays one argument
    // for the shell.
    const std::string build = std::string("'") + CXX_COMPILER + "' -std=c++20 -I'" + SOURCE_ROOT +
                              "/ZVBLibrary' -I'" + SOURCE_ROOT + "' '" + folder + "/Dump.cpp' -o '" + folder +
                              "/dump'";
    ASSERT_EQ(zvb::test::RunShell(build), 0) << build;
    ASSERT_EQ(zvb::test::RunShell("'" + folder + "/dump' '" + folder + "/bytes'"), 0);
    const std::string bytes = zvb::test::ReadBytes(folder + "/bytes");
    // The file arrives as char, which may be signed; copying it to unsigned char gives both sides
    // the same type and keeps each byte's bits.
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.end()), chunk);
}
