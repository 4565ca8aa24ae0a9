/*
 * Checks the writing and reading of bank, program and parameter chunks: byte layout, round trips,
 * choice of parameters by mode, ID remapping, version limits and refusals. A codec bound to one
 * bank writes into a memory stream, and the bytes are either compared directly or read into
 * another bank or program. Layouts the writer does not produce are assembled word by word with a
 * builder. Captured bank states show what a read changed and what it left alone. A stream that has
 * just been written must be set back to position 0 before it is read, while one constructed from
 * bytes is read from its start.
 */
#include "ZVBLibrary/ZVBChunkCodec.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "ZVBChunkTestSupport.h"

using namespace ZVBLibrary;
using namespace ZVBTest;

namespace
{

class ChunkCodec : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FillBank(m_bank, ProductTemplate(), 36);
        Personalise(m_bank, 7);
    }
    // The third codec argument is the current program, which decides what is written when isPreset
    // is true: Write(true, 3) stores program 3. For a bank the default of 0 will do.
    Bytes Write(bool isPreset, int32_t current = 0)
    {
        ZVBChunkCodec codec(m_bank, kQ5TR, current);
        MemStream stream;
        EXPECT_EQ(codec.WriteChunk(stream.Get(), isPreset), 0);
        return stream.Contents();
    }
    ZVBVstPresetBank m_bank;
};

