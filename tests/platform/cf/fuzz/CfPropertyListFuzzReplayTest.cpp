// Every committed corpus input of the property-list fuzz target runs through it (the replay
// program, built without the fuzzing engine) without a crash or a leak.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/Shell.h"

TEST(CfPropertyListFuzzReplay, TheCommittedCorpusRunsClean)
{
    EXPECT_EQ(zvb::test::RunShell(std::string(PLIST_REPLAY_PATH) + " '" + CORPUS_PATH + "/plist'"), 0);
}
