// VXGain_4in_4out: multiplies every channel by one gain, given in dB by "GainDb" (-120..120) and
// smoothed by the glider "GainFactor" (Linear over 0.1 s once the block has a sample rate; a value
// given before that takes effect at once). The gain is 0.0 until "GainDb" arrives.
//
// Threads: constructor and handlers on the controlling thread, or on the audio thread between two
// chunks; Step on the audio thread, allocation-free.
#pragma once

#include "engine/AlgoBase.h"
#include "engine/blocks/DoublePair.h"
#include "engine/blocks/DoubleQuad.h"

#include <cstdint>

namespace vx::dsp
{
// out[4 x n + c] := gain x in_c[n] for the four channels c and frames 0 .. frames-1. Lanes = 4
// (for code built for AVX2): four frames of each channel scaled as a quad, the four quads then
// turned into four frames; else two channels of a frame to a pair.
template <int Lanes>
[[gnu::always_inline]] inline void ScaleContiguousFour(double gain, const double* in0, const double* in1,
                                                       const double* in2, const double* in3, double* out,
                                                       int frames) noexcept
{
    int n = 0;
    if constexpr (Lanes == 4)
    {
        const DoubleQuad g = DoubleQuad::Same(gain);
        for (; n + 4 <= frames; n += 4, out += 16)
        {
            const DoubleQuad::Lanes a = (g * DoubleQuad::Load(in0 + n)).v,
                                    b = (g * DoubleQuad::Load(in1 + n)).v,
                                    c = (g * DoubleQuad::Load(in2 + n)).v,
                                    d = (g * DoubleQuad::Load(in3 + n)).v;
            // {a0 b0 a2 b2}, {a1 b1 a3 b3}, and the same of c and d.
            const DoubleQuad::Lanes ab0 = __builtin_shufflevector(a, b, 0, 4, 2, 6);
            const DoubleQuad::Lanes ab1 = __builtin_shufflevector(a, b, 1, 5, 3, 7);
            const DoubleQuad::Lanes cd0 = __builtin_shufflevector(c, d, 0, 4, 2, 6);
            const DoubleQuad::Lanes cd1 = __builtin_shufflevector(c, d, 1, 5, 3, 7);
            DoubleQuad{__builtin_shufflevector(ab0, cd0, 0, 1, 4, 5)}.Store(out);
            DoubleQuad{__builtin_shufflevector(ab1, cd1, 0, 1, 4, 5)}.Store(out + 4);
            DoubleQuad{__builtin_shufflevector(ab0, cd0, 2, 3, 6, 7)}.Store(out + 8);
            DoubleQuad{__builtin_shufflevector(ab1, cd1, 2, 3, 6, 7)}.Store(out + 12);
        }
    }
    const DoublePair g = DoublePair::Same(gain);
    // Two frames a step, so that the loop's own count and test come once per eight samples.
    for (; n + 2 <= frames; n += 2, out += 8)
    {
        (g * DoublePair::Of(in0[n], in1[n])).Store(out);
        (g * DoublePair::Of(in2[n], in3[n])).Store(out + 2);
        (g * DoublePair::Of(in0[n + 1], in1[n + 1])).Store(out + 4);
        (g * DoublePair::Of(in2[n + 1], in3[n + 1])).Store(out + 6);
    }
    if (n < frames)
    {
        (g * DoublePair::Of(in0[n], in1[n])).Store(out);
        (g * DoublePair::Of(in2[n], in3[n])).Store(out + 2);
    }
}
} // namespace vx::dsp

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
    // channels from evenly spaced inputs go two channels to a pair, or, from contiguous inputs in
    // code built for AVX2 (Lanes = 4), four frames of each channel to a quad, turned into frames
    // for the interleaved output; the rest frame by frame.
    [[gnu::always_inline]] inline void StepChunk(int frames) noexcept { StepChunkWide<2>(frames); }

    template <int Lanes> [[gnu::always_inline]] inline void StepChunkWide(int frames) noexcept
    {
        if (GetNumOutputs() == 4)
        {
            const InputRun r0 = GetInputRun(0), r1 = GetInputRun(1), r2 = GetInputRun(2), r3 = GetInputRun(3);
            if (r0.base && r1.base && r2.base && r3.base)
            {
                const double gain = m_GainFactor.GetValue();
                const double *p0 = r0.base, *p1 = r1.base, *p2 = r2.base, *p3 = r3.base;
                double* out = GetOutputData();
                if (r0.stride == 1 && r1.stride == 1 && r2.stride == 1 && r3.stride == 1)
                    vx::dsp::ScaleContiguousFour<Lanes>(gain, p0, p1, p2, p3, out, frames);
                else
                {
                    const vx::dsp::DoublePair g = vx::dsp::DoublePair::Same(gain);
                    for (int n = 0; n < frames; ++n, out += 4)
                    {
                        (g * vx::dsp::DoublePair::Of(*p0, *p1)).Store(out);
                        (g * vx::dsp::DoublePair::Of(*p2, *p3)).Store(out + 2);
                        p0 += r0.stride;
                        p1 += r1.stride;
                        p2 += r2.stride;
                        p3 += r3.stride;
                    }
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
