/*
 * Connects the allpass kernel to the block's parameters, its readiness check and the less common
 * input layouts. Each handler checks its value before touching the kernel and throws a text on
 * refusal, so a bad value leaves the former setting in force. Processing needs both a gain and a
 * delay line, and NotReadyReason names the gain first when both are missing.
 */
#include "engine/blocks/VXAllpassSparse.h"

#include "engine/blocks/BlockTexts.h"
#include "engine/blocks/DspSupport.h"

#include <cmath>

using namespace vx::blocks;

VXAllpassSparse_1in_1out::VXAllpassSparse_1in_1out()
    : AlgoBase(1, 1, 1, 1, kVersion), m_Forms{{"Ordinary", vx::dsp::AllpassForm::Ordinary},
                                              {"Alternative", vx::dsp::AllpassForm::Alternative}}
{
    RegisterDataParm("G", VX_HANDLER(VXAllpassSparse_1in_1out, SetGain));
    // SetGain only stores the gain and what follows from it: an equal gain changes nothing.
    GetDataParms().SkipEqualValues("G");
    RegisterDataParmArray("N", &m_pN, VX_HANDLER(VXAllpassSparse_1in_1out, SetDelay));
    RegisterDataParmBound("Function", &m_pFunction, VX_HANDLER(VXAllpassSparse_1in_1out, SetFunction));
    // N is in seconds, so the length in samples has to be worked out again whenever the sample
    // rate changes.
    AddHandlerDependency(VX_HANDLER(VXAllpassSparse_1in_1out, SetDelay), SampleRateHandler());
    SetDataParmText("Function", "Ordinary");
}

VXAllpassSparse_1in_1out::~VXAllpassSparse_1in_1out() = default;

const char* VXAllpassSparse_1in_1out::NotReadyReason()
{
    if (!m_bGainSet)
        return kGainNotSet;
    if (!m_Allpass.HasLine())
        return kDelayNotSet;
    return nullptr;
}

void VXAllpassSparse_1in_1out::Reset()
{
    m_Allpass.Reset();
}

void VXAllpassSparse_1in_1out::StepChunkFromPointers(int frames) noexcept
{
    m_Allpass.StepChunk(GetInputPointers(), 1, GetOutputData(), 1, frames);
}

bool VXAllpassSparse_1in_1out::TakeContiguousInput() noexcept
{
    const InputRun run = GetInputRun(0);
    if (run.base == nullptr || run.stride != 1 || !vx::dsp::SparseAllpass::IsAligned(run.base))
        return false;
    // The start is kept together with the layout version it belongs to, and StepChunkWide reuses
    // it only while that version is current. A refused input stores neither, so the next chunk
    // checks again.
    m_pContiguousIn = run.base;
    m_nContiguousLayout = GetInputLayoutVersion();
    return true;
}

void VXAllpassSparse_1in_1out::SetGain(DataParmEntry*, VXData* value)
{
    if (!value->IsRealScalar())
        throw kGainNotScalar;
    const double g = value->GetRealValue();
    if (!std::isfinite(g))
        throw kGainNotFinite;
    m_Allpass.SetGain(g);
    m_bGainSet = true;
}

void VXAllpassSparse_1in_1out::SetDelay(DataParmEntry*, VXData* value)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative times.
    if (value->GetElementCount() < 1 || !(m_pN[0] > 0.0))
        throw kBadDelay;
    // Rounded to the nearest sample; a delay below one sample or beyond the line limit (also an
    // infinite time or rate) cannot be held and is refused, the line staying as it was.
    const double d = GetSampleRate() * m_pN[0] + 0.5;
    if (!vx::dsp::InRange(d, 1.0, vx::dsp::kMaxSamples))
        throw kBadDelay;
    // At 48000 Hz, 0.01 s gives d = 480.5 and a delay of 480 samples; 0.00001 s gives 0.98 and was
    // refused above.
    m_Allpass.SetDelay(vx::dsp::TruncToInt(d));
}

void VXAllpassSparse_1in_1out::ReserveDelayTime(double seconds)
{
    // Rounds exactly as SetDelay does, so the room fits the length a later N of the same time asks
    // for.
    const double d = GetSampleRate() * seconds + 0.5;
    if (vx::dsp::InRange(d, 1.0, vx::dsp::kMaxSamples))
        m_Allpass.ReserveDelay(vx::dsp::TruncToInt(d));
}

void VXAllpassSparse_1in_1out::SetFunction(DataParmEntry*, VXData* value)
{
    if (!IsText(*value))
        throw kDataTypeMismatch;
    const auto it = m_Forms.find(value->GetStringAt(0));
    if (it == m_Forms.end())
        throw kUnknownFunction;
    m_Allpass.SetForm(it->second);
}
