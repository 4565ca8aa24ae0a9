// Every committed corpus input of the chunk reader, of preset-file loading, of SysEx dump
// reading and of the effect's chunk calls, bank comparison and dispatcher runs through its
// fuzz target (the replay programs, built without the fuzzing engine) without a crash.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/Shell.h"

TEST(ZVBFuzzReplay, TheCommittedCorporaRunClean)
{
    const std::string corpus = CORPUS_PATH;
    EXPECT_EQ(zvb::test::RunShell(std::string(CHUNK_REPLAY_PATH) + " '" + corpus + "/chunk'"), 0);
    EXPECT_EQ(zvb::test::RunShell(std::string(PRESETFILE_REPLAY_PATH) + " '" + corpus + "/presetfile'"), 0);
    EXPECT_EQ(zvb::test::RunShell(std::string(EFFECTCHUNK_REPLAY_PATH) + " '" + corpus + "/effectchunk'"), 0);
    EXPECT_EQ(zvb::test::RunShell(std::string(CHUNKMATCH_REPLAY_PATH) + " '" + corpus + "/chunkmatch'"), 0);
    EXPECT_EQ(zvb::test::RunShell(std::string(SYSEX_REPLAY_PATH) + " '" + corpus + "/sysex'"), 0);
    EXPECT_EQ(zvb::test::RunShell(std::string(DISPATCHER_REPLAY_PATH) + " '" + corpus + "/dispatcher'"), 0);
}
