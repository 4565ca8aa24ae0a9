/*
 * Checks each data-parameter value and hands it to m_Osc, the table oscillator that Step and
 * StepChunk in the header run. The handlers test a whole value before they write any of it, so a
 * refused one leaves the oscillator as it was. The phase step depends on sample rate, frequency
 * and table, so SetFreq and SetWaveform both renew it. Reset and SetStartPhase restart the phases.
 */
#include "engine/blocks/VXOscil.h"

#include "engine/blocks/BlockTexts.h"
#include "engine/blocks/DspSupport.h"

#include <cmath>
#include <vector>

using namespace vx::blocks;

VXOscil_0in_2out::VXOscil_0in_2out() : AlgoBase(0, 2, 1, 1024, kVersion)
{
    RegisterDataParmArray("Freq", &m_pFreq, VX_HANDLER(VXOscil_0in_2out, SetFreq));
    RegisterDataParm("Ampl", VX_HANDLER(VXOscil_0in_2out, SetAmpl));
    RegisterDataParm("Offset", VX_HANDLER(VXOscil_0in_2out, SetOffset));
    RegisterDataParmBound("StartPhase", &m_pStartPhase, VX_HANDLER(VXOscil_0in_2out, SetStartPhase));
    RegisterDataParmStringArray("Waveform", &m_pWaveform, VX_HANDLER(VXOscil_0in_2out, SetWaveform));
    RegisterDataParmBound("Wavetable", &m_pWavetable, VX_HANDLER(VXOscil_0in_2out, SetWaveform));

    // The handlers of the values set below loop over m_Osc.GetOutputs(), so the oscillator must
    // have its outputs before the first SetDataParm.
    m_Osc.Create(GetNumOutputs(), kAllocationFailed);
    m_Osc.SetSineTable(kAllocationFailed);

    SetDataParmProperties("Freq", 0.0, 20000.0, 1000.0, "log", "Hz");
    AddHandlerDependency(VX_HANDLER(VXOscil_0in_2out, SetFreq),
                         VX_HANDLER(VXOscil_0in_2out, SampleRateChanged));

    const auto outputs = static_cast<std::size_t>(GetNumOutputs());
    SetDataParm("Ampl", new VXData(std::vector<double>(outputs, 1.0)));
    SetDataParm("Offset", new VXData(std::vector<double>(outputs, 0.0)));
    SetDataParm("StartPhase", new VXData(std::vector<double>(outputs, 0.0)));
    // "Wavetable" goes in before "Waveform" because SetWaveform dereferences m_pWavetable on every
    // run. While m_pWaveform is still null, the table's own run ends early and the sine table made
    // above stays.
    SetDataParm("Wavetable", new VXData(std::vector<double>{0.0, 0.0}));
    SetDataParmText("Waveform", "Sine");
}

VXOscil_0in_2out::~VXOscil_0in_2out() = default;

const char* VXOscil_0in_2out::NotReadyReason()
{
    return nullptr;
}

void VXOscil_0in_2out::SampleRateChanged(DataParmEntry*, VXData*)
{
    // "Freq" follows the rate through its dependency.
}

void VXOscil_0in_2out::Reset()
{
    m_Osc.InitPhases();
    // Zero counts as "not risen", so a sync input that is already positive on the first frame
    // restarts the phases in Step.
    m_dPrevSync = 0.0;
}

bool VXOscil_0in_2out::IsPerOutputVector(const VXData& value) const
{
    return value.GetType() == VXData::REAL &&
           value.GetElementCount() == static_cast<uint32_t>(GetNumOutputs());
}

void VXOscil_0in_2out::UpdateIncrement() noexcept
{
    // Written as a negated comparison so that a NaN rate returns here too. m_pFreq stays null
    // until "Freq" holds a value.
    if (!(GetSampleRate() > 0.0))
        return; // "Freq" sets it once the rate arrives
    m_Osc.SetSampleRate(GetSampleRate());
    if (m_pFreq != nullptr)
        m_Osc.SetFrequency(m_pFreq[0]);
}

void VXOscil_0in_2out::SetFreq(DataParmEntry*, VXData* value)
{
    // The value is read through the bound array m_pFreq, and only after IsReal has accepted it.
    if (!IsReal(*value) || !std::isfinite(m_pFreq[0]))
        throw kFreqNotFinite;
    m_Osc.SetSampleRate(GetSampleRate());
    m_Osc.SetFrequency(m_pFreq[0]);
}

void VXOscil_0in_2out::SetAmpl(DataParmEntry*, VXData* value)
{
    if (!IsPerOutputVector(*value))
        throw kBadAmpl;
    if (!AllFinite(*value))
        throw kAmplNotFinite;
    for (int32_t i = 0; i < m_Osc.GetOutputs(); ++i)
        m_Osc.SetAmplitude(i, value->GetRealAt(static_cast<uint32_t>(i)));
}

// The offset is added after scaling: with the sine table, Ampl 2 and Offset -1 give outputs from
// -1 to 1, because the wave is first mapped to 0..1.
void VXOscil_0in_2out::SetOffset(DataParmEntry*, VXData* value)
{
    if (!IsPerOutputVector(*value))
        throw kBadOffset;
    if (!AllFinite(*value))
        throw kOffsetNotFinite;
    for (int32_t i = 0; i < m_Osc.GetOutputs(); ++i)
        m_Osc.SetOffset(i, value->GetRealAt(static_cast<uint32_t>(i)));
}

void VXOscil_0in_2out::SetStartPhase(DataParmEntry*, VXData* value)
{
    if (!IsPerOutputVector(*value) || !AllFinite(*value))
        throw kBadStartPhase;
    for (int32_t i = 0; i < m_Osc.GetOutputs(); ++i)
        m_Osc.SetStartPhase(i, value->GetRealAt(static_cast<uint32_t>(i)));
    // Restarting all outputs together keeps their distances exact: start phases 0 and 0.25 stay a
    // quarter cycle apart, as all share one frequency.
    m_Osc.InitPhases();
}

void VXOscil_0in_2out::SetWaveform(DataParmEntry* entry, VXData* value)
{
    // Both "Waveform" and "Wavetable" run this handler, each with its own value. Each run refuses
    // only its own value (a refusal undoes the value of the entry that runs); a value of the other
    // parameter still waiting for its own run is not used.
    const bool tableRun = entry->m_Name == "Wavetable";
    const bool tableUsable = IsUsableTable(*m_pWavetable);
    if (tableRun && !tableUsable)
        throw kBadWavetable;
    const bool sine = m_pWaveform != nullptr && m_pWaveform[0] == "Sine";
    const bool wavetable = m_pWaveform != nullptr && m_pWaveform[0] == "WaveTable";
    if (!sine && !wavetable)
    {
        // A good table is accepted even without a known waveform name; it stays in the parameter
        // for a later "Waveform" run.
        if (tableRun)
            return;
        throw kUnknownWaveform;
    }
    // With "Sine" selected, a new wavetable is only kept in its parameter. With "WaveTable"
    // selected and an unusable table still waiting for its own run, the oscillator keeps its
    // present table.
    if (sine)
        m_Osc.SetSineTable(kAllocationFailed);
    else if (tableUsable)
        m_Osc.SetTable(m_pWavetable->GetRealArray(), static_cast<int32_t>(m_pWavetable->GetElementCount()),
                       kAllocationFailed);
    else
        return;
    UpdateIncrement(); // the increment follows the table length once a rate is known
}

bool VXOscil_0in_2out::IsUsableTable(const VXData& table)
{
    return IsReal(table) && table.GetElementCount() <= vx::dsp::kMaxSamples && AllFinite(table);
}
