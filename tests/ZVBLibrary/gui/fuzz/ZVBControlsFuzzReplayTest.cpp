// Every committed corpus input of the controls fuzz target runs through it (the replay
// program, built without the fuzzing engine) without a crash, a leak or an unbalanced
// gesture.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/Shell.h"

TEST(ZVBControlsFuzzReplay, TheCommittedCorpusRunsClean)
{
    EXPECT_EQ(zvb::test::RunShell(std::string(CONTROLS_REPLAY_PATH) + " '" + CORPUS_PATH + "/controls'"), 0);
}
