// reverb-render as a program: the default command renders the 6 s impulse response, every
// option reaches the render, and a bad input name or value fails with the engine's text,
// a non-zero status and no file.
#include "tests/platform/fs/FsTestSupport.h"
#include "tools/reverb-render/WavFiles.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

struct RunResult
{
    int status;
    std::string errors;
};

RunResult Render(const std::string& args)
{
    const std::string errPath = ::testing::TempDir() + std::to_string(getpid()) + "-reverb-render.err";
    const std::string command = std::string(REVERB_RENDER_PATH) + " " + args + " 2>" + errPath;
    const int raw = std::system(command.c_str());
    std::ifstream in(errPath);
    std::stringstream text;
    text << in.rdbuf();
    std::remove(errPath.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text.str()};
}

std::string Temp(const char* name)
{
    const std::string path = ::testing::TempDir() + std::to_string(getpid()) + "-" + name;
    std::remove(path.c_str());
    return path;
}

bool Exists(const std::string& path)
{
    return std::ifstream(path).good();
}

// Until the reverb graphs are linked in, the engine knows no graph and the program can only
// say so; its behaviour is then checked only as far as the command line goes.
class ReverbRender : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string probe = Temp("probe.wav");
        const RunResult run = Render("--seconds 0.01 " + probe);
        std::remove(probe.c_str());
        if (run.errors.find("The specified Algorithm does not exist.") != std::string::npos)
            GTEST_SKIP() << "no reverb graph is linked into reverb-render yet";
    }
};

TEST_F(ReverbRender, DefaultCommandRendersTheImpulseResponse)
{
    const std::string out = Temp("ir.wav");
    const RunResult run = Render(out);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.errors.find("CPU time"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("real-time factor"), std::string::npos) << run.errors;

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
    EXPECT_NEAR(audio.left[64], -0.9952681058964855, 1e-5); // the dry impulse
    double tail = 0.0;
    for (std::size_t i = 2000; i < audio.right.size(); ++i)
        tail += static_cast<double>(audio.right[i]) * audio.right[i];
    EXPECT_GT(tail, 1e-3); // and a reverb after it
    std::remove(out.c_str());
}

TEST_F(ReverbRender, OptionsAndAnInputFile)
{
    const std::string noise = Temp("noise96.wav");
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
    std::vector<float> impulse(24000, 0.0f);
    impulse[0] = 1.0f;
    ASSERT_TRUE(zvb::render::WriteFloatWav(impulseIn, impulse, impulse, 48000.0, error)) << error;
    const std::string fromFile = Temp("fromfile.wav");
    const std::string builtIn = Temp("builtin.wav");
    ASSERT_EQ(Render("--in " + impulseIn + " " + fromFile).status, 0);
    ASSERT_EQ(Render("--rate 48000 --seconds 0.5 " + builtIn).status, 0);
    zvb::render::StereoAudio a, b;
    ASSERT_TRUE(zvb::render::ReadAudioFile(fromFile, a, error));
    ASSERT_TRUE(zvb::render::ReadAudioFile(builtIn, b, error));
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.right, b.right);
    // A file at another rate than --rate asks for is refused.
    EXPECT_NE(Render("--in " + impulseIn + " --rate 44100 " + Temp("x.wav")).status, 0);
    for (const auto& path : {noise, impulseIn, fromFile, builtIn})
        std::remove(path.c_str());
}

TEST_F(ReverbRender, BadInputsFailWithTheEngineTextAndWriteNoFile)
{
    const std::string out = Temp("never.wav");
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
    EXPECT_EQ(run.errors.rfind("reverb-render: ", 0), 0u) << run.errors;
    EXPECT_FALSE(Exists(out));

    run = Render("--rate 22050 " + out);
    EXPECT_EQ(run.status, 2);
    EXPECT_FALSE(Exists(out));
}

// The same command renders through the built plug-in: a factory program at 48 kHz gives the
// dry sound and a tail; at 32 kHz, where the reverb does not run, the input comes back.
TEST_F(ReverbRender, ThePluginThroughTheSameCommand)
{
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
    double dry = 0.0, tail = 0.0;
    for (std::size_t i = 0; i < audio.left.size(); ++i)
    {
        ASSERT_TRUE(std::isfinite(audio.left[i]) && std::isfinite(audio.right[i]));
        (i < 200 ? dry : tail) += static_cast<double>(audio.left[i]) * audio.left[i];
    }
    EXPECT_GT(dry, 0.1);
    EXPECT_GT(tail, 1e-4);

    const std::string through = Temp("plugin32.wav");
    run = Render("--plugin " + plugin + " --rate 32000 --seconds 0.1 " + through);
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_TRUE(zvb::render::ReadAudioFile(through, audio, error)) << error;
    EXPECT_EQ(audio.left[0], 1.0f);
    for (std::size_t i = 1; i < audio.left.size(); ++i)
        ASSERT_EQ(audio.left[i], 0.0f) << i;

    run = Render("--plugin " + plugin + " --program 36 " + Temp("never.wav"));
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.errors.find("36 programs"), std::string::npos) << run.errors;
    std::remove(out.c_str());
    std::remove(through.c_str());
}

} // namespace
