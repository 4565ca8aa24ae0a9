// Every committed corpus input of the adaptor's fuzz targets runs through them (the replay
// programs, built without the fuzzing engine) without a crash, a leak or a changed bank.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/Shell.h"

TEST(ZVBAUFuzzReplay, TheCommittedCorporaRunClean)
{
    EXPECT_EQ(zvb::test::RunShell(std::string(AUSTATE_REPLAY_PATH) + " '" + CORPUS_PATH + "/austate'"), 0);
    EXPECT_EQ(zvb::test::RunShell(std::string(AUCALLS_REPLAY_PATH) + " '" + CORPUS_PATH + "/aucalls'"), 0);
}
