/*
 * Checks how one preset message is read and used: parsing, nibble decoding, model matching, the
 * search for the next start, and turning a preset name into a file name. Most tests encode a
 * message, let ReadFrom put it into a memory stream, and compare the result code, the position
 * reached and what the preset object then holds. The object can be read into again and again, and
 * some tests rely on what one read leaves for the next. Byte seven of the header tells a good read
 * from a failed one, while the data areas outlive a failure.
 */
#include "ZVBLibrary/presets/ZVBSysExPreset.h"
#include "tests/ZVBLibrary/presets/SysExTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace ZVBLibrary;
using ZVBTest::Bytes;
using ZVBTest::SysExMessage;

namespace
{

// The position is kept beside the result, since where a read stops is part of what callers depend
// on when they search for the next message.
struct Read
{
    CommonResult result;
    int64_t position;
};

// The stream is new for each call but the preset belongs to the caller, so state left by an
// earlier read can be examined.
Read ReadFrom(ZVBSysExPreset& preset, const Bytes& bytes)
{
    CommonMemStreamWrapper stream(true, 2048);
    ZVBTest::Fill(stream, bytes);
    const CommonResult result = preset.ReadMessage(*stream.Get());
    return {result, stream->GetPosition()};
}

} // namespace

TEST(ZVBSysExPreset, RawMessagesAndMidiFileEventsReadAlike)
{
    for (const uint8_t model : {uint8_t{'F'}, uint8_t{'Q'}})
    {
        SCOPED_TRACE(static_cast<char>(model));
        // The number 300 does not fit in one byte, so it comes back right only if its parts are
        // joined correctly.
        const SysExMessage m{model, 300, "Big Hall", 2};
        const Bytes raw = ZVBTest::Encode(m);
        // Sizes of the decoded data; in the message each byte takes two nibble bytes.
        const size_t size = model == 'F' ? 570 : 512;
        const Bytes data = ZVBTest::DataOf(m);
        for (const Bytes& form : {raw, ZVBTest::AsMidiFileEvent(raw)})
        {
            ZVBSysExPreset preset;
            const Read read = ReadFrom(preset, form);
            ASSERT_EQ(read.result, kCommonOK);
            // Left after the checksum: the end byte is not read.
            EXPECT_EQ(read.position, static_cast<int64_t>(form.size() - 1));
            EXPECT_EQ(preset.GetName(), "Big Hall");
            EXPECT_EQ(preset.GetPresetNumber(), 300);
            EXPECT_EQ(preset.GetHeader()[7], 0x33);
            const uint8_t* area = model == 'F' ? preset.GetDataF() : preset.GetDataQ();
            EXPECT_EQ(std::memcmp(area, data.data(), size), 0);
        }
    }
}

// Each case spoils one thing in a message that is otherwise good, so the code returned can be
// traced to that one fault.
TEST(ZVBSysExPreset, BadMessagesAnswerTheirCodeAndClearHeaderByteSeven)
{
    const Bytes good = ZVBTest::Encode(SysExMessage{});
    auto with = [&](size_t at, uint8_t value)
    {
        Bytes b = good;
        b[at] = value;
        return b;
    };
    // In a length field a set top bit means that another byte follows. Four such bytes and a final
    // 0x05 make five, one more than a MIDI file allows. The rest of the good message is added from
    // its second byte, as 0xF0 is already there.
    Bytes longLength = {0xF0, 0x81, 0x82, 0x83, 0x84, 0x05};
    longLength.insert(longLength.end(), good.begin() + 1, good.end());
    struct Case
    {
        const char* name;
        Bytes bytes;
        CommonResult expected;
    };
    // The cut at 600 falls in the data: 10 header bytes come first, then 570 x 2 = 1140 nibble
    // bytes, of which 590 are left.
    const Case cases[] = {
        {"no message start", with(0, 0x7E), kZVBSysExNotPreset},
        {"another maker", with(2, 0x44), kZVBSysExNotPreset},
        {"not a preset message", with(6, 0x21), kZVBSysExNotPreset},
        {"wrong checksum", ZVBTest::Encode(SysExMessage{.badChecksum = true}), kZVBSysExBadData},
        {"cut in the data", Bytes(good.begin(), good.begin() + 600), kCommonErrEndOfStream},
        {"cut in the header", Bytes(good.begin(), good.begin() + 7), kCommonErrEndOfStream},
        {"empty", Bytes{}, kCommonErrEndOfStream},
        {"a length field of five bytes", longLength, kZVBSysExNotPreset},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZVBSysExPreset preset;
        // A good read comes first so that byte seven is not zero; on a fresh object the final
        // check could pass without anything being cleared.
        ASSERT_EQ(ReadFrom(preset, good).result, kCommonOK);
        ASSERT_NE(preset.GetHeader()[7], 0);
        EXPECT_EQ(ReadFrom(preset, c.bytes).result, c.expected);
        EXPECT_EQ(preset.GetHeader()[7], 0);
    }
}

