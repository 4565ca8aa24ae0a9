// reverb-render as a program: the default command renders the 6 s impulse response, every
// option reaches the render, --help prints the usage, the same command renders through the
// plug-in, and a bad input name or value, or a render of 0 frames, fails with its text, a
// non-zero status and no file.
#include "tests/support/Shell.h"
#include "tests/support/TempFolder.h"
#include "tools/reverb-render/WavFiles.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace
{

// What one run of the program left behind. The texts are copies, so a result stays valid when the
// next run overwrites the files they were read from.
struct RunResult
{
    int status;
    std::string errors;
    std::string printed;
};

// The test framework makes a new fixture object for each test, so each one works in its own folder
// and cannot see another's files.
class ReverbRender : public ::testing::Test
{
protected:
    // Runs the program through the shell with its two output streams sent to separate files, then
    // reads both back. The arguments are not quoted, so the shell splits them at spaces.
    RunResult Render(const std::string& args)
    {
        const std::string errPath = m_folder.Sub("reverb-render.err");
        const std::string outPath = m_folder.Sub("reverb-render.out");
        const std::string command =
            std::string(REVERB_RENDER_PATH) + " " + args + " >" + outPath + " 2>" + errPath;
        const int status = zvb::test::RunShell(command);
        return {status, zvb::test::ReadBytes(errPath), zvb::test::ReadBytes(outPath)};
    }
    std::string Temp(const char* name) const { return m_folder.Sub(name); }

    zvb::test::TempFolder m_folder;
};

// True when the file can be opened for reading, which is enough to show whether a failed render
// left an output behind.
bool Exists(const std::string& path)
{
    return std::ifstream(path).good();
}

TEST_F(ReverbRender, DefaultCommandRendersTheImpulseResponse)
{
    const std::string out = Temp("ir.wav");
    const RunResult run = Render(out);
    ASSERT_EQ(run.status, 0) << run.errors;
    // The timing report goes to the error stream even when the run succeeds, so a non-empty error
    // text alone is no sign of failure.
    EXPECT_NE(run.errors.find("CPU time"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("real-time factor"), std::string::npos) << run.errors;

    // The header is read with libsndfile directly, because the sample format and channel count are
    // not checked through ReadAudioFile. The library needs the info structure zeroed before it
    // opens a file for reading.
    SF_INFO info{};
    SNDFILE* file = sf_open(out.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr);
    sf_close(file);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.samplerate, 44100);
    EXPECT_EQ(info.frames, 6 * 44100);

    zvb::render::StereoAudio audio;
    std::string error;
    ASSERT_TRUE(zvb::render::ReadAudioFile(out, audio, error)) << error;
    // The dry impulse is looked for at frame 64, not 0, and with its sign turned; a change in the
    // delay or polarity of the dry path fails here.
    EXPECT_NEAR(audio.left[64], -0.9952681058964855, 1e-5); // the dry impulse
    double tail = 0.0;
    // Frame 2000 is about 45 ms in, far behind the dry impulse at 64, so the sum of squares
    // measures the reverb alone.
    for (std::size_t i = 2000; i < audio.right.size(); ++i)
        tail += static_cast<double>(audio.right[i]) * audio.right[i];
    EXPECT_GT(tail, 1e-3); // and a reverb after it
}

TEST_F(ReverbRender, OptionsAndAnInputFile)
{
    const std::string noise = Temp("noise96.wav");
    // 0.5 s at 96000 Hz is 48000 frames, which blocks of 7 do not divide, so the last block is a
    // short one and the length must still be exact.
    RunResult run = Render(
        "--signal noise --seconds 0.5 --rate 96000 --block 7 --set decay=200 --set revType=6 " + noise);
    ASSERT_EQ(run.status, 0) << run.errors;
    zvb::render::StereoAudio audio;
    std::string error;
    ASSERT_TRUE(zvb::render::ReadAudioFile(noise, audio, error)) << error;
    EXPECT_EQ(audio.sampleRateHz, 96000.0);
    EXPECT_EQ(audio.left.size(), 48000u);

    // The same impulse from a file and built in renders the same samples.
    const std::string impulseIn = Temp("impulse48.wav");
    // 24000 frames at 48000 Hz are the same 0.5 s that the built-in run asks for, so both outputs
    // have equal length and can be compared sample by sample.
    std::vector<float> impulse(24000, 0.0f);
    impulse[0] = 1.0f;
    ASSERT_TRUE(zvb::render::WriteFloatWav(impulseIn, impulse, impulse, 48000.0, error)) << error;
    const std::string fromFile = Temp("fromfile.wav");
    const std::string builtIn = Temp("builtin.wav");
    // No --rate is given here: the render has to take 48000 from the file and not fall back to the
    // default of 44100.
    ASSERT_EQ(Render("--in " + impulseIn + " " + fromFile).status, 0);
    ASSERT_EQ(Render("--rate 48000 --seconds 0.5 " + builtIn).status, 0);
    zvb::render::StereoAudio a, b;
    ASSERT_TRUE(zvb::render::ReadAudioFile(fromFile, a, error));
    ASSERT_TRUE(zvb::render::ReadAudioFile(builtIn, b, error));
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.right, b.right);
    // A file at another rate than --rate asks for is refused.
    EXPECT_NE(Render("--in " + impulseIn + " --rate 44100 " + Temp("x.wav")).status, 0);
}

