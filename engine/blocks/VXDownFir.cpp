/*
 * Maps the block's data parameters onto m_Fir, which holds the rate, taps and mode that stepping
 * uses. A handler checks its value before it touches m_Fir and throws a message constant on
 * refusal, so a refused value leaves the filter as it was. Stepping does nothing until m_Fir is
 * ready; NotReadyReason reports a missing rate before missing coefficients.
 */
#include "engine/blocks/VXDownFir.h"

#include "engine/blocks/BlockTexts.h"
#include "engine/blocks/DspSupport.h"

using namespace vx::blocks;

VXDownFir_2in_2out::VXDownFir_2in_2out()
    : AlgoBase(1, 128, 1, 128, kVersion), m_nChannels(GetNumInputs()), m_Fir(GetNumInputs())
{
    // Stepping writes output c from input c under the single count m_nChannels, so both sides must
    // have the same number of channels.
    if (GetNumInputs() != GetNumOutputs())
        throw kChannelsDiffer;
    RegisterDataParm("Coefficients", VX_HANDLER(VXDownFir_2in_2out, SetCoefficients));
    RegisterDataParm("DownsamplingRate", VX_HANDLER(VXDownFir_2in_2out, SetDownsamplingRate));
    RegisterDataParm("Mode", VX_HANDLER(VXDownFir_2in_2out, SetMode));
    // Without a handler, a new value is first read by the next Reset.
    RegisterDataParmArrayNoHandler("StartPhase", &m_pStartPhase);
    SetDataParmText("Mode", "Normal");
    SetDataParmReal("StartPhase", 0.0);
}

VXDownFir_2in_2out::~VXDownFir_2in_2out() = default;

const char* VXDownFir_2in_2out::NotReadyReason()
{
    if (m_Fir.GetRate() == 0)
        return kRateNotSet;
    if (m_Fir.GetTaps() == 0)
        return kTapsNotSet;
    return nullptr;
}

void VXDownFir_2in_2out::Reset()
{
    // "StartPhase" has no handler to refuse a value; the decimator folds any value safely.
    m_Fir.Reset(m_pStartPhase != nullptr ? m_pStartPhase[0] : 0.0);
}

void VXDownFir_2in_2out::SetCoefficients(DataParmEntry*, VXData* value)
{
    if (const char* error = CheckFirTaps(*value))
        throw error;
    m_Fir.SetCoefficients(value->GetRealArray(), static_cast<int32_t>(value->GetElementCount()),
                          kAllocationFailed);
}

void VXDownFir_2in_2out::SetDownsamplingRate(DataParmEntry*, VXData* value)
{
    if (!IsReal(*value))
        throw kDataTypeMismatch;
    // Rate 1 is accepted.
    if (!IsCountInRange(*value))
        throw kBadRate;
    m_Fir.SetRate(vx::dsp::TruncToInt(value->GetRealValue()));
}

void VXDownFir_2in_2out::SetMode(DataParmEntry*, VXData* value)
{
    if (!IsText(*value))
        throw kDataTypeMismatch;
    const std::string& mode = value->GetStringAt(0);
    if (mode == "Normal")
        m_Fir.SetMode(vx::dsp::DecimatorMode::Normal);
    else if (mode == "Max")
        m_Fir.SetMode(vx::dsp::DecimatorMode::Max);
    else
        throw kUnknownMode;
}
