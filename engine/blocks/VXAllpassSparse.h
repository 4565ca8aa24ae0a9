// VXAllpassSparse_1in_1out: the single-channel allpass (z^-d - G) / (1 - G z^-d), d = N x rate
// rounded to the nearest sample, in the "Ordinary" or "Alternative" computation form.
//
// "G" is a real scalar gain (any sign); "N" the delay in seconds, applied once the sample rate is
// known and again after each change (the line keeps its newest samples); "Function" the form.
//
// Threads: constructor and handlers on the controlling thread, or on the audio thread between two
// chunks; Step on the audio thread, allocation-free.
#pragma once

#include "engine/AlgoBase.h"
#include "engine/blocks/SparseAllpass.h"

#include <map>
#include <string>

class VXAllpassSparse_1in_1out : public AlgoBase
{
public:
    static constexpr const char* kVersion = "AllpassSparse, version 2009-02-09.";
    static constexpr const char* kGainNotSet = "The gain has not been set.";
    static constexpr const char* kDelayNotSet = "The delay time (i.e., filter order) has not been set.";
    static constexpr const char* kGainNotScalar = "Gain must be a scalar.";
    static constexpr const char* kGainNotFinite = "Gain must be a finite number.";
    static constexpr const char* kBadDelay = "The delay time must be a positive number.";
    static constexpr const char* kUnknownFunction = "Unknown Function selected. Not changed.";

    VXAllpassSparse_1in_1out();
    ~VXAllpassSparse_1in_1out() override;

    const char* NotReadyReason() override;
    void Reset() override;

    void Step() noexcept { SetOutputSample(0, m_Allpass.Step(GetInputSample(0))); }

    // Inline into the graph's schedule, so that its AVX2 build runs the kernel with AVX2.
    [[gnu::always_inline]] inline void StepChunk(int frames) noexcept { StepChunkWide<2>(frames); }
    // The same, four frames a step as two pairs (Lanes = 2) or, in code built for AVX2, one quad
    // (Lanes = 4).
    // The usual input, one sample after the other from a 16-byte boundary, is recognised once per
    // input layout.
    template <int Lanes> [[gnu::always_inline]] inline void StepChunkWide(int frames) noexcept
    {
        if (m_nContiguousLayout == GetInputLayoutVersion() || TakeContiguousInput()) [[likely]]
            m_Allpass.StepChunkContiguous<Lanes>(m_pContiguousIn, GetOutputData(), frames);
        else if (const InputRun run = GetInputRun(0); run.base)
            m_Allpass.StepChunkOutOfLine<Lanes>(run.base, run.stride, GetOutputData(), frames);
        else
            StepChunkFromPointers(frames);
    }

    // Exactly left.StepChunk(frames) then right.StepChunk(frames), in one call. The two lines
    // have lengths of their own and so wrap at frames of their own: each runs its own stretches.
    template <int Lanes = 2>
    [[gnu::always_inline]] static inline void
    StepChunkPair(VXAllpassSparse_1in_1out& left, VXAllpassSparse_1in_1out& right, int frames) noexcept
    {
        left.StepChunkWide<Lanes>(frames);
        right.StepChunkWide<Lanes>(frames);
    }

    void SetGain(DataParmEntry* entry, VXData* value);
    void SetDelay(DataParmEntry* entry, VXData* value);
    // Controlling thread: makes room for delays of up to `seconds` at the current sample rate,
    // so that a later "N" within it allocates nothing. Times the block would refuse are ignored.
    void ReserveDelayTime(double seconds);
    void SetFunction(DataParmEntry* entry, VXData* value);

    const vx::dsp::SparseAllpass& GetAllpass() const noexcept { return m_Allpass; }

private:
    // Inputs that are not evenly spaced (from a block at another rate): frame by frame.
    void StepChunkFromPointers(int frames) noexcept;
    // Whether the input runs one sample after the other from a 16-byte boundary; if so, keeps
    // its start for the current input layout.
    bool TakeContiguousInput() noexcept;

    bool m_bGainSet = false;
    double* m_pN = nullptr;
    VXData* m_pFunction = nullptr;
    vx::dsp::SparseAllpass m_Allpass;
    // The input's start, valid while the input layout version is m_nContiguousLayout. Versions
    // only grow, so one never taken matches no later layout.
    const double* m_pContiguousIn = nullptr;
    unsigned m_nContiguousLayout = ~0u;
    std::map<std::string, vx::dsp::AllpassForm> m_Forms;
};