// An unknown model is not an error: the read answers OK after the 10 header bytes and leaves the
// data unread. Callers must therefore ask MatchesModel before they use the preset.
TEST(ZVBSysExPreset, AnotherModelReadsOnlyTheHeaderAndNeverMatches)
{
    ZVBSysExPreset preset;
    const Read read = ReadFrom(preset, ZVBTest::Encode(SysExMessage{.model = 'X'}, Bytes(570, 0)));
    EXPECT_EQ(read.result, kCommonOK);
    EXPECT_EQ(read.position, 10);
    EXPECT_EQ(preset.GetName(), "");
    for (const int16_t code : {0, 5})
        EXPECT_FALSE(preset.MatchesModel(code));
}

TEST(ZVBSysExPreset, EachModelKeepsItsOwnDataArea)
{
    ZVBSysExPreset preset;
    ASSERT_EQ(ReadFrom(preset, ZVBTest::Encode(SysExMessage{.model = 'F', .name = "Eff"})).result, kCommonOK);
    // A copy, because the pointer leads into the preset itself and would show any later change.
    const Bytes f(preset.GetDataF(), preset.GetDataF() + 570);
    ASSERT_EQ(ReadFrom(preset, ZVBTest::Encode(SysExMessage{.model = 'Q', .name = "Queue"})).result,
              kCommonOK);
    EXPECT_EQ(Bytes(preset.GetDataF(), preset.GetDataF() + 570), f);
    // The name follows the model read last, although the 'F' data is still held.
    EXPECT_EQ(preset.GetName(), "Queue");
    // A failed 'F' read leaves the 'F' area as the last good one.
    EXPECT_EQ(ReadFrom(preset, ZVBTest::Encode(SysExMessage{.name = "Bad", .badChecksum = true})).result,
              kZVBSysExBadData);
    EXPECT_EQ(Bytes(preset.GetDataF(), preset.GetDataF() + 570), f);
}

TEST(ZVBSysExPreset, DecodeNibblesChecksTheLengthAndTheChecksum)
{
    // Nibble bytes above 15 still combine as first x 16 + second, modulo 256.
    const uint8_t in[] = {0x01, 0x02, 0x1F, 0x03, static_cast<uint8_t>((-(0x12 + 0xF3)) & 0x7F)};
    // The filler value shows whether a refused call has written to the output.
    uint8_t out[2] = {0xAA, 0xAA};
    // Two output bytes need exactly 2 x 2 + 1 = 5 input bytes; with 4 the call is refused.
    EXPECT_EQ(ZVBSysExPreset::DecodeNibbles(out, 2, in, 4), 0);
    EXPECT_EQ(out[0], 0xAA);
    uint8_t wrong[5];
    std::memcpy(wrong, in, 5);
    wrong[4] ^= 0x40;
    EXPECT_EQ(ZVBSysExPreset::DecodeNibbles(out, 2, wrong, 5), 0);
    EXPECT_EQ(out[1], 0xAA);
    ASSERT_EQ(ZVBSysExPreset::DecodeNibbles(out, 2, in, 5), 1);
    EXPECT_EQ(out[0], 0x12);
    EXPECT_EQ(out[1], 0xF3);
}

