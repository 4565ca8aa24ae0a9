#pragma once
// Command line of vst-host:
//   vst-host PLUGIN.so [--in FILE] [--signal impulse|noise|sweep] [--seconds S] [--rate HZ]
//            [--block N] [--program P] [--param NAME=VALUE ...] OUT.wav
//   vst-host PLUGIN.so --editor-png OUT.png [--editor-seconds S] [--program P] [--param ...]
// NAME is a parameter's index or its name; VALUE is normalised, 0 to 1. With --editor-png
// the plug-in's editor opens in a window on the X display (DISPLAY), is idled for S seconds
// (1 by default) and its window is written as a PNG; nothing is rendered. Any rate above 0
// is passed to the plug-in (a plug-in that does not run at it passes audio through).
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
    std::string editorPngPath; // set: show the editor instead of rendering
    double editorSeconds = 1.0;
};

// Parses argv[1..argc-1]; on failure false with a one-line error.
bool ParseHostOptions(int argc, const char* const* argv, HostOptions& options, std::string& error);

const char* HostUsageText();

} // namespace zvb::vsthost
