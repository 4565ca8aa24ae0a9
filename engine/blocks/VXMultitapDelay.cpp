/*
 * Sizes the delay line and runs the frame-by-frame form of the multitap delay. SetMaxDelayTime and
 * SampleRateChanged turn seconds into samples, the first for the line's length and the second for
 * the tap offsets. StepChunkAnyForm serves the chunks that the header's run kernels do not take,
 * and picks the interpolation once per chunk before StepTaps loops over the frames.
 */
#include "engine/blocks/VXMultitapDelay.h"

#include "engine/blocks/BlockTexts.h"
#include "engine/blocks/DspSupport.h"

#include <algorithm>
#include <cstring>
#include <string>

using namespace vx::blocks;

VXMultitapDelayBase::VXMultitapDelayBase()
    : AlgoBase(2, 512, 2, 512, kVersion), m_nTaps(std::min(GetNumOutputs() - 1, GetNumInputs() - 1))
{
    // Past this check m_nTaps equals outputs - 1. With 4 inputs and 3 outputs, min(2, 3) gives 2
    // taps and input 3 is not read.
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
    // The minus sign makes a delay an offset back from the newest sample: 0.01 s at 48000 Hz
    // becomes -480.
    m_dRateFactor = -value->GetRealValue();
}

template <VXMultitapDelayBase::Interpolation Method> void VXMultitapDelayBase::StepTaps(int frames) noexcept
{
    const double* const* in = GetInputPointers();
    double* const out = GetOutputData();
    const int32_t inputs = GetNumInputs();
    const int32_t outputs = GetNumOutputs();
    const int32_t taps = m_nTaps;
    const double rateFactor = m_dRateFactor;
    double* const line = m_Line.GetData();
    const int32_t capacity = m_Line.GetCapacity();
    const uint32_t mask = static_cast<uint32_t>(capacity) - 1u;
    const uint32_t bias = static_cast<uint32_t>(m_Line.GetIndexBias());
    uint32_t w = static_cast<uint32_t>(m_Line.GetWriteIndex());
    // Frames go strictly in Step's order, since an input may point at this block's own outputs and
    // reading ahead would pick up other values.
    for (int32_t f = 0; f < frames; ++f)
    {
        const double* const* x = in + f * inputs;
        double* const y = out + f * outputs;
        const double x0 = *x[0];
        y[0] = x0;
        // The sample is stored before the taps are read, so that a delay of 0 can return the
        // current frame.
        line[w] = x0;
        w = (w + 1u) & mask;
        const uint32_t newest = w + bias - 1u;
        for (int32_t t = 1; t <= taps; ++t)
        {
            int32_t offset;
            // For v = -2.25 "Linear" truncates to offset -2 with fr = 0.25, giving 0.75 of that
            // sample plus 0.25 of the one before it. "Nearest" truncates -2.75 to -2.
            y[t] = ReadTap<Method>(line, mask, newest, vx::dsp::FoldTapValue(*x[t] * rateFactor, capacity),
                                   offset);
        }
    }
    // The loop moves only a local copy of the write index, so the next chunk depends on this
    // store.
    m_Line.SetWriteIndex(static_cast<int32_t>(w));
}

void VXMultitapDelayBase::StepChunkAnyForm(int frames) noexcept
{
    if (!m_Line.HasStorage())
    {
        const double* const* in = GetInputPointers();
        double* const out = GetOutputData();
        const int32_t inputs = GetNumInputs();
        const int32_t outputs = GetNumOutputs();
        for (int32_t f = 0; f < frames; ++f)
        {
            out[f * outputs] = *in[f * inputs];
            for (int32_t t = 1; t <= m_nTaps; ++t)
                out[f * outputs + t] = 0.0;
        }
        return;
    }
    if (m_Method == Interpolation::Nearest)
        StepTaps<Interpolation::Nearest>(frames);
    else
        StepTaps<Interpolation::Linear>(frames);
}

void VXMultitapDelayBase::SetMaxDelayTime(DataParmEntry*, VXData* value)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    if (value->GetElementCount() < 1 || !(m_pMaxDelayTime[0] > 0.0))
        throw kBadMaxDelay;
    const double rate = GetSampleRate();
    if (!(rate > 0.0))
        return; // sized when the rate arrives
    // Adding 0.5 makes the later truncation round to the nearest sample, as 480.5 gives 480. The
    // range test precedes the conversion to an integer.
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
    // Names must match exactly, and an unknown one throws with the current method kept.
    if (name == "Nearest")
        m_Method = Interpolation::Nearest;
    else if (name == "Linear")
        m_Method = Interpolation::Linear;
    else
        throw kBadMethod;
}
