#include "platform/gui/GuiUtf8.h"

#include <gtest/gtest.h>

using namespace platform::gui;

TEST(GuiUtf8Test, CharacterLengthsFollowWhatCairoTakes)
{
    const struct
    {
        const char* bytes;
        size_t length;
    } cases[] = {
        {"A", 1},
        {"\xc3\xa9", 2},         // é
        {"\xe2\x82\xac", 3},     // €
        {"\xf0\x9f\x8e\xb9", 4}, // U+1F3B9
        {"\xa9", 0},             // a stray continuation byte
        {"\xc3", 0},             // cut short
        {"\xc3(", 0},            // no continuation
        {"\xc0\xaf", 0},         // overlong '/'
        {"\xe0\x80\xaf", 0},     // overlong '/'
        {"\xed\xa0\x80", 0},     // a surrogate
        {"\xf4\x90\x80\x80", 0}, // above U+10FFFF
        {"\xef\xbf\xbe", 0},     // U+FFFE
        {"\xef\xb7\x90", 0},     // U+FDD0
        {"\xff", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8CharacterLength(c.bytes), c.length) << c.bytes;
    EXPECT_EQ(Utf8CharacterLength(""), 0u);
}

TEST(GuiUtf8Test, AppendAndLastCharacterRoundTrip)
{
    std::string text;
    for (char32_t c : {U'a', U'\u00e9', U'\u20ac', U'\U0001F3B9'})
        EXPECT_TRUE(AppendUtf8(text, c));
    EXPECT_EQ(text, "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb9");
    EXPECT_TRUE(IsWellFormedUtf8(text));
    for (char32_t c : {char32_t(0xD800), char32_t(0x110000), char32_t(0xFFFF)})
        EXPECT_FALSE(AppendUtf8(text, c));
    const size_t ends[] = {6, 3, 1, 0};
    for (size_t end : ends)
    {
        text.resize(LastUtf8CharacterStart(text));
        EXPECT_EQ(text.size(), end);
    }
    // An ill-formed tail goes one byte at a time.
    EXPECT_EQ(LastUtf8CharacterStart("ab\xa9\xa9"), 3u);
}

TEST(GuiUtf8Test, DrawableTextTakesStrayBytesAsLatin1AndDropsACutLastCharacter)
{
    const struct
    {
        const char* bytes;
        const char* drawn;
    } cases[] = {
        {"Caf\xe9 \xc3\xa9", "Caf\xc3\xa9 \xc3\xa9"},
        {"Caf\xe9", "Caf\xc3\xa9"},                                     // a lone lead after ASCII is Latin-1
        {"\xd0\x91\xd0\xbe\xd0", "\xd0\x91\xd0\xbe"},                   // half of a letter after UTF-8 ones
        {"ab\xe2\x82", "ab"},                                           // two bytes of a three-byte sign
        {"ab\xf0\x9f\x8e", "ab"},                                       // three of a four-byte one
        {"\xe9t\xe9\xd0\x91\xd0", "\xc3\xa9t\xc3\xa9\xd0\x91\xc3\x90"}, // a Latin-1 head: all of it is
        {"ab\xa9", "ab\xc2\xa9"},                                       // a stray continuation byte is no cut
    };
    for (const auto& c : cases)
        EXPECT_EQ(DrawableUtf8(c.bytes), c.drawn) << c.bytes;
}
