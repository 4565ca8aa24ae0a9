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

    void SetCoefficients(DataParmEntry* entry, VXData* value);
    void SetDownsamplingRate(DataParmEntry* entry, VXData* value);
    void SetMode(DataParmEntry* entry, VXData* value);

    const vx::dsp::FirDecimator& GetFir() const noexcept { return m_Fir; }

private:
    int32_t m_nChannels;
    vx::dsp::FirDecimator m_Fir;
    double* m_pStartPhase = nullptr;
};
