/*
 * Maps mix and kill-dry to wet and dry levels through two mirrored logarithmic curves.
 */
#include "product/WetDryLaw.h"

#include <cmath>

namespace ZVBLibrary
{
namespace
{

float ClampUnit(float x)
{
    // Comparisons with NaN are false, so the negation catches it.
    if (!(x > 0.0f)) // also NaN
        return 0.0f;
    return x < 1.0f ? x : 1.0f;
}

} // namespace

WetDryLevels ApplyWetDryLaw(float mix, float killDry)
{
    if (ClampUnit(killDry) > 0.5f)
        return {1.0f, 0.0f};
    const float m = ClampUnit(mix);
    // Mix 0.25 gives wet log10(3.25) = 0.51 and dry log10(7.75) = 0.89.
    return {std::log10(9.0f * m + 1.0f), std::log10(9.0f * (1.0f - m) + 1.0f)};
}

} // namespace ZVBLibrary
