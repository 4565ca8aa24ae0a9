// Every committed corpus input of the menu-tree fuzz target runs through it (the replay
// program, built without the fuzzing engine) without a crash, a leak or a double delete.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/Shell.h"

TEST(ZVBMenuTreeFuzzReplay, TheCommittedCorpusRunsClean)
{
    EXPECT_EQ(zvb::test::RunShell(std::string(MENUTREE_REPLAY_PATH) + " '" + CORPUS_PATH + "/menutree'"), 0);
}
