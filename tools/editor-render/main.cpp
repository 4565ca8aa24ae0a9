// editor-render: opens the reverb's editor on a headless window as a host opens it
// (effEditGetRect, effEditOpen, effEditIdle while audio plays, effEditClose) and writes what
// the window shows as a PNG.
//   editor-render [--program P] [--rate HZ] [--sine DBFS] [--idles N] OUT.png
// --sine plays a 441 Hz sine at that level into both inputs while the editor idles (the
// meters show it); without it the input is silence. Each idle is 60 ms of the window's clock
// and of audio. Main thread only.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ZVBLibrary/ZVBEntry.h"
#include "ZVBLibrary/gui/ZVBEditorWrapper.h"
#include "platform/gui/headless/HeadlessPlatform.h"
#include "tools/vst-host/VstHost.h"

namespace
{

using platform::gui::headless::HeadlessWindow;
using namespace platform::vst;

struct Options
{
    int program = -1;
    double rateHz = 44100.0;
    bool sine = false;
    double sineDbfs = -6.0;
    int idles = 20;
    std::string output;
};

const char kUsage[] = "usage: editor-render [--program P] [--rate HZ] [--sine DBFS] [--idles N] OUT.png\n";

bool Number(const char* text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text, &end);
    return end != text && *end == '\0' && std::isfinite(value);
}

bool Parse(int argc, char** argv, Options& options, std::string& error)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        double value = 0.0;
        if (arg == "--program" || arg == "--rate" || arg == "--sine" || arg == "--idles")
        {
            if (!hasValue || !Number(argv[i + 1], value))
            {
                error = arg + " needs a number";
                return false;
            }
            ++i;
            if (arg == "--program")
            {
                // An int holds the number: a larger one is refused rather than converted.
                if (value < 0 || value > 1e6 || value != std::floor(value))
                {
                    error = "--program takes a program number from 0 to 1000000";
                    return false;
                }
                options.program = int(value);
            }
            else if (arg == "--rate")
            {
                // The rate goes to the plug-in as a float and back to it as a whole number.
                if (value < 1 || value > 1536000)
                {
                    error = "--rate takes a rate in Hz from 1 to 1536000";
                    return false;
                }
                options.rateHz = value;
            }
            else if (arg == "--sine")
            {
                if (value > 0)
                {
                    error = "--sine takes a level in dBFS, at most 0";
                    return false;
                }
                options.sine = true;
                options.sineDbfs = value;
            }
            else
            {
                if (value < 1 || value > 10000 || value != std::floor(value))
                {
                    error = "--idles takes a count from 1 to 10000";
                    return false;
                }
                options.idles = int(value);
            }
        }
        else if (!arg.empty() && arg[0] == '-')
        {
            error = "unknown option " + arg;
            return false;
        }
        else if (options.output.empty())
        {
            options.output = arg;
        }
        else
        {
            error = "one output file only";
            return false;
        }
    }
    if (options.output.empty())
    {
        error = "no output file";
        return false;
    }
    return true;
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "editor-render: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    std::string error;
    if (!Parse(argc, argv, options, error))
    {
        std::fprintf(stderr, "editor-render: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    // The host's parent handle is the headless window itself.
    ZVBLibrary::ZVBEditorWrapper::SetWindowFactory(
        {[](void* parent, int32_t, int32_t) -> platform::gui::Window*
         { return static_cast<HeadlessWindow*>(parent); },
         nullptr});
    auto host = zvb::vsthost::VstHost::Start(&VSTPluginMain, zvb::vsthost::HostIdentity{}, error);
    if (host == nullptr)
        return Fail(error);
    host->Open();
    constexpr int32_t kBlock = 64;
    host->SetSampleRate(float(options.rateHz));
    host->SetBlockSize(kBlock);
    if (options.program >= 0)
    {
        if (options.program >= host->Effect()->numPrograms)
            return Fail("the plug-in has " + std::to_string(host->Effect()->numPrograms) + " programs");
        host->Dispatch(effSetProgram, 0, options.program);
    }
    host->Resume();

    ERect* rect = nullptr;
    if (host->Dispatch(effEditGetRect, 0, 0, &rect) == 0 || rect == nullptr)
        return Fail("the plug-in has no editor");
    HeadlessWindow window(rect->right - rect->left, rect->bottom - rect->top);
    if (host->Dispatch(effEditOpen, 0, 0, &window) == 0)
        return Fail("the editor does not open");
    window.Render();

    const float amplitude = options.sine ? float(std::pow(10.0, options.sineDbfs / 20.0)) : 0.0f;
    const int32_t blocksPerIdle = int32_t(std::lround(options.rateHz * 0.06 / kBlock));
    std::vector<float> left(kBlock), right(kBlock), outLeft(kBlock), outRight(kBlock);
    float* inputs[2] = {left.data(), right.data()};
    float* outputs[2] = {outLeft.data(), outRight.data()};
    int64_t frame = 0;
    for (int idle = 0; idle < options.idles; ++idle)
    {
        for (int32_t block = 0; block < blocksPerIdle; ++block)
        {
            for (int32_t n = 0; n < kBlock; ++n, ++frame)
                left[n] = right[n] =
                    amplitude * float(std::sin(2.0 * M_PI * 441.0 * double(frame) / options.rateHz));
            host->ProcessReplacing(inputs, outputs, kBlock);
        }
        window.AdvanceClock(60);
        host->Dispatch(effEditIdle);
        window.Paint();
    }
    // A window resized by the editor is painted whole at its new size.
    window.Render();
    const bool written = window.SavePng(options.output);
    host->Dispatch(effEditClose);
    host->Suspend();
    host.reset();
    if (!written)
        return Fail("cannot write " + options.output);
    std::fprintf(stderr, "editor-render: the editor written to %s\n", options.output.c_str());
    return 0;
}
