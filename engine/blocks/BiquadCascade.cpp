/*
 * Checks the dimension list of a coefficient value and turns it into the section and channel
 * counts from which BiquadLayout::ElementIndex finds each coefficient.
 */
#include "engine/blocks/BiquadCascade.h"

#include "engine/blocks/DspSupport.h"

namespace vx::dsp
{

const char* ParseBiquadLayout(const std::vector<uint32_t>& dims, BiquadLayout& layout) noexcept
{
    static constexpr const char* kIllegalFormat = "Illegal format of coefficient data.";
    static constexpr const char* kSixPerBiquad = "Coefficient data must contain 6 reals per biquad.";
    // Filled locally and copied out only on success, so a refused shape leaves the caller's layout
    // untouched.
    BiquadLayout l;
    l.dims = static_cast<int32_t>(dims.size());
    switch (dims.size())
    {
    case 1:
        if (dims[0] != kBiquadCoefficients)
            return kSixPerBiquad;
        l.biquads = 1;
        l.channels = 1;
        break;
    case 2:
    case 3:
        if (dims[1] != kBiquadCoefficients)
            return kSixPerBiquad;
        // No sections or no channels leaves nothing to filter with; a count beyond the sample
        // limit cannot be held.
        if (dims[0] < 1 || dims[0] > kMaxSamples)
            return kIllegalFormat;
        l.biquads = static_cast<int32_t>(dims[0]);
        l.channels = 1;
        // A third dimension adds channels: {4, 6, 2} gives 4 sections for each of 2 channels,
        // while {4, 6} stays at one channel.
        if (dims.size() == 3)
        {
            if (dims[2] < 1 || dims[2] > kMaxSamples)
                return kIllegalFormat;
            l.channels = static_cast<int32_t>(dims[2]);
        }
        break;
    default:
        return kIllegalFormat;
    }
    layout = l;
    return nullptr;
}

} // namespace vx::dsp
