// The command line, the built-in signals and the audio files of reverb-render.
#include "tools/reverb-render/RenderOptions.h"
#include "tests/support/TempFolder.h"
#include "tools/reverb-render/TestSignals.h"
#include "tools/reverb-render/WavFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

using namespace zvb::render;

// Inserts the program name at the front of its own copy, so the options start at index 1 as in
// main and the caller's list is not changed.
bool Parse(std::vector<const char*> args, RenderOptions& options, std::string& error)
{
    args.insert(args.begin(), "reverb-render");
    return ParseOptions(static_cast<int>(args.size()), args.data(), options, error);
}

// Pins the values that hold when only an output name is given; a changed default shows up here
// first.
TEST(RenderOptions, DefaultsRenderASixSecondImpulseResponseAt44100)
{
    RenderOptions o;
    std::string error;
    ASSERT_TRUE(Parse({"out.wav"}, o, error)) << error;
    EXPECT_EQ(o.outputPath, "out.wav");
    EXPECT_TRUE(o.inputPath.empty());
    EXPECT_EQ(o.signal, Signal::Impulse);
    EXPECT_EQ(o.seconds, 6.0);
    EXPECT_EQ(o.sampleRateHz, 44100.0);
    EXPECT_EQ(o.blockFrames, 512);
    EXPECT_TRUE(o.settings.empty());
}

TEST(RenderOptions, EveryOption)
{
    RenderOptions o;
    std::string error;
    // The rate, block and length all differ from the defaults, so an option that is read but not
    // stored would fail. --set is given twice to show that settings add up and do not replace each
    // other.
    ASSERT_TRUE(Parse({"--signal", "sweep", "--seconds", "2.5", "--rate", "96000", "--block", "7", "--set",
                       "decay=200", "--set", "revType=3", "x.wav"},
                      o, error))
        << error;
    EXPECT_EQ(o.signal, Signal::Sweep);
    EXPECT_EQ(o.seconds, 2.5);
    EXPECT_EQ(o.sampleRateHz, 96000.0);
    EXPECT_EQ(o.blockFrames, 7);
    ASSERT_EQ(o.settings.size(), 2u);
    // Settings keep the order of the command line, and the text before the equals sign stays a
    // name: it is not looked up while parsing.
    EXPECT_EQ(o.settings[0], (std::pair<std::string, double>{"decay", 200.0}));
    EXPECT_EQ(o.settings[1], (std::pair<std::string, double>{"revType", 3.0}));
}

TEST(RenderOptions, APluginTakesAnyRateAndAProgram)
{
    RenderOptions o;
    std::string error;
    // 32000 passes only because a plug-in is named; without one, a rate the reverb does not run at
    // is refused, as 44000 is further down. The setting's name has a space in it, which must come
    // through whole.
    ASSERT_TRUE(
        Parse({"--plugin", "reverb.so", "--program", "22", "--rate", "32000", "--set", "Kill Dry=0", "o.wav"},
              o, error))
        << error;
    EXPECT_EQ(o.pluginPath, "reverb.so");
    EXPECT_EQ(o.program, 22);
    EXPECT_EQ(o.sampleRateHz, 32000.0);
    ASSERT_EQ(o.settings.size(), 1u);
    EXPECT_EQ(o.settings[0].first, "Kill Dry");

    RenderOptions engine;
    ASSERT_TRUE(Parse({"o.wav"}, engine, error)) << error;
    EXPECT_TRUE(engine.pluginPath.empty());
    // -1 means that no program was asked for. It cannot clash with a real choice, since -1 on the
    // command line is refused.
    EXPECT_EQ(engine.program, -1);
}

TEST(RenderOptions, HelpNeedsNothingElse)
{
    // The last list has a rate of 1 and no output file, yet parsing succeeds because --help is
    // present.
    for (const std::vector<const char*>& args :
         {std::vector<const char*>{"--help"}, {"-h"}, {"--rate", "1", "--help"}})
    {
        RenderOptions o;
        std::string error;
        EXPECT_TRUE(Parse(args, o, error)) << error;
        EXPECT_TRUE(o.help);
    }
    RenderOptions o;
    std::string error;
    ASSERT_TRUE(Parse({"--seconds", "2", "o.wav"}, o, error)) << error;
    // The length alone cannot tell a typed value from the default, so a separate flag records that
    // --seconds was given.
    EXPECT_TRUE(o.secondsGiven);
    EXPECT_FALSE(o.help);
}

