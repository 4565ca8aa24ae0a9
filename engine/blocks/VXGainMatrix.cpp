/*
 * Sets up one glider per matrix element, fills them from "Matrix" and chooses how a chunk is
 * mixed. MakePlan stores that choice in m_Plan, which PlanFor reuses until the frame count or the
 * input layout version changes; RunKernel then dispatches on its kernel number. StepFrames and
 * StepFramesOf are the paths that need no evenly spaced inputs.
 */
#include "engine/blocks/VXGainMatrix.h"

#include "engine/blocks/BlockTexts.h"
#include "engine/blocks/DspSupport.h"

using namespace vx::blocks;

VXGainMatrixBase::VXGainMatrixBase() : AlgoBase(1, 256, 1, 256, kVersion)
{
    RegisterDataParm("Matrix", VX_HANDLER(VXGainMatrixBase, SetMatrix));
    m_nInputs = GetNumInputs();
    m_nOutputs = GetNumOutputs();
    const auto count = static_cast<std::size_t>(m_nInputs) * static_cast<std::size_t>(m_nOutputs);
    m_pGliders = vx::dsp::AllocateArray<Glider>(count, kAllocationFailed);
    for (std::size_t k = 0; k < count; ++k)
        m_pGliders[k].SetTarget(0.0, 1);
    // The first glider stands for the whole group: it alone is registered by name, and the others
    // take it as their master.
    RegisterGlider(kGliderName, &m_pGliders[0]);
    for (std::size_t k = 1; k < count; ++k)
        m_pGliders[k].SetGroupMaster(&m_pGliders[0]);
}

VXGainMatrixBase::~VXGainMatrixBase() = default;

const char* VXGainMatrixBase::NotReadyReason()
{
    return nullptr;
}

void VXGainMatrixBase::StepFrames(int frames) noexcept
{
    for (int f = 0; f < frames; ++f)
    {
        // Step reads and writes at the current frame, so the frame has to be set first.
        SetCurrentFrame(f);
        Step();
    }
}

void VXGainMatrixBase::MakePlan(int frames) noexcept
{
    MixPlan plan;
    plan.frames = frames;
    plan.inputVersion = GetInputLayoutVersion();
    plan.kernel = Kernels::kGeneral;
    // This bound also keeps i inside the plan's arrays, which hold three inputs. Other shapes stay
    // with kGeneral.
    if (m_nOutputs == 1 && (m_nInputs == 2 || m_nInputs == 3))
    {
        // Inputs read as runs over the frames stepped: a block at half its source's rate steps
        // half the frames its call holds, and those still lie evenly spaced.
        unsigned contiguous = 0;
        bool runs = true;
        for (int i = 0; i < m_nInputs; ++i)
        {
            const InputRun run = GetInputRun(i, frames);
            runs = runs && run.base != nullptr;
            plan.base[i] = run.base;
            plan.stride[i] = run.stride;
            if (run.stride == 1)
                contiguous |= 1u << i;
        }
        // The run kernels number 4 to 7 for two inputs and 8 to 15 for three, clear of the pointer
        // kernels. Three inputs with strides 1, 2, 1 give contiguous = 5 and kernel 8 | 5 = 13.
        // One input without a run sends the whole chunk through the pointers.
        plan.kernel = runs             ? Kernels::RunsKernel(m_nInputs, contiguous)
                      : m_nInputs == 2 ? Kernels::kPointers2
                                       : Kernels::kPointers3;
        // A fixed kernel replaces the run kernel only if the input count and every stride match
        // its built-in spacing.
        for (int k = 0; runs && k < Kernels::kFixedCount; ++k)
        {
            bool fits = Kernels::kFixedSpacings[k].inputs == m_nInputs;
            for (int i = 0; fits && i < m_nInputs; ++i)
                fits = plan.stride[i] == vx::dsp::SpacingOf(Kernels::kFixedSpacings[k].spacing, i);
            if (fits)
                plan.kernel = Kernels::kFixed + k;
        }
    }
    m_Plan = plan;
}

template <int I, int O> void VXGainMatrixBase::StepFramesOf(int frames) noexcept
{
    double gains[I * O];
    for (int k = 0; k < I * O; ++k)
        gains[k] = m_pGliders[k].GetValue();
    vx::dsp::MixChunk<I, O>(GetInputPointers(), gains, GetOutputData(), frames);
}

// RunKernel calls these two from the header while the template's body is here, so other
// translation units need them instantiated.
template void VXGainMatrixBase::StepFramesOf<2, 1>(int frames) noexcept;
template void VXGainMatrixBase::StepFramesOf<3, 1>(int frames) noexcept;

void VXGainMatrixBase::SetMatrix(DataParmEntry*, VXData* value)
{
    // All checks come before the first target, so a refused matrix leaves every gain as it was.
    if (value->GetType() != VXData::REAL)
        throw kDataTypeMismatch;
    const auto& dims = value->GetDims();
    if (const char* error = vx::dsp::CheckGainMatrixShape(dims, m_nInputs, m_nOutputs))
        throw error;
    if (!AllFinite(*value))
        throw kNotFinite;
    const double* v = value->GetRealArray();
    for (int32_t o = 0; o < m_nOutputs; ++o)
        for (int32_t i = 0; i < m_nInputs; ++i)
        {
            // Gliders lie output by output: with three inputs, output 1 and input 2 use glider 1 x
            // 3 + 2 = 5. The value's own element order is left to GainElementIndex.
            Glider& g = m_pGliders[o * m_nInputs + i];
            g.SetTarget(v[vx::dsp::GainElementIndex(dims.size(), m_nInputs, m_nOutputs, o, i)],
                        g.IsRegistered() ? 0 : 1);
        }
}
