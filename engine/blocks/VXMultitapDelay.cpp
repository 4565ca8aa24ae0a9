#include "engine/blocks/VXMultitapDelay.h"

#include "engine/blocks/BlockTexts.h"
#include "engine/blocks/DspSupport.h"

#include <algorithm>
#include <string>

using namespace vx::blocks;

VXMultitapDelayBase::VXMultitapDelayBase()
    : AlgoBase(2, 512, 2, 512, kVersion), m_nTaps(std::min(GetNumOutputs() - 1, GetNumInputs() - 1))
{
    if (GetNumOutputs() > GetNumInputs())
        throw kTooManyOutputs;
    RegisterDataParmArray("MaxDelayTime", &m_pMaxDelayTime, VX_HANDLER(VXMultitapDelayBase, SetMaxDelayTime));
    SetParmPropertyReal("MaxDelayTime", "UpdateOrder", 1.0);
    RegisterDataParm("InterpolationMethod", VX_HANDLER(VXMultitapDelayBase, SetInterpolationMethod));
    AddHandlerDependency(VX_HANDLER(VXMultitapDelayBase, SetMaxDelayTime),
                         VX_HANDLER(VXMultitapDelayBase, SampleRateChanged));
    SetDataParmText("InterpolationMethod", "Linear");
}

VXMultitapDelayBase::~VXMultitapDelayBase() = default;

const char* VXMultitapDelayBase::NotReadyReason()
{
    return m_Line.HasStorage() ? nullptr : kNotSized;
}

void VXMultitapDelayBase::Reset()
{
    m_Line.Reset();
}

void VXMultitapDelayBase::SampleRateChanged(DataParmEntry*, VXData* value)
{
    m_dRateFactor = -value->GetRealValue();
}

void VXMultitapDelayBase::SetMaxDelayTime(DataParmEntry*, VXData* value)
{
    if (value->GetElementCount() < 1 || !(m_pMaxDelayTime[0] > 0.0))
        throw kBadMaxDelay;
    const double rate = GetSampleRate();
    if (!(rate > 0.0))
        return; // sized when the rate arrives
    const double n = rate * m_pMaxDelayTime[0] + 0.5;
    if (!vx::dsp::InRange(n, 0.0, vx::dsp::kMaxSamples))
        throw kBadMaxDelay;
    m_Line.ResizePow2(vx::dsp::TruncToInt(n), 0.0);
}

void VXMultitapDelayBase::SetInterpolationMethod(DataParmEntry*, VXData* value)
{
    if (!IsText(*value))
        throw kDataTypeMismatch;
    const std::string& name = value->GetStringAt(0);
    if (name == "Nearest")
        m_Method = Interpolation::Nearest;
    else if (name == "Linear")
        m_Method = Interpolation::Linear;
    else
        throw kBadMethod;
}
