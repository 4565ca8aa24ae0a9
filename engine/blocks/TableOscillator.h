// TableOscillator: a table-lookup oscillator with one shared phase increment and, per output, its
// own amplitude, offset and start phase. Output i is (w * 0.5 + 0.5) * amplitude[i] + offset[i],
// w being the linearly interpolated table value (in -1..1 for the sine table).
//
// Threads: Create and SetTable allocate (construction and parameter handlers only); the per-frame
// operations are noexcept and allocation-free.
#pragma once

#include "engine/blocks/DspSupport.h"

#include <cstdint>
#include <memory>

namespace vx::dsp
{

class TableOscillator
{
public:
    static constexpr int32_t kSineLength = 1024;

    TableOscillator() noexcept = default;
    TableOscillator(const TableOscillator&) = delete;
    TableOscillator& operator=(const TableOscillator&) = delete;
    TableOscillator(TableOscillator&&) noexcept = default;
    TableOscillator& operator=(TableOscillator&&) noexcept = default;

    // Makes the per-output arrays (amplitude 1, offset 0, start phase 0, phase 0); throws
    // failureText when memory is not available.
    void Create(int32_t outputs, const char* failureText);

    // Replaces the table: the 1024-point sine sin(2 pi i / 1024), or a copy of n values
    // (1 <= n <= kMaxSamples). The phases restart at the start phases. Throws failureText when
    // memory is not available, table unchanged.
    void SetSineTable(const char* failureText);
    void SetTable(const double* values, int32_t n, const char* failureText);

    int32_t GetOutputs() const noexcept { return m_nOutputs; }
    int32_t GetTableLength() const noexcept { return m_nLength; }
    const double* GetTable() const noexcept { return m_pTable.get(); }

    void SetAmplitude(int32_t i, double a) noexcept { m_pAmplitude[i] = a; }
    void SetOffset(int32_t i, double o) noexcept { m_pOffset[i] = o; }
    double GetPhase(int32_t i) const noexcept { return m_pPhase[i]; }
    void SetStartPhase(int32_t i, double cycles) noexcept { m_pStartPhase[i] = cycles; }

    // Increment per hertz := L / sample rate (0 for a rate that is not positive).
    void SetSampleRate(double sampleRate) noexcept;
    // Phase increment := increment per hertz x freqHz.
    void SetFrequency(double freqHz) noexcept;
    // Phase increment from a per-frame frequency input (its magnitude is used).
    void SetFrequencyInput(double freqHz) noexcept
    {
        const double inc = std::fabs(freqHz) * m_dIncrementPerHz;
        m_dIncrement = std::isfinite(inc) ? inc : 0.0;
    }
    double GetIncrement() const noexcept { return m_dIncrement; }
    double GetIncrementPerHz() const noexcept { return m_dIncrementPerHz; }

    // Every phase := L x (its start phase folded into [0, 1)).
    void InitPhases() noexcept;

    // One frame of output i; call Advance once per frame after all outputs.
    double Output(int32_t i) const noexcept
    {
        const double x = m_pPhase[i];
        const int32_t f = static_cast<int32_t>(x); // x >= 0, so truncation is floor
        const int32_t j = (f + 1 < m_nLength) ? f + 1 : 0;
        const double frac = x - static_cast<double>(f);
        const double w = (1.0 - frac) * m_pTable[f] + frac * m_pTable[j];
        return (w * 0.5 + 0.5) * m_pAmplitude[i] + m_pOffset[i];
    }
    // Moves every phase on by the increment, wrapping into [0, L) also for increments of a table
    // length or more (frequencies at or above the sample rate).
    void Advance() noexcept
    {
        const double length = static_cast<double>(m_nLength);
        for (int32_t i = 0; i < m_nOutputs; ++i)
        {
            double p = m_pPhase[i] + m_dIncrement;
            if (p >= length)
            {
                p -= length;
                if (p >= length)
                    p = std::fmod(p, length);
            }
            m_pPhase[i] = p;
        }
    }

    // A start phase in cycles folded into [0, 1): one whole cycle at a time for moderate values
    // (bit-identical to the plain loop), with fmod beyond, which gives the same result.
    static double FoldCycles(double p) noexcept;

private:
    void InstallTable(std::unique_ptr<double[]> table, int32_t n) noexcept;

    int32_t m_nOutputs = 0;
    int32_t m_nLength = 0;
    std::unique_ptr<double[]> m_pTable;
    std::unique_ptr<double[]> m_pOffset;
    std::unique_ptr<double[]> m_pAmplitude;
    std::unique_ptr<double[]> m_pPhase;
    std::unique_ptr<double[]> m_pStartPhase;
    double m_dIncrement = 0.0;
    double m_dIncrementPerHz = 0.0;
};

} // namespace vx::dsp
