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
#include <iterator>
#include <memory>

// The kernels a gain matrix's mixing plan chooses from (VXGainMatrixBase below).
namespace vx::dsp
{
struct MixKernels
{
    // Kernels: other shapes frame by frame; one output from two or three inputs through their
    // frame pointers; or from their runs, bit i of `contiguous` telling that input i's stride is 1.
    static constexpr int kGeneral = 0, kPointers2 = 2, kPointers3 = 3;
    static constexpr int RunsKernel(int inputs, unsigned contiguous) noexcept
    {
        return (1 << inputs) | static_cast<int>(contiguous);
    }
    // The spacings the reverb graphs give their matrices' inputs (samples of sources with two,
    // three or four outputs) have kernels of their own, kFixed + k, with the strides built in: the
    // loads then take fixed offsets instead of moving a pointer per input.
    struct FixedSpacing
    {
        int inputs;
        unsigned spacing; // as SpacingOf reads it
    };
    static constexpr int kFixed = 16;
    static constexpr FixedSpacing kFixedSpacings[] = {
        {2, 0x13}, {2, 0x22}, {3, 0x113}, {3, 0x244}, {3, 0x444}};
    static constexpr int kFixedCount = static_cast<int>(std::size(kFixedSpacings));
    // Bit k set where fixed kernel k takes two inputs.
    static constexpr unsigned kFixedTwoRuns = []
    {
        unsigned mask = 0;
        for (int k = 0; k < kFixedCount; ++k)
            if (kFixedSpacings[k].inputs == 2)
                mask |= 1u << k;
        return mask;
    }();
    // Whether the kernel mixes two inputs from their runs.
    static constexpr bool TakesTwoRuns(int kernel) noexcept
    {
        if (kernel >= kFixed && kernel < kFixed + kFixedCount)
            return ((kFixedTwoRuns >> (kernel - kFixed)) & 1u) != 0;
        return kernel >= RunsKernel(2, 0) && kernel <= RunsKernel(2, 3);
    }
};
// The pair step's swapped mixing has cases for the first two fixed kernels only.
static_assert(MixKernels::kFixedTwoRuns == 0b11);
} // namespace vx::dsp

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
    // chunk mixes with them read once. How the inputs are read (their runs and the kernel that
    // fits them) is kept in a plan, made again only when the frame count or the inputs change.
    // Inline into the graph's schedule, so that the chunk length is known to the mixing loops
    // there; Lanes frames side by side (4 in code built for AVX2).
    [[gnu::always_inline]] inline void StepChunk(int frames) noexcept { StepChunkWide<2>(frames); }

    template <int Lanes> [[gnu::always_inline]] inline void StepChunkWide(int frames) noexcept
    {
        RunKernel<Lanes>(PlanFor(frames).kernel, frames);
    }

    // Exactly left.StepChunk(frames) then right.StepChunk(frames), in one call. Two blocks of two
    // inputs that read the same runs the other way round (the graph's Inverter and SumDly) load
    // them once for both; any other two mix one after the other.
    template <int Lanes = 2>
    [[gnu::always_inline]] static inline void StepChunkPair(VXGainMatrixBase& left, VXGainMatrixBase& right,
                                                            int frames) noexcept
    {
        const MixPlan& a = left.PlanFor(frames);
        const MixPlan& b = right.PlanFor(frames);
        if (a.base[0] == b.base[1] && a.base[1] == b.base[0] && Kernels::TakesTwoRuns(a.kernel) &&
            Kernels::TakesTwoRuns(b.kernel) && a.stride[0] == b.stride[1] && a.stride[1] == b.stride[0])
        {
            switch (a.kernel)
            {
            case Kernels::RunsKernel(2, 0):
                MixSwappedPlanned<Lanes, vx::dsp::ContiguousSpacing(0)>(left, right, frames);
                break;
            case Kernels::RunsKernel(2, 1):
                MixSwappedPlanned<Lanes, vx::dsp::ContiguousSpacing(1)>(left, right, frames);
                break;
            case Kernels::RunsKernel(2, 2):
                MixSwappedPlanned<Lanes, vx::dsp::ContiguousSpacing(2)>(left, right, frames);
                break;
            case Kernels::RunsKernel(2, 3):
                MixSwappedPlanned<Lanes, vx::dsp::ContiguousSpacing(3)>(left, right, frames);
                break;
            case Kernels::kFixed + 0:
                MixSwappedPlanned<Lanes, Kernels::kFixedSpacings[0].spacing>(left, right, frames);
                break;
            default:
                MixSwappedPlanned<Lanes, Kernels::kFixedSpacings[1].spacing>(left, right, frames);
                break;
            }
            left.SetCurrentFrame(frames - 1);
            right.SetCurrentFrame(frames - 1);
            return;
        }
        left.RunKernel<Lanes>(a.kernel, frames);
        right.RunKernel<Lanes>(b.kernel, frames);
    }

    void SetMatrix(DataParmEntry* entry, VXData* value);

    // Glider of the gain from input i to output o.
    const Glider& GetGainGlider(int32_t o, int32_t i) const noexcept { return m_pGliders[o * m_nInputs + i]; }

protected:
    VXGainMatrixBase();
    ~VXGainMatrixBase() override;

