/*
 * Prepares the state that the header's inline per-frame code reads: the per-output arrays, the
 * table with its closing point, and the phase increment. Phases are counted in table points, not
 * cycles, so they depend on the table length. Installing a table restarts the phases but leaves
 * both increments alone, so after a change of length SetSampleRate and then SetFrequency must be
 * called again.
 */
#include "engine/blocks/TableOscillator.h"

#include <algorithm>
#include <utility>

namespace vx::dsp
{

void TableOscillator::Create(int32_t outputs, const char* failureText)
{
    const auto n = static_cast<std::size_t>(outputs);
    auto offset = AllocateArray<double>(n, failureText);
    auto amplitude = AllocateArray<double>(n, failureText);
    auto phase = AllocateArray<double>(n, failureText);
    auto startPhase = AllocateArray<double>(n, failureText);
    std::fill(amplitude.get(), amplitude.get() + n, 1.0);
    // No member changes until all four allocations have succeeded, so a throw leaves the
    // oscillator as it was.
    m_nOutputs = outputs;
    m_pOffset = std::move(offset);
    m_pAmplitude = std::move(amplitude);
    m_pPhase = std::move(phase);
    m_pStartPhase = std::move(startPhase);
}

void TableOscillator::SetSineTable(const char* failureText)
{
    auto table = AllocateArray<double>(kSineLength + 1, failureText);
    for (int32_t i = 0; i < kSineLength; ++i)
        table[i] = std::sin(6.283185307179586 * static_cast<double>(i) / static_cast<double>(kSineLength));
    InstallTable(std::move(table), kSineLength);
}

void TableOscillator::SetTable(const double* values, int32_t n, const char* failureText)
{
    auto table = AllocateArray<double>(static_cast<std::size_t>(n) + 1, failureText);
    std::copy(values, values + n, table.get());
    InstallTable(std::move(table), n);
}

void TableOscillator::InstallTable(std::unique_ptr<double[]> table, int32_t n) noexcept
{
    table[n] = table[0]; // the point after the last, for interpolation without a wrap test
    m_pTable = std::move(table);
    m_nLength = n;
    InitPhases();
}

void TableOscillator::SetSampleRate(double sampleRate) noexcept
{
    m_dIncrementPerHz = static_cast<double>(m_nLength) / sampleRate;
    if (!std::isfinite(m_dIncrementPerHz) || !(sampleRate > 0.0))
        m_dIncrementPerHz = 0.0;
}

void TableOscillator::SetFrequency(double freqHz) noexcept
{
    m_dIncrement = m_dIncrementPerHz * freqHz;
    // A negative increment could take a phase below 0, where Wrap does not correct it and Lookup's
    // truncation is no longer floor.
    if (!std::isfinite(m_dIncrement) || m_dIncrement < 0.0)
        m_dIncrement = 0.0;
}

double TableOscillator::FoldCycles(double p) noexcept
{
    if (!std::isfinite(p))
        return 0.0;
    if (!InRange(p, -64.0, 64.0))
    {
        p = std::fmod(p, 1.0); // exact, like the loop
        if (p < 0.0)
            p += 1.0;
    }
    while (p < 0.0)
        p += 1.0;
    // Also catches a tiny negative p: -1e-20 + 1.0 rounds to exactly 1.0, which becomes 0 here.
    while (p >= 1.0)
        p -= 1.0;
    return p;
}

void TableOscillator::InitPhases() noexcept
{
    const double length = static_cast<double>(m_nLength);
    for (int32_t i = 0; i < m_nOutputs; ++i)
    {
        // With 1024 points, a start phase of -0.75 folds to 0.25 and gives phase 256.
        double phase = length * FoldCycles(m_pStartPhase[i]);
        if (phase >= length) // L x p can round up to L for p just below 1
            phase -= length;
        m_pPhase[i] = phase;
    }
}

} // namespace vx::dsp
