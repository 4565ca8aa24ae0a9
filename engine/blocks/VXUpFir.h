// VXUpFir_2in_2out: polyphase FIR interpolator by an integer rate R. It runs at the output rate,
// takes a new input sample every R-th frame and computes every frame from the phase of the filter
// (given at the output rate) that belongs to it. Its taps are kept zero-padded to a multiple of R,
// and a new rate restarts the phase.
//
// Threads: constructor and handlers on the controlling thread, or on the audio thread between two
// chunks; Step on the audio thread, allocation-free.
#pragma once

#include "engine/AlgoBase.h"
#include "engine/blocks/FirConverters.h"

#include <cstdint>

class VXUpFir_2in_2out : public AlgoBase
{
public:
    static constexpr const char* kVersion = "UpFir, version 2008-03-31.";
    static constexpr const char* kRateNotSet = "The UpsamplingRate has not been set.";
    static constexpr const char* kTapsNotSet = "The filter-coefficients have not been set.";
    static constexpr const char* kTooFewTaps =
        "The the length of the filter-coefficients must be at least the upsampling-rate.";
    static constexpr const char* kBadRate = "UpsamplingRate must be an integer >= 1.";
    static constexpr const char* kAllocationFailed = "UpFir: Memory allocation failed!";

    VXUpFir_2in_2out();
    ~VXUpFir_2in_2out() override;

    const char* NotReadyReason() override;
    void Reset() override;

    void Step() noexcept
    {
        if (!m_Fir.HasFilter())
        {
            for (int32_t c = 0; c < m_nChannels; ++c)
                SetOutputSample(c, 0.0);
            return;
        }
        if (m_Fir.TakesInput())
        {
            m_Fir.StartInput();
            for (int32_t c = 0; c < m_nChannels; ++c)
                m_Fir.Write(c, GetInputSample(c));
        }
        for (int32_t c = 0; c < m_nChannels; ++c)
            SetOutputSample(c, m_Fir.Compute(c));
        m_Fir.Advance();
    }

    void StepChunk(int frames) noexcept { StepChunkWide<2>(frames); }
    // The same, with the two-channel kernel's windows summed in pairs (Lanes = 2) or, in code built
    // for AVX2, in quads (Lanes = 4).
    template <int Lanes> void StepChunkWide(int frames) noexcept
    {
        double* out = GetOutputData();
        const int32_t channels = m_nChannels;
        if (!m_Fir.HasFilter())
        {
            for (int32_t k = 0; k < frames * channels; ++k)
                out[k] = 0.0;
        }
        else if (m_Fir.CanRunPairChunk(frames))
        {
            const vx::dsp::PairInput in = vx::dsp::PairInput::Of(*this);
            m_Fir.RunPairChunk<Lanes>(in, frames, out);
        }
        else
        {
            const double* const* in = GetInputPointers();
            for (int f = 0; f < frames; ++f, in += channels, out += channels)
            {
                if (m_Fir.TakesInput())
                {
                    m_Fir.StartInput();
                    for (int32_t c = 0; c < channels; ++c)
                        m_Fir.Write(c, *in[c]);
                }
                if (channels == 2)
                    m_Fir.ComputePair(out[0], out[1]);
                else
                    for (int32_t c = 0; c < channels; ++c)
                        out[c] = m_Fir.Compute(c);
                m_Fir.Advance();
            }
        }
        SetCurrentFrame(frames - 1);
    }

    void SetCoefficients(DataParmEntry* entry, VXData* value);
    void SetUpsamplingRate(DataParmEntry* entry, VXData* value);

    const vx::dsp::FirInterpolator& GetFir() const noexcept { return m_Fir; }

private:
    int32_t m_nChannels;
    vx::dsp::FirInterpolator m_Fir;
};