private:
    using Kernels = vx::dsp::MixKernels;

    // How a chunk is mixed: the kernel, and for the run kernels the runs of the inputs (input i
    // of frame f at base[i][f x stride[i]]), taken for `frames` frames at input layout version
    // `inputVersion`.
    struct MixPlan
    {
        static constexpr int kMaxInputs = 3;
        const double* base[kMaxInputs] = {};
        std::ptrdiff_t stride[kMaxInputs] = {};
        int kernel = 0;
        int frames = -1;
        unsigned inputVersion = 0;
    };
    [[gnu::always_inline]] inline const MixPlan& PlanFor(int frames) noexcept
    {
        if (m_Plan.frames != frames || m_Plan.inputVersion != GetInputLayoutVersion()) [[unlikely]]
            MakePlan(frames);
        return m_Plan;
    }
    void MakePlan(int frames) noexcept;

    // The chunk through the plan's kernel (PlanFor has made the plan for `frames`).
    template <int Lanes> [[gnu::always_inline]] inline void RunKernel(int kernel, int frames) noexcept
    {
        switch (kernel)
        {
        case Kernels::RunsKernel(2, 0):
            MixPlanned<Lanes, 2, vx::dsp::ContiguousSpacing(0)>(frames);
            break;
        case Kernels::RunsKernel(2, 1):
            MixPlanned<Lanes, 2, vx::dsp::ContiguousSpacing(1)>(frames);
            break;
        case Kernels::RunsKernel(2, 2):
            MixPlanned<Lanes, 2, vx::dsp::ContiguousSpacing(2)>(frames);
            break;
        case Kernels::RunsKernel(2, 3):
            MixPlanned<Lanes, 2, vx::dsp::ContiguousSpacing(3)>(frames);
            break;
        case Kernels::RunsKernel(3, 0):
            MixPlanned<Lanes, 3, vx::dsp::ContiguousSpacing(0)>(frames);
            break;
        case Kernels::RunsKernel(3, 1):
            MixPlanned<Lanes, 3, vx::dsp::ContiguousSpacing(1)>(frames);
            break;
        case Kernels::RunsKernel(3, 2):
            MixPlanned<Lanes, 3, vx::dsp::ContiguousSpacing(2)>(frames);
            break;
        case Kernels::RunsKernel(3, 3):
            MixPlanned<Lanes, 3, vx::dsp::ContiguousSpacing(3)>(frames);
            break;
        case Kernels::RunsKernel(3, 4):
            MixPlanned<Lanes, 3, vx::dsp::ContiguousSpacing(4)>(frames);
            break;
        case Kernels::RunsKernel(3, 5):
            MixPlanned<Lanes, 3, vx::dsp::ContiguousSpacing(5)>(frames);
            break;
        case Kernels::RunsKernel(3, 6):
            MixPlanned<Lanes, 3, vx::dsp::ContiguousSpacing(6)>(frames);
            break;
        case Kernels::RunsKernel(3, 7):
            MixPlanned<Lanes, 3, vx::dsp::ContiguousSpacing(7)>(frames);
            break;
        case Kernels::kFixed + 0:
            MixPlanned<Lanes, Kernels::kFixedSpacings[0].inputs, Kernels::kFixedSpacings[0].spacing>(frames);
            break;
        case Kernels::kFixed + 1:
            MixPlanned<Lanes, Kernels::kFixedSpacings[1].inputs, Kernels::kFixedSpacings[1].spacing>(frames);
            break;
        case Kernels::kFixed + 2:
            MixPlanned<Lanes, Kernels::kFixedSpacings[2].inputs, Kernels::kFixedSpacings[2].spacing>(frames);
            break;
        case Kernels::kFixed + 3:
            MixPlanned<Lanes, Kernels::kFixedSpacings[3].inputs, Kernels::kFixedSpacings[3].spacing>(frames);
            break;
        case Kernels::kFixed + 4:
            MixPlanned<Lanes, Kernels::kFixedSpacings[4].inputs, Kernels::kFixedSpacings[4].spacing>(frames);
            break;
        case Kernels::kPointers2:
            StepFramesOf<2, 1>(frames);
            break;
        case Kernels::kPointers3:
            StepFramesOf<3, 1>(frames);
            break;
        default:
            StepFrames(frames);
            break;
        }
        SetCurrentFrame(frames - 1);
    }

    // The AVX2 build's four frames a quad gather spaced inputs in halves; where every input is
    // spaced by a stride taken at run time, two pairs cost less.
    template <int Lanes, unsigned Spacing> static constexpr int kRunLanes = Spacing == 0 ? 2 : Lanes;

    template <int Lanes, int I, unsigned Spacing>
    [[gnu::always_inline]] inline void MixPlanned(int frames) noexcept
    {
        double gains[I];
        for (int k = 0; k < I; ++k)
            gains[k] = m_pGliders[k].GetValue();
        vx::dsp::detail::MixRunsToOne<kRunLanes<Lanes, Spacing>, I, Spacing>(m_Plan.base, m_Plan.stride,
                                                                             gains, GetOutputData(), frames);
    }

    template <int Lanes, unsigned Spacing>
    [[gnu::always_inline]] static inline void MixSwappedPlanned(VXGainMatrixBase& left,
                                                                VXGainMatrixBase& right, int frames) noexcept
    {
        const double ga[2] = {left.m_pGliders[0].GetValue(), left.m_pGliders[1].GetValue()};
        const double gb[2] = {right.m_pGliders[0].GetValue(), right.m_pGliders[1].GetValue()};
        vx::dsp::detail::MixSwappedRuns<kRunLanes<Lanes, Spacing>, Spacing>(
            left.m_Plan.base, left.m_Plan.stride, ga, gb, left.GetOutputData(), right.GetOutputData(),
            frames);
    }

    // Other shapes frame by frame, and inputs that are not evenly spaced through their pointers.
    void StepFrames(int frames) noexcept;
    template <int I, int O> void StepFramesOf(int frames) noexcept;

    std::unique_ptr<Glider[]> m_pGliders;
    int32_t m_nInputs;
    int32_t m_nOutputs;
    MixPlan m_Plan;
};

class VXGainMatrix_3in_1out : public VXGainMatrixBase
{
};

class VXGainMatrix_2in_1out : public VXGainMatrixBase
{
};
