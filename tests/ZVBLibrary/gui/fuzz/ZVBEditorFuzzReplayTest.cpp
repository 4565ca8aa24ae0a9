// Every committed corpus input of the editor fuzz target runs through it (the replay
// program, built without the fuzzing engine) without a crash, a leak or an unbalanced
// gesture.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/Shell.h"

TEST(ZVBEditorFuzzReplay, TheCommittedCorpusRunsClean)
{
    EXPECT_EQ(zvb::test::RunShell(std::string(EDITOR_REPLAY_PATH) + " '" + CORPUS_PATH + "/editor'"), 0);
}
