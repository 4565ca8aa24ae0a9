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
#include "engine/blocks/DoubleQuad.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#if defined(__x86_64__) && defined(__GNUC__)
#define ZVB_ALLPASS_QUAD_TARGET __attribute__((target("avx2")))
#else
#define ZVB_ALLPASS_QUAD_TARGET
#endif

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
        m_adG[0] = m_adG[1] = g;
        m_adOneMinusG2[0] = m_adOneMinusG2[1] = 1.0 - g * g;
    }
    // Resizes the line to d samples (1 <= d <= kMaxSamples), keeping the newest samples; d is
    // taken only once the line has it. Throws CircularBuffer::kAllocationFailed, line unchanged.
    void SetDelay(int32_t d)
    {
        m_Line.Resize(d, 0.0);
        m_nDelay = d;
        TakeWriteSlot();
    }
    void SetForm(AllpassForm form) noexcept
    {
        m_Form = form;
        TakeWriteSlot();
    }
    // Room for delays of up to d samples: a later SetDelay within it allocates nothing.
    void ReserveDelay(int32_t d)
    {
        m_Line.Reserve(d);
        TakeWriteSlot();
    }

    double GetGain() const noexcept { return m_adG[0]; }
    int32_t GetDelay() const noexcept { return m_nDelay; }
    AllpassForm GetForm() const noexcept { return m_Form; }
    bool HasLine() const noexcept { return m_Line.HasStorage(); }
    const CircularBuffer& GetLine() const noexcept { return m_Line; }

    void Reset() noexcept { m_Line.Reset(); }

    // One sample. Without a line (no delay yet) the output is silent.
    double Step(double x) noexcept
    {
        const double y = StepLine(x);
        TakeWriteSlot();
        return y;
    }

    // Frames 0 .. frames - 1 at once, with the results of one Step per frame: input f is
    // *in[f * inStride], output f goes to out[f * outStride]. The fallback for inputs that are
    // not evenly spaced, one frame at a time.
    void StepChunk(const double* const* in, int32_t inStride, double* out, int32_t outStride,
                   int32_t frames) noexcept
    {
        for (int32_t f = 0; f < frames; ++f)
            out[f * outStride] = StepLine(*in[f * inStride]);
        TakeWriteSlot();
    }

    // As StepChunk with input f at in[f * inStride] and output f at out[f]: frames side by side
    // in the straight runs between the line's wraps, four at a time as two pairs (Lanes = 2) or as
    // one quad (Lanes = 4, only in code built for AVX2). The usual chunk, of inputs one after the other
    // that does not wrap the line, runs inline; the others out of line, so that the inline code
    // keeps its values in registers.
    template <int Lanes = 2>
    [[gnu::always_inline]] inline void StepChunk(const double* in, std::ptrdiff_t inStride, double* out,
                                                 int32_t frames) noexcept
    {
        if (inStride == 1 && (Lanes == 4 || IsAligned(in)))
            StepChunkContiguous<Lanes>(in, out, frames);
        else
            StepChunkOutOfLine<Lanes>(in, inStride, out, frames);
    }

    // Pairs read the input aligned (a source's output buffer starts on a 16-byte boundary), so
    // that the load folds into the add.
    static bool IsAligned(const double* in) noexcept
    {
        return (reinterpret_cast<std::uintptr_t>(in) & 15u) == 0;
    }

    // StepChunk of inputs one after the other from in on (IsAligned for pairs).
    template <int Lanes = 2>
    [[gnu::always_inline]] inline void StepChunkContiguous(const double* in, double* out,
                                                           int32_t frames) noexcept
    {
        assert(Lanes == 4 || IsAligned(in));
        // The line is exactly the delay long and has no slot before the first SetDelay, so a
        // chunk that fits before the wrap also has a delay: no separate test of it. The room of
        // the form not taken is 0, so the tests also choose the form.
        if (frames < m_anToWrap[static_cast<int>(AllpassForm::Ordinary)])
        {
            StepFitting<Lanes, AllpassForm::Ordinary>(in, out, frames);
            return;
        }
        if (frames < m_anToWrap[static_cast<int>(AllpassForm::Alternative)])
        {
            StepFitting<Lanes, AllpassForm::Alternative>(in, out, frames);
            return;
        }
        if constexpr (Lanes == 4)
            StepWrappedQuads(in, out, frames);
        else
            StepWrappedPairs(in, out, frames);
    }

    // StepChunkContiguous of a chunk that ends before the line's wrap, in the line's form.
    template <int Lanes, AllpassForm Form>
    [[gnu::always_inline]] inline void StepFitting(const double* in, double* out, int32_t frames) noexcept
    {
        assert(m_Form == Form && frames < m_Line.GetCapacity() - m_Line.GetWriteIndex());
        assert(m_Line.GetCapacity() == m_nDelay && m_nDelay >= 1);
        assert(m_pSlot == m_Line.GetData() + m_Line.GetWriteIndex());
        double* const slot = m_pSlot;
        using Input = std::conditional_t<Lanes == 4, ContiguousInput, AlignedInput>;
        StepRun<Lanes, Form>(Input{in}, out, slot, frames);
        m_pSlot = slot + frames;
        m_anToWrap[static_cast<int>(Form)] -= frames;
        m_Line.SetWriteIndex(m_Line.GetWriteIndex() + frames);
    }

    // StepChunk of any chunk, out of line.
    template <int Lanes = 2>
    [[gnu::always_inline]] inline void StepChunkOutOfLine(const double* in, std::ptrdiff_t inStride,
                                                          double* out, int32_t frames) noexcept
    {
        if constexpr (Lanes == 4)
            StepChunkOutOfLineQuads(in, inStride, out, frames);
        else
            StepChunkOutOfLinePairs(in, inStride, out, frames);
    }

