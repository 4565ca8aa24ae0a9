/*
 * Feeds argument lists to ParseOptions and checks the AuHostOptions it fills, or the error text it
 * leaves. Both tests go through one helper that puts the program name in front, so the lists hold
 * only what a user would type. One long command line has to land in the right fields, and a table
 * of broken ones has to be refused with a single line of text. No plug-in is opened, so the paths
 * are plain strings here.
 */
#include "tools/au-host/AuHostOptions.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zvb::auhost;

namespace
{

// The list is taken by value because the program name is inserted at its front: ParseOptions gets
// it laid out as main's argv, and the caller's list stays as it was.
bool Parse(std::vector<const char*> args, AuHostOptions& options, std::string& error)
{
    args.insert(args.begin(), "au-host");
    return ParseOptions(static_cast<int>(args.size()), args.data(), options, error);
}

} // namespace

TEST(AuHostOptions, TakesEveryOption)
{
    AuHostOptions o;
    std::string error;
    // The two names without an option are told apart by order: the first is the plug-in, the last
    // is the output, even with all options between them.
    ASSERT_TRUE(Parse({"unit.so",  "--entry",      "ToyAUEntry", "--signal", "noise",  "--seconds",
                       "0.5",      "--rate",       "48000",      "--block",  "64",     "--channels",
                       "1:2",      "--preset",     "3",          "--set",    "4=0.25", "--restore-state",
                       "in.plist", "--save-state", "out.plist",  "out.wav"},
                      o, error))
        << error;
    EXPECT_EQ(o.pluginPath, "unit.so");
    EXPECT_EQ(o.entryName, "ToyAUEntry");
    EXPECT_EQ(o.signal, zvb::render::Signal::Noise);
    EXPECT_EQ(o.seconds, 0.5);
    EXPECT_EQ(o.sampleRateHz, 48000.0);
    EXPECT_EQ(o.blockFrames, 64);
    EXPECT_EQ(o.inputChannels, 1);
    EXPECT_EQ(o.outputChannels, 2);
    EXPECT_EQ(o.preset, 3);
    ASSERT_EQ(o.settings.size(), 1u);
    EXPECT_EQ(o.settings[0].first, 4u);
    // 0.25 and 0.5 are exact in binary, so the parsed numbers can be compared without a tolerance.
    EXPECT_EQ(o.settings[0].second, 0.25f);
    EXPECT_EQ(o.restoreStatePath, "in.plist");
    EXPECT_EQ(o.saveStatePath, "out.plist");
    EXPECT_EQ(o.outputPath, "out.wav");
}

TEST(AuHostOptions, RefusesBadValuesWithOneLine)
{
    // After the first two rows, each row starts from a valid pair of names and adds one fault, so
    // a refusal can only come from that fault.
    const std::vector<std::vector<const char*>> bad = {
        {"unit.so"},
        {"unit.so", "a.wav", "b.wav"},
        {"unit.so", "out.wav", "--rate"},
        {"unit.so", "out.wav", "--rate", "nan"},
        {"unit.so", "out.wav", "--rate", "0"},
        {"unit.so", "out.wav", "--block", "0"},
        {"unit.so", "out.wav", "--block", "12x"},
        {"unit.so", "out.wav", "--channels", "2"},
        {"unit.so", "out.wav", "--channels", "0:2"},
        {"unit.so", "out.wav", "--channels", "2:9"},
        {"unit.so", "out.wav", "--set", "x=1"},
        {"unit.so", "out.wav", "--set", "1=inf"},
        {"unit.so", "out.wav", "--preset", "-1"},
        {"unit.so", "out.wav", "--signal", "chirp"},
        {"unit.so", "out.wav", "--seconds", "-1"},
        {"unit.so", "out.wav", "--volume", "1"},
    };
    for (const auto& args : bad)
    {
        AuHostOptions o;
        std::string error;
        EXPECT_FALSE(Parse(args, o, error)) << args.size();
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}
