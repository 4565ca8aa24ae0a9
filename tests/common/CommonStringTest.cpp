/*
 * Fixes the results of CommonString for building, searching, editing and converting text. A string
 * can be null or empty; both read as "" and compare equal, and only IsNull tells them apart. Edits
 * change the string in place and return a position, a length or -1, which one large table checks
 * case by case. The conversions to length-prefixed and UTF-16 text follow, where some bad input is
 * returned as a code and some is thrown.
 */
#include "common/CommonString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(CommonString, NullAndEmptyDifferOnlyForIsNull)
{
    CommonString null;
    EXPECT_TRUE(null.IsNull());
    EXPECT_EQ(null.GetLength(), 0);
    EXPECT_STREQ(null.GetCString(), "");
    // Assigning a null character pointer makes the string empty, so it stops being null.
    null = static_cast<const char*>(nullptr);
    EXPECT_FALSE(null.IsNull());
    EXPECT_STREQ(null.GetCString(), "");

    EXPECT_FALSE(CommonString(static_cast<const char*>(nullptr)).IsNull());
    // The pointer type decides: a null character pointer gives an empty string, a null interface
    // pointer a null one. The casts select the constructor.
    EXPECT_TRUE(CommonString(static_cast<const ICommonString*>(nullptr)).IsNull());
    EXPECT_TRUE(CommonString(CommonString()).IsNull()) << "a copy of a null string is null";
    EXPECT_TRUE(CommonString().Equals(CommonString("")));
    EXPECT_EQ(CommonString().Reserved(), 0);
}

TEST(CommonString, ConstructionCopiesAndConcatenates)
{
    const CommonString first("ab");
    const CommonString second("cd");
    EXPECT_STREQ(CommonString(first, second).GetCString(), "abcd");
    const ICommonString* face = &first;
    EXPECT_STREQ(CommonString(face).GetCString(), "ab");
    // The first byte is the length, so 'w' lies beyond the text and no NUL is needed.
    const unsigned char str255[] = {3, 'x', 'y', 'z', 'w'};
    EXPECT_STREQ(CommonString(str255).GetCString(), "xyz");
}

TEST(CommonString, BuffersAreRoundedToEightBytesWithRoomForTheNul)
{
    for (int32_t length : {0, 1, 6, 7, 8, 100})
    {
        const int32_t size = CommonString::BufferSizeFor(length);
        EXPECT_EQ(size % 8, 0);
        // The size is the next multiple of eight that holds two bytes more than the text. Length 6
        // needs 8 and gets 8; length 7 needs 9 and gets 16, which is the upper bound of length +
        // 9.
        EXPECT_GE(size, length + 2);
        EXPECT_LE(size, length + 9);
    }
}

TEST(CommonString, QueriesCompareAndFindBytewise)
{
    CommonString text("abcb");
    EXPECT_EQ(text.Find(CommonString("cb")), 2);
    EXPECT_EQ(text.Find(CommonString("x")), -1);
    // The flag chooses the direction: false finds the first match at 1, true the last one at 3.
    EXPECT_EQ(text.FindChar('b', false), 1);
    EXPECT_EQ(text.FindChar('b', true), 3);
    EXPECT_EQ(text.FindChar('q', true), -1);
    EXPECT_LT(text.Compare(CommonString("abd")), 0);
    // A text that is a mere prefix of the other sorts before it.
    EXPECT_GT(text.Compare(CommonString("ab")), 0);
    EXPECT_TRUE(text.Equals(CommonString("abcb")));
    EXPECT_EQ(*text.GetAt(text.GetLength()), '\0');
    // An index outside the text gives a pointer to a writable NUL instead of null. Writing through
    // it does not change the text.
    char* outside = text.GetAt(-1);
    EXPECT_EQ(*outside, '\0');
    *outside = 'q';
    EXPECT_EQ(*text.GetAt(5), '\0') << "the spare byte is cleared on each call";
    EXPECT_EQ(*text.GetAt(1), 'b');
}

