// Runs the au-host program on the toy gain unit, loaded from its library as from a plug-in.

#include "tools/reverb-render/WavFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/wait.h>

namespace
{

// The shared prefix keeps these files apart from those of other tests in the common temporary
// folder.
std::string Out(const std::string& name)
{
    return testing::TempDir() + "au_host_" + name;
}

// The arguments go to the shell unquoted, so one string can carry several options and the output
// path. The return value is the program's exit status, or -1 when the shell itself did not exit
// normally.
int RunHost(const std::string& arguments)
{
    const std::string command = std::string(AU_HOST_PATH) + " " + ZVB_TOY_UNIT_MODULE +
                                " --entry ToyAUEntry --seconds 0.05 " + arguments + " 2>/dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A failed read is recorded with EXPECT, since ASSERT cannot be used in a function that returns a
// value. The caller then goes on with whatever audio holds.
zvb::render::StereoAudio Read(const std::string& path)
{
    zvb::render::StereoAudio audio;
    std::string error;
    EXPECT_TRUE(zvb::render::ReadAudioFile(path, audio, error)) << error;
    return audio;
}

} // namespace

TEST(AuHostTool, RendersTheSignalThroughTheUnitInBlocks)
{
    const std::string wav = Out("gain.wav");
    // 0.05 s at 48000 Hz is 2400 frames, which blocks of 37 do not divide: 64 full blocks cover
    // 2368 and a last short one renders the other 32. The impulse of 1 times the gain 0.5 gives
    // 0.5 in frame 0 and silence after it.
    ASSERT_EQ(RunHost("--rate 48000 --block 37 --set 0=0.5 --signal impulse " + wav), 0);
    const zvb::render::StereoAudio audio = Read(wav);
    EXPECT_EQ(audio.sampleRateHz, 48000.0);
    ASSERT_EQ(audio.left.size(), 2400u);
    EXPECT_EQ(audio.left[0], 0.5f);
    EXPECT_EQ(audio.right[0], 0.5f);
    EXPECT_EQ(audio.left[1], 0.0f);

    // A factory preset: "Loud" doubles.
    ASSERT_EQ(RunHost("--preset 1 " + wav), 0);
    EXPECT_EQ(Read(wav).left[0], 2.0f);
}

TEST(AuHostTool, SavesAStatePlistutilReadsAndRestoresIt)
{
    const std::string wav = Out("state.wav");
    const std::string state = Out("state.plist");
    // Without this, a file left by an earlier run could pass for the one the next command has to
    // save.
    std::remove(state.c_str());
    ASSERT_EQ(RunHost("--set 0=0.25 --save-state " + state + " " + wav), 0);
    const std::string converted = state + ".bin";
    // The conversion only proves that another property list reader accepts the file; the restore
    // below reads the original, not the converted copy.
    ASSERT_EQ(std::system(("plistutil -i " + state + " -o " + converted + " -f bin >/dev/null 2>&1").c_str()),
              0);

    // Restored into a fresh unit: the same gain without setting it.
    ASSERT_EQ(RunHost("--restore-state " + state + " " + wav), 0);
    EXPECT_EQ(Read(wav).left[0], 0.25f);

    std::ofstream(state + ".bad") << "not a property list";
    // The command line is in order and only the file's contents are bad, so the status is 1 and
    // not the 2 of a refused option.
    EXPECT_EQ(RunHost("--restore-state " + state + ".bad " + wav), 1);
    std::remove(converted.c_str());
}

TEST(AuHostTool, FailsPlainlyForWhatTheUnitOrLibraryRefuses)
{
    const std::string wav = Out("fail.wav");
    EXPECT_EQ(RunHost("--channels 2:1 " + wav), 1); // not one of the unit's pairs
    EXPECT_EQ(RunHost("--preset 9 " + wav), 1);     // no such preset
    EXPECT_EQ(RunHost("--entry NoSuchEntry " + wav), 1);
    // A block of 0 is refused while the options are read, which gives 2; the cases above parse
    // well and fail later with 1.
    EXPECT_EQ(RunHost("--block 0 " + wav), 2);
    // Built by hand because RunHost always names the toy unit's library, and here the library
    // itself has to be absent.
    const std::string command = std::string(AU_HOST_PATH) + " /nonexistent.so " + wav + " 2>/dev/null";
    const int status = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 1);
}
