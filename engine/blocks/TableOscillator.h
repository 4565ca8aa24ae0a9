// TableOscillator: a table-lookup oscillator with one shared phase increment and, per output, its
// own amplitude, offset and start phase. Output i is (w * 0.5 + 0.5) * amplitude[i] + offset[i],
// w being the linearly interpolated table value (in -1..1 for the sine table).
//
// Threads: Create and SetTable allocate (construction and parameter handlers only); the per-frame
// operations are noexcept and allocation-free.
#pragma once

#include "engine/blocks/DoubleQuad.h"
#include "engine/blocks/DspSupport.h"

#include <cstdint>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
        return Lookup(m_pTable.get(), m_pPhase[i]) * m_pAmplitude[i] + m_pOffset[i];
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
        PhaseRun run;
        for (; frames > 0; frames -= kRenderFrames, out += 2 * kRenderFrames)
        {
            const int32_t n = frames < kRenderFrames ? frames : kRenderFrames;
            TwoPhaseRun(run, n);
            LookupTwo(run, out, n);
        }
    }

    // a.Render(outA, frames) and b.Render(outB, frames) for two oscillators of two outputs each:
    // their four phases advance side by side, each with its own increment and table length.
    // Lanes = 4 (for code built for AVX2) advances the four phases in one DoubleQuad and looks up
    // two frames of an oscillator at a time.
    template <int Lanes = 2>
    static void RenderPair(TableOscillator& a, double* outA, TableOscillator& b, double* outB,
                           int32_t frames) noexcept
    {
        static_assert(Lanes == 2 || Lanes == 4);
        if (a.m_nOutputs != 2 || b.m_nOutputs != 2)
        {
            a.Render(outA, frames);
            b.Render(outB, frames);
            return;
        }
        if constexpr (Lanes == 4)
        {
            RenderPairQuad(a, outA, b, outB, frames);
            return;
        }
        PhaseRun runA, runB;
        for (; frames > 0; frames -= kRenderFrames, outA += 2 * kRenderFrames, outB += 2 * kRenderFrames)
        {
            const int32_t n = frames < kRenderFrames ? frames : kRenderFrames;
#if defined(__SSE2__)
            if (a.FastWrap() && b.FastWrap())
            {
                PhaseLanes pa = a.StartLanes(), pb = b.StartLanes();
                TwoAtATime(n,
                           [&](int32_t f) noexcept
                           {
                               pa.Step(runA, f);
                               pb.Step(runB, f);
                           });
                a.EndLanes(pa);
                b.EndLanes(pb);
            }
            else
#endif
            {
                a.TwoPhaseRun(runA, n);
                b.TwoPhaseRun(runB, n);
            }
            a.LookupTwo(runA, outA, n);
            b.LookupTwo(runB, outB, n);
        }
    }

    // A start phase in cycles folded into [0, 1): one whole cycle at a time for moderate values
    // (bit-identical to the plain loop), with fmod beyond, which gives the same result.
    static double FoldCycles(double p) noexcept;

