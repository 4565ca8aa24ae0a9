// Every committed corpus input of the preset-menu fuzz target runs through it (the replay
// program, built without the fuzzing engine) cleanly.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/Shell.h"

TEST(ZVBPresetMenuFuzzReplay, TheCommittedCorpusRunsClean)
{
    EXPECT_EQ(zvb::test::RunShell(std::string(PRESETMENU_REPLAY_PATH) + " '" + CORPUS_PATH + "/presetmenu'"),
              0);
}
