// reverb-render: renders audio through the reverb into a 32-bit float stereo WAV.
// With no input file it renders a built-in signal (by default a unit impulse on both
// channels followed by 6 s of silence: the impulse response). With --plugin the same
// render runs through a VST 2.x plug-in instead of the engine. See RenderOptions.h.
#include "tools/reverb-render/Render.h"
#include "tools/reverb-render/RenderOptions.h"
#include "tools/reverb-render/TestSignals.h"
#include "tools/reverb-render/WavFiles.h"

#include <cmath>
#include <cstdio>

int main(int argc, char** argv)
{
    using namespace zvb::render;
    RenderOptions options;
    std::string error;
    if (!ParseOptions(argc, argv, options, error))
    {
        std::fprintf(stderr, "reverb-render: %s\n%s", error.c_str(), UsageText());
        return 2;
    }
    if (options.help)
    {
        std::fputs(UsageText(), stdout);
        return 0;
    }

    StereoAudio input;
    if (!options.inputPath.empty())
    {
        if (!ReadAudioFile(options.inputPath, input, error))
        {
            std::fprintf(stderr, "reverb-render: %s\n", error.c_str());
            return 1;
        }
        if (options.rateGiven && input.sampleRateHz != options.sampleRateHz)
        {
            std::fprintf(stderr, "reverb-render: %s runs at %.0f Hz, not at the --rate given\n",
                         options.inputPath.c_str(), input.sampleRateHz);
            return 1;
        }
        if (options.secondsGiven)
        {
            const auto frames = static_cast<std::size_t>(std::llround(options.seconds * input.sampleRateHz));
            input.left.resize(frames, 0.0f);
            input.right.resize(frames, 0.0f);
        }
    }
    else
    {
        input.left = MakeSignal(options.signal, options.seconds, options.sampleRateHz);
        input.right = input.left;
        input.sampleRateHz = options.sampleRateHz;
    }

    if (input.left.empty())
    {
        std::fprintf(stderr, "reverb-render: nothing to render: 0 frames (give a longer --seconds or a file "
                             "with audio in it)\n");
        return 1;
    }

    // Everything that can fail in the engine fails before the output file is made.
    RenderResult result;
    try
    {
        auto target = options.pluginPath.empty() ? MakeEngineTarget()
                                                 : MakePluginTarget(options.pluginPath, options.program);
        target->Open(input.sampleRateHz, options.blockFrames);
        for (const auto& [name, value] : options.settings)
            target->SetInput(name, value);
        target->Start();
        result = RenderThrough(*target, input.left, input.right, options.blockFrames);
        target->Stop();
    }
    catch (const RenderError& e)
    {
        std::fprintf(stderr, "reverb-render: %s\n", e.what());
        return 1;
    }

    if (!WriteFloatWav(options.outputPath, result.left, result.right, input.sampleRateHz, error))
    {
        std::fprintf(stderr, "reverb-render: %s\n", error.c_str());
        return 1;
    }
    const double audioSeconds = static_cast<double>(result.left.size()) / input.sampleRateHz;
    std::fprintf(stderr,
                 "reverb-render: %.3f s of audio at %.0f Hz in blocks of %d: %.4f s CPU time processing, "
                 "real-time factor %.5f (CPU time / audio time)\n",
                 audioSeconds, input.sampleRateHz, options.blockFrames, result.cpuSeconds,
                 audioSeconds > 0.0 ? result.cpuSeconds / audioSeconds : 0.0);
    return 0;
}