TEST(RenderOptions, RefusedCommandLines)
{
    // Each list must be refused before anything is rendered. The plug-in rows show that its freer
    // choice of rate still has limits: 0, nan and 1e9 are out.
    const std::vector<std::vector<const char*>> bad = {
        {},                           // no output
        {"a.wav", "b.wav"},           // two outputs
        {"--rate", "44000", "o.wav"}, // a rate the reverb does not run at
        {"--rate", "o.wav"},          // value missing, then no output
        {"--block", "0", "o.wav"},
        {"--block", "1.5", "o.wav"},
        {"--seconds", "-1", "o.wav"},
        {"--seconds", "nan", "o.wav"},
        {"--signal", "pink", "o.wav"},
        {"--set", "decay", "o.wav"},
        {"--set", "=3", "o.wav"},
        {"--set", "decay=fast", "o.wav"},
        {"--frobnicate", "o.wav"},
        {"o.wav", "--in"},
        {"--program", "2", "o.wav"}, // a program only with a plug-in
        {"--plugin", "p.so", "--program", "-1", "o.wav"},
        {"--plugin", "p.so", "--program", "x", "o.wav"},
        {"--plugin", "p.so", "--rate", "0", "o.wav"},
        {"--plugin", "p.so", "--rate", "nan", "o.wav"},
        {"--plugin", "p.so", "--rate", "1e9", "o.wav"},
    };
    for (const auto& args : bad)
    {
        RenderOptions o;
        std::string error;
        // The first list is empty, so args[0] may be read for the message only after the check.
        EXPECT_FALSE(Parse(args, o, error)) << (args.empty() ? "(none)" : args[0]);
        EXPECT_FALSE(error.empty());
    }
}

TEST(TestSignals, ImpulseNoiseAndSweep)
{
    // 0.5 s at 48000 Hz is 24000 samples: a single 1 and then exact zeros.
    const auto impulse = MakeSignal(Signal::Impulse, 0.5, 48000.0);
    ASSERT_EQ(impulse.size(), 24000u);
    EXPECT_EQ(impulse[0], 1.0f);
    for (std::size_t i = 1; i < impulse.size(); ++i)
        ASSERT_EQ(impulse[i], 0.0f);

    // The last argument is the seed; the same seed must give the same samples, or renders of noise
    // could not be compared between runs.
    const auto noise = MakeSignal(Signal::Noise, 1.0, 44100.0, 7);
    EXPECT_EQ(noise, MakeSignal(Signal::Noise, 1.0, 44100.0, 7)); // seeded: reproducible
    double power = 0.0;
    for (float x : noise)
        power += static_cast<double>(x) * x;
    // This is the mean square in decibels: -12 dB is a mean square of about 0.063, or an RMS of
    // about 0.25. A random signal only comes near its level, hence the 0.2 dB of room.
    EXPECT_NEAR(10.0 * std::log10(power / static_cast<double>(noise.size())), -12.0, 0.2);

    const auto sweep = MakeSignal(Signal::Sweep, 1.0, 88200.0);
    float peak = 0.0f;
    for (float x : sweep)
        peak = std::max(peak, std::abs(x));
    // The samples need not fall exactly on a crest of the sweep, so the peak is compared with a
    // small tolerance.
    EXPECT_NEAR(peak, 0.5f, 1e-3f);
}

TEST(WavFiles, FloatStereoRoundTrip)
{
    const zvb::test::TempFolder folder;
    const std::string path = folder.Sub("render_roundtrip.wav");
    // -1.25 and the 2.0 on the right would be clipped by an integer format, and 1e-30 would be
    // rounded to 0, so exact equality shows that floats are stored.
    const std::vector<float> left = {0.0f, 0.5f, -1.25f, 1e-30f};
    const std::vector<float> right = {1.0f, -0.5f, 2.0f, 0.0f};
    std::string error;
    ASSERT_TRUE(WriteFloatWav(path, left, right, 88200.0, error)) << error;
    StereoAudio audio;
    ASSERT_TRUE(ReadAudioFile(path, audio, error)) << error;
    EXPECT_EQ(audio.sampleRateHz, 88200.0);
    EXPECT_EQ(audio.left, left); // 32-bit float keeps every value, also beyond full scale
    EXPECT_EQ(audio.right, right);

    // A missing file and a folder that does not exist are reported by the return value, so callers
    // have to check it.
    EXPECT_FALSE(ReadAudioFile(folder.Sub("no-such-file.wav"), audio, error));
    EXPECT_FALSE(WriteFloatWav("/no-such-folder/x.wav", left, right, 44100.0, error));
}

} // namespace
