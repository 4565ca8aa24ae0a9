#pragma once
// Command line of vst-host:
//   vst-host PLUGIN.so [--in FILE] [--signal impulse|noise|sweep] [--seconds S] [--rate HZ]
//            [--block N] [--program P] [--param NAME=VALUE ...] OUT.wav
//   vst-host PLUGIN.so --editor OUT.png [--seconds S] [--rate HZ] [--block N] [--program P]
//            [--param NAME=VALUE ...]
// NAME is a parameter's index or its name; VALUE is normalised, 0 to 1. Any rate above 0
// is passed to the plug-in (a plug-in that does not run at it passes audio through).
// --editor opens the plug-in's editor in a window of its own on the X display, idles it
// for S seconds (1 unless given) while silence plays, and writes a grab of the window.
// Main thread only.

#include <string>
#include <utility>
#include <vector>

#include "tools/reverb-render/RenderOptions.h"

namespace zvb::vsthost
{

struct HostOptions
{
    std::string pluginPath;
    std::string inputPath; // empty: a built-in signal
    zvb::render::Signal signal = zvb::render::Signal::Impulse;
    double seconds = 6.0;
    double sampleRateHz = 44100.0;
    bool rateGiven = false;
    int blockFrames = 512;
    int program = -1; // -1: the plug-in's own
    std::vector<std::pair<std::string, double>> parameters;
    std::string outputPath;
    bool secondsGiven = false;
    std::string editorPngPath; // set: the editor mode, no WAV is written
};

// Parses argv[1..argc-1]; on failure false with a one-line error.
bool ParseHostOptions(int argc, const char* const* argv, HostOptions& options, std::string& error);

const char* HostUsageText();

} // namespace zvb::vsthost
