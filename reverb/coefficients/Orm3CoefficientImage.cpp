#include "reverb/coefficients/Orm3CoefficientImage.h"

namespace Orm3Module
{

void WriteCoefficient(std::uint32_t address, double value, Orm3CoefficientImage& image)
{
    const int index = EntryIndex(address);
    if (index < 0)
        return;
    image.entries[index].value = value;
    image.entries[index].changed = 1;
}

void WriteFraction(std::uint32_t address, double x, Orm3CoefficientImage& image)
{
    // A NaN would survive both limits and reach the receivers; it stores as silence instead.
    double v = x == x ? x * kFractionScale : 0.0;
    if (v < kFractionMin)
        v = kFractionMin;
    if (v > kFractionMax)
        v = kFractionMax;
    WriteCoefficient(address, v, image);
}

void InitImage(Orm3CoefficientImage& image)
{
    for (Orm3ImageEntry& e : image.entries)
        e = {0.0, 0};
}

} // namespace Orm3Module
