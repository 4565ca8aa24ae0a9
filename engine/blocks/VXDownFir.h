// VXDownFir_2in_2out: FIR filter and decimator by an integer rate R. It runs at the rate of its
// input and computes an output per channel only on the input frames congruent to "StartPhase"
// modulo R (counted from the stream start), holding it until the next; a block at 1/R of the rate
// reads exactly the decimated samples. "Mode" "Normal" sums the weighted window, "Max" takes its
// largest weighted sample.
//
// Threads: constructor and handlers on the controlling thread, or on the audio thread between two
// chunks; Step on the audio thread, allocation-free.
#pragma once

#include "engine/AlgoBase.h"
#include "engine/blocks/FirConverters.h"

#include <cstdint>

class VXDownFir_2in_2out : public AlgoBase
{
public:
    static constexpr const char* kVersion = "DownFir, version 2009-04-20.";
    static constexpr const char* kRateNotSet = "The DownsamplingRate has not been set.";
    static constexpr const char* kTapsNotSet = "The filter-coefficients have not been set.";
    static constexpr const char* kBadRate = "DownsamplingRate must be a positive integer (1 is allowed)";
    static constexpr const char* kUnknownMode = "Unknown mode.";
    static constexpr const char* kAllocationFailed = "DownFir: Memory allocation failed!";

    VXDownFir_2in_2out();
    ~VXDownFir_2in_2out() override;

    const char* NotReadyReason() override;
    // Restarts the phase from "StartPhase" and clears the history, so a restarted stream never
    // replays audio from before the stop.
    void Reset() override;

    void Step() noexcept
    {
        if (!m_Fir.IsReady())
            return;
        for (int32_t c = 0; c < m_nChannels; ++c)
            m_Fir.Write(c, GetInputSample(c));
        if (m_Fir.OutputDue())
            for (int32_t c = 0; c < m_nChannels; ++c)
                PutOutputSample(c, m_Fir.Compute(c));
        m_Fir.Advance();
    }

    void StepChunk(int frames) noexcept { StepChunkWide<2>(frames); }
    // The same, with the two-channel kernel's windows summed in pairs (Lanes = 2) or, in code built
    // for AVX2, in quads (Lanes = 4).
    template <int Lanes> void StepChunkWide(int frames) noexcept
    {
        if (m_Fir.IsReady())
        {
            if (m_Fir.CanRunPairChunk(frames))
                StepTwoChannels<Lanes>(frames);
            else
            {
                const int32_t channels = m_nChannels;
                const double* const* in = GetInputPointers();
                for (int f = 0; f < frames; ++f, in += channels)
                {
                    for (int32_t c = 0; c < channels; ++c)
                        m_Fir.Write(c, *in[c]);
                    if (m_Fir.OutputDue())
                    {
                        SetCurrentFrame(f);
                        for (int32_t c = 0; c < channels; ++c)
                            PutOutputSample(c, m_Fir.Compute(c));
                    }
                    m_Fir.Advance();
                }
            }
        }
        SetCurrentFrame(frames - 1);
    }

    void SetCoefficients(DataParmEntry* entry, VXData* value);
    void SetDownsamplingRate(DataParmEntry* entry, VXData* value);
    void SetMode(DataParmEntry* entry, VXData* value);

    const vx::dsp::FirDecimator& GetFir() const noexcept { return m_Fir; }

private:
    // Two channels, "Normal": the outputs of a chunk are written directly, each due frame's
    // value held on the frames up to the next one, as PutOutputSample does; only the first due
    // frame goes through PutOutputSample (for the hold from the previous chunk), and the last is
    // recorded as written.
    template <int Lanes> void StepTwoChannels(int frames) noexcept
    {
        const vx::dsp::PairInput in = vx::dsp::PairInput::Of(*this);
        if (m_Fir.PassesEveryFrame())
        {
            // Every frame written: nothing is held.
            m_Fir.RunPassChunk<Lanes>(in, frames, GetOutputData());
            NoteOutputWritten(0, frames - 1);
            NoteOutputWritten(1, frames - 1);
            return;
        }
        // The first due frame's write also fills the frames held since the previous chunk; it
        // comes first, as that fill may reach frames of this chunk, and the kernel then writes
        // the value itself.
        const int first = m_Fir.FramesToNextOutput();
        if (first < frames)
        {
            SetCurrentFrame(first);
            PutOutputSample(0, 0.0);
            PutOutputSample(1, 0.0);
        }
        double* out = GetOutputData();
        const int32_t count = m_Fir.RunPairChunk<Lanes>(in, frames, out);
        if (count == 0)
            return;
        const int rate = m_Fir.GetRate();
        const int lastDue = first + rate * (count - 1);
        if (rate == 2)
            for (int f = first; f < lastDue; f += 2)
                vx::dsp::DoublePair::Load(out + 2 * f).Store(out + 2 * f + 2);
        else
            for (int f = first; f < lastDue; f += rate)
            {
                const vx::dsp::DoublePair held = vx::dsp::DoublePair::Load(out + 2 * f);
                for (int h = f + 1; h < f + rate; ++h)
                    held.Store(out + 2 * h);
            }
        NoteOutputWritten(0, lastDue);
        NoteOutputWritten(1, lastDue);
    }

    int32_t m_nChannels;
    vx::dsp::FirDecimator m_Fir;
    double* m_pStartPhase = nullptr;
};
