// VXIirFilter_1in_1out: per channel a cascade of biquad sections (direct form I, a0 not used)
// whose coefficients are held in gliders of the group "IirCoefGlider".
//
// "Coefficients" is a REAL {6}, {B, 6} or {B, 6, C} value (first index fastest: all b0 first,
// then all b1, ...). The first accepted value fixes the channel count (it must match the block);
// a new section count rebuilds gliders and states. "FlushStates" (0 or 1, default 1) clears the
// states at every accepted coefficient set and at stream start.
//
// Threads: constructor and handlers on the controlling thread, or on the audio thread between two
// chunks; Step on the audio thread, allocation-free.
#pragma once

#include "engine/AlgoBase.h"
#include "engine/blocks/BiquadCascade.h"

#include <cstdint>
#include <memory>

class VXIirFilter_1in_1out : public AlgoBase
{
public:
    static constexpr const char* kVersion = "IirFilter, version 2008-08-18.";
    static constexpr const char* kGliderName = "IirCoefGlider";
    static constexpr const char* kNotSet = "The filter-coefficients have not been set.";
    static constexpr const char* kChannelsMismatch =
        "The number of channels of the block and in the coefficient matrix don't match.";
    static constexpr const char* kChannelsFixed =
        "The number of channels can not change (create a new block-instance instead).";
    static constexpr const char* kNotFinite = "Coefficients must be finite numbers.";
    static constexpr const char* kBadFlush = "FlushStates must be a boolean (0 or 1).";
    static constexpr const char* kAllocationFailed = "IirFilter: Memory allocation failed!";

    VXIirFilter_1in_1out();
    ~VXIirFilter_1in_1out() override;

    const char* NotReadyReason() override;
    void Reset() override;

private:
    // Coefficient k of section b of channel c, as coef(b, k), from the gliders.
    auto Coefficients(int32_t c) const noexcept
    {
        const Glider* g = m_pGliders.get() + vx::dsp::kBiquadCoefficients * c * m_nBiquads;
        return [g](int32_t b, int32_t k) { return g[vx::dsp::kBiquadCoefficients * b + k].GetValue(); };
    }

public:
    void Step() noexcept
    {
        const int32_t channels = GetNumInputs();
        if (!m_pGliders)
        {
            for (int32_t c = 0; c < channels; ++c)
                SetOutputSample(c, 0.0);
            return;
        }
        const int32_t stride = 2 * m_nBiquads + 2;
        for (int32_t c = 0; c < channels; ++c)
        {
            const double y = vx::dsp::BiquadCascadeStep(GetInputSample(c), m_pStates.get() + stride * c,
                                                        m_nBiquads, Coefficients(c));
            SetOutputSample(c, y);
        }
    }

    // Frames 0 .. frames - 1 at once, with the results of that many Step calls.
    void StepChunk(int frames) noexcept
    {
        const int32_t channels = GetNumInputs();
        double* const out = GetOutputData();
        if (!m_pGliders)
        {
            for (int32_t i = 0; i < frames * channels; ++i)
                out[i] = 0.0;
            return;
        }
        // The gliders move only between chunks, so every section reads its coefficients once.
        const double* const* in = GetInputPointers();
        const int32_t stride = 2 * m_nBiquads + 2;
        for (int32_t c = 0; c < channels; ++c)
        {
            const auto coef = Coefficients(c);
            double* const s = m_pStates.get() + stride * c;
            const InputRun run = GetInputRun(c);
            if (run.base != nullptr)
                vx::dsp::BiquadCascadeChunk([run](int32_t f) { return run.base[f * run.stride]; }, out + c,
                                            channels, frames, s, m_nBiquads, coef);
            else
                vx::dsp::BiquadCascadeChunk([in, c, channels](int32_t f) { return *in[f * channels + c]; },
                                            out + c, channels, frames, s, m_nBiquads, coef);
        }
    }

    // left.StepChunk(frames) and right.StepChunk(frames): two one-channel filters with the same
    // number of sections run side by side; any other two run one after the other. Lanes = 4 only
    // in code built for AVX2.
    template <int Lanes = 2>
    static void StepChunkPair(VXIirFilter_1in_1out& left, VXIirFilter_1in_1out& right, int frames) noexcept
    {
        const InputRun l = left.GetInputRun(0), r = right.GetInputRun(0);
        if (!left.m_pGliders || !right.m_pGliders || left.GetNumInputs() != 1 || right.GetNumInputs() != 1 ||
            left.m_nBiquads != right.m_nBiquads || l.base == nullptr || r.base == nullptr)
        {
            StepChunkEach(left, right, frames);
            return;
        }
        vx::dsp::BiquadCascadeChunkPair<Lanes>(l.base, l.stride, r.base, r.stride, left.GetOutputData(), 1,
                                               right.GetOutputData(), 1, frames, left.m_pStates.get(),
                                               right.m_pStates.get(), left.m_nBiquads, left.Coefficients(0),
                                               right.Coefficients(0));
    }

    void SetCoefficients(DataParmEntry* entry, VXData* value);
    void SetFlushStates(DataParmEntry* entry, VXData* value);

    int32_t GetBiquads() const noexcept { return m_nBiquads; }
    int32_t GetCoefficientChannels() const noexcept { return m_nCoefChannels; }
    // Glider of coefficient k of biquad b of channel c; null before the first coefficients.
    const Glider* GetCoefficientGlider(int32_t c, int32_t b, int32_t k) const noexcept
    {
        return m_pGliders ? &m_pGliders[vx::dsp::kBiquadCoefficients * (c * m_nBiquads + b) + k] : nullptr;
    }
    const double* GetStates() const noexcept { return m_pStates.get(); }

private:
    // The two one after the other, out of line: kept out of the pair step, whose kernel copies
    // inline everything they call, so that the rare case does not weigh on the common one.
    [[gnu::noinline]] static void StepChunkEach(VXIirFilter_1in_1out& left, VXIirFilter_1in_1out& right,
                                                int frames) noexcept
    {
        left.StepChunk(frames);
        right.StepChunk(frames);
    }
    bool FlushEnabled() const noexcept { return m_pFlushStates != nullptr && m_pFlushStates[0] != 0.0; }
    void ClearStates() noexcept;

    double* m_pFlushStates = nullptr;
    // Holds the glider name until the first coefficients make the real group, so that a
    // "GLD_IirCoefGlider" setting before them is taken (and then dropped with it) instead of
    // finding no glider.
    Glider m_Placeholder;
    std::unique_ptr<Glider[]> m_pGliders;
    std::unique_ptr<double[]> m_pStates;
    int32_t m_nBiquads = 0;
    int32_t m_nCoefChannels = -1;
};
