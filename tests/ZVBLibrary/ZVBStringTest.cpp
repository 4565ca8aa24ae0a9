/*
 * Pins down the edge behaviour of a growable text class: how its buffer grows, how out-of-range
 * positions are treated, and what happens when an object is its own argument. The tests share no
 * state, but inside a test the steps often build on one another, so the text left by one call is
 * the input of the next. Reordering or dropping a step therefore changes the later expected
 * values.
 */
#include "ZVBLibrary/ZVBString.h"

#include <gtest/gtest.h>

#include <string>

using ZVBLibrary::ZVBString;

TEST(ZVBString, GrowsInStepsOfSixteenAboveTheLengthPlusOne)
{
    // The expected capacity is ((length + 1) / 16 + 1) * 16 in integer division. Length 14 gives
    // 15 / 16 = 0 and so 16; length 15 gives 16 / 16 = 1 and so 32, although 15 characters and the
    // terminator would just fit in 16.
    const struct
    {
        int length;
        int capacity;
    } cases[] = {{1, 16}, {14, 16}, {15, 32}, {30, 32}, {31, 48}};
    for (const auto& c : cases)
    {
        ZVBString s;
        s.Fill('x', c.length);
        EXPECT_EQ(s.GetLength(), c.length);
        EXPECT_EQ(s.GetCapacity(), c.capacity) << "length " << c.length;
        EXPECT_EQ(std::string(s.GetText()), std::string(static_cast<size_t>(c.length), 'x'));
    }
    ZVBString s("abc");
    // Clearing gives up the capacity altogether, yet GetText must still return a readable empty
    // string and not null.
    s.Clear();
    EXPECT_EQ(s.GetCapacity(), 0);
    EXPECT_STREQ(s.GetText(), "");
}

TEST(ZVBString, FormatKeepsAtMost4094Bytes)
{
    ZVBString s;
    const std::string longText(5000, 'q');
    s.Format("%s", longText.c_str());
    EXPECT_EQ(s.GetLength(), 4094);
    s.Format("%s", "");
    EXPECT_EQ(s.GetLength(), 0);
    s = "kept";
    // A null format leaves the old text in place, unlike the empty result above, which replaces
    // it.
    s.Format(nullptr);
    EXPECT_STREQ(s.GetText(), "kept");
}

TEST(ZVBString, Tokens)
{
    const ZVBString s("a, b,c");
    EXPECT_EQ(s.CountTokens(), 3);
    ZVBString target("old");
    // The text between the commas is " b"; the leading blank is dropped for tokens after the
    // first.
    EXPECT_EQ(s.GetToken(1, target), 1);
    EXPECT_STREQ(target.GetText(), "b");
    EXPECT_EQ(s.GetToken(0, target), 1);
    EXPECT_STREQ(target.GetText(), "a");
    target = "old";
    // Index 3 is one past the last token: the answer is 0 and the target keeps its old text.
    EXPECT_EQ(s.GetToken(3, target), 0);
    EXPECT_STREQ(target.GetText(), "old");
    // The count is the number of commas plus one, so an empty string still has one token.
    EXPECT_EQ(ZVBString().CountTokens(), 1);
    // The first token keeps its leading blanks; no token loses trailing ones.
    const ZVBString blanks(" x ,  y ");
    blanks.GetToken(0, target);
    EXPECT_STREQ(target.GetText(), " x ");
    blanks.GetToken(1, target);
    EXPECT_STREQ(target.GetText(), "y ");
}

TEST(ZVBString, TrimRemovesControlsSpacesAndHighBytes)
{
    ZVBString s(" x\t");
    s.Trim();
    EXPECT_STREQ(s.GetText(), "x");
    // The literal is split because a hex escape takes as many hex digits as follow: "\xffab" would
    // be read as one escape.
    ZVBString high("\x80\xff"
                   "ab c\x90");
    high.Trim();
    EXPECT_STREQ(high.GetText(), "ab c");
    ZVBString blank(" \t\x85");
    blank.Trim();
    EXPECT_EQ(blank.GetLength(), 0);
}

TEST(ZVBString, ReplaceAllDoesNotRescanTheReplacement)
{
    ZVBString s("aaa");
    // Three matches of one character become two each, giving six. Scanning the inserted text again
    // would find new matches without end.
    EXPECT_EQ(s.ReplaceAll("a", "aa"), 3);
    EXPECT_STREQ(s.GetText(), "aaaaaa");
    ZVBString path("/Root/x/Root/y");
    EXPECT_EQ(path.ReplaceAll("/Root", ""), 2);
    EXPECT_STREQ(path.GetText(), "/x/y");
    // An empty search text matches nowhere and leaves the string alone.
    EXPECT_EQ(path.ReplaceAll("", "z"), 0);
}

