/*
 * Converts the dB parameter into the linear target of the glider m_GainFactor. StepFrames serves
 * the chunks that StepChunkWide leaves over: channel counts other than four, or an input without a
 * run.
 */
#include "engine/blocks/VXGain.h"

#include "engine/blocks/BlockTexts.h"

#include <cmath>

using namespace vx::blocks;

VXGain_4in_4out::VXGain_4in_4out() : AlgoBase(1, 1024, 1, 1024, kVersion)
{
    if (GetNumInputs() != GetNumOutputs())
        throw kChannelsDiffer;
    RegisterDataParmArray("GainDb", &m_pGainDb, VX_HANDLER(VXGain_4in_4out, SetGainDb));
    RegisterGlider(kGliderName, &m_GainFactor);
    SetGlider(kGliderName, 1, 0.1, 1e-6); // Linear
    SetDataParmProperties("GainDb", -120.0, 120.0, 0.0, "lin", "dB");
}

VXGain_4in_4out::~VXGain_4in_4out() = default;

const char* VXGain_4in_4out::NotReadyReason()
{
    return nullptr;
}

void VXGain_4in_4out::StepFrames(int frames) noexcept
{
    const double f = m_GainFactor.GetValue();
    const int32_t channels = GetNumOutputs();
    const double* const* in = GetInputPointers();
    double* out = GetOutputData();
    // One pointer per channel and frame: with 2 channels, frame 3 of channel 1 is read through
    // pointer 3 x 2 + 1 = 7.
    for (int n = 0; n < frames; ++n, in += channels, out += channels)
        for (int32_t c = 0; c < channels; ++c)
            out[c] = f * *in[c];
    SetCurrentFrame(frames - 1);
}

void VXGain_4in_4out::SetGainDb(DataParmEntry*, VXData* value)
{
    // A NaN passes the range properties; it would lodge in the glider.
    if (!IsReal(*value) || !std::isfinite(m_pGainDb[0]))
        throw kNotFinite;
    // 20 dB gives a factor of 10, -20 dB gives 0.1 and 0 dB gives 1.
    m_GainFactor.SetTarget(std::pow(10.0, m_pGainDb[0] / 20.0), m_GainFactor.IsRegistered() ? 0 : 1);
}
