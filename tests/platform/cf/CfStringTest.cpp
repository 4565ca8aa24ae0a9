/*
 * Checks String's conversions between MacRoman, UTF-8 and its own text. Creation is lenient:
 * ill-formed UTF-8 still gives a string, with U+FFFD in place of the bad bytes. Output is strict:
 * GetBytes and GetCString fail when a character has no MacRoman form, and GetCString also fails
 * when the buffer is too small.
 */
#include "platform/cf/CfString.h"

#include <gtest/gtest.h>

using namespace platform::cf;

TEST(CfString, MacRomanBytesDecodeToTheirCharactersAndBack)
{
    // 0x8E e acute, 0xA5 bullet, 0xDB euro sign, 0xD5 right single quote.
    const std::string macRoman = "Caf\x8E \xA5 \xDB \xD5";
    Ref<String> text = String::Create(macRoman, Encoding::MacRoman);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->Utf8(), "Caf\xC3\xA9 \xE2\x80\xA2 \xE2\x82\xAC \xE2\x80\x99");
    // Length counts characters, not bytes: these 10 characters take 17 bytes as UTF-8.
    EXPECT_EQ(text->Length(), 10u);
    std::string back;
    ASSERT_TRUE(text->GetBytes(Encoding::MacRoman, back));
    EXPECT_EQ(back, macRoman);
}

TEST(CfString, EveryMacRomanByteGivesACharacter)
{
    std::string all;
    for (int byte = 1; byte < 256; ++byte)
        all.push_back(static_cast<char>(byte));
    Ref<String> text = String::Create(all, Encoding::MacRoman);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->Length(), 255u);
    // U+FFFD would mean a byte without a mapping, and the length alone would not show it.
    EXPECT_EQ(text->Utf8().find("\xEF\xBF\xBD"), std::string::npos);
}

TEST(CfString, CountedTextKeepsEmbeddedNuls)
{
    // The explicit length matters: a string_view made from the bare literal would end at the NUL,
    // after "a".
    Ref<String> text = String::Create(std::string_view("a\0b", 3));
    EXPECT_EQ(text->Length(), 3u);
    EXPECT_EQ(text->Utf8(), std::string("a\0b", 3));
}

TEST(CfString, IllFormedUtf8StillGivesAStringWithReplacements)
{
    // Each bad byte gets its own U+FFFD: the cut-off E2 82 gives two, and the surrogate ED A0 80
    // gives three. The last row is well formed and must pass unchanged.
    const struct
    {
        const char* what;
        std::string bytes;
        std::string utf8;
    } cases[] = {
        {"stray continuation", "a\x80z", "a\xEF\xBF\xBDz"},
        {"overlong slash", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"truncated end", "ok\xE2\x82", "ok\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"four-byte ok", "\xF0\x9F\x8E\xB9", "\xF0\x9F\x8E\xB9"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<String> text = String::Create(c.bytes);
        ASSERT_TRUE(text);
        EXPECT_EQ(text->Utf8(), c.utf8);
    }
}

TEST(CfString, EncodingFailsForCharactersMacRomanLacksAndForShortBuffers)
{
    Ref<String> keyboard = String::Create("\xF0\x9F\x8E\xB9 keys");
    std::string out = "untouched";
    EXPECT_FALSE(keyboard->GetBytes(Encoding::MacRoman, out));
    // A failed conversion leaves the output string as it was, unlike GetCString, which empties its
    // buffer.
    EXPECT_EQ(out, "untouched");

    Ref<String> name = String::Create("Pre Delay");
    // "Pre Delay" is 9 characters plus the ending NUL, so 10 bytes just fit and the 9-byte buffer
    // below is one short.
    char buffer[10];
    EXPECT_TRUE(name->GetCString(buffer, sizeof(buffer), Encoding::MacRoman));
    EXPECT_STREQ(buffer, "Pre Delay");
    char small[9] = "xxxxxxxx";
    EXPECT_FALSE(name->GetCString(small, sizeof(small), Encoding::Utf8));
    EXPECT_STREQ(small, "");
    EXPECT_FALSE(name->GetCString(nullptr, 10, Encoding::Utf8));
    char one[4] = "xyz";
    // Here the first character has no MacRoman form. The buffer is emptied all the same, so the
    // old "xyz" cannot be taken for a result.
    EXPECT_FALSE(keyboard->GetCString(one, sizeof(one), Encoding::MacRoman));
    EXPECT_STREQ(one, "");
}
