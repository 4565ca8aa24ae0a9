/*
 * Checks that a mode lookup takes the exact name and throws a text otherwise, and that listing
 * appends sorted names to whatever the caller's vector already holds.
 */
#include "engine/ModeTable.h"

#include <gtest/gtest.h>

#include "EngineTestBlocks.h"

using enginetest::Text;

TEST(ModeTableTest, FindAndNames)
{
    static const ModeDescriptor kEmpty = {0, nullptr};
    // The entries are out of name order, so the sorted list expected below cannot come from
    // copying them as they stand.
    const ModeTableEntry entries[] = {
        {"Mode96000", &kEmpty}, {"Mode44100", &kEmpty}, {"Mode88200", &kEmpty}, {"Mode48000", &kEmpty}};
    ModeTable table(entries, 4);
    EXPECT_EQ(table.Find("Mode48000"), &kEmpty);
    for (const char* bad : {"mode48000", "MODE48000", "Mode4800", ""})
        EXPECT_STREQ(Text([&] { table.Find(bad); }), "The specified Mode does not exist.") << bad;
    std::vector<std::string> names{"x"};
    table.GetNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"x", "Mode44100", "Mode48000", "Mode88200", "Mode96000"}));
    ModeTable none(nullptr, 0);
    names.clear();
    none.GetNames(names);
    EXPECT_TRUE(names.empty());
    EXPECT_STREQ(Text([&] { none.Find("Mode44100"); }),
                 "The specified Mode does not exist: no modes are registered.");
}
