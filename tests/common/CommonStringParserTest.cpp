/*
 * Runs the text scanner over short literals and checks the position, the returned counts and the
 * extracted pieces. The skipping calls return how far they moved, the extracting calls also copy
 * what they passed over, and StartsWith only looks. Combined, they split a text: skip the
 * separators, extract up to the next one, and repeat until the position reaches the length.
 */
#include "common/CommonStringParser.h"

#include <gtest/gtest.h>

TEST(CommonStringParser, RecognisesKeywordsAndCutsOutQuotedText)
{
    CommonStringParser parser("  NAME \"Hall 1\" rest");
    EXPECT_EQ(parser.SkipWhile(" \t"), 2);
    EXPECT_TRUE(parser.StartsWith("NAME"));
    EXPECT_FALSE(parser.StartsWith("VALUE"));
    EXPECT_EQ(parser.GetPosition(), 2) << "StartsWith does not move";
    // From position 2 it passes the four letters and the space and stops on the quote at 7.
    // Skip(1) then steps over the quote itself.
    EXPECT_EQ(parser.SkipUntil("\""), 5);
    EXPECT_EQ(parser.Skip(1), 1);
    CommonString name("old");
    // The old content is replaced, and the closing quote stays unread for the next call.
    EXPECT_EQ(parser.ExtractUntil(&name, "\""), 6);
    EXPECT_STREQ(name.GetCString(), "Hall 1");
    EXPECT_TRUE(parser.StartsWith("\" rest"));
    CommonString rest;
    // The count is cut to the six characters that are left.
    EXPECT_EQ(parser.Extract(&rest, 100), 6);
    EXPECT_STREQ(rest.GetCString(), "\" rest");
    EXPECT_EQ(parser.GetPosition(), parser.GetLength());
}

TEST(CommonStringParser, EdgesOfTheText)
{
    CommonStringParser parser("ab cd");
    EXPECT_FALSE(parser.StartsWith("ab cde")) << "longer than the rest";
    EXPECT_FALSE(parser.StartsWith(""));
    EXPECT_FALSE(parser.StartsWith(nullptr));
    EXPECT_EQ(parser.Skip(-3), 0);
    EXPECT_EQ(parser.Skip(3), 3);
    EXPECT_EQ(parser.Skip(5), 2) << "two before the end";
    EXPECT_EQ(parser.GetPosition(), parser.GetLength());
    EXPECT_EQ(parser.Skip(1), 0);

    CommonStringParser splitter("a b");
    CommonString piece("kept");
    // A null set is refused before the target is touched. An extraction of no characters, as below
    // at the space, does empty the target.
    EXPECT_EQ(splitter.ExtractUntil(&piece, nullptr), 0);
    EXPECT_STREQ(piece.GetCString(), "kept");
    EXPECT_EQ(splitter.SkipUntil(nullptr), 0);
    EXPECT_EQ(splitter.SkipWhile(nullptr), 0);
    splitter.Skip(1);
    EXPECT_EQ(splitter.ExtractUntil(&piece, " "), 0) << "the set character stands at the position";
    EXPECT_STREQ(piece.GetCString(), "");
    // A negative count or a missing target moves nothing, so the position is still 1 afterwards.
    EXPECT_EQ(splitter.Extract(&piece, -1), 0);
    EXPECT_EQ(splitter.Extract(nullptr, 2), 0);
    EXPECT_EQ(splitter.GetPosition(), 1);
    EXPECT_EQ(splitter.Extract(&piece, 2), 2);
    EXPECT_STREQ(piece.GetCString(), " b");
}

TEST(CommonStringParser, SplitsHexadecimalNumbersAndLeavesItsTextIntact)
{
    CommonStringParser parser("0A 1f\t\tff");
    std::string pieces;
    CommonString piece;
    // The last piece runs to the end of the text, which makes the position equal to the length and
    // ends the loop.
    while (parser.GetPosition() < parser.GetLength())
    {
        parser.SkipWhile(" \t");
        parser.ExtractUntil(&piece, " \t");
        pieces += std::string(piece.GetCString()) + "|";
    }
    EXPECT_EQ(pieces, "0A|1f|ff|");
    parser.SetText("0A 1f");
    EXPECT_TRUE(parser.StartsWith("0A 1f")) << "Extract restored the characters it cut at";
}

TEST(CommonStringParser, EmptyParserScansNothing)
{
    for (const char* text : {static_cast<const char*>(nullptr), ""})
    {
        CommonStringParser parser;
        // Loading a real text first shows that the second SetText resets the length and the
        // position.
        parser.SetText("something");
        parser.SetText(text);
        // Only a null text counts as empty here. The text "" has length 0 as well, yet IsEmpty is
        // false for it.
        EXPECT_EQ(parser.IsEmpty(), text == nullptr);
        EXPECT_EQ(parser.GetLength(), 0);
        EXPECT_EQ(parser.GetPosition(), 0);
        CommonString piece("x");
        EXPECT_FALSE(parser.StartsWith("a"));
        EXPECT_EQ(parser.SkipUntil(" "), 0);
        EXPECT_EQ(parser.SkipWhile(" "), 0);
        EXPECT_EQ(parser.Skip(4), 0);
        EXPECT_EQ(parser.Extract(&piece, 4), 0);
        EXPECT_EQ(parser.ExtractUntil(&piece, " "), 0);
        EXPECT_STREQ(piece.GetCString(), "");
    }
}
