/*
 * Turns the command line of vst-host into a HostOptions or a one-line error, and holds the usage
 * text. ParseHostOptions walks argv once, checks each option's value as it comes and collects bare
 * words as files. The file count is judged after the walk, since --editor may stand anywhere: one
 * file with it, two without. Fields are written during the walk, so after a false return options
 * may be partly filled.
 */
#include "tools/vst-host/VstHostOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace zvb::vsthost
{

namespace
{

using zvb::render::ParseNumber;

// Writes value only on success, so a field's default survives a refused number. NaN slips through
// both range tests but is refused because it never equals its own floor. With the range 1 to
// 65536, "512" gives 512 and "2.5" fails, its floor being 2.
bool ParseWhole(const std::string& text, double low, double high, int& value)
{
    double number = 0.0;
    if (!ParseNumber(text, number) || number < low || number > high || number != std::floor(number))
        return false;
    value = static_cast<int>(number);
    return true;
}

} // namespace

const char* HostUsageText()
{
    return "usage: vst-host PLUGIN.so [--in FILE] [--signal impulse|noise|sweep] [--seconds S] [--rate HZ]\n"
           "                [--block N] [--program P] [--param NAME=VALUE ...] OUT.wav\n"
           "       vst-host PLUGIN.so --editor OUT.png [--seconds S] [--rate HZ] [--block N] [--program P]\n"
           "                [--param NAME=VALUE ...]\n";
}

bool ParseHostOptions(int argc, const char* const* argv, HostOptions& options, std::string& error)
{
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        std::string v;
        // Fetches the option's argument into v and moves i onto it, so the loop does not read that
        // word again as an option. The word is taken as it stands, even with a leading dash.
        auto value = [&]()
        {
            if (i + 1 >= argc)
            {
                error = arg + " needs a value";
                return false;
            }
            v = argv[++i];
            return true;
        };
        if (arg == "--in")
        {
            if (!value())
                return false;
            options.inputPath = v;
        }
        else if (arg == "--signal")
        {
            if (!value())
                return false;
            if (v == "impulse")
                options.signal = zvb::render::Signal::Impulse;
            else if (v == "noise")
                options.signal = zvb::render::Signal::Noise;
            else if (v == "sweep")
                options.signal = zvb::render::Signal::Sweep;
            else
            {
                error = "unknown signal: " + v;
                return false;
            }
        }
        else if (arg == "--seconds")
        {
            if (!value())
                return false;
            // The negated comparison refuses NaN along with zero and negative lengths.
            if (!ParseNumber(v, options.seconds) || !(options.seconds > 0.0) || options.seconds > 3600.0)
            {
                error = "--seconds wants a length above 0 and at most 3600: " + v;
                return false;
            }
            options.secondsGiven = true;
        }
        else if (arg == "--editor")
        {
            if (!value())
                return false;
            options.editorPngPath = v;
        }
        else if (arg == "--rate")
        {
            if (!value())
                return false;
            if (!ParseNumber(v, options.sampleRateHz) || !(options.sampleRateHz >= 1.0) ||
                options.sampleRateHz > 1536000.0)
            {
                error = "--rate wants a rate in Hz from 1 to 1536000: " + v;
                return false;
            }
            options.rateGiven = true;
        }
        else if (arg == "--block")
        {
            if (!value())
                return false;
            if (!ParseWhole(v, 1.0, 65536.0, options.blockFrames))
            {
                error = "--block wants a whole number of frames from 1 to 65536: " + v;
                return false;
            }
        }
        else if (arg == "--program")
        {
            if (!value())
                return false;
            if (!ParseWhole(v, 0.0, 1 << 20, options.program))
            {
                error = "--program wants a program number from 0: " + v;
                return false;
            }
        }
        else if (arg == "--param")
        {
            if (!value())
                return false;
            // Splitting at the last '=' lets a parameter name contain one: "A=B=0.5" gives the
            // name "A=B" and the value 0.5. A missing '=' is tested before eq + 1 is used, and
            // position 0 would mean an empty name.
            const auto eq = v.rfind('=');
            double number = 0.0;
            if (eq == std::string::npos || eq == 0 || !ParseNumber(v.substr(eq + 1), number) ||
                number < 0.0 || number > 1.0)
            {
                error = "--param wants NAME=VALUE with a value from 0 to 1: " + v;
                return false;
            }
            options.parameters.emplace_back(v.substr(0, eq), number);
        }
        else if (arg.size() > 1 && arg[0] == '-')
        {
            // A lone "-" does not get here; being one character long, it counts as a file name.
            error = "unknown option: " + arg;
            return false;
        }
        else
            files.push_back(arg);
    }
    if (!options.editorPngPath.empty())
    {
        if (files.size() != 1 || !options.inputPath.empty())
        {
            error = "the editor mode takes a plug-in and no input or output audio file";
            return false;
        }
        options.pluginPath = files[0];
        // The field starts at 6 seconds for the built-in signal, so the flag is what tells an
        // explicit "--seconds 6" from no option at all.
        if (!options.secondsGiven)
            options.seconds = 1.0;
        return true;
    }
    if (files.size() != 2)
    {
        error = files.size() < 2 ? "a plug-in and an output file are needed" : "more than one output file";
        return false;
    }
    options.pluginPath = files[0];
    options.outputPath = files[1];
    return true;
}

} // namespace zvb::vsthost
