#include "engine/blocks/VXNoiseInjector.h"

#include "engine/blocks/BlockTexts.h"

#include <cmath>

using namespace vx::blocks;

VXNoiseInjector_2in_2out::VXNoiseInjector_2in_2out()
    : AlgoBase(0, 1024, 0, 1024, kVersion), m_nChannels(GetNumInputs())
{
    if (GetNumInputs() != GetNumOutputs())
        throw kChannelsDiffer;
    for (const char* name : {"NoiseGain", "NoiseOffs"})
    {
        RegisterDataParm(name, VX_HANDLER(VXNoiseInjector_2in_2out, SetNoiseParameter));
        SetDataParmProperties(name, -1000.0, 1000.0, 0.0, "lin", "");
    }
}

VXNoiseInjector_2in_2out::~VXNoiseInjector_2in_2out() = default;

const char* VXNoiseInjector_2in_2out::NotReadyReason()
{
    return nullptr;
}

void VXNoiseInjector_2in_2out::Reset()
{
    m_Noise.Reset();
}

void VXNoiseInjector_2in_2out::SetNoiseParameter(DataParmEntry* entry, VXData* value)
{
    // Both parameters share this handler, each running it with its own value. A NaN passes the
    // range properties, so it is refused here.
    if (!IsReal(*value) || !std::isfinite(value->GetRealValue()))
        throw kNotFinite;
    if (entry->m_Name == "NoiseGain")
        m_dGain = value->GetRealValue();
    else
        m_dOffset = value->GetRealValue();
}
