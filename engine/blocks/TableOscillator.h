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
        return Lookup(m_pTable.get(), m_nLength, m_pPhase[i]) * m_pAmplitude[i] + m_pOffset[i];
    }
    // Moves every phase on by the increment, wrapping into [0, L) also for increments of a table
    // length or more (frequencies at or above the sample rate).
    void Advance() noexcept
    {
        const double length = static_cast<double>(m_nLength);
        for (int32_t i = 0; i < m_nOutputs; ++i)
            m_pPhase[i] = Wrap(m_pPhase[i] + m_dIncrement, length);
    }

    // `frames` frames of Output(i) for every output into out (interleaved, frame f output i at
    // f x outputs + i), each followed by Advance.
    void Render(double* out, int32_t frames) noexcept
    {
        if (m_nOutputs != 2)
        {
            for (int32_t f = 0; f < frames; ++f, out += m_nOutputs)
            {
                for (int32_t i = 0; i < m_nOutputs; ++i)
                    out[i] = Output(i);
                Advance();
            }
            return;
        }
        const double* table = m_pTable.get();
        const int32_t n = m_nLength;
        const double length = static_cast<double>(n);
        const double inc = m_dIncrement;
        const double a0 = m_pAmplitude[0], a1 = m_pAmplitude[1];
        const double o0 = m_pOffset[0], o1 = m_pOffset[1];
        double p0 = m_pPhase[0], p1 = m_pPhase[1];
        for (int32_t f = 0; f < frames; ++f, out += 2)
        {
            out[0] = Lookup(table, n, p0) * a0 + o0;
            out[1] = Lookup(table, n, p1) * a1 + o1;
            p0 = Wrap(p0 + inc, length);
            p1 = Wrap(p1 + inc, length);
        }
        m_pPhase[0] = p0;
        m_pPhase[1] = p1;
    }

    // A start phase in cycles folded into [0, 1): one whole cycle at a time for moderate values
    // (bit-identical to the plain loop), with fmod beyond, which gives the same result.
    static double FoldCycles(double p) noexcept;

private:
    // w x 0.5 + 0.5 for the table value interpolated at phase x (0 <= x < n).
    static double Lookup(const double* table, int32_t n, double x) noexcept
    {
        const int32_t f = static_cast<int32_t>(x); // x >= 0, so truncation is floor
        const int32_t j = (f + 1 < n) ? f + 1 : 0;
        const double frac = x - static_cast<double>(f);
        const double w = (1.0 - frac) * table[f] + frac * table[j];
        return w * 0.5 + 0.5;
    }
    static double Wrap(double p, double length) noexcept
    {
        if (p >= length)
        {
            p -= length;
            if (p >= length)
                p = std::fmod(p, length);
        }
        return p;
    }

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
