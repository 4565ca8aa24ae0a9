// VXReverbFilter_1in_1out: the reverb's one-channel damping filter (see DampingFilter) with the
// eight scalar coefficients "C0", "C1", "lpin", "lpfb", "lpout", "hpin", "hpfb", "dir". The block
// is ready once all eight hold values; a change acts from the next frame, unsmoothed.
//
// Threads: constructor and handlers on the controlling thread, or on the audio thread between two
// chunks; Step on the audio thread, allocation-free.
#pragma once

#include "engine/AlgoBase.h"
#include "engine/blocks/DampingFilter.h"

class VXReverbFilter_1in_1out : public AlgoBase
{
public:
    static constexpr const char* kVersion = "ReverbFilter, version 2008-04-14.";
    static constexpr const char* kNotSet = "The coefficients have not been set.";
    static constexpr const char* kNotScalar = "Parameter must be a scalar.";
    static constexpr const char* kNotFinite = "Parameter must be a finite number.";
    static constexpr const char* kNames[vx::dsp::DampingFilter::kCount] = {"C0",    "C1",   "lpin", "lpfb",
                                                                           "lpout", "hpin", "hpfb", "dir"};

    VXReverbFilter_1in_1out();
    ~VXReverbFilter_1in_1out() override;

    const char* NotReadyReason() override;
    void Reset() override;

    void Step() noexcept { SetOutputSample(0, m_Filter.Step(GetInputSample(0))); }

    void StepChunk(int frames) noexcept
    {
        const InputRun run = InputRunOver(frames);
        if (run.base != nullptr)
            m_Filter.StepChunk(run.base, run.stride, GetOutputData(), 1, frames);
        else
            m_Filter.StepChunk(GetInputPointers(), 1, GetOutputData(), 1, frames);
    }

    // left.StepChunk(frames) and right.StepChunk(frames), the two filters side by side; Lanes = 4
    // only in code built for AVX2.
    template <int Lanes = 2>
    static void StepChunkPair(VXReverbFilter_1in_1out& left, VXReverbFilter_1in_1out& right,
                              int frames) noexcept
    {
        const InputRun l = left.InputRunOver(frames), r = right.InputRunOver(frames);
        if (l.base == nullptr || r.base == nullptr)
        {
            left.StepChunk(frames);
            right.StepChunk(frames);
            return;
        }
        vx::dsp::DampingFilter::StepChunkPair<Lanes>(left.m_Filter, right.m_Filter, l.base, l.stride, r.base,
                                                     r.stride, left.GetOutputData(), 1, right.GetOutputData(),
                                                     1, frames);
    }

    void SetCoefficient(DataParmEntry* entry, VXData* value);

    const vx::dsp::DampingFilter& GetFilter() const noexcept { return m_Filter; }

private:
    // The input as a run over the frames a chunk steps: over the whole call where it is one (at
    // the host rate, no test of the chunk's length), else over the first `frames` frames (a
    // filter at half its source's rate steps half the frames its call holds).
    InputRun InputRunOver(int frames) const noexcept
    {
        const InputRun run = GetInputRun(0);
        return run.base != nullptr ? run : GetInputRun(0, frames);
    }

    vx::dsp::DampingFilter m_Filter;
    double* m_pBindings[vx::dsp::DampingFilter::kCount] = {};
};
