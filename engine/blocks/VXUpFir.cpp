/*
 * Passes the taps and the rate, each checked by its own handler, to m_Fir, which holds the filter;
 * neither handler looks at the other's value, so NotReadyReason compares the two.
 */
#include "engine/blocks/VXUpFir.h"

#include "engine/blocks/BlockTexts.h"
#include "engine/blocks/DspSupport.h"

using namespace vx::blocks;

VXUpFir_2in_2out::VXUpFir_2in_2out()
    : AlgoBase(1, 128, 1, 128, kVersion), m_nChannels(GetNumInputs()), m_Fir(GetNumInputs())
{
    // Step reads input c and writes output c up to one shared channel count, so unequal counts
    // would index past the shorter side.
    if (GetNumInputs() != GetNumOutputs())
        throw kChannelsDiffer;
    RegisterDataParm("Coefficients", VX_HANDLER(VXUpFir_2in_2out, SetCoefficients));
    RegisterDataParm("UpsamplingRate", VX_HANDLER(VXUpFir_2in_2out, SetUpsamplingRate));
}

VXUpFir_2in_2out::~VXUpFir_2in_2out() = default;

const char* VXUpFir_2in_2out::NotReadyReason()
{
    if (m_Fir.GetRate() == 0)
        return kRateNotSet;
    if (!m_Fir.HasFilter())
        return kTapsNotSet;
    // A rate of 4 passes with 4 taps and is refused with 3.
    if (m_Fir.GetRate() > m_Fir.GetTaps())
        return kTooFewTaps;
    return nullptr;
}

void VXUpFir_2in_2out::Reset()
{
    m_Fir.Reset();
}

void VXUpFir_2in_2out::SetCoefficients(DataParmEntry*, VXData* value)
{
    if (const char* error = CheckFirTaps(*value))
        throw error;
    m_Fir.SetCoefficients(value->GetRealArray(), static_cast<int32_t>(value->GetElementCount()),
                          kAllocationFailed);
}

void VXUpFir_2in_2out::SetUpsamplingRate(DataParmEntry*, VXData* value)
{
    if (!IsReal(*value))
        throw kDataTypeMismatch;
    if (!IsCountInRange(*value))
        throw kBadRate;
    m_Fir.SetRate(vx::dsp::TruncToInt(value->GetRealValue()), kAllocationFailed);
}