TEST(ZVBSysExPreset, ANameWithoutItsEndByteStopsAtTheEndOfTheData)
{
    SysExMessage m{.model = 'Q'};
    // Fills the whole 'Q' area with letters, so no end byte is found and only the size of the area
    // can stop the name.
    Bytes data(512, 'n');
    ZVBSysExPreset preset;
    ASSERT_EQ(ReadFrom(preset, ZVBTest::Encode(m, data)).result, kCommonOK);
    EXPECT_EQ(preset.GetName(), std::string(512, 'n'));
}

TEST(ZVBSysExPreset, ModelMatching)
{
    struct Case
    {
        uint8_t model;
        uint16_t word;
        int16_t code;
        bool matches;
    };
    // An 'F' word is compared with the code directly, as 16 bits, so 0xFFFF equals -1. A 'Q' word
    // goes through a table: word 2 stands for code 5, so word 5 does not match code 5.
    const Case cases[] = {
        {'Q', 2, 5, true},   {'Q', 5, 5, false},      {'F', 5, 5, true},  {'F', 2, 5, false},
        {'Q', 4, 1, true},   {'Q', 8, 31, true},      {'Q', 7, 33, true}, {'Q', 0, 12, true},
        {'Q', 2, 12, false}, {'F', 0xFFFF, -1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.model << " word " << c.word << " code " << c.code);
        ZVBSysExPreset preset;
        ASSERT_EQ(
            ReadFrom(preset, ZVBTest::Encode(SysExMessage{.model = c.model, .modelWord = c.word})).result,
            kCommonOK);
        EXPECT_EQ(preset.MatchesModel(c.code), c.matches);
    }
}

TEST(ZVBSysExPreset, FindNextMessageSkipsToAStartThatLeavesRoomForMore)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
        int64_t start;
        int64_t found;
    };
    // At least two bytes must follow the start: in a file of five bytes a start at 2 is found, in
    // one of three bytes a start at 1 is not.
    const Case cases[] = {
        {"empty", {}, 0, -1},
        {"no start", {1, 2, 3, 4}, 0, -1},
        {"start in the middle", {1, 2, 0xF0, 3, 4}, 0, 2},
        {"start two bytes before the end", {1, 0xF0, 2}, 0, -1},
        {"start at the end", {1, 2, 0xF0}, 0, -1},
        {"all starts", {0xF0, 0xF0, 0xF0, 0xF0}, 0, 0},
        {"from a later position", {0xF0, 1, 0xF0, 2, 3}, 1, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CommonMemStreamWrapper stream(true, 2048);
        ZVBTest::Fill(stream, c.bytes);
        stream->SetPosition(c.start);
        EXPECT_EQ(ZVBFindNextSysExMessage(*stream.Get()), c.found);
        // When a start is found the stream stands on it, ready for ReadMessage. For -1 the
        // position is left unchecked.
        if (c.found >= 0)
        {
            EXPECT_EQ(stream->GetPosition(), c.found);
        }
    }
}

TEST(ZVBSysExPreset, SafeNamesAreOneHarmlessComponent)
{
    struct Case
    {
        std::string name;
        size_t reserved;
        std::string safe;
    };
    // The second value is the room kept for what the caller adds, out of 255 bytes: 255 - 6 = 249
    // and 255 - 3 = 252. The prefix "0_" and ".zvb" together take 6. Only a leading dot is
    // replaced, so ".." becomes "_.", and control bytes and those from 0x7F up each become one
    // underscore.
    const Case cases[] = {
        {"A/B:1", 6, "A_B_1"},
        {"a|b\\c?d^e", 6, "a_b_c_d_e"},
        {"", 6, "Preset"},
        {".", 6, "_"},
        {"..", 6, "_."},
        {"/x", 6, "_x"},
        {".hidden", 6, "_hidden"},
        {std::string("t\x01\x1f\x7f\x80\xff", 6), 6, "t_____"},
        {std::string(300, 'x'), 6, std::string(249, 'x')},
        {std::string(300, 'x'), 3, std::string(252, 'x')},
        {"Warm Plate", 6, "Warm Plate"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZVBSysExSafeName(c.name, c.reserved), c.safe);
    }
}