TEST_F(ReverbRender, BadInputsFailWithTheEngineTextAndWriteNoFile)
{
    const std::string out = Temp("never.wav");
    // 291 and, below, 0 are well-formed numbers that pass the option parser; it is the engine that
    // refuses them, and its own text must reach the user.
    RunResult run = Render("--set decay=291 " + out);
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.errors.find("Data above parameter maximum."), std::string::npos) << run.errors;
    EXPECT_FALSE(Exists(out));

    run = Render("--set decay=0 " + out);
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.errors.find("Data below parameter minimum."), std::string::npos) << run.errors;
    EXPECT_FALSE(Exists(out));

    run = Render("--set noSuchInput=1 " + out);
    EXPECT_NE(run.status, 0);
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // message begins with the program's name.
    EXPECT_EQ(run.errors.rfind("reverb-render: ", 0), 0u) << run.errors;
    EXPECT_FALSE(Exists(out));

    run = Render("--rate 22050 " + out);
    // Status 2 stands for a refused command line, here a rate the reverb does not run at without a
    // plug-in.
    EXPECT_EQ(run.status, 2);
    EXPECT_FALSE(Exists(out));

    // 0 frames: a built-in signal shorter than half a sample, and an empty input file.
    const std::string empty = Temp("empty.wav");
    std::string error;
    ASSERT_TRUE(zvb::render::WriteFloatWav(empty, {}, {}, 44100.0, error)) << error;
    // 0.00001 s at 44100 Hz is 0.441 of a frame, which rounds to 0. Both commands are well formed,
    // so they end with status 1 and not 2.
    for (const std::string& args : {"--seconds 0.00001 " + out, "--in " + empty + " " + out})
    {
        run = Render(args);
        EXPECT_EQ(run.status, 1) << args;
        EXPECT_NE(run.errors.find("nothing to render: 0 frames"), std::string::npos) << run.errors;
        EXPECT_FALSE(Exists(out)) << args;
    }
}

TEST_F(ReverbRender, HelpPrintsTheUsageAndSucceeds)
{
    // The third command also names an output and a length, yet help wins and nothing is rendered.
    for (const char* args : {"--help", "-h", "--seconds 2 --help out.wav"})
    {
        const RunResult run = Render(args);
        EXPECT_EQ(run.status, 0) << args;
        // The usage goes to the standard output and the error stream stays empty, because asking
        // for help is not a failure.
        EXPECT_EQ(run.printed.rfind("usage: reverb-render", 0), 0u) << run.printed;
        EXPECT_NE(run.printed.find("padded with silence"), std::string::npos);
        EXPECT_EQ(run.errors, "") << args;
    }
    // The name has no folder because the command above gave none, so a stray file would lie in the
    // working directory and not in the test's own folder.
    EXPECT_FALSE(Exists("out.wav"));
}

