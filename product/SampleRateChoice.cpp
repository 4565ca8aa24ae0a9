#include "product/SampleRateChoice.h"

#include <cmath>
#include <cstdint>

namespace ZVBLibrary
{
namespace
{

struct RateRow
{
    int32_t rateHz;
    SampleRateChoice choice;
};

const RateRow kRates[] = {
    {44100, {"H6KAlgorithm44100", "Mode44100"}},
    {48000, {"H6KAlgorithm44100", "Mode48000"}},
    {88200, {"H6KAlgorithm88200", "Mode88200"}},
    {96000, {"H6KAlgorithm88200", "Mode96000"}},
};

} // namespace

const SampleRateChoice* ChooseSampleRate(double rateHz)
{
    // Truncating a NaN, an infinity or a value outside int32_t is undefined: decide those
    // before converting.
    if (!std::isfinite(rateHz) || rateHz < 1.0 || rateHz >= 1.0e6)
        return nullptr;
    const auto whole = static_cast<int32_t>(rateHz);
    for (const RateRow& row : kRates)
        if (row.rateHz == whole)
            return &row.choice;
    return nullptr;
}

} // namespace ZVBLibrary