TEST(CommonString, EditsGiveTheirDocumentedResults)
{
    // Selects the method for a row. Columns that the method does not use hold "" or 0.
    enum Op
    {
        Delete,
        Insert,
        Mid,
        Remove,
        Replace
    };
    struct Case
    {
        Op op;
        const char* text;
        const char* a; // inserted, source, removed or old text
        const char* b; // new text
        int32_t position;
        int32_t count;
        const char* expected;
        int32_t result;
    };
    // Counts that reach past the end are cut, even INT32_MAX, where adding the position would
    // overflow. A position equal to the length is still valid, one beyond it is not, except for
    // Insert, which then appends.
    const Case cases[] = {
        {Delete, "abcdef", "", "", 2, 10, "ab", 2},
        {Delete, "abcdef", "", "", 1, 2, "adef", 1},
        {Delete, "abcdef", "", "", 6, 1, "abcdef", 6},
        {Delete, "abcdef", "", "", 7, 1, "abcdef", -1},
        {Delete, "abcdef", "", "", -1, 2, "abcdef", -1},
        {Delete, "abcdef", "", "", 2, -3, "abcdef", -1},
        {Delete, "abcdef", "", "", 2, INT32_MAX, "ab", 2},
        {Insert, "abcd", "XY", "", 2, 0, "abXYcd", 2},
        {Insert, "abcd", "XY", "", 0, 0, "XYabcd", 0},
        {Insert, "abcd", "XY", "", 9, 0, "abcdXY", 4},
        {Insert, "abcd", "XY", "", 4, 0, "abcdXY", 4},
        {Insert, "abcd", "XY", "", -1, 0, "abcd", -1},
        {Mid, "zz", "abcdef", "", 4, 10, "ef", 2},
        {Mid, "zz", "abcdef", "", 1, 3, "bcd", 3},
        {Mid, "zz", "abcdef", "", 6, 1, "", 0},
        {Mid, "zz", "abcdef", "", 7, 1, "abcdef", -1},
        {Mid, "zz", "abcdef", "", -1, 2, "abcdef", -1},
        {Mid, "zz", "abcdef", "", 1, 0, "abcdef", -1},
        {Mid, "zz", "abcdef", "", 2, INT32_MAX, "cdef", 4},
        {Remove, "abcb", "abcb", "", 0, 0, "", 0},
        {Remove, "abcb", "cb", "", 0, 0, "ab", 2},
        {Remove, "abcb", "x", "", 0, 0, "abcb", -1},
        {Replace, "abcb", "b", "Z", 0, 0, "aZcb", 1},
        {Replace, "abcb", "b", "b", 0, 0, "abcb", -1},
        {Replace, "abcb", "abcb", "new", 0, 0, "new", -1},
        {Replace, "abcb", "x", "y", 0, 0, "abcb", -1},
        {Replace, "abcb", "bc", "", 0, 0, "ab", 1},
    };
    for (const Case& c : cases)
    {
        CommonString text(c.text);
        const CommonString a(c.a);
        const CommonString b(c.b);
        int32_t result = 0;
        switch (c.op)
        {
        case Delete:
            // Returns the position, or -1 with the text unchanged if the position is outside the
            // text or the count is negative.
            result = text.Delete(c.position, c.count);
            break;
        case Insert:
            // Returns where the text really went: position 9 in "abcd" becomes 4. A negative
            // position is refused.
            result = text.Insert(a, c.position);
            break;
        case Mid:
            // Returns the new length. With an invalid position or a count of 0 it returns -1, but
            // the text still becomes the whole source.
            result = text.Mid(a, c.position, c.count);
            break;
        case Remove:
            // Removes the first match only and returns its position, or -1 if there is none.
            result = text.Remove(a);
            break;
        case Replace:
            // Replaces the first match only. A result of -1 does not prove that nothing changed:
            // replacing the entire text "abcb" by "new" also returns -1.
            result = text.Replace(a, b);
            break;
        }
        EXPECT_STREQ(text.GetCString(), c.expected)
            << c.op << " " << c.text << " " << c.a << " " << c.position;
        EXPECT_EQ(result, c.result) << c.op << " " << c.text << " " << c.a << " " << c.position;
    }
}

TEST(CommonString, EditsFromAPartOfItself)
{
    CommonString text("abcdef");
    // Source and target are the same object from here on, so an edit must not overwrite or free
    // the characters it still has to copy.
    text.Mid(text, 2, 2);
    EXPECT_STREQ(text.GetCString(), "cd");
    // "cd" goes between its own two letters: c, cd, d.
    text.Insert(text, 1);
    EXPECT_STREQ(text.GetCString(), "ccdd");
    text.Append(text);
    EXPECT_STREQ(text.GetCString(), "ccddccdd");
    const CommonString& same = text; // through a reference: a plain text = text is a warning
    text = same;
    EXPECT_STREQ(text.GetCString(), "ccddccdd");
    text.Assign(text);
    EXPECT_STREQ(text.GetCString(), "ccddccdd");
    // The first "dc" stands at 3, so the result is "ccd", the eight old characters and "cdd". The
    // inserted text contains "dc" too and is not searched again.
    text.Replace(CommonString("dc"), text);
    EXPECT_STREQ(text.GetCString(), "ccdccddccddcdd");
}

