// Every committed corpus input of the host-calls fuzz target runs through its replay program
// (built without the fuzzing engine) without a crash or a non-finite output.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/Shell.h"

TEST(HostCallsReplay, TheCommittedCorpusRunsClean)
{
    EXPECT_EQ(zvb::test::RunShell(std::string(HOSTCALLS_REPLAY_PATH) + " '" + CORPUS_PATH + "/hostcalls'"),
              0);
}
