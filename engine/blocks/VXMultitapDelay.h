// VXMultitapDelay_3in_3out and VXMultitapDelay_2in_2out: one delay line whose tap delays arrive as
// audio. Input 0 is the audio, input t (1..taps) the delay of tap t in seconds, one value per
// frame; output 0 is input 0 unchanged, output t is tap t, read "Nearest" (rounded half up) or
// "Linear". The two classes are the same code with different channel counts.
//
// "MaxDelayTime" (seconds, > 0) sizes the power-of-two line once the sample rate is known and
// again after every rate change, keeping the newest samples. "InterpolationMethod" is "Nearest"
// or "Linear" (the default).
//
// Threads: constructor and handlers on the controlling thread, or on the audio thread between two
// chunks; Step on the audio thread, allocation-free.
#pragma once

#include "engine/AlgoBase.h"
#include "engine/blocks/CircularBuffer.h"

#include <cstdint>

class VXMultitapDelayBase : public AlgoBase
{
public:
    static constexpr const char* kVersion = "MultitapDelay, version 2008-04-14.";
    static constexpr const char* kTooManyOutputs =
        "The number of output channels must be at most the number of taps plus one.";
    static constexpr const char* kNotSized = "MaxDelayTime must be set first.";
    static constexpr const char* kBadMaxDelay = "MaxDelayTime must be a positive duration in seconds.";
    static constexpr const char* kBadMethod = "Unknown/unimplemented interpolation method";

    enum class Interpolation : int32_t
    {
        Nearest = 0,
        Linear = 1,
    };

    const char* NotReadyReason() override;
    void Reset() override;
    void SampleRateChanged(DataParmEntry* entry, VXData* value) override;

    void Step() noexcept
    {
        const double x = GetInputSample(0);
        SetOutputSample(0, x);
        if (!m_Line.HasStorage())
        {
            for (int32_t t = 1; t <= m_nTaps; ++t)
                SetOutputSample(t, 0.0);
            return;
        }
        m_Line.PushPow2(x);
        for (int32_t t = 1; t <= m_nTaps; ++t)
        {
            const double v = GetInputSample(t) * m_dRateFactor;
            SetOutputSample(t, m_Method == Interpolation::Nearest ? vx::dsp::ReadTapNearest(m_Line, v)
                                                                  : vx::dsp::ReadTapLinear(m_Line, v));
        }
    }

    // Frames 0 .. frames - 1 at once, with the results of that many Step calls.
    void StepChunk(int frames) noexcept;

    void SetMaxDelayTime(DataParmEntry* entry, VXData* value);
    void SetInterpolationMethod(DataParmEntry* entry, VXData* value);

    Interpolation GetInterpolation() const noexcept { return m_Method; }
    int32_t GetTapCount() const noexcept { return m_nTaps; }
    const vx::dsp::CircularBuffer& GetLine() const noexcept { return m_Line; }

protected:
    VXMultitapDelayBase();
    ~VXMultitapDelayBase() override;

private:
    // Taps is the tap count of a block with Taps + 1 inputs and outputs, or 0 for counts known only
    // at run time.
    template <Interpolation Method, int32_t Taps> void StepTaps(int frames) noexcept;
    template <Interpolation Method> void StepTaps(int frames) noexcept;
    // StepTaps for taps whose inputs hold one value over the chunk (the parameter-fed taps):
    // their offsets and weights are worked out once. False, with nothing done, otherwise.
    template <Interpolation Method, int32_t Taps> bool StepFixedTaps(int frames) noexcept;

    Interpolation m_Method = Interpolation::Linear;
    int32_t m_nTaps;
    double m_dRateFactor = 0.0; // minus the sample rate
    double* m_pMaxDelayTime = nullptr;
    vx::dsp::CircularBuffer m_Line;
};

class VXMultitapDelay_3in_3out : public VXMultitapDelayBase
{
};

class VXMultitapDelay_2in_2out : public VXMultitapDelayBase
{
};
