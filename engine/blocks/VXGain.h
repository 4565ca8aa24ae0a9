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

    void SetGainDb(DataParmEntry* entry, VXData* value);

    const Glider& GetGainFactor() const noexcept { return m_GainFactor; }

private:
    double* m_pGainDb = nullptr;
    Glider m_GainFactor;
};
