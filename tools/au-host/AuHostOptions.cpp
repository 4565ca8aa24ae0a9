/*
 * Turns the command line into an AuHostOptions in one pass over argv. ParseOptions gathers
 * arguments without a leading "--" as positionals and pairs each option with the argument after
 * it. Numeric values go through ParseNumber and ParseInteger, which accept a text when it is
 * consumed to its last character, and ranges are checked as the option is met. The first failure
 * ends the pass with a line in error and leaves options partly filled, so the caller must drop
 * them when false comes back.
 */
#include "tools/au-host/AuHostOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace zvb::auhost
{

namespace
{

// The end pointer must reach the terminator, so "48000" passes and "48000Hz" stops at the H and is
// refused. Value may already be overwritten when false is returned.
bool ParseNumber(const char* text, double& value)
{
    if (!text || !*text)
        return false;
    char* end = nullptr;
    // strtod sets errno on overflow, as with 1e999, but does not clear it on success, so an old
    // error would otherwise be mistaken for a new one.
    errno = 0;
    value = std::strtod(text, &end);
    // "inf" and "nan" parse without an error, hence the separate test for a finite result.
    return errno == 0 && end && *end == '\0' && std::isfinite(value);
}

// Both limits are inclusive and are compared while the number is still a long; the callers' limits
// fit an int, so the cast cannot cut it. Unlike ParseNumber, this leaves value untouched on
// failure. Base 10 reads "010" as ten and refuses "0x10".
bool ParseInteger(const char* text, long minimum, long maximum, int& value)
{
    if (!text || !*text)
        return false;
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(text, &end, 10);
    if (errno != 0 || !end || *end != '\0' || parsed < minimum || parsed > maximum)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

} // namespace

const char* UsageText()
{
    return "usage: au-host PLUGIN.so [--entry NAME] [--in FILE | --signal impulse|noise|sweep] [--seconds "
           "S]\n"
           "               [--rate HZ] [--block N] [--channels IN:OUT] [--preset N] [--set ID=VALUE ...]\n"
           "               [--restore-state FILE] [--save-state FILE] OUT.wav\n";
}

bool ParseOptions(int argc, const char* const* argv, AuHostOptions& options, std::string& error)
{
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        // The search is pinned to position 0, so this tests for a prefix; an argument with a
        // single dash counts as a positional.
        if (arg.rfind("--", 0) != 0)
        {
            positional.push_back(arg);
            continue;
        }
        if (i + 1 >= argc)
        {
            error = arg + " needs a value";
            return false;
        }
        // Advancing i here consumes the value, so the loop does not see it as an argument of its
        // own, even if it begins with "--".
        const char* value = argv[++i];
        if (arg == "--entry")
        {
            options.entryName = value;
        }
        else if (arg == "--in")
        {
            options.inputPath = value;
        }
        else if (arg == "--signal")
        {
            const std::string name = value;
            if (name == "impulse")
                options.signal = zvb::render::Signal::Impulse;
            else if (name == "noise")
                options.signal = zvb::render::Signal::Noise;
            else if (name == "sweep")
                options.signal = zvb::render::Signal::Sweep;
            else
            {
                error = "unknown signal " + name;
                return false;
            }
        }
        else if (arg == "--seconds")
        {
            if (!ParseNumber(value, options.seconds) || options.seconds <= 0.0 || options.seconds > 3600.0)
            {
                error = "--seconds takes a length above 0 and up to 3600";
                return false;
            }
        }
        else if (arg == "--rate")
        {
            if (!ParseNumber(value, options.sampleRateHz) || options.sampleRateHz < 1000.0 ||
                options.sampleRateHz > 768000.0)
            {
                error = "--rate takes a sample rate from 1000 to 768000";
                return false;
            }
            // Lets main tell a rate that was asked for from the 44100 default when an input file
            // brings its own rate.
            options.rateGiven = true;
        }
        else if (arg == "--block")
        {
            if (!ParseInteger(value, 1, 65536, options.blockFrames))
            {
                error = "--block takes a frame count from 1 to 65536";
                return false;
            }
        }
        else if (arg == "--channels")
        {
            // For "1:2" the text before the colon gives 1 input and the rest gives 2 outputs.
            // Without a colon the first test below short-circuits, so colon + 1 is never formed
            // from null.
            const char* colon = std::strchr(value, ':');
            const std::string in = colon ? std::string(value, colon) : "";
            if (!colon || !ParseInteger(in.c_str(), 1, 8, options.inputChannels) ||
                !ParseInteger(colon + 1, 1, 8, options.outputChannels))
            {
                error = "--channels takes IN:OUT, each from 1 to 8";
                return false;
            }
        }
        else if (arg == "--preset")
        {
            if (!ParseInteger(value, 0, 1000000, options.preset))
            {
                error = "--preset takes a factory preset number";
                return false;
            }
        }
        else if (arg == "--set")
        {
            // The split is at the first equals sign: "7=0.5" becomes ID 7 and value 0.5, while
            // "7=0=5" fails because "0=5" is not a number.
            const char* equals = std::strchr(value, '=');
            const std::string id = equals ? std::string(value, equals) : "";
            int parsedId = 0;
            double parsedValue = 0.0;
            if (!equals || !ParseInteger(id.c_str(), 0, 1000000, parsedId) ||
                !ParseNumber(equals + 1, parsedValue))
            {
                error = "--set takes ID=VALUE";
                return false;
            }
            // Repeated IDs are kept in command-line order, so the later value is also sent to the
            // unit later.
            options.settings.emplace_back(static_cast<unsigned>(parsedId), static_cast<float>(parsedValue));
        }
        else if (arg == "--restore-state")
        {
            options.restoreStatePath = value;
        }
        else if (arg == "--save-state")
        {
            options.saveStatePath = value;
        }
        else
        {
            error = "unknown option " + arg;
            return false;
        }
    }
    // Counted after the loop, so the two paths may stand anywhere among the options; their order
    // alone decides which is the plug-in.
    if (positional.size() != 2)
    {
        error = "give the plug-in and the output file";
        return false;
    }
    options.pluginPath = positional[0];
    options.outputPath = positional[1];
    return true;
}

} // namespace zvb::auhost
