// vst-host: renders audio through any VST 2.x plug-in into a 32-bit float stereo WAV.
// With no input file it renders a built-in signal (by default a unit impulse followed by
// 6 s of silence). See VstHostOptions.h.
#include <cstdio>

#include "tools/reverb-render/Render.h"
#include "tools/reverb-render/TestSignals.h"
#include "tools/reverb-render/WavFiles.h"
#include "tools/vst-host/VstEditorX11.h"
#include "tools/vst-host/VstHost.h"
#include "tools/vst-host/VstHostOptions.h"
#include "tools/vst-host/VstRenderTarget.h"

// Returns 2 for a bad command line, 1 when reading, loading, rendering or writing fails, and 0 on
// success. The input is settled before the plug-in is loaded, because its sample rate is the one
// the plug-in is opened with and the WAV is written at.
int main(int argc, char** argv)
{
    using namespace zvb::vsthost;
    using namespace zvb::render;
    HostOptions options;
    std::string error;
    if (!ParseHostOptions(argc, argv, options, error))
    {
        std::fprintf(stderr, "vst-host: %s\n%s", error.c_str(), HostUsageText());
        return 2;
    }

    StereoAudio input;
    if (!options.inputPath.empty())
    {
        if (!ReadAudioFile(options.inputPath, input, error))
        {
            std::fprintf(stderr, "vst-host: %s\n", error.c_str());
            return 1;
        }
        // Nothing is resampled here: a 44100 Hz file with "--rate 48000" is refused, and without
        // --rate the file's own rate is used.
        if (options.rateGiven && input.sampleRateHz != options.sampleRateHz)
        {
            std::fprintf(stderr, "vst-host: %s runs at %.0f Hz, not at the --rate given\n",
                         options.inputPath.c_str(), input.sampleRateHz);
            return 1;
        }
    }
    else
    {
        input.left = MakeSignal(options.signal, options.seconds, options.sampleRateHz);
        input.right = input.left;
        input.sampleRateHz = options.sampleRateHz;
    }

    auto host = VstHost::Load(options.pluginPath, HostIdentity{}, error);
    if (host == nullptr)
    {
        std::fprintf(stderr, "vst-host: %s\n", error.c_str());
        return 1;
    }
    host->Open();
    RenderResult result;
    try
    {
        // The target keeps a reference to the host, so it lives in this inner scope and is gone
        // before host.reset() below.
        VstRenderTarget target(*host);
        target.Open(input.sampleRateHz, options.blockFrames);
        // The program is chosen before the parameters are set, since a program change brings its
        // own parameter values and would overwrite them. Numbers count from 0, so a plug-in with
        // 16 programs takes 0 to 15; -1 skips the step.
        if (options.program >= 0)
        {
            if (options.program >= host->Effect()->numPrograms)
                throw RenderError("the plug-in has " + std::to_string(host->Effect()->numPrograms) +
                                  " programs");
            host->Dispatch(platform::vst::effSetProgram, 0, options.program);
        }
        // Values are sent in command-line order, so if a parameter is named twice the later value
        // is sent last.
        for (const auto& [name, value] : options.parameters)
            target.SetInput(name, value);
        target.Start();
        if (!options.editorPngPath.empty())
        {
            const EditorRun run{options.seconds, options.blockFrames, options.editorPngPath};
            const bool shown = RunEditor(
                *host, run, [&](float** in, float** out, int frames) { target.Process(in, out, frames); },
                error);
            // Stop comes before the result is checked, so the plug-in is suspended whether or not
            // the editor run succeeded. The error text from RunEditor then leaves through the same
            // catch as the other failures.
            target.Stop();
            if (!shown)
                throw RenderError(error);
            std::fprintf(stderr, "vst-host: the editor written to %s\n", options.editorPngPath.c_str());
            return 0;
        }
        result = RenderThrough(target, input.left, input.right, options.blockFrames);
        target.Stop();
    }
    catch (const RenderError& e)
    {
        std::fprintf(stderr, "vst-host: %s\n", e.what());
        return 1;
    }
    // The faults are read from the host, so they must be printed before it is released.
    for (const std::string& fault : host->TextFaults())
        std::fprintf(stderr, "vst-host: text fault of the plug-in: %s\n", fault.c_str());
    host.reset();

    // result was declared outside the try block, so the rendered audio is still there after the
    // target and the host are gone.
    if (!WriteFloatWav(options.outputPath, result.left, result.right, input.sampleRateHz, error))
    {
        std::fprintf(stderr, "vst-host: %s\n", error.c_str());
        return 1;
    }
    std::fprintf(stderr, "vst-host: %zu frames at %.0f Hz in blocks of %d written to %s\n",
                 result.left.size(), input.sampleRateHz, options.blockFrames, options.outputPath.c_str());
    return 0;
}
