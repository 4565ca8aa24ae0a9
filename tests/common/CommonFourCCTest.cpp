/*
 * Checks two forms of four-character code: CommonFourCC keeps its characters in memory order, and
 * CommonHostFourCC is a number with the first character in the top byte. Converting between them
 * takes an explicit call.
 */
#include "common/CommonFourCC.h"

#include <gtest/gtest.h>

#include <type_traits>

TEST(CommonFourCC, LibraryCodesSpellTheirTextFromTheLowestAddress)
{
    constexpr CommonFourCC code("KFlt");
    EXPECT_EQ(std::memcmp(code.Bytes(), "KFlt", 4), 0);
    EXPECT_EQ(code.Text(), "KFlt");
    unsigned char inMemory[4];
    const uint32_t word = code.Word();
    std::memcpy(inMemory, &word, 4);
    EXPECT_EQ(std::memcmp(inMemory, "KFlt", 4), 0);
    EXPECT_EQ(CommonFourCC::FromWord(word), code);
    EXPECT_EQ(CommonFourCC::FromBytes("KFlt"), code);
    EXPECT_TRUE(CommonFourCC().IsEmpty());
    EXPECT_FALSE(code.IsEmpty());
}

TEST(CommonFourCC, HostCodesHaveTheFirstCharacterMostSignificant)
{
    constexpr CommonHostFourCC code("AUIF");
    // 'A' is 0x41, 'U' 0x55, 'I' 0x49 and 'F' 0x46, read from the top byte down.
    static_assert(code.Value() == 0x41554946u);
    EXPECT_EQ(code.Text(), "AUIF");
    EXPECT_EQ(CommonFourCC("AUIF").ToHost(), code);
    EXPECT_EQ(CommonFourCC::FromHost(code), CommonFourCC("AUIF"));
    static_assert(!std::is_convertible_v<CommonHostFourCC, CommonFourCC>);
    static_assert(!std::is_convertible_v<CommonFourCC, CommonHostFourCC>);
    static_assert(!std::is_convertible_v<uint32_t, CommonHostFourCC>);
}