TEST_F(ReverbRender, SecondsWithAnInputFilePadsItWithSilenceOrCutsIt)
{
    const std::string impulseIn = Temp("impulse.wav");
    // 4410 frames are 0.1 s, so the 2 s asked for first run past the end of the file and the 0.05
    // s asked for later stop halfway through it.
    std::vector<float> impulse(4410, 0.0f);
    impulse[0] = 1.0f;
    std::string error;
    ASSERT_TRUE(zvb::render::WriteFloatWav(impulseIn, impulse, impulse, 44100.0, error)) << error;

    const std::string longer = Temp("longer.wav");
    ASSERT_EQ(Render("--in " + impulseIn + " --seconds 2 " + longer).status, 0);
    zvb::render::StereoAudio audio;
    ASSERT_TRUE(zvb::render::ReadAudioFile(longer, audio, error)) << error;
    ASSERT_EQ(audio.left.size(), 88200u);
    double tail = 0.0; // the reverb goes on past the file's end
    // The sum starts 1 s in, 0.9 s after the input has ended, so sound there can come only from
    // the reverb ringing on into the padding.
    for (std::size_t i = 44100; i < audio.left.size(); ++i)
        tail += static_cast<double>(audio.left[i]) * audio.left[i];
    EXPECT_GT(tail, 1e-6);

    const std::string shorter = Temp("shorter.wav");
    ASSERT_EQ(Render("--in " + impulseIn + " --seconds 0.05 " + shorter).status, 0);
    zvb::render::StereoAudio cut;
    ASSERT_TRUE(zvb::render::ReadAudioFile(shorter, cut, error)) << error;
    // 0.05 s at 44100 Hz is 2205 frames.
    EXPECT_EQ(cut.left.size(), 2205u);
    // Cutting must change only the length: the short render equals the first 2205 frames of the
    // long one. The comparison takes its length from the short one, so that one must not be the
    // longer of the two.
    EXPECT_TRUE(std::equal(cut.left.begin(), cut.left.end(), audio.left.begin()));
}

// The same command renders through the built plug-in: a factory program at 48 kHz gives the
// dry sound and a tail; at 32 kHz, where the reverb does not run, the input comes back.
TEST_F(ReverbRender, ThePluginThroughTheSameCommand)
{
    // It has to stand before the first run and live to the end of the test, so that all the
    // plug-in runs fall within it.
    zvb::test::XdgSandbox sandbox; // the preferences the plug-in reads and writes
    const std::string plugin = REVERB_PLUGIN_PATH;
    const std::string out = Temp("plugin48.wav");
    RunResult run = Render("--plugin " + plugin + " --program 22 --rate 48000 --seconds 1 " + out);
    ASSERT_EQ(run.status, 0) << run.errors;
    zvb::render::StereoAudio audio;
    std::string error;
    ASSERT_TRUE(zvb::render::ReadAudioFile(out, audio, error)) << error;
    EXPECT_EQ(audio.sampleRateHz, 48000.0);
    ASSERT_EQ(audio.left.size(), 48000u);
    // The first 200 frames, about 4 ms at 48000 Hz, count as the dry sound and the rest as the
    // tail. Each has its own lower bound, so a render with only one of them fails.
    double dry = 0.0, tail = 0.0;
    for (std::size_t i = 0; i < audio.left.size(); ++i)
    {
        // A NaN or infinity would spoil the sums, so the test stops at the first one in either
        // channel.
        ASSERT_TRUE(std::isfinite(audio.left[i]) && std::isfinite(audio.right[i]));
        (i < 200 ? dry : tail) += static_cast<double>(audio.left[i]) * audio.left[i];
    }
    EXPECT_GT(dry, 0.1);
    EXPECT_GT(tail, 1e-4);

    const std::string through = Temp("plugin32.wav");
    run = Render("--plugin " + plugin + " --rate 32000 --seconds 0.1 " + through);
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_TRUE(zvb::render::ReadAudioFile(through, audio, error)) << error;
    // The input comes back with no delay: the impulse is at frame 0, not at 64 as in the reverb's
    // own render, and exact zeros follow.
    EXPECT_EQ(audio.left[0], 1.0f);
    for (std::size_t i = 1; i < audio.left.size(); ++i)
        ASSERT_EQ(audio.left[i], 0.0f) << i;

    // Programs are counted from 0, so with 36 of them the last is 35 and 36 is the first to be
    // refused. The parser lets it pass; only the loaded plug-in can tell how many there are.
    run = Render("--plugin " + plugin + " --program 36 " + Temp("never.wav"));
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.errors.find("36 programs"), std::string::npos) << run.errors;
    std::remove(out.c_str());
    std::remove(through.c_str());
}

} // namespace
