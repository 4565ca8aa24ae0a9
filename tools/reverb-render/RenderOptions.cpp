/*
 * Turns the command line of reverb-render into a RenderOptions, or into a one-line error at the
 * first argument that does not fit. ParseOptions looks for a help request first, then walks the
 * arguments once, reading option values through a small lambda and numbers through ParseNumber.
 * Rules that link several options are checked after the walk, so options may come in any order. On
 * failure the fields set so far keep their new values, so the result is of use only after a true
 * return.
 */
#include "tools/reverb-render/RenderOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace zvb::render
{

bool ParseNumber(const std::string& text, double& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    // strtod reports overflow only through errno and does not clear it on success, so an old error
    // must be wiped first. With that, 1e999 is refused. value is overwritten even when the result
    // is false.
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    return errno == 0 && *end == '\0';
}

const char* UsageText()
{
    // A string literal, so the pointer stays valid for the whole run. The limits in it repeat
    // those in ParseOptions and must be changed together with them.
    return "usage: reverb-render [--in FILE] [--signal impulse|noise|sweep] [--seconds S]\n"
           "                     [--rate 44100|48000|88200|96000] [--block N] [--set NAME=VALUE ...]\n"
           "                     [--plugin PATH.so [--program N]] OUT.wav\n"
           "       reverb-render --help\n"
           "  --in FILE       render FILE (any format libsndfile reads) instead of a built-in signal\n"
           "  --signal KIND   the built-in signal (default impulse)\n"
           "  --seconds S     length of the render, above 0 and at most 3600 (default 6); with --in,\n"
           "                  the file is padded with silence or cut to S (default: its own length)\n"
           "  --rate HZ       sample rate of the built-in signal (default 44100); with --in, the\n"
           "                  file must run at it\n"
           "  --block N       host block size in frames, 1 to 65536 (default 512)\n"
           "  --set NAME=V    sets an input of the coefficient block, e.g. decay=120 (repeatable)\n"
           "  --plugin PATH   render through a VST 2.x plug-in: --set then takes a parameter name or\n"
           "                  index and a normalised value (0..1), and any rate from 1 to 768000 Hz\n"
           "                  is passed on\n"
           "  --program N     with --plugin: the program to select first\n"
           "A render of 0 frames is refused.\n";
}

bool ParseOptions(int argc, const char* const* argv, RenderOptions& options, std::string& error)
{
    // This pass comes first so that help wins over errors elsewhere on the line. It also matches
    // where a value is expected, as in --in --help.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
        {
            // No other option has been read at this point and outputPath may be empty, so callers
            // must test help before using the rest.
            options.help = true;
            return true;
        }
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        // Captures i by reference: taking the value moves the loop past it, so it is not read
        // again as an option. A value may itself begin with a dash; --seconds -1 gets as far as
        // the range check.
        auto value = [&](std::string& out)
        {
            if (i + 1 >= argc)
            {
                error = arg + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--in")
        {
            if (!value(options.inputPath))
                return false;
        }
        else if (arg == "--signal")
        {
            if (!value(v))
                return false;
            if (v == "impulse")
                options.signal = Signal::Impulse;
            else if (v == "noise")
                options.signal = Signal::Noise;
            else if (v == "sweep")
                options.signal = Signal::Sweep;
            else
            {
                error = "unknown signal: " + v;
                return false;
            }
        }
        else if (arg == "--seconds")
        {
            if (!value(v))
                return false;
            // strtod also accepts "nan". Every comparison with NaN is false, so the negated test
            // refuses it where seconds <= 0.0 would let it through.
            if (!ParseNumber(v, options.seconds) || !(options.seconds > 0.0) || options.seconds > 3600.0)
            {
                error = "--seconds wants a length above 0 and at most 3600: " + v;
                return false;
            }
            options.secondsGiven = true;
        }
        else if (arg == "--rate")
        {
            if (!value(v))
                return false;
            double rate = 0.0;
            // Only the widest range is checked here; the four engine rates are enforced after the
            // loop, when it is known whether a plug-in was given.
            if (!ParseNumber(v, rate) || !(rate >= 1.0) || rate > 768000.0)
            {
                error = "--rate wants a rate in Hz from 1 to 768000: " + v;
                return false;
            }
            options.sampleRateHz = rate;
            options.rateGiven = true;
        }
        else if (arg == "--block")
        {
            if (!value(v))
                return false;
            double frames = 0.0;
            // The floor comparison refuses fractions such as 512.5, and NaN too, since NaN differs
            // from itself. The upper bound keeps the cast to int in range.
            if (!ParseNumber(v, frames) || frames < 1.0 || frames > 65536.0 || frames != std::floor(frames))
            {
                error = "--block wants a whole number of frames from 1 to 65536: " + v;
                return false;
            }
            options.blockFrames = static_cast<int>(frames);
        }
        else if (arg == "--set")
        {
            if (!value(v))
                return false;
            // Splits at the first equals sign: decay=120 gives "decay" and 120, while a=b=3 fails
            // because "b=3" is not a number. An empty name or an empty value is refused as well.
            const auto eq = v.find('=');
            double number = 0.0;
            if (eq == std::string::npos || eq == 0 || !ParseNumber(v.substr(eq + 1), number))
            {
                error = "--set wants NAME=VALUE with a number: " + v;
                return false;
            }
            // Repeated names are all kept, in the order given.
            options.settings.emplace_back(v.substr(0, eq), number);
        }
        else if (arg == "--plugin")
        {
            if (!value(options.pluginPath))
                return false;
        }
        else if (arg == "--program")
        {
            if (!value(v))
                return false;
            double program = 0.0;
            // Starting at 0 keeps -1 free to mean that no program was asked for. Whether the
            // plug-in has this program is checked when the target opens.
            if (!ParseNumber(v, program) || program < 0.0 || program > 1e6 || program != std::floor(program))
            {
                error = "--program wants a program number from 0: " + v;
                return false;
            }
            options.program = static_cast<int>(program);
        }
        else if (arg.size() > 1 && arg[0] == '-')
        {
            error = "unknown option: " + arg;
            return false;
        }
        else if (options.outputPath.empty())
        {
            options.outputPath = arg;
        }
        else
        {
            error = "more than one output file: " + arg;
            return false;
        }
    }
    if (options.outputPath.empty())
    {
        error = "no output file";
        return false;
    }
    const double rate = options.sampleRateHz;
    // The default of 44100 passes, so without a plug-in only an explicit --rate can fail here.
    if (options.pluginPath.empty() && rate != 44100.0 && rate != 48000.0 && rate != 88200.0 &&
        rate != 96000.0)
    {
        error = "--rate wants 44100, 48000, 88200 or 96000 (any rate only with --plugin)";
        return false;
    }
    if (options.pluginPath.empty() && options.program >= 0)
    {
        error = "--program needs --plugin";
        return false;
    }
    return true;
}

} // namespace zvb::render
