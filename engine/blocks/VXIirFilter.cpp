/*
 * Checks coefficient sets and turns them into glider targets and filter states for the Step and
 * StepChunk kernels. SetCoefficients fixes the channel count at the first accepted set, rebuilds
 * both arrays when the section count changes, then writes the targets. m_pGliders stays null until
 * then, which NotReadyReason reports and the kernels answer with zeros.
 */
#include "engine/blocks/VXIirFilter.h"

#include "engine/blocks/BlockTexts.h"
#include "engine/blocks/DspSupport.h"

#include <algorithm>
#include <utility>

using namespace vx::blocks;

VXIirFilter_1in_1out::VXIirFilter_1in_1out() : AlgoBase(1, 1024, 1, 1024, kVersion)
{
    // Step pairs input c with output c and loops over the input count alone, so the two counts
    // must agree.
    if (GetNumInputs() != GetNumOutputs())
        throw kChannelsDiffer;
    RegisterDataParm("Coefficients", VX_HANDLER(VXIirFilter_1in_1out, SetCoefficients));
    RegisterDataParmArray("FlushStates", &m_pFlushStates, VX_HANDLER(VXIirFilter_1in_1out, SetFlushStates));
    RegisterGlider(kGliderName, &m_Placeholder);
    SetDataParmReal("FlushStates", 1.0);
}

VXIirFilter_1in_1out::~VXIirFilter_1in_1out() = default;

const char* VXIirFilter_1in_1out::NotReadyReason()
{
    return m_pGliders ? nullptr : kNotSet;
}

void VXIirFilter_1in_1out::ClearStates() noexcept
{
    // Each channel owns 2 * biquads + 2 doubles, so 2 sections on 2 channels clear (2 * 2 + 2) * 2
    // = 12. The max turns the initial channel count of -1 into an empty range.
    if (m_pStates)
        std::fill(m_pStates.get(), m_pStates.get() + (2 * m_nBiquads + 2) * std::max(m_nCoefChannels, 0),
                  0.0);
}

void VXIirFilter_1in_1out::Reset()
{
    if (FlushEnabled())
        ClearStates();
}

void VXIirFilter_1in_1out::SetFlushStates(DataParmEntry*, VXData* value)
{
    // The count is tested first because element 0 is read next. A NaN differs from both 0 and 1,
    // so it is refused too.
    if (value->GetElementCount() < 1 || (m_pFlushStates[0] != 0.0 && m_pFlushStates[0] != 1.0))
        throw kBadFlush;
}

void VXIirFilter_1in_1out::SetCoefficients(DataParmEntry*, VXData* value)
{
    // Every check comes before any change, so a refused value leaves the filter as it was.
    if (value->GetType() != VXData::REAL)
        throw kDataTypeMismatch;
    vx::dsp::BiquadLayout layout;
    if (const char* error = vx::dsp::ParseBiquadLayout(value->GetDims(), layout))
        throw error;
    if (m_nCoefChannels == -1)
    {
        if (layout.channels != GetNumInputs() || layout.channels != GetNumOutputs())
            throw kChannelsMismatch;
    }
    else if (layout.channels != m_nCoefChannels)
        throw kChannelsFixed;
    if (!AllFinite(*value))
        throw kNotFinite;

    // With an unchanged section count the gliders stay registered, and with FlushStates at 0 the
    // states carry on from the old coefficients.
    if (layout.biquads != m_nBiquads)
    {
        const auto gliderCount = static_cast<std::size_t>(vx::dsp::kBiquadCoefficients) *
                                 static_cast<std::size_t>(layout.biquads) *
                                 static_cast<std::size_t>(layout.channels);
        const auto stateCount =
            static_cast<std::size_t>(2 * layout.biquads + 2) * static_cast<std::size_t>(layout.channels);
        // Both arrays are held in locals until both exist, so a failed second allocation releases
        // the first and leaves the working filter untouched.
        auto gliders = vx::dsp::AllocateArray<Glider>(gliderCount, kAllocationFailed);
        auto states = vx::dsp::AllocateArray<double>(stateCount, kAllocationFailed);
        // The old gliders (or the placeholder) leave the bank, last to first, before the new group
        // takes the name; settings made before are back at the defaults.
        m_pGliders.reset();
        GetGliderBank().Unregister(&m_Placeholder);
        m_pGliders = std::move(gliders);
        m_pStates = std::move(states);
        m_nBiquads = layout.biquads;
        for (std::size_t i = 0; i < gliderCount; ++i)
            m_pGliders[i].SetTarget(0.0, 1);
        RegisterGlider(kGliderName, &m_pGliders[0]);
        for (std::size_t i = 1; i < gliderCount; ++i)
            m_pGliders[i].SetGroupMaster(&m_pGliders[0]);
    }
    m_nCoefChannels = layout.channels;

    const double* v = value->GetRealArray();
    for (int32_t c = 0; c < layout.channels; ++c)
        for (int32_t b = 0; b < layout.biquads; ++b)
            for (int32_t k = 0; k < vx::dsp::kBiquadCoefficients; ++k)
            {
                // Gliders lie by channel, then section, then coefficient, the order
                // Coefficients(c) reads. With 2 sections of 6, channel 1, section 0, coefficient 3
                // is glider 6 * (1 * 2 + 0) + 3 = 15.
                Glider& g = m_pGliders[vx::dsp::kBiquadCoefficients * (c * m_nBiquads + b) + k];
                g.SetTarget(v[layout.ElementIndex(c, b, k)], g.IsRegistered() ? 0 : 1);
            }
    if (FlushEnabled())
        ClearStates();
}
