// VXGain_4in_4out: multiplies every channel by one gain, given in dB by "GainDb" (-120..120) and
// smoothed by the glider "GainFactor" (Linear over 0.1 s once the block has a sample rate; a value
// given before that takes effect at once). The gain is 0.0 until "GainDb" arrives.
//
// Threads: constructor and handlers on the controlling thread, or on the audio thread between two
// chunks; Step on the audio thread, allocation-free.
#pragma once

#include "engine/AlgoBase.h"
#include "engine/blocks/DoublePair.h"

#include <cstdint>

class VXGain_4in_4out : public AlgoBase
{
public:
    static constexpr const char* kVersion = "Gain, version 2008-09-15.";
    static constexpr const char* kGliderName = "GainFactor";
    static constexpr const char* kNotFinite = "GainDb must be a finite number.";

    VXGain_4in_4out();
    ~VXGain_4in_4out() override;

    const char* NotReadyReason() override;

    void Step() noexcept
    {
        const double f = m_GainFactor.GetValue();
        const int32_t channels = GetNumOutputs();
        for (int32_t c = 0; c < channels; ++c)
            SetOutputSample(c, f * GetInputSample(c));
    }

    // The gain only moves between chunks (its glider is stepped by the process entry). Four
    // channels from evenly spaced inputs go two channels to a pair; the rest frame by frame.
    [[gnu::always_inline]] inline void StepChunk(int frames) noexcept
    {
        if (GetNumOutputs() == 4)
        {
            const InputRun r0 = GetInputRun(0), r1 = GetInputRun(1), r2 = GetInputRun(2), r3 = GetInputRun(3);
            if (r0.base && r1.base && r2.base && r3.base)
            {
                const vx::dsp::DoublePair g = vx::dsp::DoublePair::Same(m_GainFactor.GetValue());
                const double *p0 = r0.base, *p1 = r1.base, *p2 = r2.base, *p3 = r3.base;
                double* out = GetOutputData();
                if (r0.stride == 1 && r1.stride == 1 && r2.stride == 1 && r3.stride == 1)
                    for (int n = 0; n < frames; ++n)
                    {
                        (g * vx::dsp::DoublePair::Of(p0[n], p1[n])).Store(out + 4 * n);
                        (g * vx::dsp::DoublePair::Of(p2[n], p3[n])).Store(out + 4 * n + 2);
                    }
                else
                    for (int n = 0; n < frames; ++n, out += 4)
                    {
                        (g * vx::dsp::DoublePair::Of(*p0, *p1)).Store(out);
                        (g * vx::dsp::DoublePair::Of(*p2, *p3)).Store(out + 2);
                        p0 += r0.stride;
                        p1 += r1.stride;
                        p2 += r2.stride;
                        p3 += r3.stride;
                    }
                SetCurrentFrame(frames - 1);
                return;
            }
        }
        StepFrames(frames);
    }

    void SetGainDb(DataParmEntry* entry, VXData* value);

    const Glider& GetGainFactor() const noexcept { return m_GainFactor; }

private:
    void StepFrames(int frames) noexcept;

    double* m_pGainDb = nullptr;
    Glider m_GainFactor;
};
