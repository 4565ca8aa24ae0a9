/*
 * Stores each accepted channel value and flags it, once per channel and once for the whole block.
 * Step tests the block flag and then writes only the flagged channels.
 */
#include "engine/blocks/VXParms2Audio.h"

#include <cmath>

VXParms2Audio_0in_2out::VXParms2Audio_0in_2out()
    : AlgoBase(0, 0, 1, 256, kVersion), m_nChannels(GetNumOutputs())
{
    for (int32_t k = 1; k <= m_nChannels; ++k)
    {
        const std::string name = "Chan" + std::to_string(k);
        m_Names.push_back(name);
        m_Index[name] = k - 1;
        RegisterDataParm(name, VX_HANDLER(VXParms2Audio_0in_2out, SetChannel));
    }
    // SetChannel indexes both vectors, so they get their size before the initial values are set.
    m_Changed.assign(static_cast<std::size_t>(m_nChannels), 0);
    m_Values.assign(static_cast<std::size_t>(m_nChannels), 0.0);
    for (const std::string& name : m_Names)
        SetDataParmReal(name, 0.0);
}

VXParms2Audio_0in_2out::~VXParms2Audio_0in_2out() = default;

const char* VXParms2Audio_0in_2out::NotReadyReason()
{
    return nullptr;
}

void VXParms2Audio_0in_2out::Reset()
{
    m_bAnyChanged = true;
}

void VXParms2Audio_0in_2out::SetChannel(DataParmEntry* entry, VXData* value)
{
    if (!value->IsRealScalar())
        throw kNotScalar;
    if (!std::isfinite(value->GetRealValue()))
        throw kNotFinite; // it would reach the audio as it stands
    const auto k = static_cast<std::size_t>(m_Index.at(entry->m_Name));
    m_Values[k] = value->GetRealValue();
    // The flag stays up until a step; of two values arriving before it, the later one is heard.
    m_Changed[k] = 1;
    m_bAnyChanged = true;
}