private:
    static constexpr int32_t kRenderFrames = 32;

    // step(f) for f = 0 .. frames - 1 in order, two a loop pass (the loop's own work halves).
    template <class Step> static void TwoAtATime(int32_t frames, const Step& step) noexcept
    {
        int32_t f = 0;
        for (; f + 2 <= frames; f += 2)
        {
            step(f);
            step(f + 1);
        }
        if (f < frames)
            step(f);
    }

    // w x 0.5 + 0.5 for the table value interpolated at phase x (0 <= x < n). The table holds a
    // copy of its first value after its last, so the point after f is f + 1 also at the end.
    static double Lookup(const double* table, double x) noexcept
    {
        const int32_t f = static_cast<int32_t>(x); // x >= 0, so truncation is floor
        return Interpolate(table, f, x - static_cast<double>(f));
    }
    static double Interpolate(const double* table, int32_t f, double frac) noexcept
    {
        const double w = (1.0 - frac) * table[f] + frac * table[f + 1];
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
    // With an increment below half the table length, one subtraction always brings a phase back
    // below the length, so Wrap never reaches its fmod.
    bool FastWrap() const noexcept
    {
        return m_dIncrement < 0.5 * static_cast<double>(m_nLength);
    }

    // The two outputs' phases over a run of frames: frame f, output i at 2f + i.
    struct PhaseRun
    {
        double phase[2 * kRenderFrames];
    };

#if defined(__SSE2__)
    // Both phases of one oscillator in the two lanes of a vector; Step is one frame of Wrap
    // (without its fmod: FastWrap).
    struct PhaseLanes
    {
        __m128d p, inc, length;
        void Step(PhaseRun& run, int32_t f) noexcept
        {
            _mm_storeu_pd(run.phase + 2 * f, p);
            p = _mm_add_pd(p, inc);
            // p - length where p >= length, p - 0 (exactly p) elsewhere.
            p = _mm_sub_pd(p, _mm_and_pd(_mm_cmpge_pd(p, length), length));
        }
    };
    PhaseLanes StartLanes() const noexcept
    {
        return {_mm_loadu_pd(m_pPhase.get()), _mm_set1_pd(m_dIncrement),
                _mm_set1_pd(static_cast<double>(m_nLength))};
    }
    void EndLanes(const PhaseLanes& lanes) noexcept
    {
        _mm_storeu_pd(m_pPhase.get(), lanes.p);
    }
#endif

    // `frames` frames of both phases into run; the phases move on.
    void TwoPhaseRun(PhaseRun& run, int32_t frames) noexcept
    {
#if defined(__SSE2__)
        if (FastWrap())
        {
            PhaseLanes lanes = StartLanes();
            for (int32_t f = 0; f < frames; ++f)
                lanes.Step(run, f);
            EndLanes(lanes);
            return;
        }
#endif
        for (int32_t f = 0; f < frames; ++f)
        {
            run.phase[2 * f] = m_pPhase[0];
            run.phase[2 * f + 1] = m_pPhase[1];
            Advance();
        }
    }

    // Whether every frame of run reads the same two table points for each output, those from
    // first[i] (output i) on. A slow modulator mostly stays between the same two points over a
    // run: each phase only grows (or wraps, which would take it through the whole table, more than
    // the run can travel), so equal first and last indices mean every frame reads the same two.
    bool ReadsOnePointPair(const PhaseRun& run, int32_t frames, int32_t first[2]) const noexcept
    {
        const double* final = run.phase + 2 * (frames - 1);
        first[0] = static_cast<int32_t>(run.phase[0]); // phases >= 0: floor
        first[1] = static_cast<int32_t>(run.phase[1]);
        return first[0] == static_cast<int32_t>(final[0]) && first[1] == static_cast<int32_t>(final[1]) &&
               static_cast<double>(frames) * m_dIncrement < static_cast<double>(m_nLength) - 2.0;
    }

    // out[2f + i] := Lookup at run's phase of frame f, output i, x amplitude[i] + offset[i].
    void LookupTwo(const PhaseRun& run, double* out, int32_t frames) const noexcept
    {
        const double* table = m_pTable.get();
#if defined(__SSE2__)
        const __m128d amplitude = _mm_loadu_pd(m_pAmplitude.get());
        const __m128d offset = _mm_loadu_pd(m_pOffset.get());
        const __m128d one = _mm_set1_pd(1.0), half = _mm_set1_pd(0.5);
        const auto value = [&](__m128d frac, __m128d at, __m128d next)
        {
            const __m128d w = _mm_add_pd(_mm_mul_pd(_mm_sub_pd(one, frac), at), _mm_mul_pd(frac, next));
            return _mm_add_pd(_mm_mul_pd(_mm_add_pd(_mm_mul_pd(w, half), half), amplitude), offset);
        };
        int32_t first[2];
        if (ReadsOnePointPair(run, frames, first))
        {
            const __m128d base = _mm_set_pd(static_cast<double>(first[1]), static_cast<double>(first[0]));
            const double* t0 = table + first[0];
            const double* t1 = table + first[1];
            const __m128d at = _mm_loadh_pd(_mm_load_sd(t0), t1);
            const __m128d next = _mm_loadh_pd(_mm_load_sd(t0 + 1), t1 + 1);
            TwoAtATime(frames,
                       [&](int32_t f) noexcept {
                           _mm_storeu_pd(out + 2 * f,
                                         value(_mm_sub_pd(_mm_loadu_pd(run.phase + 2 * f), base), at, next));
                       });
            return;
        }
        for (int32_t f = 0; f < frames; ++f)
        {
            const __m128d x = _mm_loadu_pd(run.phase + 2 * f);
            const __m128i i = _mm_cvttpd_epi32(x);
            const double* t0 = table + _mm_cvtsi128_si32(i);
            const double* t1 = table + _mm_cvtsi128_si32(_mm_shuffle_epi32(i, _MM_SHUFFLE(1, 1, 1, 1)));
            const __m128d at = _mm_loadh_pd(_mm_load_sd(t0), t1);
            const __m128d next = _mm_loadh_pd(_mm_load_sd(t0 + 1), t1 + 1);
            _mm_storeu_pd(out + 2 * f, value(_mm_sub_pd(x, _mm_cvtepi32_pd(i)), at, next));
        }
#else
        for (int32_t k = 0; k < 2 * frames; ++k)
            out[k] = Lookup(table, run.phase[k]) * m_pAmplitude[k & 1] + m_pOffset[k & 1];
#endif
    }

    // RenderPair<4>. With both increments below half their table lengths (FastWrap), the four
    // phases [a 0, a 1, b 0, b 1] move on in one quad, each lane with Wrap's one subtraction.
    static void RenderPairQuad(TableOscillator& a, double* outA, TableOscillator& b, double* outB,
                               int32_t frames) noexcept
    {
        using Q = DoubleQuad;
        typedef long long Mask __attribute__((vector_size(32)));
        PhaseRun runA, runB;
        for (; frames > 0; frames -= kRenderFrames, outA += 2 * kRenderFrames, outB += 2 * kRenderFrames)
        {
            const int32_t n = frames < kRenderFrames ? frames : kRenderFrames;
            if (a.FastWrap() && b.FastWrap())
            {
                const double lengthA = static_cast<double>(a.m_nLength),
                             lengthB = static_cast<double>(b.m_nLength);
                const Q inc = Q::Of(a.m_dIncrement, a.m_dIncrement, b.m_dIncrement, b.m_dIncrement);
                const Q length = Q::Of(lengthA, lengthA, lengthB, lengthB);
                Q p = Q::Of(a.m_pPhase[0], a.m_pPhase[1], b.m_pPhase[0], b.m_pPhase[1]);
                TwoAtATime(n,
                           [&](int32_t f) noexcept
                           {
                               const DoubleQuad::Half pa = p.Low(), pb = p.High();
                               __builtin_memcpy(runA.phase + 2 * f, &pa, sizeof(pa));
                               __builtin_memcpy(runB.phase + 2 * f, &pb, sizeof(pb));
                               p = p + inc;
                               // p - length where p >= length, p - 0 (exactly p) elsewhere.
                               p = p - Q{reinterpret_cast<Q::Lanes>(reinterpret_cast<Mask>(p.v >= length.v) &
                                                                    reinterpret_cast<Mask>(length.v))};
                           });
                a.m_pPhase[0] = p.Lane(0);
                a.m_pPhase[1] = p.Lane(1);
                b.m_pPhase[0] = p.Lane(2);
                b.m_pPhase[1] = p.Lane(3);
            }
            else
            {
                a.TwoPhaseRun(runA, n);
                b.TwoPhaseRun(runB, n);
            }
            a.LookupTwoQuad(runA, outA, n);
            b.LookupTwoQuad(runB, outB, n);
        }
    }

    // LookupTwo two frames (four phases) at a time: run's phases and out are both laid out
    // [frame f output 0, frame f output 1, frame f + 1 output 0, frame f + 1 output 1], so each
    // quad loads and stores whole, and the two table points of each lane come in one load.
    void LookupTwoQuad(const PhaseRun& run, double* out, int32_t frames) const noexcept
    {
        using Q = DoubleQuad;
        using H = DoubleQuad::Half;
        typedef int32_t Indices __attribute__((vector_size(16)));
        const double* table = m_pTable.get();
        const Q amplitude = Q::Of(m_pAmplitude[0], m_pAmplitude[1], m_pAmplitude[0], m_pAmplitude[1]);
        const Q offset = Q::Of(m_pOffset[0], m_pOffset[1], m_pOffset[0], m_pOffset[1]);
        const Q one = Q::Same(1.0), half = Q::Same(0.5);
        const auto value = [&](Q frac, Q at, Q next) noexcept
        {
            const Q w = (one - frac) * at + frac * next;
            return (w * half + half) * amplitude + offset;
        };
        const int32_t pairs = frames / 2;
        int32_t first[2];
        if (ReadsOnePointPair(run, frames, first))
        {
            const int32_t first0 = first[0], first1 = first[1];
            const Q base = Q::Of(first0, first1, first0, first1);
            const Q at = Q::Of(table[first0], table[first1], table[first0], table[first1]);
            const Q next = Q::Of(table[first0 + 1], table[first1 + 1], table[first0 + 1], table[first1 + 1]);
            for (int32_t k = 0; k < pairs; ++k)
                value(Q::Load(run.phase + 4 * k) - base, at, next).Store(out + 4 * k);
        }
        else
            for (int32_t k = 0; k < pairs; ++k)
            {
                const Q x = Q::Load(run.phase + 4 * k);
                const Indices i = __builtin_convertvector(x.v, Indices); // phases >= 0: floor
                auto points = [table](int32_t at) noexcept
                {
                    H h;
                    __builtin_memcpy(&h, table + at, sizeof(h));
                    return h;
                };
                const H p0 = points(i[0]), p1 = points(i[1]), p2 = points(i[2]), p3 = points(i[3]);
                const Q p02 = {__builtin_shufflevector(p0, p2, 0, 1, 2, 3)};
                const Q p13 = {__builtin_shufflevector(p1, p3, 0, 1, 2, 3)};
                const Q at = {__builtin_shufflevector(p02.v, p13.v, 0, 4, 2, 6)};
                const Q next = {__builtin_shufflevector(p02.v, p13.v, 1, 5, 3, 7)};
                const Q frac = x - Q{__builtin_convertvector(i, Q::Lanes)};
                value(frac, at, next).Store(out + 4 * k);
            }
        if (frames % 2 != 0)
            for (int32_t k = 2 * frames - 2; k < 2 * frames; ++k)
                out[k] = Lookup(table, run.phase[k]) * m_pAmplitude[k & 1] + m_pOffset[k & 1];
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
