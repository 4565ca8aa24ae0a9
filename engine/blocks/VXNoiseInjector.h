// VXNoiseInjector_2in_2out: adds a small uniform pseudo-random noise and a constant to every
// channel: out = (n x NoiseGain + in) + NoiseOffs, n in [-0.5, 0.5). The channels draw successive
// values of one sequence, which restarts at every stream start, so the noise repeats exactly.
// In a reverb it keeps denormals out of the recursions.
//
// Threads: constructor and handlers on the controlling thread, or on the audio thread between two
// chunks; Step on the audio thread, allocation-free.
#pragma once

#include "engine/AlgoBase.h"
#include "engine/blocks/NoiseGenerator.h"

#include <cstdint>

class VXNoiseInjector_2in_2out : public AlgoBase
{
public:
    static constexpr const char* kVersion = "NoiseInjector, version 2008-03-03.";
    static constexpr const char* kNotFinite = "NoiseGain and NoiseOffs must be finite numbers.";

    VXNoiseInjector_2in_2out();
    ~VXNoiseInjector_2in_2out() override;

    const char* NotReadyReason() override;
    void Reset() override;

    void Step() noexcept
    {
        for (int32_t c = 0; c < m_nChannels; ++c)
            SetOutputSample(c, (m_Noise.Next() * m_dGain + GetInputSample(c)) + m_dOffset);
    }

    void StepChunk(int frames) noexcept
    {
        const int32_t channels = m_nChannels;
        const double gain = m_dGain;
        const double offset = m_dOffset;
        const double* const* in = GetInputPointers();
        double* out = GetOutputData();
        vx::dsp::NoiseGenerator noise = m_Noise;
        for (int f = 0; f < frames; ++f, in += channels, out += channels)
            for (int32_t c = 0; c < channels; ++c)
                out[c] = (noise.Next() * gain + *in[c]) + offset;
        m_Noise = noise;
        SetCurrentFrame(frames - 1);
    }

    void SetNoiseParameter(DataParmEntry* entry, VXData* value);

    double GetNoiseGain() const noexcept { return m_dGain; }
    double GetNoiseOffset() const noexcept { return m_dOffset; }

private:
    int32_t m_nChannels;
    vx::dsp::NoiseGenerator m_Noise;
    double m_dGain = 0.0;
    double m_dOffset = 0.0;
};
