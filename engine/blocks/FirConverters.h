// FIR sample-rate converters by an integer factor R.
//
// FirDecimator filters and decimates: every input frame enters the history, and on the frames
// whose phase is 0 one output per channel is computed, as the weighted sum ("Normal") or as the
// largest weighted sample ("Max") of the last N inputs.
//
// FirInterpolator is a polyphase interpolator whose filter h is given at the output rate: output
// frame nR + f is the sum over t of h[f + tR] x[n - t]. Its taps are kept zero-padded to M x R
// (M = ceil(N / R)), so every phase reads inside them whatever N is.
//
// Threads: SetCoefficients and SetRate of the interpolator allocate (parameter handlers only) and
// throw their failure text with the converter unchanged; the per-frame operations are noexcept and
// allocation-free.
#pragma once

#include "engine/blocks/DoublePair.h"
#include "engine/blocks/DoubleQuad.h"
#include "engine/blocks/DspSupport.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vx::dsp
{

enum class DecimatorMode : int32_t
{
    Normal = 0,
    Max = 1,
};

// The histories are rings of S = n + kRingSpare frames of every channel interleaved (frame k,
// channel c at k x channels + c), newest first from the write position on, and mirrored: every
// frame is also kept S frames further on, so the n frames from any position lie in one straight
// run, and the windows of a whole chunk can be summed after it, the frames it wrote after a
// window's own frame not reaching into that window.
inline constexpr int32_t kRingSpare = 64;

// The weighted sum over j = 0 .. n-1 of h[j] x x[j x channels], summed in that order from 0.0.
inline double StraightDot(const double* h, const double* x, int32_t n, int32_t channels) noexcept
{
    double y = 0.0;
    for (int32_t j = 0; j < n; ++j)
        y = y + h[j] * x[j * channels];
    return y;
}

// StraightDot of both channels of a two-channel history in one pass: the two channels' sums run
// side by side in the two lanes of a vector, each with exactly its own scalar operations.
inline void StraightDotPair(const double* h, const double* x, int32_t n, double& y0, double& y1) noexcept
{
    DoublePair acc = DoublePair::Same(0.0);
    for (int32_t j = 0; j < n; ++j)
        acc = acc + DoublePair::Same(h[j]) * DoublePair::Load(x + 2 * j);
    y0 = acc.Lane0();
    y1 = acc.Lane1();
}

// Windows of a two-channel history with one set of taps: for window i, y[2 slot[i] + c] := sum
// over t = 0 .. n-1, in that order from 0.0, of h[t] x x[2(start[i] + t) + c]. pairTaps holds
// every tap twice (h[t] at 2t and 2t + 1). The two channels run in the two lanes of a vector and
// up to eight windows side by side on each tap; every lane performs exactly the scalar operations
// of its own sum.
template <int W>
inline void SharedTapWindows(const double* pairTaps, const double* x, const int32_t* start,
                             const int32_t* slot, int32_t n, double* y) noexcept
{
    DoublePair acc[W];
    const double* base[W];
    for (int w = 0; w < W; ++w)
    {
        acc[w] = DoublePair::Same(0.0);
        base[w] = x + 2 * start[w];
    }
    for (int32_t t = 0; t < n; ++t)
    {
        const DoublePair h = DoublePair::Load(pairTaps + 2 * t);
        for (int w = 0; w < W; ++w)
            acc[w] = acc[w] + h * DoublePair::Load(base[w] + 2 * t);
    }
    for (int w = 0; w < W; ++w)
        acc[w].Store(y + 2 * slot[w]);
}

inline void SharedTapWindows(const double* pairTaps, const double* x, const int32_t* start,
                             const int32_t* slot, int32_t count, int32_t n, double* y) noexcept
{
    int32_t i = 0;
    for (; i + 8 <= count; i += 8)
        SharedTapWindows<8>(pairTaps, x, start + i, slot + i, n, y);
    if (i + 4 <= count)
    {
        SharedTapWindows<4>(pairTaps, x, start + i, slot + i, n, y);
        i += 4;
    }
    for (; i < count; ++i)
        SharedTapWindows<1>(pairTaps, x, start + i, slot + i, n, y);
}

// p, from an address the optimiser does not follow from one tap step to the next. Seeing the
// windows' frames as one address stepping on, GCC keeps the frames that other windows read a few
// steps later in registers (predictive commoning), runs out of them and spills on every step.
[[gnu::always_inline]] inline const double* UnfollowedAddress(const double* p) noexcept
{
    __asm__("" : "+r"(p));
    return p;
}

// tap(t, at) for t = 0 .. count-1 in order, with at the two-channel frame x + 2t. Several taps a
// loop pass, so the loop's own steps count for less; at comes from one UnfollowedAddress a pass.
template <class Tap>
[[gnu::always_inline]] inline void ForEachTap(const double* x, int32_t count, Tap tap) noexcept
{
    constexpr int32_t kTapsPerPass = 4;
    int32_t t = 0;
    for (; t + kTapsPerPass <= count; t += kTapsPerPass)
    {
        const double* at = UnfollowedAddress(x + 2 * t);
        for (int32_t u = 0; u < kTapsPerPass; ++u)
            tap(t + u, at + 2 * u);
    }
    for (; t < count; ++t)
        tap(t, UnfollowedAddress(x + 2 * t));
}

// The taps of a window kernel: h[t] (plain), every tap twice (pairs, h[t] at 2t and 2t + 1) and,
// for windows two frames apart, the skewed quads {h[t + 1], h[t + 1], h[t], h[t]} at 4t for
// t = 0 .. n-2.
struct WindowTaps
{
    const double* plain = nullptr;
    const double* pairs = nullptr;
    const double* skewed = nullptr;
};

// Windows of a two-channel history that start Spacing frames apart: window j (j = 0 .. count-1)
// is y[j x yStride + c] := sum over t = 0 .. n-1, in that order from 0.0, of
// h[t] x x[2(Spacing j + t) + c]. Every lane of a vector performs exactly the scalar operations of
// its own sum; the windows of a group share each tap, and their frames lie at fixed distances.
//
// Lanes = 2: one window's two channels per pair, W windows side by side.
template <int Spacing, int W>
[[gnu::always_inline]] inline void SpacedWindowPairs(const double* pairTaps, const double* x, int32_t n,
                                                     double* y, std::ptrdiff_t yStride) noexcept
{
    DoublePair acc[W];
    for (int w = 0; w < W; ++w)
        acc[w] = DoublePair::Same(0.0);
    ForEachTap(x, n,
               [&](int32_t t, const double* at)
               {
                   const DoublePair h = DoublePair::Load(pairTaps + 2 * t);
                   for (int w = 0; w < W; ++w)
                       acc[w] = acc[w] + h * DoublePair::Load(at + 2 * Spacing * w);
               });
    for (int w = 0; w < W; ++w)
        acc[w].Store(y + w * yStride);
}

// Lanes 0 and 1 of a, lanes 2 and 3 of b.
inline DoubleQuad LowAndHigh(DoubleQuad a, DoubleQuad b) noexcept
{
    return {__builtin_shufflevector(a.v, b.v, 0, 1, 6, 7)};
}

// Lanes = 4: windows 2q (lanes 0, 1) and 2q + 1 (lanes 2, 3) in quad q, read by one load. Windows
// one frame apart lie side by side at the same tap. Windows two frames apart do so with the lower
// one a tap ahead: its first tap runs alone (the other lanes kept at 0.0), then both run on the
// skewed taps, then the upper one's last tap runs alone.
template <int Spacing, int W>
[[gnu::always_inline]] inline void SpacedWindowQuads(const WindowTaps& taps, const double* x, int32_t n,
                                                     double* y, std::ptrdiff_t yStride) noexcept
{
    static_assert(Spacing == 1 || Spacing == 2);
    static_assert(W % 2 == 0);
    constexpr int kQuads = W / 2;
    constexpr std::ptrdiff_t kQuadStride = 2 * 2 * Spacing; // doubles from quad q to q + 1
    DoubleQuad acc[kQuads];
    if constexpr (Spacing == 1)
    {
        for (int q = 0; q < kQuads; ++q)
            acc[q] = DoubleQuad::Same(0.0);
        ForEachTap(x, n,
                   [&](int32_t t, const double* at)
                   {
                       const DoubleQuad h = DoubleQuad::Same(taps.plain[t]);
                       for (int q = 0; q < kQuads; ++q)
                           acc[q] = acc[q] + h * DoubleQuad::Load(at + kQuadStride * q);
                   });
    }
    else
    {
        const DoubleQuad zero = DoubleQuad::Same(0.0);
        const DoubleQuad first = DoubleQuad::Same(taps.plain[0]);
        for (int q = 0; q < kQuads; ++q)
            acc[q] = LowAndHigh(zero + first * DoubleQuad::Load(x + kQuadStride * q), zero);
        ForEachTap(x + 2, n - 1,
                   [&](int32_t t, const double* at)
                   {
                       const DoubleQuad h = DoubleQuad::Load(taps.skewed + 4 * t);
                       for (int q = 0; q < kQuads; ++q)
                           acc[q] = acc[q] + h * DoubleQuad::Load(at + kQuadStride * q);
                   });
        const DoubleQuad last = DoubleQuad::Same(taps.plain[n - 1]);
        const double* at = x + 2 * n;
        for (int q = 0; q < kQuads; ++q)
            acc[q] = LowAndHigh(acc[q], acc[q] + last * DoubleQuad::Load(at + kQuadStride * q));
    }
    for (int q = 0; q < kQuads; ++q)
    {
        const DoubleQuad::Half low = acc[q].Low(), high = acc[q].High();
        __builtin_memcpy(y + 2 * q * yStride, &low, sizeof(low));
        __builtin_memcpy(y + (2 * q + 1) * yStride, &high, sizeof(high));
    }
}

// All `count` windows, in groups as wide as the build's vectors allow.
template <int Lanes, int Spacing>
[[gnu::always_inline]] inline void SpacedWindows(const WindowTaps& taps, const double* x, int32_t count,
                                                 int32_t n, double* y, std::ptrdiff_t yStride) noexcept
{
    constexpr std::ptrdiff_t kWindowStride = 2 * Spacing;
    int32_t j = 0;
    if constexpr (Lanes == 4)
    {
        for (; j + 16 <= count; j += 16)
            SpacedWindowQuads<Spacing, 16>(taps, x + kWindowStride * j, n, y + j * yStride, yStride);
        if (j + 8 <= count)
        {
            SpacedWindowQuads<Spacing, 8>(taps, x + kWindowStride * j, n, y + j * yStride, yStride);
            j += 8;
        }
        if (j + 4 <= count)
        {
            SpacedWindowQuads<Spacing, 4>(taps, x + kWindowStride * j, n, y + j * yStride, yStride);
            j += 4;
        }
        if (j + 2 <= count)
        {
            SpacedWindowQuads<Spacing, 2>(taps, x + kWindowStride * j, n, y + j * yStride, yStride);
            j += 2;
        }
    }
    else
    {
        for (; j + 8 <= count; j += 8)
            SpacedWindowPairs<Spacing, 8>(taps.pairs, x + kWindowStride * j, n, y + j * yStride, yStride);
        if (j + 4 <= count)
        {
            SpacedWindowPairs<Spacing, 4>(taps.pairs, x + kWindowStride * j, n, y + j * yStride, yStride);
            j += 4;
        }
        if (j + 2 <= count)
        {
            SpacedWindowPairs<Spacing, 2>(taps.pairs, x + kWindowStride * j, n, y + j * yStride, yStride);
            j += 2;
        }
    }
    if (j < count)
        SpacedWindowPairs<Spacing, 1>(taps.pairs, x + kWindowStride * j, n, y + j * yStride, yStride);
}

// The input of a chunk kernel: channel c of frame f is at base[c][f x stride[c]], or, where the
// inputs do not both form such runs (a base null), at *pointers[f x 2 + c]; inputs from a source
// at 1/hold of the block's rate (hold 2 or more, both channels alike) are then also at
// held[c][(f / hold) x heldStride[c]] (hold 0 where they are not).
struct PairInput
{
    const double* base[2] = {nullptr, nullptr};
    std::ptrdiff_t stride[2] = {0, 0};
    const double* const* pointers = nullptr;
    int32_t hold = 0;
    // Read only where hold is not 0.
    const double* held[2];
    std::ptrdiff_t heldStride[2];

    bool IsRun() const noexcept { return base[0] != nullptr && base[1] != nullptr; }
    // Of held inputs, the frames first + hold k as a run over k (one source frame each).
    PairInput HeldFrom(int32_t first) const noexcept
    {
        PairInput in;
        for (int c = 0; c < 2; ++c)
        {
            in.base[c] = held[c] + (first / hold) * heldStride[c];
            in.stride[c] = heldStride[c];
        }
        return in;
    }
    // Both channels of every frame side by side: frame f at base[0][2f], base[0][2f + 1] (the
    // outputs of a two-channel block).
    bool IsInterleaved() const noexcept
    {
        return IsRun() && SideBySide(base[0], stride[0], base[1], stride[1]) && stride[0] == 2;
    }
    // body(at), with at(f) frame f's two channels; returns what body returns.
    template <class Body> auto Visit(Body body) const noexcept
    {
        if (IsInterleaved())
        {
            const double* p = base[0];
            return body([p](int32_t f) { return DoublePair::Load(p + 2 * f); });
        }
        if (IsRun())
            return body([this](int32_t f)
                        { return DoublePair::Of(base[0][f * stride[0]], base[1][f * stride[1]]); });
        return body([this](int32_t f) { return DoublePair::Of(*pointers[2 * f], *pointers[2 * f + 1]); });
    }
    // The first two inputs of a block (AlgoBase's GetInputRun, GetInputHeldRun and
    // GetInputPointers).
    template <class Block> static PairInput Of(const Block& block) noexcept
    {
        PairInput in;
        for (int c = 0; c < 2; ++c)
        {
            const auto run = block.GetInputRun(c);
            in.base[c] = run.base;
            in.stride[c] = run.stride;
        }
        in.pointers = block.GetInputPointers();
        if (in.base[0] == nullptr || in.base[1] == nullptr)
        {
            const auto l = block.GetInputHeldRun(0), r = block.GetInputHeldRun(1);
            if (l.base != nullptr && r.base != nullptr && l.hold == r.hold)
            {
                in.held[0] = l.base;
                in.held[1] = r.base;
                in.heldStride[0] = l.stride;
                in.heldStride[1] = r.stride;
                in.hold = l.hold;
            }
        }
        return in;
    }
};

// Inputs k = 0 .. count-1 (count >= 1), the frames first + step k of in, into a two-channel
// mirrored ring at positions pos, pos - 1, ... (wrapping), in straight runs; returns the position
// of the last. Two inputs a loop pass, so the loop's own steps count for half as much.
inline int32_t PutMirroredRun(double* history, int32_t ring, int32_t pos, int32_t count, int32_t first,
                              int32_t step, const PairInput& in) noexcept
{
    return in.Visit(
        [&](auto frame)
        {
            int32_t k = 0;
            for (;;)
            {
                const int32_t run = count - k < pos + 1 ? count - k : pos + 1;
                double* at = history + 2 * pos;
#pragma GCC unroll 2
                for (int32_t i = 0; i < run; ++i, ++k, at -= 2)
                {
                    const DoublePair x = frame(first + step * k);
                    x.Store(at);
                    x.Store(at + 2 * ring);
                }
                pos -= run;
                if (k == count)
                    return pos + 1;
                pos = ring - 1;
            }
        });
}
// The outputs of a converter with one tap h and rate 1, frames 0 .. frames-1 of in: each frame's
// inputs weighted, summed from 0.0 as every window is, at out[2f], out[2f + 1]. One tap reads no
// input but the one of its own frame, so such a converter's history is never read after it is
// written (a new length makes a new history): it is not written here. Lanes = 4 (code built for
// AVX2): two frames a quad where the inputs lie side by side or in runs of one channel each.
template <int Lanes = 2>
inline void WeightedPass(const PairInput& in, int32_t frames, double h, double* out) noexcept
{
    int32_t first = 0;
    if constexpr (Lanes == 4)
    {
        const DoubleQuad zero = DoubleQuad::Same(0.0), weight = DoubleQuad::Same(h);
        if (in.IsInterleaved())
            for (; first + 2 <= frames; first += 2)
                (zero + weight * DoubleQuad::Load(in.base[0] + 2 * first)).Store(out + 2 * first);
        else if (in.IsRun() && in.stride[0] == 1 && in.stride[1] == 1)
            // Two one-channel sources: four frames of each channel make two quads of two frames.
            for (; first + 4 <= frames; first += 4)
            {
                const DoubleQuad l = DoubleQuad::Load(in.base[0] + first),
                                 r = DoubleQuad::Load(in.base[1] + first);
                (zero + weight * DoubleQuad{__builtin_shufflevector(l.v, r.v, 0, 4, 1, 5)})
                    .Store(out + 2 * first);
                (zero + weight * DoubleQuad{__builtin_shufflevector(l.v, r.v, 2, 6, 3, 7)})
                    .Store(out + 2 * first + 4);
            }
    }
    in.Visit(
        [&](auto frame)
        {
            const DoublePair zero = DoublePair::Same(0.0), weight = DoublePair::Same(h);
#pragma GCC unroll 4
            for (int32_t f = first; f < frames; ++f)
                (zero + weight * frame(f)).Store(out + 2 * f);
        });
}

// Position pos moved back by frames <= ring, wrapping in a ring of that many frames.
inline int32_t RingBack(int32_t pos, int32_t frames, int32_t ring) noexcept
{
    return pos - frames >= 0 ? pos - frames : pos - frames + ring;
}

class FirDecimator
{
public:
    explicit FirDecimator(int32_t channels) noexcept : m_nChannels(channels) {}
    FirDecimator(const FirDecimator&) = delete;
    FirDecimator& operator=(const FirDecimator&) = delete;
    FirDecimator(FirDecimator&&) noexcept = default;
    FirDecimator& operator=(FirDecimator&&) noexcept = default;

    // Copies n >= 1 taps. A new length makes a new history of zeros and rewinds the write
    // position; the same length keeps the history.
    void SetCoefficients(const double* taps, int32_t n, const char* failureText);
    // R >= 1; the phase restarts at 0.
    void SetRate(int32_t rate) noexcept
    {
        m_nRate = rate;
        m_nPhase = 0;
    }
    void SetMode(DecimatorMode mode) noexcept { m_Mode = mode; }

    // Stream start: write position 0, history zeros (a restarted stream never replays audio from
    // before the stop); phase (R - s) mod R with s the start phase truncated toward zero and the
    // remainder taking the dividend's sign, so outputs fall on the input frames congruent to s
    // modulo R. Any start phase is safe here (a non-finite one counts as 0).
    void Reset(double startPhase) noexcept;

    int32_t GetTaps() const noexcept { return m_nTaps; }
    int32_t GetRate() const noexcept { return m_nRate; }
    int32_t GetPhase() const noexcept { return m_nPhase; }
    DecimatorMode GetMode() const noexcept { return m_Mode; }
    bool IsReady() const noexcept { return m_nTaps > 0 && m_nRate > 0; }

    // Per input frame: Write every channel, then Compute each channel when OutputDue, then Advance.
    void Write(int32_t c, double x) noexcept
    {
        double* at = m_pHistory.get() + m_nPos * m_nChannels + c;
        at[0] = x;
        at[m_nRing * m_nChannels] = x;
    }
    bool OutputDue() const noexcept { return m_nPhase == 0; }
    // The window is read from the newest input on.
    double Compute(int32_t c) const noexcept
    {
        const double* h = m_pCoef.get();
        const int32_t channels = m_nChannels;
        const double* x = m_pHistory.get() + m_nPos * channels + c;
        if (m_Mode == DecimatorMode::Normal)
            return StraightDot(h, x, m_nTaps, channels);
        double m = -1e10;
        for (int32_t j = 0; j < m_nTaps; ++j)
        {
            const double v = h[j] * x[j * channels];
            m = (m > v) ? m : v;
        }
        return m;
    }
    // A chunk of a two-channel decimator in "Normal" mode of at most kMaxChunkFrames frames. Leaves
    // the history, position and phase as Write, Compute and Advance frame by frame do, and gives
    // the same outputs: those of due frame f at out[2f], out[2f + 1], no other frame written. The
    // due frames are FramesToNextOutput() (before the call) and every R-th frame after it; returns
    // their number. The windows are summed several at a time straight from the history, each with
    // exactly its own sequence of operations.
    static constexpr int32_t kMaxChunkFrames = kRingSpare;
    bool CanRunPairChunk(int32_t frames) const noexcept
    {
        return m_nChannels == 2 && m_Mode == DecimatorMode::Normal && IsReady() && frames <= kMaxChunkFrames;
    }
    // Lanes: the width of the build's vectors (2, or 4 in code built for AVX2).
    template <int Lanes = 2> int32_t RunPairChunk(const PairInput& in, int32_t frames, double* out) noexcept
    {
        const int32_t first = FramesToNextOutput();
        double* const y = first < frames ? out + 2 * first : out;
        return RunPairChunkWith<Lanes>(frames, y, in);
    }
    // Frames from the next one written to the next due frame (0: the next one is due).
    int32_t FramesToNextOutput() const noexcept { return m_nPhase <= 0 ? -m_nPhase : m_nRate - m_nPhase; }
    // RunPairChunk of a decimator with one tap and rate 1, whose every frame is due: the outputs
    // of frame f go straight to out[2f], out[2f + 1]. The position moves on as frame by frame; the
    // history, which one tap never reads, is left as it is (WeightedPass).
    bool PassesEveryFrame() const noexcept { return m_nTaps == 1 && m_nRate == 1; }
    // Lanes: as for RunPairChunk.
    template <int Lanes = 2> void RunPassChunk(const PairInput& in, int32_t frames, double* out) noexcept
    {
        RunPassChunkWith<Lanes>(frames, out, in);
    }
    // The frame's end: the phase moves on (back to 0 after R - 1), the write position one frame.
    void Advance() noexcept
    {
        if (++m_nPhase >= m_nRate)
            m_nPhase = 0;
        m_nPos = m_nPos > 0 ? m_nPos - 1 : m_nRing - 1;
    }

private:
    template <int Lanes> void RunPassChunkWith(int32_t frames, double* out, const PairInput& in) noexcept
    {
        if (frames <= 0)
            return;
        WeightedPass<Lanes>(in, frames, m_pCoef[0], out);
        m_nPos = RingBack(m_nPos, frames, m_nRing);
    }
    // The chunk's frames go into the history in straight runs; the phase follows by arithmetic.
    // The due frames' windows start R frames apart, the newest at the last due frame's position;
    // the older ones are read from the mirror where the ring wrapped between them. Due frame i's
    // outputs go to y[2Ri], y[2Ri + 1].
    template <int Lanes> int32_t RunPairChunkWith(int32_t frames, double* y, const PairInput& in) noexcept
    {
        const int32_t n = m_nTaps;
        const int32_t ring = m_nRing;
        const int32_t rate = m_nRate;
        double* history = m_pHistory.get();
        const int32_t start = m_nPos;
        const int32_t first = FramesToNextOutput();
        if (frames <= 0)
            return 0;
        const int32_t last = PutMirroredRun(history, ring, start, frames, 0, 1, in);
        m_nPos = last > 0 ? last - 1 : ring - 1;
        m_nPhase = frames < first ? m_nPhase + frames : (frames - first) % rate;
        if (first >= frames)
            return 0;
        const int32_t count = (frames - 1 - first) / rate + 1;
        const int32_t newestFrame = first + rate * (count - 1);
        const int32_t newest = start - newestFrame >= 0 ? start - newestFrame : start - newestFrame + ring;
        const WindowTaps taps{m_pCoef.get(), m_pPairTaps.get(), m_pSkewedTaps.get()};
        // At rates 1 and 2 the outputs' spacing is a constant of the kernel.
        double* const newestY = y + (count - 1) * 2 * rate;
        if (rate == 1)
            SpacedWindows<Lanes, 1>(taps, history + 2 * newest, count, n, newestY, -2);
        else if (rate == 2)
            SpacedWindows<Lanes, 2>(taps, history + 2 * newest, count, n, newestY, -4);
        else
        {
            int32_t starts[kMaxChunkFrames], slots[kMaxChunkFrames];
            for (int32_t i = 0; i < count; ++i)
            {
                starts[i] = newest + rate * (count - 1 - i);
                slots[i] = i * rate;
            }
            SharedTapWindows(m_pPairTaps.get(), history, starts, slots, count, n, y);
        }
        return count;
    }

    std::unique_ptr<double[]> m_pCoef;
    std::unique_ptr<double[]> m_pPairTaps;   // every tap twice, for the chunk kernel
    std::unique_ptr<double[]> m_pSkewedTaps; // WindowTaps::skewed, for the chunk kernel
    int32_t m_nTaps = 0;
    std::unique_ptr<double[]> m_pHistory; // 2 x m_nRing frames, mirrored
    int32_t m_nRing = 0;
    int32_t m_nPos = 0;
    int32_t m_nRate = 0;
    int32_t m_nPhase = 0;
    int32_t m_nChannels;
    DecimatorMode m_Mode = DecimatorMode::Normal;
};

class FirInterpolator
{
public:
    explicit FirInterpolator(int32_t channels) noexcept : m_nChannels(channels) {}
    FirInterpolator(const FirInterpolator&) = delete;
    FirInterpolator& operator=(const FirInterpolator&) = delete;
    FirInterpolator(FirInterpolator&&) noexcept = default;
    FirInterpolator& operator=(FirInterpolator&&) noexcept = default;

    // Copies n >= 1 taps; once the rate is known the padded taps and the history are rebuilt.
    void SetCoefficients(const double* taps, int32_t n, const char* failureText);
    // R >= 1; once taps are known the padded taps and the history are rebuilt. The phase restarts.
    void SetRate(int32_t rate, const char* failureText);

    // Stream start: write position and phase 0, history zeros.
    void Reset() noexcept;

    int32_t GetTaps() const noexcept { return m_nTaps; }
    int32_t GetRate() const noexcept { return m_nRate; }
    int32_t GetTapsPerPhase() const noexcept { return m_nTapsPerPhase; }
    int32_t GetPhase() const noexcept { return m_nPhase; }
    bool HasFilter() const noexcept { return m_nTapsPerPhase > 0 && m_pPadded != nullptr; }

    // Per output frame: when TakesInput, StartInput then Write every channel; then Compute each
    // channel; then Advance.
    bool TakesInput() const noexcept { return m_nPhase == 0; }
    void StartInput() noexcept { m_nPos = m_nPos > 0 ? m_nPos - 1 : m_nRing - 1; }
    void Write(int32_t c, double x) noexcept
    {
        double* at = m_pHistory.get() + m_nPos * m_nChannels + c;
        at[0] = x;
        at[m_nRing * m_nChannels] = x;
    }
    // The taps of the current phase, h[phase + tR] for t = 0 .. M-1, lie together in the
    // phase-major copy; the history is read from the newest input on.
    double Compute(int32_t c) const noexcept
    {
        const int32_t m = m_nTapsPerPhase;
        return StraightDot(m_pPhaseTaps.get() + m_nPhase * m, m_pHistory.get() + m_nPos * m_nChannels + c, m,
                           m_nChannels);
    }
    // A chunk of a two-channel interpolator of at most kMaxChunkFrames output frames, out
    // interleaved. History, position, phase and outputs as frame by frame (TakesInput, StartInput,
    // Write, Compute, Advance); the windows of each phase are summed together, as the decimator's
    // are.
    static constexpr int32_t kMaxChunkFrames = kRingSpare;
    static constexpr int32_t kMaxChunkRate = 8;
    bool CanRunPairChunk(int32_t frames) const noexcept
    {
        return m_nChannels == 2 && HasFilter() && m_nRate <= kMaxChunkRate && frames <= kMaxChunkFrames;
    }
    // Lanes: the width of the build's vectors (2, or 4 in code built for AVX2).
    template <int Lanes = 2> void RunPairChunk(const PairInput& in, int32_t frames, double* out) noexcept
    {
        RunPairChunkWith<Lanes>(frames, out, in);
    }
    // Compute(0) and Compute(1) of a two-channel interpolator, in one pass.
    void ComputePair(double& y0, double& y1) const noexcept
    {
        const int32_t m = m_nTapsPerPhase;
        StraightDotPair(m_pPhaseTaps.get() + m_nPhase * m, m_pHistory.get() + 2 * m_nPos, m, y0, y1);
    }
    void Advance() noexcept
    {
        if (++m_nPhase >= m_nRate)
            m_nPhase = 0;
    }

private:
    template <int Lanes> void RunPairChunkWith(int32_t frames, double* out, const PairInput& in) noexcept
    {
        if (m_nTapsPerPhase == 1 && m_nRate == 1)
        {
            // One tap, every frame an input: the output is the input weighted; the position moves
            // on as frame by frame, the history (never read) is left as it is.
            if (frames > 0)
            {
                WeightedPass<Lanes>(in, frames, m_pPhaseTaps[0], out);
                m_nPos = RingBack(m_nPos, frames, m_nRing);
            }
            return;
        }
        // Rate 2 (the graphs' rate), a constant of the code: its divisions become shifts.
        if (m_nRate == 2)
            RunPhases<Lanes, 2>(frames, out, in);
        else
            RunPhases<Lanes, 0>(frames, out, in);
    }
    // The inputs (on the phase-0 frames) go into the history in straight runs; the phase follows
    // by arithmetic. A phase's windows are on consecutive inputs, one frame apart from the newest
    // on (older ones read from the mirror where the ring wrapped), and go to every R-th output
    // frame. FixedRate: the rate, or 0 to read it.
    template <int Lanes, int FixedRate>
    [[gnu::always_inline]] void RunPhases(int32_t frames, double* out, const PairInput& in) noexcept
    {
        const int32_t m = m_nTapsPerPhase;
        const int32_t ring = m_nRing;
        double* history = m_pHistory.get();
        const int32_t rate = FixedRate != 0 ? FixedRate : m_nRate;
        const int32_t phase = m_nPhase;
        const int32_t start = m_nPos;
        const int32_t firstInput = phase == 0 ? 0 : rate - phase;
        if (firstInput < frames)
        {
            const int32_t pos = start > 0 ? start - 1 : ring - 1;
            const int32_t count = (frames - 1 - firstInput) / rate + 1;
            // Inputs held over `rate` frames (a source at 1/rate of this rate): the frames taken
            // read consecutive source frames.
            m_nPos = in.hold == rate
                         ? PutMirroredRun(history, ring, pos, count, 0, 1, in.HeldFrom(firstInput))
                         : PutMirroredRun(history, ring, pos, count, firstInput, rate, in);
        }
        m_nPhase = (phase + frames) % rate;
        for (int32_t p = 0; p < rate; ++p)
        {
            const int32_t first = (p - phase + rate) % rate;
            if (first >= frames)
                continue;
            const int32_t count = (frames - 1 - first) / rate + 1;
            const int32_t lastFrame = first + rate * (count - 1);
            const int32_t taken = firstInput <= lastFrame ? (lastFrame - firstInput) / rate + 1 : 0;
            const int32_t newest = start - taken >= 0 ? start - taken : start - taken + ring;
            const WindowTaps taps{m_pPhaseTaps.get() + p * m, m_pPairPhaseTaps.get() + 2 * p * m, nullptr};
            SpacedWindows<Lanes, 1>(taps, history + 2 * newest, count, m, out + 2 * lastFrame, -2 * rate);
        }
    }

    void Rebuild(const char* failureText);

    int32_t m_nRate = 0;
    std::unique_ptr<double[]> m_pCoef;
    int32_t m_nPhase = 0;
    int32_t m_nTaps = 0;
    std::unique_ptr<double[]> m_pHistory;
    int32_t m_nTapsPerPhase = 0;
    int32_t m_nRing = 0; // history frames, mirrored
    int32_t m_nPos = 0;
    int32_t m_nChannels;
    std::unique_ptr<double[]> m_pPadded;        // M x R taps, h[N..] zero
    std::unique_ptr<double[]> m_pPhaseTaps;     // the same, phase-major: h[p + tR] at p x M + t
    std::unique_ptr<double[]> m_pPairPhaseTaps; // the same, every tap twice, for the chunk kernel
};

} // namespace vx::dsp