private:
    [[gnu::noinline]] void StepChunkOutOfLinePairs(const double* in, std::ptrdiff_t inStride, double* out,
                                                   int32_t frames) noexcept
    {
        StepChunkRest<2>(in, inStride, out, frames);
        TakeWriteSlot();
    }
    // Quads come only from code built for AVX2, so their out-of-line parts are built for it too.
    [[gnu::noinline]] ZVB_ALLPASS_QUAD_TARGET void
    StepChunkOutOfLineQuads(const double* in, std::ptrdiff_t inStride, double* out, int32_t frames) noexcept
    {
        StepChunkRest<4>(in, inStride, out, frames);
        TakeWriteSlot();
    }
    // StepChunkContiguous of a chunk that does not fit before the line's wrap (or of a block without
    // a line).
    [[gnu::noinline]] void StepWrappedPairs(const double* in, double* out, int32_t frames) noexcept
    {
        StepWrappedRest<2>(in, out, frames);
    }
    [[gnu::noinline]] ZVB_ALLPASS_QUAD_TARGET void StepWrappedQuads(const double* in, double* out,
                                                                    int32_t frames) noexcept
    {
        StepWrappedRest<4>(in, out, frames);
    }

    template <int Lanes>
    [[gnu::always_inline]] inline void StepChunkRest(const double* in, std::ptrdiff_t inStride, double* out,
                                                     int32_t frames) noexcept
    {
        const bool aligned = Lanes == 4 || IsAligned(in);
        if (inStride == 1 && aligned && frames >= m_Line.GetCapacity() - m_Line.GetWriteIndex())
        {
            if constexpr (Lanes == 4)
                StepWrappedQuads(in, out, frames);
            else
                StepWrappedPairs(in, out, frames);
        }
        else if (m_nDelay < 1)
            StepSilent(out, frames);
        else if (inStride == 1)
            StepChunkOf<Lanes>(ContiguousInput{in}, out, frames);
        else
            StepChunkOf<Lanes>(StridedInput{in, inStride}, out, frames);
    }

    template <int Lanes>
    [[gnu::always_inline]] inline void StepWrappedRest(const double* in, double* out, int32_t frames) noexcept
    {
        if (m_nDelay < 1)
        {
            StepSilent(out, frames);
            return;
        }
        // The kernel reads each frame's slot as the one it writes: the line is exactly the delay.
        assert(m_Line.GetCapacity() == m_nDelay);
        if (frames <= kShortRunFrames && frames <= m_Line.GetCapacity()) [[likely]]
        {
            // What the steady graph brings here: a chunk that wraps the line once.
            if (m_Form == AllpassForm::Ordinary)
                StepWrappedOnce<Lanes, AllpassForm::Ordinary>(in, out, frames);
            else
                StepWrappedOnce<Lanes, AllpassForm::Alternative>(in, out, frames);
        }
        else if constexpr (Lanes == 4)
            StepLongQuads(in, out, frames);
        else
            StepLongPairs(in, out, frames);
    }

    // StepWrappedRest of longer chunks, apart, so that the registers they need are not saved on
    // every wrap.
    [[gnu::noinline]] void StepLongPairs(const double* in, double* out, int32_t frames) noexcept
    {
        StepChunkOf<2>(ContiguousInput{in}, out, frames);
        TakeWriteSlot();
    }
    [[gnu::noinline]] ZVB_ALLPASS_QUAD_TARGET void StepLongQuads(const double* in, double* out,
                                                                 int32_t frames) noexcept
    {
        StepChunkOf<4>(ContiguousInput{in}, out, frames);
        TakeWriteSlot();
    }

    // Step without TakeWriteSlot.
    double StepLine(double x) noexcept
    {
        if (m_nDelay < 1)
            return 0.0;
        const double s = m_Line.ReadBack(m_nDelay);
        double v;
        const double y = m_Form == AllpassForm::Ordinary
                             ? Section<AllpassForm::Ordinary>(s, x, m_adG[0], m_adOneMinusG2[0], v)
                             : Section<AllpassForm::Alternative>(s, x, m_adG[0], m_adOneMinusG2[0], v);
        m_Line.Write(v);
        return y;
    }

    // Takes the write slot and the slots left before the wrap from the line and the form, after
    // every change of them other than the inline chunk's.
    void TakeWriteSlot() noexcept
    {
        const int32_t w = m_Line.GetWriteIndex();
        m_pSlot = m_Line.GetData() + w;
        const int32_t room = m_Line.GetCapacity() - w;
        m_anToWrap[static_cast<int>(AllpassForm::Ordinary)] = m_Form == AllpassForm::Ordinary ? room : 0;
        m_anToWrap[static_cast<int>(AllpassForm::Alternative)] =
            m_Form == AllpassForm::Alternative ? room : 0;
    }

    static void StepSilent(double* out, int32_t frames) noexcept
    {
        for (int32_t f = 0; f < frames; ++f)
            out[f] = 0.0;
    }

    // Where a chunk's input samples lie, from the start of the current run: evenly spaced, or
    // one after the other.
    struct StridedInput
    {
        const double* in;
        std::ptrdiff_t stride;
        double At(int32_t i) const noexcept { return in[i * stride]; }
        DoublePair PairAt(int32_t i) const noexcept { return DoublePair::Load(in + i * stride, stride); }
        DoubleQuad QuadAt(int32_t i) const noexcept
        {
            const double* p = in + i * stride;
            return DoubleQuad::Of(p[0], p[stride], p[2 * stride], p[3 * stride]);
        }
        StridedInput After(int32_t n) const noexcept { return {in + n * stride, stride}; }
    };
    struct ContiguousInput
    {
        const double* in;
        double At(int32_t i) const noexcept { return in[i]; }
        DoublePair PairAt(int32_t i) const noexcept { return DoublePair::Load(in + i); }
        DoubleQuad QuadAt(int32_t i) const noexcept { return DoubleQuad::Load(in + i); }
        ContiguousInput After(int32_t n) const noexcept { return {in + n}; }
    };
    // One after the other from a 16-byte boundary on; pairs only.
    struct AlignedInput
    {
        const double* in;
        double At(int32_t i) const noexcept { return in[i]; }
        DoublePair PairAt(int32_t i) const noexcept { return DoublePair::LoadAligned(in + i); }
    };

    template <int Lanes, class Input>
    [[gnu::always_inline]] inline void StepChunkOf(Input x, double* out, int32_t frames) noexcept
    {
        if (m_Form == AllpassForm::Ordinary)
            StepChunkIn<Lanes, AllpassForm::Ordinary>(x, out, frames);
        else
            StepChunkIn<Lanes, AllpassForm::Alternative>(x, out, frames);
    }

    // The allpass on one sample or on lanes of them (double, DoublePair or DoubleQuad): s read
    // from the line, x the input; answers the output and leaves in v what goes into the line.
    // Every step of this class computes through here, so all of them do the same operations.
    template <AllpassForm Form, class V>
    [[gnu::always_inline]] static inline V Section(V s, V x, V g, V oneMinusG2, V& v) noexcept
    {
        if constexpr (Form == AllpassForm::Ordinary)
        {
            v = s * g + x;
            return s - v * g;
        }
        else
        {
            v = x * oneMinusG2 + s * g;
            return s - x * g;
        }
    }

    // Two or four frames, or slots, in the lanes of a DoublePair or a DoubleQuad. The line is
    // written first: v is then free to take the product v g in place, where storing the output
    // first would keep it alive and cost a register copy per step.
    template <AllpassForm Form, class V>
    [[gnu::always_inline]] static inline void StepLanes(V xi, double* y, double* slot, V gg, V gg2) noexcept
    {
        V v;
        const V out = Section<Form>(V::Load(slot), xi, gg, gg2, v);
        v.Store(slot);
        out.Store(y);
    }

    // n frames from y[0] on, through the straight stretch of the line from slot[0] on: four
    // frames a step as two pairs or one quad, each read before it is written.
    template <int Lanes, AllpassForm Form, class Input>
    [[gnu::always_inline]] inline void StepRun(Input x, double* y, double* slot, int32_t n) noexcept
    {
        static_assert(Lanes == 2 || Lanes == 4);
        const double g = m_adG[0];
        const double oneMinusG2 = m_adOneMinusG2[0];
        const DoublePair gg = DoublePair::LoadAligned(m_adG);
        const DoublePair gg2 = DoublePair::LoadAligned(m_adOneMinusG2);
        int32_t i = 0;
        if constexpr (Lanes == 4)
        {
            const DoubleQuad qg = DoubleQuad::Same(g);
            const DoubleQuad qg2 = DoubleQuad::Same(oneMinusG2);
            for (; i + 4 <= n; i += 4)
                StepLanes<Form>(x.QuadAt(i), y + i, slot + i, qg, qg2);
        }
        else
        {
            for (; i + 4 <= n; i += 4)
            {
                StepLanes<Form>(x.PairAt(i), y + i, slot + i, gg, gg2);
                StepLanes<Form>(x.PairAt(i + 2), y + i + 2, slot + i + 2, gg, gg2);
            }
        }
        StepRest<Form, true>(x, y, slot, i, n, gg, gg2);
    }

    // The frames i .. n - 1 left after the whole steps of a run, fewer than four: a pair where
    // two are left (only where MayHavePair), then a single frame.
    template <AllpassForm Form, bool MayHavePair, class Input>
    [[gnu::always_inline]] inline void StepRest(Input x, double* y, double* slot, int32_t i, int32_t n,
                                                DoublePair gg, DoublePair gg2) noexcept
    {
        if (MayHavePair && i + 2 <= n)
        {
            StepLanes<Form>(x.PairAt(i), y + i, slot + i, gg, gg2);
            i += 2;
        }
        if (i < n)
        {
            double v;
            const double yi = Section<Form>(slot[i], x.At(i), m_adG[0], m_adOneMinusG2[0], v);
            slot[i] = v;
            y[i] = yi;
        }
    }

    // Inputs one after the other (from a 16-byte boundary for pairs), frames up to the line's
    // length and kShortRunFrames and at least up to its end: the frames to the end of the line, then the rest
    // from its start, which ends at or before the write index it started from.
    template <int Lanes, AllpassForm Form>
    [[gnu::always_inline]] inline void StepWrappedOnce(const double* in, double* out, int32_t frames) noexcept
    {
        using Input = std::conditional_t<Lanes == 4, ContiguousInput, AlignedInput>;
        double* const line = m_Line.GetData();
        const int32_t w = m_Line.GetWriteIndex();
        const int32_t first = m_Line.GetCapacity() - w;
        const int32_t rest = frames - first;
        assert(first >= 1 && rest >= 0 && rest <= w);
        assert(frames <= kShortRunFrames);
        StepShortRun<Lanes, Form>(Input{in}, out, line + w, first);
        // The rest's input stays on a 16-byte boundary after an even number of frames.
        if (Lanes == 4 || (first & 1) == 0)
            StepShortRun<Lanes, Form>(Input{in + first}, out + first, line, rest);
        else
            StepShortRun<Lanes, Form>(ContiguousInput{in + first}, out + first, line, rest);
        m_Line.SetWriteIndex(rest);
        // As TakeWriteSlot, from what is at hand.
        m_pSlot = line + rest;
        m_anToWrap[static_cast<int>(Form)] = m_Line.GetCapacity() - rest;
    }

    // The longest run StepShortRun takes: a chunk of the graph.
    static constexpr int32_t kShortRunFrames = 32;

    // As StepRun for n <= kShortRunFrames frames, without a loop: one jump into a straight
    // sequence of steps, each at a fixed distance from the end of the whole steps, then the frames
    // left over.
    template <int Lanes, AllpassForm Form, class Input>
    [[gnu::always_inline]] inline void StepShortRun(Input x, double* y, double* slot, int32_t n) noexcept
    {
        static_assert(Lanes == 2 || Lanes == 4);
        assert(n >= 0 && n <= kShortRunFrames);
        const double g = m_adG[0];
        const double oneMinusG2 = m_adOneMinusG2[0];
        const DoublePair gg = DoublePair::LoadAligned(m_adG);
        const DoublePair gg2 = DoublePair::LoadAligned(m_adOneMinusG2);
        // n is never negative: an unsigned division spends no instructions on the sign, and the
        // bound spares the jump into the sequence its range test.
        const auto steps = static_cast<int32_t>(static_cast<uint32_t>(n) / Lanes);
        if (steps > kShortRunFrames / Lanes)
            __builtin_unreachable();
        const int32_t end = steps * Lanes;
        // The step k places before the end of the whole steps, at a fixed offset from pointers to
        // that end.
        const Input xEnd{x.in + end};
        double* const yEnd = y + end;
        double* const slotEnd = slot + end;
        using V = std::conditional_t<Lanes == 4, DoubleQuad, DoublePair>;
        const auto lanesOf = [](const DoublePair& pair, double d) noexcept
        {
            if constexpr (Lanes == 4)
                return DoubleQuad::Same(d);
            else
                return pair;
        };
        const V vg = lanesOf(gg, g);
        const V vg2 = lanesOf(gg2, oneMinusG2);
        const auto step = [&](int32_t k) noexcept
        {
            const int32_t i = -k * Lanes;
            if constexpr (Lanes == 4)
                StepLanes<Form>(xEnd.QuadAt(i), yEnd + i, slotEnd + i, vg, vg2);
            else
                StepLanes<Form>(xEnd.PairAt(i), yEnd + i, slotEnd + i, vg, vg2);
        };
        switch (steps)
        {
        case 16:
            step(16);
            [[fallthrough]];
        case 15:
            step(15);
            [[fallthrough]];
        case 14:
            step(14);
            [[fallthrough]];
        case 13:
            step(13);
            [[fallthrough]];
        case 12:
            step(12);
            [[fallthrough]];
        case 11:
            step(11);
            [[fallthrough]];
        case 10:
            step(10);
            [[fallthrough]];
        case 9:
            step(9);
            [[fallthrough]];
        case 8:
            step(8);
            [[fallthrough]];
        case 7:
            step(7);
            [[fallthrough]];
        case 6:
            step(6);
            [[fallthrough]];
        case 5:
            step(5);
            [[fallthrough]];
        case 4:
            step(4);
            [[fallthrough]];
        case 3:
            step(3);
            [[fallthrough]];
        case 2:
            step(2);
            [[fallthrough]];
        case 1:
            step(1);
            [[fallthrough]];
        default:
            break;
        }
        StepRest<Form, Lanes == 4>(x, y, slot, end, n, gg, gg2);
    }

    // The line is exactly the delay long (SetDelay resizes it to d), so a frame reads the slot
    // it then writes: frames side by side read and write slots of their own, and a run only
    // ends where the write index wraps.
    template <int Lanes, AllpassForm Form, class Input>
    [[gnu::always_inline]] inline void StepChunkIn(Input x, double* out, int32_t frames) noexcept
    {
        double* const line = m_Line.GetData();
        const int32_t capacity = m_Line.GetCapacity();
        int32_t w = m_Line.GetWriteIndex();
        if (frames < capacity - w)
        {
            StepRun<Lanes, Form>(x, out, line + w, frames);
            m_Line.SetWriteIndex(w + frames);
            return;
        }
        for (int32_t f = 0; f < frames;)
        {
            const int32_t n = std::min(frames - f, capacity - w);
            StepRun<Lanes, Form>(x, out + f, line + w, n);
            x = x.After(n);
            f += n;
            w += n;
            if (w == capacity)
                w = 0;
        }
        m_Line.SetWriteIndex(w);
    }

    // The gains twice over, so that a pair of them loads at once.
    alignas(16) double m_adOneMinusG2[2] = {0.0, 0.0};
    alignas(16) double m_adG[2] = {0.0, 0.0};
    // The line's write slot and, by form, the slots from it to the wrap (0 for the form not
    // taken), as TakeWriteSlot takes them.
    double* m_pSlot = nullptr;
    int32_t m_anToWrap[2] = {0, 0};
    int32_t m_nDelay = 0;
    CircularBuffer m_Line;
    AllpassForm m_Form = AllpassForm::Ordinary;
};

} // namespace vx::dsp
