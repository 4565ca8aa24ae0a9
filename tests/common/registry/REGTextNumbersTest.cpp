/*
 * Checks the number scanners and formatters, mostly with tables of text, expected result and
 * value. A scan ends as Ok, as Empty when the text holds nothing but blanks, or as Bad when no
 * number starts there or it is out of range; the value is compared only after Ok. Leading blanks
 * are skipped and scanning stops at the first character that cannot belong to the number, so
 * trailing text does no harm.
 */
#include "common/registry/REGTextNumbers.h"

#include <cmath>
#include <gtest/gtest.h>

using REGText::ScanResult;

TEST(REGTextNumbers, ScansWithRangeChecks)
{
    struct HexCase
    {
        const char* text;
        ScanResult result;
        uint32_t value;
    };
    // ffffffff is the largest value that fits, and 100000000 needs a 33rd bit. A minus sign is
    // refused, while a bare 0x counts as 0.
    const HexCase hex[] = {{"c8", ScanResult::Ok, 0xC8},         {"  1ff", ScanResult::Ok, 0x1FF},
                           {"0x1F", ScanResult::Ok, 0x1F},       {"ffffffff", ScanResult::Ok, 0xFFFFFFFF},
                           {"100000000", ScanResult::Bad, 0},    {"ffffffffffffffffffff", ScanResult::Bad, 0},
                           {"-1", ScanResult::Bad, 0},           {"zz", ScanResult::Bad, 0},
                           {"", ScanResult::Empty, 0},           {" \t", ScanResult::Empty, 0},
                           {"12 garbage", ScanResult::Ok, 0x12}, {"0x", ScanResult::Ok, 0}};
    for (const HexCase& c : hex)
    {
        uint32_t value = 0;
        EXPECT_EQ(REGText::ScanHex32(c.text, value), c.result) << c.text;
        if (c.result == ScanResult::Ok)
        {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
    struct IntCase
    {
        const char* text;
        ScanResult result;
        int32_t value;
    };
    // Each limit is paired with its nearest neighbour outside, since the negative side reaches one
    // further than the positive.
    const IntCase ints[] = {{"42", ScanResult::Ok, 42},
                            {"-2147483648", ScanResult::Ok, INT32_MIN},
                            {"+2147483647", ScanResult::Ok, INT32_MAX},
                            {"2147483648", ScanResult::Bad, 0},
                            {"-2147483649", ScanResult::Bad, 0},
                            {"99999999999999999999", ScanResult::Bad, 0},
                            {"12abc", ScanResult::Ok, 12},
                            {"abc", ScanResult::Bad, 0},
                            {"-", ScanResult::Bad, 0},
                            {" ", ScanResult::Empty, 0}};
    for (const IntCase& c : ints)
    {
        int32_t value = 0;
        EXPECT_EQ(REGText::ScanInt32(c.text, value), c.result) << c.text;
        if (c.result == ScanResult::Ok)
        {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
    float f = 0.0f;
    EXPECT_EQ(REGText::ScanFloat("0.500000", f), ScanResult::Ok);
    EXPECT_EQ(f, 0.5f);
    EXPECT_EQ(REGText::ScanFloat(" -1.25e2x", f), ScanResult::Ok);
    EXPECT_EQ(f, -125.0f);
    EXPECT_EQ(REGText::ScanFloat("+3", f), ScanResult::Ok);
    EXPECT_EQ(f, 3.0f);
    // A double could hold 1e39, but the float maximum is about 3.4e38.
    EXPECT_EQ(REGText::ScanFloat("1e39", f), ScanResult::Bad);
    EXPECT_EQ(REGText::ScanFloat("-1e999", f), ScanResult::Bad);
    EXPECT_EQ(REGText::ScanFloat("1e-50", f), ScanResult::Ok) << "underflow reads as zero";
    EXPECT_EQ(f, 0.0f);
    EXPECT_EQ(REGText::ScanFloat("x", f), ScanResult::Bad);
    EXPECT_EQ(REGText::ScanFloat("", f), ScanResult::Empty);
}

TEST(REGTextNumbers, FormatsAsPrintfDoesInTheCLocale)
{
    EXPECT_EQ(REGText::FormatFloat(0.5f), "0.500000");
    // The nearest float to -1234.5678 is about -1234.567749, and its digits are what six decimals
    // show.
    EXPECT_EQ(REGText::FormatFloat(-1234.5678f), "-1234.567749");
    // 39 digits before the point, the point and six decimals make 46.
    EXPECT_EQ(REGText::FormatFloat(3.0e38f).size(), 46u);
    EXPECT_EQ(REGText::FormatInt32(INT32_MIN), "-2147483648");
    EXPECT_EQ(REGText::FormatHex(0xAB, 8), "000000ab");
    // The width is a minimum, so 1abc is not cut to two digits.
    EXPECT_EQ(REGText::FormatHex(0x1ABC, 2), "1abc");
    EXPECT_EQ(REGText::FormatHex(0xAB, 4, true), "00AB");
}