TEST(CommonString, CaseMappingIsBytewise)
{
    // The last two bytes are one accented letter in UTF-8. Mapping only ASCII letters keeps such
    // sequences intact.
    CommonString text("Hall 1.ZVB\xC3\xA9");
    text.ToLower();
    EXPECT_STREQ(text.GetCString(), "hall 1.zvb\xC3\xA9");
    text.ToUpper();
    EXPECT_STREQ(text.GetCString(), "HALL 1.ZVB\xC3\xA9");
    CommonString null;
    null.ToUpper();
    // Mapping a null string does not turn it into an empty one.
    EXPECT_TRUE(null.IsNull());
}

TEST(CommonString, Str255KeepsAtMost255Characters)
{
    const CommonString text(std::string(300, 'a').c_str());
    unsigned char buffer[256];
    // The second argument limits the characters, not the buffer size. The buffer needs one byte
    // more for the length, so 256 bytes are enough for any limit.
    text.ToStr255(buffer, 255);
    EXPECT_EQ(buffer[0], 255);
    text.ToStr255(buffer, 63);
    EXPECT_EQ(buffer[0], 63);
    text.ToStr255(buffer, 1000);
    EXPECT_EQ(buffer[0], 255) << "the length byte never wraps";
    // The temporary string is gone after this statement while its result is read below, so the
    // result must not live inside the string.
    const unsigned char* shared = CommonString("xyz").GetStr255();
    EXPECT_EQ(shared[0], 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(shared) + 1, 3), "xyz");
    EXPECT_EQ(CommonString().GetStr255()[0], 0);
    EXPECT_EQ(CommonString(text.GetStr255()).GetLength(), 255);
}

TEST(CommonString, UniCharsRoundTripThroughUtf8)
{
    const std::vector<uint16_t> units = {'H', 0x00E9, 0x4E2D, 0xD83C, 0xDFB5}; // H, e-acute, CJK, a pair
    CommonString text("old");
    // The count is in 16-bit units, so the surrogate pair counts as two although it becomes one
    // four-byte character.
    EXPECT_EQ(CommonString::FromUniChars(static_cast<int32_t>(units.size()), units.data(), &text), 0);
    EXPECT_STREQ(text.GetCString(), "H\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x8E\xB5");

    uint16_t back[8] = {};
    int32_t count = -1;
    EXPECT_EQ(CommonString::ToUniChars(&text, back, 255, &count), 0);
    ASSERT_EQ(count, 5);
    EXPECT_EQ(std::vector<uint16_t>(back, back + 5), units);

    EXPECT_EQ(CommonString::ToUniChars(&text, back, 4, &count), 0);
    // Four units would have room for only the first half of the pair, so the output stops after
    // three.
    EXPECT_EQ(count, 3) << "half a surrogate pair is never delivered";
    EXPECT_EQ(CommonString::ToUniChars(&text, back, 2, &count), 0);
    EXPECT_EQ(count, 2);
    const CommonString empty("");
    EXPECT_EQ(CommonString::ToUniChars(&empty, back, 255, &count), 0);
    EXPECT_EQ(count, 0);
}

TEST(CommonString, UniCharConversionFailures)
{
    CommonString text("kept");
    const uint16_t lone[] = {'a', 0xDC00};
    // A count of 0 returns before the target is touched, whereas the unpaired surrogate below
    // leaves the target empty.
    EXPECT_EQ(CommonString::FromUniChars(0, lone, &text), 0);
    EXPECT_STREQ(text.GetCString(), "kept");
    EXPECT_EQ(static_cast<uint32_t>(CommonString::FromUniChars(2, lone, &text)), 0x80000026u);
    EXPECT_STREQ(text.GetCString(), "");

    // Turns a thrown code into a return value, with 0 meaning that nothing was thrown. The value
    // returned by the call itself is dropped.
    auto thrownBy = [](auto call) -> uint32_t
    {
        try
        {
            call();
        }
        catch (CommonResult code)
        {
            return static_cast<uint32_t>(code);
        }
        return 0;
    };
    EXPECT_EQ(thrownBy([&] { CommonString::FromUniChars(1, nullptr, &text); }), 0x8000000du);
    EXPECT_EQ(thrownBy([&] { CommonString::FromUniChars(1, lone, nullptr); }), 0x8000000du);
    uint16_t out[4];
    int32_t count = 0;
    EXPECT_EQ(thrownBy([&] { CommonString::ToUniChars(nullptr, out, 4, &count); }), 0x8000000du);
    // The malformed inputs are an overlong form, an encoded surrogate, a character cut short, a
    // lead byte beyond the Unicode range and a stray continuation byte. Unlike bad UTF-16 above,
    // they make the conversion throw.
    for (const char* bad : {"\xC0\xAF", "\xED\xA0\x80", "ab\xE4\xB8", "\xF5\x80\x80\x80", "\x80"})
    {
        const CommonString invalid(bad);
        EXPECT_EQ(thrownBy([&] { CommonString::ToUniChars(&invalid, out, 4, &count); }), 0x80000002u) << bad;
    }
}
