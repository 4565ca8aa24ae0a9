// Command line of au-host:
//   au-host PLUGIN.so [--entry NAME] [--in FILE | --signal impulse|noise|sweep] [--seconds S]
//           [--rate HZ] [--block N] [--channels IN:OUT] [--preset N] [--set ID=VALUE ...]
//           [--restore-state FILE] [--save-state FILE] OUT.wav
// Main thread only.
#pragma once

#include "tools/reverb-render/RenderOptions.h"

#include <string>
#include <utility>
#include <vector>

namespace zvb::auhost
{

struct AuHostOptions
{
    std::string pluginPath;
    std::string entryName = "ZVBAUEntry";
    std::string inputPath; // empty: a built-in signal
    zvb::render::Signal signal = zvb::render::Signal::Impulse;
    double seconds = 2.0;
    double sampleRateHz = 44100.0;
    bool rateGiven = false;
    int blockFrames = 512;
    int inputChannels = 2;
    int outputChannels = 2;
    int preset = -1;                                  // factory preset number, -1: none
    std::vector<std::pair<unsigned, float>> settings; // parameter ID, value, in order
    std::string restoreStatePath;
    std::string saveStatePath;
    std::string outputPath;
};

// Parses argv[1..argc-1]. On failure returns false and sets error to a one-line text.
bool ParseOptions(int argc, const char* const* argv, AuHostOptions& options, std::string& error);

const char* UsageText();

} // namespace zvb::auhost