// Gives bytes as upper-case pairs with single spaces, high digit first, so 0x5A becomes "5A". It
// stops at the end of the data, so a chunk that is too short yields a shorter string and a failed
// comparison instead of a read out of bounds.
std::string Hex(const Bytes& bytes, size_t from, size_t count)
{
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (size_t i = from; i < from + count && i < bytes.size(); ++i)
    {
        if (!out.empty())
            out += ' ';
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

} // namespace

// The expected size adds up as a 64-byte record, a 4-byte name length, 20 bytes of name, 24 of
// path, no extra text and 13 parameter chunks of 36 bytes: 64 + 4 + 20 + 24 + 468 = 580, or 0x244
// in the header. The header's own 12 bytes are not counted in its size word.
TEST_F(ChunkCodec, RecordLayoutsByteForByte)
{
    ZVBVstPreset* program = m_bank.GetProgram(2);
    program->SetName("Nineteen characters");             // N = 20
    // The name length counts the terminating zero, 19 + 1 = 20, but the path length does not: its
    // 24 characters are stored without a terminator.
    program->SetFilePath("\\Presets\\Live\\Hall 1.zvb"); // P = 24
    program->SetExtraText("");
    // Four different bytes make the order visible: the word must appear as 01 02 03 04, highest
    // byte first.
    program->SetDataWord(0, 0x01020304);
    program->SetDataWord(1, 5);
    program->GetParameter(0)->SetValue(0.25f);
    ASSERT_EQ(program->GetFilePath().GetLength(), 24);

    ZVBChunkCodec codec(m_bank, kQ5TR, 2);
    MemStream stream;
    ASSERT_EQ(codec.WritePreset(stream.Get(), 2, kZVBModeBank), 0);
    const Bytes b = stream.Contents();
    ASSERT_EQ(b.size(), 12u + 580u);
    const struct
    {
        size_t offset;
        size_t count;
        const char* hex;
    } cases[] = {
        {0, 12, "5A 56 42 43 41 50 72 65 00 00 02 44"}, // ZVBC APre 580
        {12, 20, "00 00 00 40 51 35 54 52 30 31 30 30 00 00 00 0D 00 00 00 05"},
        {32, 20, "00 00 00 02 00 00 00 18 00 00 00 00 01 02 03 04 00 00 00 05"},
        {52, 24, "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
        {76, 4, "00 00 00 14"},
        {80, 20, "4E 69 6E 65 74 65 65 6E 20 63 68 61 72 61 63 74 65 72 73 00"},
        {100, 24, "5C 50 72 65 73 65 74 73 5C 4C 69 76 65 5C 48 61 6C 6C 20 31 2E 7A 76 62"},
        // The first parameter chunk: ZVBC APar 24, record {20, Q5TR, "0100", ID 0, 4}, 0.25f.
        {124, 36,
         "5A 56 42 43 41 50 61 72 00 00 00 18 00 00 00 14 51 35 54 52 30 31 30 30 00 00 00 00 00 00 00 04 3E "
         "80 00 "
         "00"},
    };
    // A byte takes two digits and a space except for the last, hence 3 * count - 1 characters: 107
    // for the 36 bytes of the parameter chunk. That chunk starts at 12 + 64 + 4 + 20 + 24 = 124.
    for (const auto& c : cases)
        EXPECT_EQ(Hex(b, c.offset, c.count), std::string(c.hex).substr(0, 3 * c.count - 1)) << c.offset;

    // The outer chunk of a bank: header, bank record, name, then the program chunks.
    const Bytes bank = Write(false);
    // The outer header carries the version word 0x100 where inner headers have their tag. Its size
    // word is taken from the chunk itself here and checked against the real length next.
    EXPECT_EQ(Hex(bank, 0, 12), "5A 56 42 43 00 00 01 00 " + Hex(bank, 8, 4));
    EXPECT_EQ(bank.size() - 12,
              (static_cast<size_t>(bank[8]) << 24 | bank[9] << 16 | bank[10] << 8 | bank[11]));
    EXPECT_EQ(Hex(bank, 12, 12), "5A 56 42 43 41 42 6E 6B " + Hex(bank, 20, 4));
    // The bank record is 20 bytes long, with 0x24 = 36 programs; the word after the record is the
    // name length, 0x0D = 13. The name therefore fills offsets 48 to 60 and the first program
    // header begins at 61.
    EXPECT_EQ(Hex(bank, 24, 24), "00 00 00 14 51 35 54 52 30 31 30 30 00 00 00 24 00 00 00 00 00 00 00 0D");
    // The explicit length 13 keeps the final zero, which a string made from the literal alone
    // would lose.
    EXPECT_EQ(std::string(bank.begin() + 48, bank.begin() + 61), std::string("Default Bank\0", 13));
    EXPECT_EQ(Hex(bank, 61, 8), "5A 56 42 43 41 50 72 65");
}

TEST_F(ChunkCodec, BankRoundTripRestoresEveryProgram)
{
    const Bytes chunk = Write(false);
    const BankState written = Capture(m_bank);
    ZVBVstPresetBank other;
    FillBank(other, ProductTemplate(), 36);
    // Different contents in the target ensure that a program the reader failed to fill would show
    // up in the comparison.
    Personalise(other, 50);
    ZVBChunkCodec codec(other, kQ5TR);
    MemStream stream(chunk);
    uint32_t version = 0;
    ASSERT_EQ(codec.ReadChunk(stream.Get(), false, &version), 0);
    EXPECT_EQ(version, 0x100u);
    EXPECT_EQ(stream.Get()->GetPosition(), static_cast<int64_t>(chunk.size()));
    BankState read = Capture(other);
    BankState expected = written;
    for (size_t i = 0; i < read.programs.size(); ++i)
    {
        // Reading a value also makes it the parameter's default, so the expected defaults are the
        // written values and not the defaults the source bank had.
        for (size_t k = 0; k < 13; ++k)
            expected.programs[i].defaults[k] = expected.programs[i].values[k]; // loaded
        // The static parameter (ID 13) is not in the chunk.
        expected.programs[i].values[13] = read.programs[i].values[13];
        // Values and defaults of parameter 13 are taken from the result itself, so the comparison
        // leaves this parameter out and does not show that it stayed unchanged.
        expected.programs[i].defaults[13] = read.programs[i].defaults[13];
    }
    EXPECT_TRUE(read == expected);
}

// The chunk comes from program 3, but the reader's current program is 7, so the contents must land
// in 7. The destination follows the reading codec, not the place the program had in the source
// bank.
TEST_F(ChunkCodec, SingleProgramFillsTheCurrentProgram)
{
    const Bytes chunk = Write(true, 3);
    ZVBVstPresetBank other;
    FillBank(other, ProductTemplate(), 36);
    const BankState before = Capture(other);
    ZVBChunkCodec codec(other, kQ5TR, 7);
    MemStream stream(chunk);
    ASSERT_EQ(codec.ReadChunk(stream.Get(), true), 0);
    const BankState after = Capture(other);
    const BankState source = Capture(m_bank);
    for (int32_t i = 0; i < 36; ++i)
    {
        if (i == 7)
        {
            EXPECT_EQ(after.programs[7].name, source.programs[3].name);
            EXPECT_EQ(after.programs[7].path, source.programs[3].path);
            for (int k = 0; k < 13; ++k)
                EXPECT_FLOAT_EQ(after.programs[7].values[k], source.programs[3].values[k]);
        }
        else
        {
            EXPECT_TRUE(after.programs[i] == before.programs[i]) << i;
        }
    }
}

// Global parameters go into banks but not into single programs, and those excluded from snapshots
// are missing from snapshots alone. IDs 3 and 4 are written in none of the four modes.
TEST_F(ChunkCodec, ModesChooseTheParameters)
{
    // 0 plain, 1 global, 2 excluded from snapshots, 3 static, 4 tool-bar-like.
    ZVBVstPresetBank bank;
    FillBank(bank, MakeTemplate({{1}, {8 | 1}, {1024 | 1}, {16 | 2}, {32 | 2}}), 2);
    const struct
    {
        int32_t mode;
        std::vector<uint32_t> ids;
    } cases[] = {{kZVBModeProgram, {0, 2}},
                 {kZVBModeBank, {0, 1, 2}},
                 {kZVBModeSnapshot, {0}},
                 {kZVBModePresetFile, {0, 2}}};
    for (const auto& c : cases)
    {
        ZVBChunkCodec codec(bank, kQ5TR, 0);
        MemStream stream;
        bank.GetProgram(1)->GetParameter(0)->SetValue(0.75f);
        ASSERT_EQ(codec.WritePresetContent(stream.Get(), 1, c.mode), 0);
        const Bytes b = stream.Contents();
        // Low bytes of big-endian words are enough here because the lengths and counts are small.
        // Offset 67 ends the name length, 27 and 31 end the path and extra text lengths in the
        // record.
        const size_t nameLength = b[67];
        const size_t path = b[27], extra = b[31];
        size_t at = 68 + nameLength + path + extra;
        EXPECT_EQ(b[15], c.ids.size()) << c.mode;
        // This count describes the program and not the selection: a snapshot stores one parameter
        // here but still reports 3, because reading needs the number to remap IDs.
        EXPECT_EQ(b[19], 3u); // automatable count
        std::vector<uint32_t> ids;
        // A parameter chunk takes 12 bytes of header, 20 of record and 4 of value. The ID is the
        // fourth word of the record, at 12 + 12 = 24, so its low byte is at 27.
        for (; at + 36 <= b.size(); at += 36)
            ids.push_back(b[at + 27]);
        EXPECT_EQ(ids, c.ids) << c.mode;

        // Read back in the same mode into the other program.
        MemStream back(b);
        EXPECT_EQ(codec.ReadPresetContent(back.Get(), 0, c.mode), 0);
        EXPECT_FLOAT_EQ(bank.GetProgram(0)->GetParameter(0)->GetValue(), 0.75f);
        EXPECT_EQ(back.Get()->GetPosition(), static_cast<int64_t>(b.size()));
        // Clearing the value makes the next mode bring 0.75 again by its own read; otherwise the
        // result of this pass would satisfy the check.
        bank.GetProgram(0)->GetParameter(0)->SetValue(0.0f);
    }
}

// IDs below the stored automatable count stay as they are; the others move by the difference
// between the two counts. Stored 12 becomes 12 - 5 + 6 = 13, the last of the 14 parameters here.
TEST_F(ChunkCodec, NonAutomatableIDsFollowTheAutomatableCount)
{
    // Written with 5 automatable parameters, read where 6 are: stored 5 lands on 6.
    const Bytes chunk = Write(true, 4);
    const BankState source = Capture(m_bank);
    ZVBVstPreset wider;
    // Starting values equal the ID, so a parameter that no chunk reached can be recognised: number
    // 5 must still hold 5.0 at the end.
    for (int32_t id = 0; id < 14; ++id)
        wider.AddParameter(new ZVBStdParameter<float>(id, static_cast<float>(id), 0, 100, "P", "", "%f", "%f",
                                                      0, id < 6 ? 1 : 2));
    ZVBVstPresetBank other;
    FillBank(other, wider, 1);
    ZVBChunkCodec codec(other, kQ5TR, 0);
    MemStream stream(chunk);
    ASSERT_EQ(codec.ReadChunk(stream.Get(), true), 0);
    const ZVBVstPreset* p = other.GetProgram(0);
    for (int32_t stored = 0; stored < 13; ++stored)
    {
        const int32_t id = stored < 5 ? stored : stored + 1;
        EXPECT_FLOAT_EQ(p->GetParameter(id)->GetValue(),
                        source.programs[4].values[static_cast<size_t>(stored)])
            << stored;
    }
    EXPECT_FLOAT_EQ(p->GetParameter(5)->GetValue(), 5.0f); // the new automatable one keeps its value
}

// Versions 0x100 to 0x199 are accepted, both ends included. 0x10100 has a valid lower half and
// must still be refused, so the full 32 bits count.
TEST_F(ChunkCodec, VersionWordRange)
{
    const Bytes chunk = Write(false);
    const struct
    {
        uint32_t version;
        CommonResult result;
    } cases[] = {{0xFF, kForeign}, {0x100, 0},        {0x150, 0},
                 {0x199, 0},       {0x19A, kForeign}, {0x10100, kForeign}};
    for (const auto& c : cases)
    {
        Bytes b = chunk;
        // The version occupies bytes 4 to 7 of the outer header, highest byte first.
        for (int i = 0; i < 4; ++i)
            b[4 + i] = static_cast<unsigned char>(c.version >> (24 - 8 * i));
        ZVBVstPresetBank other;
        FillBank(other, ProductTemplate(), 36);
        const BankState before = Capture(other);
        ZVBChunkCodec codec(other, kQ5TR);
        MemStream stream(b);
        uint32_t version = 0;
        EXPECT_EQ(codec.ReadChunk(stream.Get(), false, &version), c.result) << std::hex << c.version;
        // On refusal the caller's version stays 0, and the bank must equal its earlier state
        // exactly when the read failed. An accepted chunk has to change it, as the written bank
        // was personalised and this one was not.
        EXPECT_EQ(version, c.result == 0 ? c.version : 0u);
        EXPECT_EQ(Capture(other) == before, c.result != 0);
    }
}

TEST_F(ChunkCodec, BanksWithMoreOrFewerProgramsThanTheBank)
{
    ZVBVstPresetBank big;
    FillBank(big, ProductTemplate(), 56);
    Personalise(big, 9);
    ZVBChunkCodec bigCodec(big, kQ5TR);
    MemStream bigChunk;
    ASSERT_EQ(bigCodec.WriteChunk(bigChunk.Get(), false), 0);
    // Writing leaves the position at the end, so the same stream must be rewound before it can be
    // read.
    bigChunk.Get()->SetPosition(0);
    ZVBChunkCodec codec(m_bank, kQ5TR);
    ASSERT_EQ(codec.ReadChunk(bigChunk.Get(), false), 0);
    EXPECT_EQ(m_bank.GetProgram(35)->GetFullName().Compare("Program 35 9"), 0);
    EXPECT_LT(bigChunk.Get()->GetPosition(), bigChunk.Get()->GetSize()); // the last 20 stay unread

    ZVBVstPresetBank small;
    FillBank(small, ProductTemplate(), 20);
    Personalise(small, 11);
    ZVBChunkCodec smallCodec(small, kQ5TR);
    MemStream smallChunk;
    ASSERT_EQ(smallCodec.WriteChunk(smallChunk.Get(), false), 0);
    smallChunk.Get()->SetPosition(0);
    // Taken after the 56-program bank has been read, so programs 20 to 35 are expected to keep
    // what that bank gave them, not their contents from SetUp.
    const BankState before = Capture(m_bank);
    ASSERT_EQ(codec.ReadChunk(smallChunk.Get(), false), 0);
    const BankState after = Capture(m_bank);
    EXPECT_EQ(m_bank.GetProgram(19)->GetFullName().Compare("Program 19 11"), 0);
    for (int32_t i = 20; i < 36; ++i)
        EXPECT_TRUE(after.programs[i] == before.programs[i]) << i;
}

TEST_F(ChunkCodec, ParameterCountsAndShortRecords)
{
    // 15 chunks into a program that takes 13: 13 read, 2 stepped over.
    ChunkBuilder more;
    more.PresetRecord(15, 5, "Fifteen");
    // Values are 50 + ID, so parameter 12 ends at 62. The end position checked below shows that
    // the two surplus chunks were consumed as well, which a following program in a bank depends
    // on.
    for (uint32_t id = 0; id < 15; ++id)
        more.Parameter(id, 50.0f + id);
    ZVBChunkCodec codec(m_bank, kQ5TR);
    MemStream s1(more.Get());
    ASSERT_EQ(codec.ReadPresetContent(s1.Get(), 0, kZVBModePresetFile), 0);
    EXPECT_EQ(s1.Get()->GetPosition(), static_cast<int64_t>(more.Get().size()));
    EXPECT_FLOAT_EQ(m_bank.GetProgram(0)->GetParameter(12)->GetValue(), 62.0f);
    EXPECT_EQ(m_bank.GetProgram(0)->GetDataWord(0), 11u);

    // 11 chunks: the other 2 keep their values.
    ChunkBuilder fewer;
    fewer.PresetRecord(11, 5, "Eleven");
    for (uint32_t id = 0; id < 11; ++id)
        fewer.Parameter(id, 20.0f);
    const float kept = m_bank.GetProgram(1)->GetParameter(12)->GetValue();
    MemStream s2(fewer.Get());
    ASSERT_EQ(codec.ReadPresetContent(s2.Get(), 1, kZVBModeProgram), 0);
    EXPECT_FLOAT_EQ(m_bank.GetProgram(1)->GetParameter(10)->GetValue(), 20.0f);
    EXPECT_FLOAT_EQ(m_bank.GetProgram(1)->GetParameter(12)->GetValue(), kept);

    // A 20-byte record: the name follows at once; path, extra text and data words empty.
    ChunkBuilder shortRecord;
    // The record ends after the automatable count, so there are no words for path length, extra
    // text length or data. They count as 0, and the next word, 6, is the name length including its
    // zero.
    shortRecord.Word(20).Word(kQ5TR).Text("0100").Word(1).Word(5);
    shortRecord.Word(6).Text(std::string("Short\0", 6)).Parameter(3, 33.0f);
    const Bytes b = shortRecord.Get();
    MemStream s3(b);
    ASSERT_EQ(codec.ReadPresetContent(s3.Get(), 2, kZVBModeProgram), 0);
    const ZVBVstPreset* p = m_bank.GetProgram(2);
    EXPECT_STREQ(p->GetFullName().GetText(), "Short");
    EXPECT_STREQ(p->GetFilePath().GetText(), "");
    EXPECT_STREQ(p->GetExtraText().GetText(), "");
    EXPECT_EQ(p->GetDataWord(0), 0u);
    EXPECT_FLOAT_EQ(p->GetParameter(3)->GetValue(), 33.0f);

    // Longer records are stepped over by their size word.
    ChunkBuilder longer;
    // Ten words and eight of filler make 18 * 4 = 72 bytes. A reader that looked for the name at
    // the usual offset 64 would take 0xEEEEEEEE for its length.
    longer.Word(72).Word(kQ5TR).Text("0100").Word(1).Word(5).Word(0).Word(0).Word(0).Word(1).Word(2);
    for (int i = 0; i < 8; ++i)
        longer.Word(0xEEEEEEEE);
    longer.Word(3).Text("Lo").Text(std::string(1, '\0'));
    // The seven words of this record make 28 bytes, so the value follows at 28 and not at 20; read
    // at the usual place it would be 0xAAAAAAAA instead of 44.
    longer.Begin("APar")
        .Word(28)
        .Word(kQ5TR)
        .Text("0100")
        .Word(4)
        .Word(4)
        .Word(0xAAAAAAAA)
        .Word(0xBBBBBBBB)
        .Float(44.0f)
        .End();
    MemStream s4(longer.Get());
    ASSERT_EQ(codec.ReadPresetContent(s4.Get(), 3, kZVBModeProgram), 0);
    EXPECT_STREQ(m_bank.GetProgram(3)->GetFullName().GetText(), "Lo");
    EXPECT_FLOAT_EQ(m_bank.GetProgram(3)->GetParameter(4)->GetValue(), 44.0f);
}

// The stored length includes the zero: 24 characters give 25, 40 are cut to 24 and also give 25,
// and an empty name still takes 1 byte.
TEST_F(ChunkCodec, NamesAreWrittenAsAtMost24Characters)
{
    const struct
    {
        std::string name;
        uint32_t written;
    } cases[] = {{std::string(24, 'n'), 25}, {std::string(40, 'm'), 25}, {"", 1}};
    for (const auto& c : cases)
    {
        m_bank.GetProgram(0)->SetName(c.name.c_str());
        ZVBChunkCodec codec(m_bank, kQ5TR);
        MemStream stream;
        ASSERT_EQ(codec.WritePresetContent(stream.Get(), 0, kZVBModeProgram), 0);
        const Bytes b = stream.Contents();
        EXPECT_EQ(b[67], c.written);
        stream.Get()->SetPosition(0);
        ASSERT_EQ(codec.ReadPresetContent(stream.Get(), 1, kZVBModeProgram), 0);
        EXPECT_EQ(std::string(m_bank.GetProgram(1)->GetFullName().GetText()), c.name.substr(0, 24));
    }
}

// The longest text that survives is 16383 characters. The path is well over that and the extra
// text just one over, so the exact limit is covered; without the cut the writer could produce
// chunks its own reader refuses.
TEST_F(ChunkCodec, TextsLongerThanAReaderTakesAreCutWhenWritten)
{
    const std::string path(20000, 'p');
    m_bank.GetProgram(0)->SetFilePath(path.c_str());
    m_bank.GetProgram(0)->SetExtraText(std::string(16384, 'e').c_str());
    ZVBChunkCodec codec(m_bank, kQ5TR);
    MemStream stream;
    ASSERT_EQ(codec.WritePresetContent(stream.Get(), 0, kZVBModeProgram), 0);
    stream.Get()->SetPosition(0);
    ASSERT_EQ(codec.ReadPresetContent(stream.Get(), 1, kZVBModeProgram), 0);
    EXPECT_EQ(m_bank.GetProgram(1)->GetFilePath().GetLength(), 16383);
    EXPECT_EQ(m_bank.GetProgram(1)->GetExtraText().GetLength(), 16383);
}

TEST_F(ChunkCodec, WritersRefuseMissingObjects)
{
    // Current program 99 does not exist, which makes WriteChunk fail for a single program. Index
    // 36 is one past the last of the 36 programs. Reading a bare record needs no current program
    // and still works below.
    ZVBChunkCodec codec(m_bank, kQ5TR, 99);
    MemStream stream;
    EXPECT_EQ(codec.WritePresetContent(stream.Get(), 36, kZVBModeProgram), kMissing);
    EXPECT_EQ(codec.WriteChunk(stream.Get(), true), kMissing);
    EXPECT_EQ(codec.WriteParameterContent(stream.Get(), nullptr, m_bank.GetProgram(0)->GetParameter(0)),
              kMissing);
    EXPECT_EQ(codec.WriteParameterContent(stream.Get(), m_bank.GetProgram(0), nullptr), kMissing);
    ChunkPresetRecord record;
    ChunkBuilder foreign;
    foreign.PresetRecord(0, 0, "x", "", "", 0x41424344);
    MemStream f(foreign.Get());
    EXPECT_EQ(codec.ReadPresetRecord(f.Get(), &record), kForeign);
    ChunkBuilder own;
    own.PresetRecord(3, 5, "x");
    MemStream o(own.Get());
    ASSERT_EQ(codec.ReadPresetRecord(o.Get(), &record), 0);
    EXPECT_EQ(record.words[3], 3u);
    EXPECT_EQ(record.words[8], 11u);
    // The record is 64 bytes, so the stream is left on the name length word.
    EXPECT_EQ(o.Get()->GetPosition(), 64);
}

TEST_F(ChunkCodec, SingleParameterChunksAndSkipping)
{
    ZVBChunkCodec codec(m_bank, kQ5TR);
    ZVBVstPreset* program = m_bank.GetProgram(5);
    // Kept in a named object because the case without a header needs begin() and end() of the same
    // container.
    const Bytes nine = ChunkBuilder().Parameter(9, 42).Get();
    const struct
    {
        const char* what;
        Bytes chunk;
        bool header;
        uint32_t storedAutomatable;
        // With 4 automatable parameters stored and 5 in the program, ID 6 becomes 6 - 4 + 5 = 7.
        // The accepted cases aim at different parameters, so a 42 left by an earlier one cannot
        // hide a failure.
        CommonResult result;
        int32_t id; // the parameter that takes 42, or -1
    } cases[] = {
        {"automatable ID kept", ChunkBuilder().Parameter(3, 42).Get(), true, 5, 0, 3},
        {"written with one automatable fewer", ChunkBuilder().Parameter(6, 42).Get(), true, 4, 0, 7},
        {"content without its header", Bytes(nine.begin() + 12, nine.end()), false, 5, 0, 9},
        {"another plug-in's", ChunkBuilder().Parameter(2, 42, 0x41424344).Get(), true, 5, kForeign, -1},
        {"no such parameter", ChunkBuilder().Parameter(70, 42).Get(), true, 5, kMissing, -1},
        {"a program chunk's tag", ChunkBuilder().Begin("APre").Word(20).End().Get(), true, 5, kForeign, -1},
    };
    for (const auto& c : cases)
    {
        const BankState before = Capture(m_bank);
        MemStream stream(c.chunk);
        const CommonResult result =
            c.header
                ? codec.ReadParameter(stream.Get(), program, c.storedAutomatable, kZVBModeProgram)
                : codec.ReadParameterContent(stream.Get(), program, c.storedAutomatable, kZVBModeProgram);
        EXPECT_EQ(result, c.result) << c.what;
        if (c.id < 0)
        {
            EXPECT_TRUE(Capture(m_bank) == before) << c.what;
            continue;
        }
        EXPECT_FLOAT_EQ(program->GetParameter(c.id)->GetValue(), 42.0f) << c.what;
        EXPECT_EQ(stream.Get()->GetPosition(), static_cast<int64_t>(c.chunk.size())) << c.what;
    }
    MemStream any(ChunkBuilder().Parameter(0, 1).Get());
    EXPECT_EQ(codec.ReadParameter(any.Get(), nullptr, 5, kZVBModeProgram), kMissing);

    // Stepping over: records longer than 20 bytes by their size word; tags and IDs checked.
    ChunkBuilder two;
    two.Parameter(0, 1.0f);
    // This chunk is 12 + 24 + 4 = 40 bytes, against 36 for a plain one. After two skips a single
    // chunk remains, so asking for two more runs into the end of the data.
    two.Begin("APar").Word(24).Word(kQ5TR).Text("0100").Word(1).Word(4).Word(0).Float(2.0f).End();
    two.Parameter(2, 3.0f);
    MemStream skip(two.Get());
    ASSERT_EQ(codec.SkipParameters(skip.Get(), 2), 0);
    EXPECT_EQ(skip.Get()->GetPosition(), 36 + 40);
    EXPECT_EQ(codec.SkipParameters(skip.Get(), 2), kEnd);
    MemStream foreign(ChunkBuilder().Parameter(0, 1, 0x41424344).Get());
    EXPECT_EQ(codec.SkipParameters(foreign.Get(), 1), kForeign);
}
