// The committed built-in bank is what the factory table gives: defaultbank-gen --check
// regenerates it and compares it with product/bank/DefaultChunk.cpp.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/Shell.h"

TEST(DefaultBank, TheCommittedBankMatchesTheFactoryTable)
{
    EXPECT_EQ(
        zvb::test::RunShell(std::string(DEFAULTBANK_GEN_PATH) + " --check '" + DEFAULT_CHUNK_PATH + "'"), 0);
}
