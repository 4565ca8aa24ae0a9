// vst-host as a program: renders through a plug-in into a WAV with the options given, and
// refuses bad command lines with a usage text.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "tools/reverb-render/WavFiles.h"

namespace
{

// Runs the vst-host binary as a child process and judges it by its exit status, its standard error
// and the WAV it leaves behind. A test takes a scratch path from Temp, builds an argument string,
// passes it to RunHost and checks the RunResult that comes back. The host and plug-in paths are
// macros that must be defined when this is compiled.
struct RunResult
{
    int status;
    std::string errors;
};

// The process id keeps test processes running side by side apart. Any leftover is deleted, so a
// file found later was written by this run.
std::string Temp(const char* name)
{
    const std::string path = ::testing::TempDir() + std::to_string(getpid()) + "-" + name;
    std::remove(path.c_str());
    return path;
}

RunResult RunHost(const std::string& args)
{
    const std::string errPath = Temp("vst-host.err");
    // The shell splits args at spaces, so paths put into it must hold none.
    const int raw = std::system((std::string(VST_HOST_PATH) + " " + args + " 2>" + errPath).c_str());
    std::ifstream in(errPath);
    std::stringstream text;
    text << in.rdbuf();
    std::remove(errPath.c_str());
    // A child that did not exit normally gives -1, which matches no expected status.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text.str()};
}

} // namespace

TEST(VstHostRender, RendersAnImpulseThroughThePluginWithItsParameters)
{
    const std::string out = Temp("fake.wav");
    // The fake's output is input x gain x 2.
    const RunResult run = RunHost(std::string(FAKE_PLUGIN_PATH) +
                                  " --seconds 0.01 --rate 48000 --block 7 --param Gain=0.75 " + out);
    ASSERT_EQ(run.status, 0) << run.errors;
    zvb::render::StereoAudio audio;
    std::string error;
    ASSERT_TRUE(zvb::render::ReadAudioFile(out, audio, error)) << error;
    EXPECT_EQ(audio.sampleRateHz, 48000.0);
    // 0.01 s at 48000 Hz is 480 frames: 68 blocks of 7 and a last one of 4.
    ASSERT_EQ(audio.left.size(), 480u);
    // An impulse of 1 gives 1 x 0.75 x 2 = 1.5.
    EXPECT_FLOAT_EQ(audio.left[0], 1.5f);
    EXPECT_FLOAT_EQ(audio.right[0], 1.5f);
    EXPECT_FLOAT_EQ(audio.left[1], 0.0f);
    std::remove(out.c_str());
}

TEST(VstHostRender, BadCommandLinesFailWithoutAFile)
{
    const std::string out = Temp("never.wav");
    const std::string plugin = FAKE_PLUGIN_PATH;
    const struct
    {
        std::string args;
        // 2 when the command line itself is refused, 1 when the plug-in does not load or lacks
        // what was asked for.
        int status;
        const char* text;
    } cases[] = {
        {out, 2, "a plug-in and an output file are needed"},
        {plugin + " --param Gain=2 " + out, 2, "--param wants NAME=VALUE"},
        {plugin + " --block 0 " + out, 2, "--block wants"},
        {plugin + " --rate -5 " + out, 2, "--rate wants"},
        {plugin + " --param Missing=0.5 " + out, 1, "no parameter Missing"},
        {plugin + " --program 3 " + out, 1, "has 1 programs"},
        {"/nonexistent.so " + out, 1, "nonexistent.so"},
    };
    for (const auto& c : cases)
    {
        const RunResult run = RunHost(c.args);
        EXPECT_EQ(run.status, c.status) << c.args;
        EXPECT_NE(run.errors.find(c.text), std::string::npos) << c.args << ": " << run.errors;
        EXPECT_FALSE(std::ifstream(out).good()) << c.args;
    }
}
