/*
 * Judges a matrix value by its dimension list alone: the number of dimensions picks the rule, and
 * the first failed test supplies the text.
 */
#include "engine/blocks/GainMatrixLayout.h"

namespace vx::dsp
{

const char* CheckGainMatrixShape(const std::vector<uint32_t>& dims, int32_t inputs, int32_t outputs) noexcept
{
    const auto count = static_cast<uint32_t>(inputs) * static_cast<uint32_t>(outputs);
    switch (dims.size())
    {
    case 1:
        if (inputs != 1 && outputs != 1)
            return "A 2D matrix is expected.";
        if (dims[0] != count)
            return "The Matrix does not have the right number of elements.";
        return nullptr;
    case 2:
        // For 2 inputs and 3 outputs {3, 2} passes but {2, 3} is refused, though both hold 6
        // elements: GainElementIndex steps by outputs from one input to the next.
        if (dims[0] != static_cast<uint32_t>(outputs) || dims[1] != static_cast<uint32_t>(inputs))
            return "The Matrix does not have the right dimension or number of elements.";
        return nullptr;
    default:
        return "Matrix must be a matrix (or a vector, for mono input/output).";
    }
}

} // namespace vx::dsp
