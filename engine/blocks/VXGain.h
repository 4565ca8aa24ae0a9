// VXGain_4in_4out: multiplies every channel by one gain, given in dB by "GainDb" (-120..120) and
// smoothed by the glider "GainFactor" (Linear over 0.1 s once the block has a sample rate; a value
// given before that takes effect at once). The gain is 0.0 until "GainDb" arrives.
//
// Threads: constructor and handlers on the controlling thread, or on the audio thread between two
// chunks; Step on the audio thread, allocation-free.
#pragma once

#include "engine/AlgoBase.h"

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

    // The gain only moves between chunks (its glider is stepped by the process entry).
    void StepChunk(int frames) noexcept
    {
        const double f = m_GainFactor.GetValue();
        const int32_t channels = GetNumOutputs();
        const double* const* in = GetInputPointers();
        double* out = GetOutputData();
        if (channels == 4)
            for (int n = 0; n < frames; ++n, in += 4, out += 4)
            {
                out[0] = f * *in[0];
                out[1] = f * *in[1];
                out[2] = f * *in[2];
                out[3] = f * *in[3];
            }
        else
            for (int n = 0; n < frames; ++n, in += channels, out += channels)
                for (int32_t c = 0; c < channels; ++c)
                    out[c] = f * *in[c];
        SetCurrentFrame(frames - 1);
    }

    void SetGainDb(DataParmEntry* entry, VXData* value);

    const Glider& GetGainFactor() const noexcept { return m_GainFactor; }

private:
    double* m_pGainDb = nullptr;
    Glider m_GainFactor;
};
