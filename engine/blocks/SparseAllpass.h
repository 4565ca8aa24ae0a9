// SparseAllpass: the allpass (z^-d - G) / (1 - G z^-d) on an exact-size delay line of d samples.
//
// Two computation forms with the same transfer function: Ordinary keeps v = x + G v[n-d] in the
// line, Alternative the smaller (1 - G^2) x + G v[n-d].
//
// Threads: SetDelay allocates beyond the reserved delay, ReserveDelay always (parameter handlers
// and the controlling thread only); everything else is noexcept and may run on
// the audio thread.
#pragma once

#include "engine/blocks/CircularBuffer.h"
#include "engine/blocks/DoublePair.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace vx::dsp
{

enum class AllpassForm : int32_t
{
    Ordinary = 0,
    Alternative = 1,
};

class SparseAllpass
{
public:
    void SetGain(double g) noexcept
    {
        m_dG = g;
        m_dOneMinusG2 = 1.0 - g * g;
    }
    // Resizes the line to d samples (1 <= d <= kMaxSamples), keeping the newest samples; d is
    // taken only once the line has it. Throws CircularBuffer::kAllocationFailed, line unchanged.
    void SetDelay(int32_t d)
    {
        m_Line.Resize(d, 0.0);
        m_nDelay = d;
    }
    void SetForm(AllpassForm form) noexcept { m_Form = form; }
    // Room for delays of up to d samples: a later SetDelay within it allocates nothing.
    void ReserveDelay(int32_t d) { m_Line.Reserve(d); }

    double GetGain() const noexcept { return m_dG; }
    int32_t GetDelay() const noexcept { return m_nDelay; }
    AllpassForm GetForm() const noexcept { return m_Form; }
    bool HasLine() const noexcept { return m_Line.HasStorage(); }
    const CircularBuffer& GetLine() const noexcept { return m_Line; }

    void Reset() noexcept { m_Line.Reset(); }

    // One sample. Without a line (no delay yet) the output is silent.
    double Step(double x) noexcept
    {
        if (m_nDelay < 1)
            return 0.0;
        const double s = m_Line.ReadBack(m_nDelay);
        double v;
        double y;
        if (m_Form == AllpassForm::Ordinary)
        {
            v = s * m_dG + x;
            y = s - v * m_dG;
        }
        else
        {
            v = x * m_dOneMinusG2 + s * m_dG;
            y = s - x * m_dG;
        }
        m_Line.Write(v);
        return y;
    }

    // Frames 0 .. frames - 1 at once, with the results of one Step per frame: input f is
    // *in[f * inStride], output f goes to out[f * outStride].
    void StepChunk(const double* const* in, int32_t inStride, double* out, int32_t outStride,
                   int32_t frames) noexcept
    {
        StepChunkOf<false>(PointerInput{in, inStride}, out, outStride, frames);
    }

    // As StepChunk with input f at in[f * inStride] and output f at out[f].
    void StepChunk(const double* in, std::ptrdiff_t inStride, double* out, int32_t frames) noexcept
    {
        StepChunkOf<true>(StridedInput{in, inStride}, out, 1, frames);
    }

private:
    // Where a chunk's input samples lie: one pointer per frame, or a strided run.
    struct PointerInput
    {
        const double* const* in;
        int32_t stride;
        double At(int32_t f) const noexcept { return *in[f * stride]; }
        DoublePair PairAt(int32_t f) const noexcept { return DoublePair::Of(At(f), At(f + 1)); }
    };
    struct StridedInput
    {
        const double* in;
        std::ptrdiff_t stride;
        double At(int32_t f) const noexcept { return in[f * stride]; }
        DoublePair PairAt(int32_t f) const noexcept { return DoublePair::Load(in + f * stride, stride); }
    };

    // Contiguous: outStride is 1.
    template <bool Contiguous, class Input>
    void StepChunkOf(const Input& x, double* out, int32_t outStride, int32_t frames) noexcept
    {
        if (m_nDelay < 1)
        {
            for (int32_t f = 0; f < frames; ++f)
                out[f * outStride] = 0.0;
            return;
        }
        if (m_Form == AllpassForm::Ordinary)
            StepChunkIn<AllpassForm::Ordinary, Contiguous>(x, out, outStride, frames);
        else
            StepChunkIn<AllpassForm::Alternative, Contiguous>(x, out, outStride, frames);
    }

    template <AllpassForm Form, bool Contiguous, class Input>
    void StepChunkIn(const Input& x, double* out, int32_t outStride, int32_t frames) noexcept
    {
        double* const line = m_Line.GetData();
        const int32_t capacity = m_Line.GetCapacity();
        const double g = m_dG;
        const double oneMinusG2 = m_dOneMinusG2;
        const DoublePair gg = DoublePair::Same(g);
        const DoublePair gg2 = DoublePair::Same(oneMinusG2);
        int32_t w = m_Line.GetWriteIndex();
        int32_t r = w - m_nDelay;
        if (r < 0)
            r += capacity;
        // In runs that wrap neither the read nor the write index, so that the loop has no wrap
        // test. The line is exactly the delay long, so a frame reads the slot it then writes:
        // two frames side by side read and write two slots of their own.
        for (int32_t f = 0; f < frames;)
        {
            const int32_t n = std::min({frames - f, capacity - w, capacity - r});
            double* const y = out + f * outStride;
            const double* const src = line + r;
            double* const dst = line + w;
            int32_t i = 0;
            for (; i + 1 < n; i += 2)
            {
                const DoublePair xi = x.PairAt(f + i);
                const DoublePair si = DoublePair::Load(src + i);
                DoublePair v, yi;
                if constexpr (Form == AllpassForm::Ordinary)
                {
                    v = si * gg + xi;
                    yi = si - v * gg;
                }
                else
                {
                    v = xi * gg2 + si * gg;
                    yi = si - xi * gg;
                }
                if constexpr (Contiguous)
                    yi.Store(y + i);
                else
                    yi.Store(y + i * outStride, outStride);
                v.Store(dst + i);
            }
            for (; i < n; ++i)
            {
                const double xi = x.At(f + i);
                const double si = src[i];
                double v;
                if constexpr (Form == AllpassForm::Ordinary)
                {
                    v = si * g + xi;
                    y[i * outStride] = si - v * g;
                }
                else
                {
                    v = xi * oneMinusG2 + si * g;
                    y[i * outStride] = si - xi * g;
                }
                dst[i] = v;
            }
            f += n;
            w += n;
            if (w == capacity)
                w = 0;
            r += n;
            if (r == capacity)
                r = 0;
        }
        m_Line.SetWriteIndex(w);
    }

    double m_dOneMinusG2 = 0.0;
    double m_dG = 0.0;
    int32_t m_nDelay = 0;
    CircularBuffer m_Line;
    AllpassForm m_Form = AllpassForm::Ordinary;
};

} // namespace vx::dsp
