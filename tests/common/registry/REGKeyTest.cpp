/*
 * Checks the value keys one at a time, with no registry around them, and then the links between
 * keys in a tree. Values pass through up to three forms: readable text (FromText, ToText), raw
 * memory bytes (SetData, GetData) and a binary stream (WriteBinary, ReadBinary). The helpers in
 * the unnamed namespace each wrap one of these directions, so that a test line can compare plain
 * values. Checks in a test mostly share one key object, so each line depends on the value left by
 * the lines before it, and a refused call is often followed by a look at what the key still holds.
 */
#include "common/registry/REGKey.h"
#include "tests/common/registry/RegistryTestSupport.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace
{

// The buffer starts zeroed, so a ToText that refuses and writes nothing comes back as an empty
// string.
std::string Text(REGKeyBase& key, CommonResult expected = kCommonOK)
{
    char buffer[kREGTextBufferSize] = {};
    EXPECT_EQ(key.ToText(buffer), expected);
    return buffer;
}

// The bytes are copied with memcpy because the key hands out an untyped pointer, which need not be
// aligned for T.
template <class T>
T Value(REGKeyBase& key)
{
    const void* bytes = nullptr;
    uint32_t size = 0;
    EXPECT_EQ(key.GetData(&bytes, &size), kCommonOK);
    EXPECT_EQ(size, sizeof(T));
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

// An empty value gives an empty string without using the pointer, which need not point at anything
// when the size is 0.
std::string Block(REGKeyBase& key)
{
    const void* bytes = nullptr;
    uint32_t size = 0;
    EXPECT_EQ(key.GetData(&bytes, &size), kCommonOK);
    return size == 0 ? std::string() : std::string(static_cast<const char*>(bytes), size);
}

std::string Binary(REGKeyBase& key)
{
    CommonMemStreamWrapper stream(true, 2048);
    EXPECT_EQ(key.WriteBinary(stream), kCommonOK);
    return zvb::test::Contents(stream);
}

// The byte count is passed on as the length available to the key, so a test can offer a record
// that is cut short.
CommonResult ReadBinary(REGKeyBase& key, const std::string& bytes)
{
    CommonMemStreamWrapper stream(true, 2048);
    zvb::test::Fill(stream, bytes);
    return key.ReadBinary(stream, static_cast<int64_t>(bytes.size()));
}

} // namespace

TEST(REGKey, BoolKey)
{
    REGBoolKey key;
    EXPECT_EQ(key.GetType(), kREGTypeBool);
    // The match is case-sensitive, so upper case is refused.
    EXPECT_EQ(key.FromText("TRUE"), kREGErrRead);
    EXPECT_EQ(key.FromText("true"), kCommonOK);
    EXPECT_EQ(Text(key), "true");
    // The 1 comes first and three zero bytes follow, unlike the word keys below, which write their
    // high byte first.
    EXPECT_EQ(Binary(key), std::string("\x01\x00\x00\x00", 4));
    EXPECT_EQ(key.FromText("false"), kCommonOK);
    EXPECT_EQ(Value<uint32_t>(key), 0u);
    const uint32_t five = 5;
    EXPECT_EQ(key.SetData(&five, 4), kCommonOK);
    EXPECT_EQ(Value<uint32_t>(key), 5u) << "raw bytes are kept";
    EXPECT_EQ(Text(key), "true");
    // The first byte is 0 and the second 7, yet the key reads as 1. A non-zero byte after the
    // first also counts as true, and the binary form is normalised to 1, where SetData kept the 5.
    EXPECT_EQ(ReadBinary(key, std::string("\x00\x07\x00\x00", 4)), kCommonOK);
    EXPECT_EQ(Value<uint32_t>(key), 1u);
    EXPECT_EQ(ReadBinary(key, std::string("\x01\x00", 2)), kREGErrRead);
}

TEST(REGKey, ByteKey)
{
    REGByteKey key;
    const unsigned char c8 = 0xC8;
    EXPECT_EQ(key.SetData(&c8, 1), kCommonOK);
    EXPECT_EQ(Text(key), "c8");
    // 1ff is 511; only the low eight bits are kept, which gives FF.
    EXPECT_EQ(key.FromText("1ff"), kCommonOK);
    EXPECT_EQ(Value<unsigned char>(key), 0xFF);
    EXPECT_EQ(key.FromText("c8"), kCommonOK);
    EXPECT_EQ(Value<unsigned char>(key), 0xC8);
    EXPECT_EQ(key.FromText("zz"), kREGErrRead);
    // Nine hex digits need more than 32 bits and are refused, whereas 1ff was merely cut. Neither
    // failure touches the C8 set before.
    EXPECT_EQ(key.FromText("1ffffffff"), kREGErrRead);
    EXPECT_EQ(Value<unsigned char>(key), 0xC8);
    EXPECT_EQ(key.FromText(""), kCommonOK);
    EXPECT_EQ(Value<unsigned char>(key), 0) << "an empty text makes a byte 0";
    EXPECT_EQ(Binary(key), std::string(1, '\0'));
}

TEST(REGKey, WordKeys)
{
    REGLongKey longKey;
    EXPECT_EQ(longKey.FromText("-42"), kCommonOK);
    EXPECT_EQ(Text(longKey), "-42");
    // -42 is FFFFFFD6 in two's complement, written high byte first.
    EXPECT_EQ(Binary(longKey), "\xFF\xFF\xFF\xD6");
    EXPECT_EQ(longKey.FromText("  "), kCommonOK);
    EXPECT_EQ(Value<int32_t>(longKey), -42) << "an empty text keeps the value";
    // Above the int32_t maximum of 2147483647.
    EXPECT_EQ(longKey.FromText("3000000000"), kREGErrRead);
    // High byte first, 01 02 makes 1 * 256 + 2 = 258.
    EXPECT_EQ(ReadBinary(longKey, std::string("\x00\x00\x01\x02", 4)), kCommonOK);
    EXPECT_EQ(Value<int32_t>(longKey), 258);

    REGInt32Key wordKey;
    EXPECT_EQ(wordKey.FromText("ab"), kCommonOK);
    EXPECT_EQ(Text(wordKey), "000000ab");
    EXPECT_EQ(Binary(wordKey), std::string("\x00\x00\x00\xAB", 4));

    REGFloatKey floatKey;
    const float half = 0.5f;
    EXPECT_EQ(floatKey.SetData(&half, 4), kCommonOK);
    EXPECT_EQ(Text(floatKey), "0.500000");
    // 0.5f has the bit pattern 3F000000.
    EXPECT_EQ(Binary(floatKey), std::string("\x3F\x00\x00\x00", 4));
    // Named for its size of eight bytes, not its value; the size is what the key refuses.
    const double eight = 1.0;
    EXPECT_EQ(floatKey.SetData(&eight, 8), kREGErrDataSize);
    EXPECT_EQ(floatKey.SetData(nullptr, 4), kREGErrDataSize);
    EXPECT_EQ(Value<float>(floatKey), 0.5f);
    EXPECT_EQ(floatKey.FromText("-2.25"), kCommonOK);
    EXPECT_EQ(Value<float>(floatKey), -2.25f);
    EXPECT_EQ(floatKey.FromText("abc"), kREGErrRead);
    EXPECT_EQ(floatKey.GetData(nullptr, nullptr), kREGErrNoOutput);
    uint32_t size = 0;
    // A null data pointer is accepted as long as the size is asked for; the call above fails
    // because both outputs are null.
    EXPECT_EQ(floatKey.GetData(nullptr, &size), kCommonOK);
    EXPECT_EQ(size, 4u);
}

TEST(REGKey, NumbersIgnoreTheProcessLocale)
{
    zvb::test::CommaLocale comma;
    ASSERT_TRUE(comma.Active()) << comma.Why();
    // Proves that the comma is really in force. With a decimal point here, the checks below would
    // pass without testing anything.
    char check[16];
    std::snprintf(check, sizeof check, "%.1f", 0.5);
    ASSERT_STREQ(check, "0,5");
    REGFloatKey key;
    EXPECT_EQ(key.FromText("0.250000"), kCommonOK);
    EXPECT_EQ(Value<float>(key), 0.25f);
    EXPECT_EQ(Text(key), "0.250000");
}

TEST(REGKey, ClassIdKey)
{
    REGClassIDKey key;
    const char* text = "0123ABCD-4567-89EF-0011-2233445566FF";
    EXPECT_EQ(key.FromText(text), kCommonOK);
    EXPECT_EQ(Text(key), text);
    EXPECT_EQ(Binary(key), std::string("\x01\x23\xAB\xCD\x45\x67\x89\xEF\x00\x11\x22\x33\x44\x55\x66\xFF", 16));
    // The field 0123ABCD is held as a 32-bit integer, so a little-endian machine stores it as CD
    // AB 23 01, while the binary form above starts 01 23 AB CD.
    EXPECT_EQ(Block(key).substr(0, 4), std::string("\xCD\xAB\x23\x01", 4)) << "the first field lies in memory order";
    // The gap of two characters shifts the rest by one, so an x stands where the second field's
    // first digit belongs.
    EXPECT_EQ(key.FromText("0123ABCD x4567x89EFx0011x2233445566FF"), kREGErrRead);
    EXPECT_EQ(key.FromText("0123ABCD_4567_89EF_0011_2233445566FF"), kCommonOK) << "separators are not examined";
    EXPECT_EQ(key.FromText("0123ABCD-4567-89EF-0011-2233445566F"), kREGErrRead);
    EXPECT_EQ(key.FromText("0123ABCD-4567-89EF-0011-22334455zzFF"), kREGErrRead);
    CommonMemStreamWrapper stream(true, 2048);
    zvb::test::Fill(stream, std::string(16, '\x11'));
    EXPECT_EQ(key.ReadBinary(stream, 16), kCommonOK);
    EXPECT_EQ(Text(key), "11111111-1111-1111-1111-111111111111");
}

TEST(REGKey, StringKey)
{
    REGStringKey key;
    EXPECT_EQ(key.FromText("Hall \"big\""), kCommonOK);
    EXPECT_EQ(Block(key), "Hall \"big\"");
    EXPECT_EQ(Text(key), "Hall \"big\"");
    // A four-byte length, high byte first, here 0A for ten characters, then the characters without
    // a terminator.
    EXPECT_EQ(Binary(key), std::string("\x00\x00\x00\x0A", 4) + "Hall \"big\"");
    EXPECT_EQ(key.FromText(""), kCommonOK);
    EXPECT_EQ(Block(key), "");
    EXPECT_EQ(key.FromText(nullptr), kCommonErrNoMemory);
    // The text buffer takes 1023 characters. SetData stores 1024 without complaint, and only
    // ToText refuses them.
    const std::string big(1023, 's');
    EXPECT_EQ(key.SetData(big.data(), 1023), kCommonOK);
    EXPECT_EQ(Text(key), big);
    EXPECT_EQ(key.SetData((big + "s").data(), 1024), kCommonOK);
    EXPECT_EQ(Text(key, kREGErrWrite), "") << "a value longer than the text buffer is refused";
    // The length says 3 but two bytes follow. The huge length 7FFFFFFF further down is refused in
    // the same way.
    EXPECT_EQ(ReadBinary(key, std::string("\x00\x00\x00\x03" "ab", 6)), kREGErrRead);
    EXPECT_EQ(Block(key), "") << "a failed read leaves the value empty";
    EXPECT_EQ(ReadBinary(key, std::string("\x7F\xFF\xFF\xFF" "ab", 6)), kREGErrRead);
    EXPECT_EQ(ReadBinary(key, std::string("\x00\x00\x00\x02" "ab", 6)), kCommonOK);
    EXPECT_EQ(Block(key), "ab");
}

TEST(REGKey, ChunkKeyText)
{
    REGChunkKey key;
    EXPECT_EQ(key.SetData("\x01\xAB\xFF", 3), kCommonOK);
    // The text is the byte count in hex and then each byte as two hex digits, each item followed
    // by a space.
    EXPECT_EQ(Text(key), "03 01 ab ff ");
    EXPECT_EQ(key.FromText("03 01 ab ff "), kCommonOK);
    EXPECT_EQ(Block(key), "\x01\xAB\xFF");
    // Count 2, then 0a and 1ff, which is cut to its low byte ff. Tabs and spaces separate alike,
    // and what follows the counted bytes is ignored.
    EXPECT_EQ(key.FromText("02\t0a \t 1ff trailing text"), kCommonOK);
    EXPECT_EQ(Block(key), "\x0A\xFF");
    EXPECT_EQ(key.FromText("00"), kCommonOK);
    EXPECT_EQ(Block(key), "");

    // Refused are a missing count, a leading space, non-hex digits, fewer bytes than counted, and
    // counts too large for the text or for 32 bits.
    for (const char* bad : {"", " 01 02", "zz 01", "02 0a", "02 0a zz", "ffffffff 01", "100000000 01",
                            "7fffffff 01 02 03"})
    {
        // A value is put in before each attempt, so the empty result proves that a failed parse
        // clears it.
        key.SetData("x", 1);
        EXPECT_EQ(key.FromText(bad), kREGErrRead) << bad;
        EXPECT_EQ(Block(key), "") << bad;
    }

    // 339 is 153 in hex, so the text has 4 + 339 * 3 = 1021 characters. One byte more makes 1024,
    // which no longer fits the buffer.
    std::string block(339, '\x5A');
    EXPECT_EQ(key.SetData(block.data(), 339), kCommonOK);
    std::string text = Text(key);
    EXPECT_EQ(text.size(), 1021u);
    REGChunkKey back;
    EXPECT_EQ(back.FromText(text.c_str()), kCommonOK);
    EXPECT_EQ(Block(back), block);
    block += '\x5A';
    EXPECT_EQ(key.SetData(block.data(), 340), kCommonOK);
    Text(key, kREGErrWrite);

    REGStreamKey stream;
    REGFileSpecKey fileSpec;
    EXPECT_EQ(stream.GetType(), kREGTypeStream);
    EXPECT_EQ(fileSpec.GetType(), kREGTypeFileSpec);
    EXPECT_EQ(stream.SetData(nullptr, 0), kCommonOK);
    EXPECT_EQ(Block(stream), "");
}

TEST(REGKey, TreeOperations)
{
    auto root = std::make_unique<REGDefaultKey>();
    EXPECT_EQ(root->SetData("x", 1), kREGErrNoValue);
    EXPECT_EQ(root->GetData(nullptr, nullptr), kREGErrNoValue);
    EXPECT_EQ(root->AddChild(nullptr), kCommonErrNoMemory);
    auto* a = new REGDefaultKey();
    a->SetName("A");
    auto* b = new REGFloatKey();
    b->SetName("B");
    EXPECT_EQ(root->AddChild(a), kCommonOK);
    EXPECT_EQ(root->AddChild(b), kCommonOK);
    EXPECT_EQ(root->AddChild(b), kREGErrPlaced);
    // A local object will do here because a refused AddChild leaves the key with the caller;
    // orphan below relies on the same rule.
    REGDefaultKey twin;
    twin.SetName("A");
    EXPECT_EQ(root->AddChild(&twin), kREGErrDuplicate);
    EXPECT_EQ(root->FindChild("A"), a);
    EXPECT_EQ(root->FindChild("a"), nullptr) << "names are case-sensitive";
    EXPECT_EQ(root->FindChild(nullptr), nullptr);
    EXPECT_EQ(b->GetParent(), root.get());

    auto* c = new REGLongKey();
    c->SetName("C");
    EXPECT_EQ(a->AddChild(c), kCommonOK);
    // Deleted first, so that deleting its parent has to cope with a child that is already gone.
    EXPECT_EQ(c->MarkDeleted(), kCommonOK);
    EXPECT_EQ(c->MarkDeleted(), kREGErrDeleted);
    EXPECT_EQ(a->CountChildren(), 0);
    EXPECT_EQ(a->MarkDeleted(), kCommonOK) << "a subtree with a deleted key deletes";
    // A deleted key stays in memory and keeps its name, so the pointer can still be read.
    // Counting, indexing and lookup skip it, which moves b to index 0 and frees the name A.
    EXPECT_EQ(a->GetType(), kREGTypeDeleted);
    EXPECT_EQ(a->GetName().GetCString(), std::string("A"));
    EXPECT_EQ(root->CountChildren(), 1);
    EXPECT_EQ(root->GetChildByIndex(0), b);
    EXPECT_EQ(root->GetChildByIndex(1), nullptr);
    EXPECT_EQ(root->FindChild("A"), nullptr);
    auto* again = new REGDefaultKey();
    again->SetName("A");
    EXPECT_EQ(root->AddChild(again), kCommonOK) << "a new key beside the deleted one";
    EXPECT_EQ(root->GetChildByIndex(1), again);
    REGDefaultKey orphan;
    EXPECT_EQ(a->AddChild(&orphan), kREGErrDeleted);
    EXPECT_EQ(a->FindChild("C"), nullptr);
}
