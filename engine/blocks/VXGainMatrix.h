// VXGainMatrix_3in_1out and VXGainMatrix_2in_1out: mix the input channels into the output channels
// through a matrix of gains, one glider per element (group "GainMatrixGlider"); the gain from input
// i to output o is glider o x inputs + i. The two classes are the same code with different channel
// counts. Until "Matrix" arrives every gain is 0.0.
//
// "Matrix" is a REAL [outputs, inputs] value (first index fastest), or for mono input or output a
// vector in glider order.
//
// Threads: constructor and handlers on the controlling thread, or on the audio thread between two
// chunks; Step on the audio thread, allocation-free.
#pragma once

#include "engine/AlgoBase.h"
#include "engine/blocks/GainMatrixLayout.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class VXGainMatrixBase : public AlgoBase
{
public:
    static constexpr const char* kVersion = "GainMatrix, version 2008-07-17.";
    static constexpr const char* kGliderName = "GainMatrixGlider";
    static constexpr const char* kNotFinite = "Matrix elements must be finite numbers.";
    static constexpr const char* kAllocationFailed = "GainMatrix: Memory allocation failed!";

    const char* NotReadyReason() override;

    void Step() noexcept
    {
        const Glider* g = m_pGliders.get();
        vx::dsp::MixFrame(
            m_nInputs, m_nOutputs, [this](int32_t i) { return GetInputSample(i); },
            [g](int32_t k) { return g[k].GetValue(); },
            [this](int32_t o, double y) { SetOutputSample(o, y); });
    }

    // The gains only move between chunks (the gliders are stepped by the process entry), so a
    // chunk mixes with them read once. Inline into the graph's schedule, so that the chunk
    // length is known to the mixing loops there; Lanes frames side by side (4 in code built for
    // AVX2).
    [[gnu::always_inline]] inline void StepChunk(int frames) noexcept { StepChunkWide<2>(frames); }

    template <int Lanes> [[gnu::always_inline]] inline void StepChunkWide(int frames) noexcept
    {
        if (m_nInputs == 2 && m_nOutputs == 1)
            StepChunkOf<2, 1, Lanes>(frames);
        else if (m_nInputs == 3 && m_nOutputs == 1)
            StepChunkOf<3, 1, Lanes>(frames);
        else
            StepFrames(frames);
        SetCurrentFrame(frames - 1);
    }

    // Exactly left.StepChunk(frames) then right.StepChunk(frames), in one call: each mix already
    // runs its frames side by side, so the two share no kernel.
    template <int Lanes = 2>
    [[gnu::always_inline]] static inline void StepChunkPair(VXGainMatrixBase& left, VXGainMatrixBase& right,
                                                            int frames) noexcept
    {
        left.StepChunkWide<Lanes>(frames);
        right.StepChunkWide<Lanes>(frames);
    }

    void SetMatrix(DataParmEntry* entry, VXData* value);

    // Glider of the gain from input i to output o.
    const Glider& GetGainGlider(int32_t o, int32_t i) const noexcept { return m_pGliders[o * m_nInputs + i]; }

protected:
    VXGainMatrixBase();
    ~VXGainMatrixBase() override;

private:
    // Other shapes frame by frame, and inputs that are not evenly spaced through their pointers.
    void StepFrames(int frames) noexcept;
    template <int I, int O> void StepFramesOf(int frames) noexcept;

    // Inputs read as runs over the frames stepped: a block at half its source's rate steps half
    // the frames its call holds, and those still lie evenly spaced.
    template <int I, int O, int Lanes> [[gnu::always_inline]] inline void StepChunkOf(int frames) noexcept
    {
        double gains[I * O];
        for (int k = 0; k < I * O; ++k)
            gains[k] = m_pGliders[k].GetValue();
        const double* base[I];
        std::ptrdiff_t stride[I];
        bool strided = true;
        for (int i = 0; i < I; ++i)
        {
            const InputRun run = GetInputRun(i, frames);
            base[i] = run.base;
            stride[i] = run.stride;
            strided = strided && run.base != nullptr;
        }
        if (strided)
            vx::dsp::MixChunkStrided<I, O, Lanes>(base, stride, gains, GetOutputData(), frames);
        else
            StepFramesOf<I, O>(frames);
    }

    std::unique_ptr<Glider[]> m_pGliders;
    int32_t m_nInputs;
    int32_t m_nOutputs;
};

class VXGainMatrix_3in_1out : public VXGainMatrixBase
{
};

class VXGainMatrix_2in_1out : public VXGainMatrixBase
{
};
