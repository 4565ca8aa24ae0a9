#include "engine/blocks/VXReverbFilter.h"

#include <cmath>

VXReverbFilter_1in_1out::VXReverbFilter_1in_1out() : AlgoBase(1, 1, 1, 1, kVersion)
{
    for (int32_t k = 0; k < vx::dsp::DampingFilter::kCount; ++k)
    {
        RegisterDataParmArray(kNames[k], &m_pBindings[k],
                              VX_HANDLER(VXReverbFilter_1in_1out, SetCoefficient));
        // A run only stores coefficients: a value equal to the one taken changes nothing.
        GetDataParms().SkipEqualValues(kNames[k]);
    }
}

VXReverbFilter_1in_1out::~VXReverbFilter_1in_1out() = default;

const char* VXReverbFilter_1in_1out::NotReadyReason()
{
    for (const double* binding : m_pBindings)
        if (binding == nullptr)
            return kNotSet;
    return nullptr;
}

void VXReverbFilter_1in_1out::Reset()
{
    m_Filter.Reset();
}

void VXReverbFilter_1in_1out::SetCoefficient(DataParmEntry* entry, VXData* value)
{
    if (!value->IsRealScalar())
        throw kNotScalar;
    if (!std::isfinite(value->GetRealValue()))
        throw kNotFinite;
    // The eight parameters share this handler, which runs once for each of them after any change
    // (the changed one first); each run takes its own, just checked value, so a refused value never
    // reaches the filter through another parameter's run.
    // Each parameter is bound to its own element of m_pBindings: the binding names the
    // coefficient without comparing texts.
    for (int32_t k = 0; k < vx::dsp::DampingFilter::kCount; ++k)
        if (entry->m_ArrayVar.real == &m_pBindings[k])
            m_Filter.SetCoefficient(k, value->GetRealValue());
}