TEST(ZVBString, SelfAppendInsertAndMid)
{
    ZVBString s("abc");
    s.Append(s);
    EXPECT_STREQ(s.GetText(), "abcabc");
    // Source and destination are one object: "abcabc" goes in after the first "abc", so the source
    // must not be read after it has been shifted.
    s.Insert(s, 3);
    EXPECT_STREQ(s.GetText(), "abcabcabcabc");
    s.Mid(s, 2, 3);
    EXPECT_STREQ(s.GetText(), "cab");
    // A negative start counts as 0 and the length is cut to what is there, so the whole text
    // remains.
    s.Mid(s, -5, 100);
    EXPECT_STREQ(s.GetText(), "cab");
    s.Mid(s, 3, 1);
    EXPECT_EQ(s.GetLength(), 0);

    ZVBString t("abcd");
    t.Insert("XY", -4);
    EXPECT_STREQ(t.GetText(), "XYabcd");
    t.Insert("!", 99);
    EXPECT_STREQ(t.GetText(), "XYabcd!");
    // The start is moved to 0 but the count stays 2, so both 'X' and 'Y' go; the position before
    // the text does not use up any of the count.
    t.Delete(-1, 2);
    EXPECT_STREQ(t.GetText(), "abcd!");
    t.Delete(3, 100);
    EXPECT_STREQ(t.GetText(), "abc");
    t.Delete(3, 1);
    t.Delete(0, 0);
    EXPECT_STREQ(t.GetText(), "abc");
    EXPECT_STREQ(Concat(ZVBString("ab"), ZVBString("cd")).GetText(), "abcd");
}

TEST(ZVBString, SearchesAndSpans)
{
    const ZVBString s("hello, world");
    EXPECT_EQ(s.FindChar('o', 0), 4);
    EXPECT_EQ(s.FindChar('o', 5), 8);
    EXPECT_EQ(s.FindChar('o', 12), -1);
    EXPECT_EQ(s.ReverseFindChar('o', 1000), 8);
    EXPECT_EQ(s.ReverseFindChar('o', 7), 4);
    // A negative start finds nothing when searching backwards, whereas Find below treats it as 0.
    // A start past the end is fine here and means the last character.
    EXPECT_EQ(s.ReverseFindChar('o', -1), -1);
    EXPECT_EQ(ZVBString().ReverseFindChar('o', 3), -1);
    EXPECT_EQ(s.Find("world", -3), 7);
    EXPECT_EQ(s.Find("world", 8), -1);
    EXPECT_EQ(s.SpanIncluding("leh", 0), 4);
    EXPECT_EQ(s.SpanExcluding(",", 0), 5);
    EXPECT_EQ(s.SpanIncluding("x", 50), 0);
    EXPECT_EQ(s.ContainsOnly("helo, wrd"), 1);
    EXPECT_EQ(s.ContainsOnly("helo"), 0);
    // With no character to break the rule, the empty string passes.
    EXPECT_EQ(ZVBString().ContainsOnly("a"), 1);
    EXPECT_EQ(s.ContainsAny("xyz,"), 1);
    EXPECT_EQ(s.ContainsAny("xyz"), 0);
}

TEST(ZVBString, ComparisonsAndCase)
{
    const ZVBString a("Hall");
    EXPECT_EQ(a.Compare("Hall"), 0);
    EXPECT_LT(a.Compare("hall"), 0);
    EXPECT_EQ(a.CompareNoCase("hALL"), 0);
    EXPECT_EQ(a.CompareN("Hallo", 4), 0);
    // A negative count compares no characters, so even different texts are equal.
    EXPECT_EQ(a.CompareN("Xyz", -2), 0);
    EXPECT_EQ(a.CompareNoCaseN("HALLO", 4), 0);
    EXPECT_EQ(ZVBString().Compare(""), 0);
    ZVBString s("Ab1");
    s.MakeUpper();
    EXPECT_STREQ(s.GetText(), "AB1");
    s.MakeLower();
    EXPECT_STREQ(s.GetText(), "ab1");
    s.Reverse();
    EXPECT_STREQ(s.GetText(), "1ba");
    s.Transform([](char c) { return c == 'b' ? 'B' : c; });
    EXPECT_STREQ(s.GetText(), "1Ba");
    EXPECT_EQ(s.Unsupported1(), static_cast<int32_t>(0x80160000u));
}

TEST(ZVBString, AssignBoundedStopsAtTheLimitOrTheFirstNul)
{
    ZVBString s;
    s.AssignBounded("abcdef", 3);
    EXPECT_STREQ(s.GetText(), "abc");
    // No terminator follows 'z', so the limit of 4 is what bounds the read; the NUL at index 2
    // ends the copy earlier.
    const char bytes[] = {'x', 'y', '\0', 'z'};
    s.AssignBounded(bytes, 4);
    EXPECT_STREQ(s.GetText(), "xy");
    s.AssignBounded("abc", 0);
    EXPECT_EQ(s.GetLength(), 0);
}
