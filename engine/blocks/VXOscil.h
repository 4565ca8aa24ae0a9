// VXOscil_0in_2out: a table-lookup low-frequency oscillator. All outputs share one frequency;
// output i is (w x 0.5 + 0.5) x Ampl[i] + Offset[i] with w the interpolated table value, and
// starts at StartPhase[i] (in cycles). Optional inputs: input 0 is a sync signal (a rise from
// <= 0 to > 0 restarts every phase), input 1 a per-frame frequency in hertz (its magnitude).
//
// "Freq" (hertz, 0..20000) waits for the sample rate. "Waveform" is "Sine" (a 1024-point table)
// or "WaveTable" (the REAL vector "Wavetable"). A new "StartPhase" restarts every phase.
//
// Threads: constructor and handlers on the controlling thread, or on the audio thread between two
// chunks; Step on the audio thread, allocation-free.
#pragma once

#include "engine/AlgoBase.h"
#include "engine/blocks/TableOscillator.h"

#include <string>

class VXOscil_0in_2out : public AlgoBase
{
public:
    static constexpr const char* kVersion = "Oscil, version 2008-07-29.";
    static constexpr const char* kBadAmpl =
        "Illegal number of Amplitude values - must be a vector of length nOutputs.";
    static constexpr const char* kBadOffset =
        "Illegal number of offset values - must be a vector of length nOutputs.";
    static constexpr const char* kBadStartPhase =
        "Illegal value for StartPhase - must be a vector of length nOutputs.";
    static constexpr const char* kBadWavetable = "WaveTable parameter must be a real vector.";
    static constexpr const char* kUnknownWaveform = "Waveform not impl.";
    static constexpr const char* kAmplNotFinite = "Amplitude values must be finite numbers.";
    static constexpr const char* kOffsetNotFinite = "Offset values must be finite numbers.";
    static constexpr const char* kFreqNotFinite = "Freq must be a finite number.";
    static constexpr const char* kAllocationFailed = "Oscil: Memory allocation failed!";

    VXOscil_0in_2out();
    ~VXOscil_0in_2out() override;

    const char* NotReadyReason() override;
    void SampleRateChanged(DataParmEntry* entry, VXData* value) override;
    void Reset() override;

    void Step() noexcept
    {
        const int32_t inputs = GetNumInputs();
        if (inputs >= 1)
        {
            const double sync = GetInputSample(0);
            if (sync > 0.0 && m_dPrevSync <= 0.0)
                m_Osc.InitPhases();
            m_dPrevSync = sync;
        }
        if (inputs >= 2)
            m_Osc.SetFrequencyInput(GetInputSample(1));
        const int32_t outputs = m_Osc.GetOutputs();
        for (int32_t i = 0; i < outputs; ++i)
            SetOutputSample(i, m_Osc.Output(i));
        m_Osc.Advance();
    }

    void StepChunk(int frames) noexcept
    {
        if (GetNumInputs() == 0)
            m_Osc.Render(GetOutputData(), frames);
        else
            for (int f = 0; f < frames; ++f)
            {
                SetCurrentFrame(f);
                Step();
            }
        SetCurrentFrame(frames - 1);
    }

    // Exactly left.StepChunk(frames); right.StepChunk(frames). Two free-running oscillators
    // advance their phases side by side. Lanes = 4 only in code built for AVX2.
    template <int Lanes = 2>
    static void StepChunkPair(VXOscil_0in_2out& left, VXOscil_0in_2out& right, int frames) noexcept
    {
        if (left.GetNumInputs() != 0 || right.GetNumInputs() != 0)
        {
            left.StepChunk(frames);
            right.StepChunk(frames);
            return;
        }
        vx::dsp::TableOscillator::RenderPair<Lanes>(left.m_Osc, left.GetOutputData(), right.m_Osc,
                                                    right.GetOutputData(), frames);
        left.SetCurrentFrame(frames - 1);
        right.SetCurrentFrame(frames - 1);
    }

    void SetFreq(DataParmEntry* entry, VXData* value);
    void SetAmpl(DataParmEntry* entry, VXData* value);
    void SetOffset(DataParmEntry* entry, VXData* value);
    void SetStartPhase(DataParmEntry* entry, VXData* value);
    void SetWaveform(DataParmEntry* entry, VXData* value);

    const vx::dsp::TableOscillator& GetOscillator() const noexcept { return m_Osc; }

private:
    // The per-output vector of a handler: REAL with one element per output.
    bool IsPerOutputVector(const VXData& value) const;
    void UpdateIncrement() noexcept;
    static bool IsUsableTable(const VXData& table);

    double* m_pFreq = nullptr;
    VXData* m_pStartPhase = nullptr;
    std::string* m_pWaveform = nullptr;
    VXData* m_pWavetable = nullptr;
    vx::dsp::TableOscillator m_Osc;
    double m_dPrevSync = 0.0;
};
