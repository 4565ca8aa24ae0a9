// au-host: a test host of our own that opens a plug-in library through its Audio Unit
// component entry, renders a signal or a file through the unit into a 32-bit float WAV,
// and saves or restores the unit's state as an XML property list. See AuHostOptions.h.
#include "tools/au-host/AuHostOptions.h"
#include "tools/au-host/AuHostRun.h"
#include "tools/reverb-render/TestSignals.h"
#include "tools/reverb-render/WavFiles.h"

#include <cstdio>

// Exit status 2 means the command line cannot be used, 1 that a file, the library, the unit or the
// rendering failed, and 0 that the WAV was written.
int main(int argc, char** argv)
{
    using namespace zvb::auhost;
    AuHostOptions options;
    std::string error;
    if (!ParseOptions(argc, argv, options, error))
    {
        std::fprintf(stderr, "au-host: %s\n%s", error.c_str(), UsageText());
        return 2;
    }
    // ParseOptions admits up to 8 outputs, so the writer's lower limit is checked here, before any
    // file or library is opened.
    if (options.outputChannels > 2)
    {
        std::fprintf(stderr, "au-host: the WAV writer takes one or two output channels\n");
        return 2;
    }

    std::vector<std::vector<float>> input;
    if (!options.inputPath.empty())
    {
        zvb::render::StereoAudio audio;
        if (!zvb::render::ReadAudioFile(options.inputPath, audio, error))
        {
            std::fprintf(stderr, "au-host: %s\n", error.c_str());
            return 1;
        }
        // Nothing is resampled. A 48000 Hz file with --rate 44100 is refused; without --rate the
        // file's own rate replaces the default.
        if (options.rateGiven && audio.sampleRateHz != options.sampleRateHz)
        {
            std::fprintf(stderr, "au-host: %s runs at %.0f Hz, not at the --rate given\n",
                         options.inputPath.c_str(), audio.sampleRateHz);
            return 1;
        }
        options.sampleRateHz = audio.sampleRateHz;
        input = {audio.left, audio.right};
    }
    else
    {
        input = {zvb::render::MakeSignal(options.signal, options.seconds, options.sampleRateHz)};
    }
    // Fits the list to the unit's input count. A built-in signal is one channel and is copied to
    // the others; a file asked for 1 input loses its right channel, and for 4 inputs it gives
    // left, right, left, left.
    input.resize(static_cast<size_t>(options.inputChannels), input.front());

    // Declared before the unit, so on an early return the unit, destroyed in reverse order, still
    // goes first.
    const std::unique_ptr<platform::au::PluginLibrary> library =
        platform::au::PluginLibrary::Load(options.pluginPath, error);
    if (!library)
    {
        std::fprintf(stderr, "au-host: %s\n", error.c_str());
        return 1;
    }
    platform::au::OSStatus status = 0;
    std::unique_ptr<platform::au::HostUnit> unit =
        platform::au::HostUnit::Open(library->Entry(options.entryName.c_str()), &status);
    if (!unit)
    {
        std::fprintf(stderr, "au-host: %s has no unit at %s (status %d)\n", options.pluginPath.c_str(),
                     options.entryName.c_str(), status);
        return 1;
    }

    RenderedAudio output;
    // The state is saved after the render, so it includes the preset and parameters applied there.
    // If saving fails, no WAV is written.
    if (!RenderThroughUnit(*unit, options, input, output, error) ||
        (!options.saveStatePath.empty() && !SaveState(*unit, options.saveStatePath, error)))
    {
        std::fprintf(stderr, "au-host: %s\n", error.c_str());
        return 1;
    }
    const std::vector<float>& left = output.channels[0];
    // A single output channel is used for both sides of the WAV.
    const std::vector<float>& right = output.channels.size() > 1 ? output.channels[1] : output.channels[0];
    if (!zvb::render::WriteFloatWav(options.outputPath, left, right, output.sampleRateHz, error))
    {
        std::fprintf(stderr, "au-host: %s\n", error.c_str());
        return 1;
    }
    unit.reset(); // the unit closes before its library goes
    return 0;
}
