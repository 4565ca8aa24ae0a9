// Command line of reverb-render:
//   reverb-render [--in FILE] [--signal impulse|noise|sweep] [--seconds S]
//                 [--rate 44100|48000|88200|96000] [--block N] [--set NAME=VALUE ...]
//                 [--plugin PATH.so [--program N]] OUT.wav
// Without --plugin the reverb graphs run through the engine and --set sets an input of the
// coefficient block in its own unit. With --plugin the audio goes through that VST 2.x
// plug-in in our test host: --set NAME=VALUE sets a parameter by name or index to a
// normalised value (0..1), --program selects a program first, and any rate from 1 Hz to
// 768 kHz is passed on (a plug-in that does not run at it passes audio through).
//   reverb-render --help
// --seconds is the length of the render: of the built-in signal, or of the input file,
// padded with silence (so the tail is heard) or cut to it.
// Main thread only.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace zvb::render
{

enum class Signal
{
    Impulse,
    Noise,
    Sweep
};

struct RenderOptions
{
    std::string inputPath; // empty: a built-in signal
    Signal signal = Signal::Impulse;
    double seconds = 6.0;      // length of the render
    bool secondsGiven = false; // with --in: the file is padded or cut to seconds
    double sampleRateHz = 44100.0;
    bool rateGiven = false;
    int blockFrames = 512; // host block size
    std::vector<std::pair<std::string, double>>
        settings;           // coefficient-block inputs or plug-in parameters, in order
    std::string pluginPath; // empty: the engine
    int program = -1;       // with a plug-in: the program to select, -1 for its own
    std::string outputPath;
    bool help = false; // --help: print the usage, render nothing
};

// Parses argv[1..argc-1]. On failure returns false and sets error to a one-line text.
// --help anywhere succeeds at once with help set.
bool ParseOptions(int argc, const char* const* argv, RenderOptions& options, std::string& error);

const char* UsageText();

// The whole text as one number (strtod); false for an empty text or anything after it.
bool ParseNumber(const std::string& text, double& value);

} // namespace zvb::render
