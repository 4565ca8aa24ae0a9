// VXMultitapDelay_3in_3out and VXMultitapDelay_2in_2out: one delay line whose tap delays arrive as
// audio. Input 0 is the audio, input t (1..taps) the delay of tap t in seconds, one value per
// frame; output 0 is input 0 unchanged, output t is tap t, read "Nearest" (rounded half up) or
// "Linear". The two classes are the same code with different channel counts.
//
// "MaxDelayTime" (seconds, > 0) sizes the power-of-two line once the sample rate is known and
// again after every rate change, keeping the newest samples. "InterpolationMethod" is "Nearest"
// or "Linear" (the default).
//
// Threads: constructor and handlers on the controlling thread, or on the audio thread between two
// chunks; Step on the audio thread, allocation-free.
#pragma once

#include "engine/AlgoBase.h"
#include "engine/blocks/CircularBuffer.h"
#include "engine/blocks/DoublePair.h"
#include "engine/blocks/DoubleQuad.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(__clang__)
#define ZVB_NO_CLONE
#else
#define ZVB_NO_CLONE [[gnu::noclone]]
#endif

class VXMultitapDelayBase : public AlgoBase
{
public:
    static constexpr const char* kVersion = "MultitapDelay, version 2008-04-14.";
    static constexpr const char* kTooManyOutputs =
        "The number of output channels must be at most the number of taps plus one.";
    static constexpr const char* kNotSized = "MaxDelayTime must be set first.";
    static constexpr const char* kBadMaxDelay = "MaxDelayTime must be a positive duration in seconds.";
    static constexpr const char* kBadMethod = "Unknown/unimplemented interpolation method";

    enum class Interpolation : int32_t
    {
        Nearest = 0,
        Linear = 1,
    };

    const char* NotReadyReason() override;
    void Reset() override;
    void SampleRateChanged(DataParmEntry* entry, VXData* value) override;

    void Step() noexcept
    {
        const double x = GetInputSample(0);
        SetOutputSample(0, x);
        if (!m_Line.HasStorage())
        {
            for (int32_t t = 1; t <= m_nTaps; ++t)
                SetOutputSample(t, 0.0);
            return;
        }
        m_Line.PushPow2(x);
        for (int32_t t = 1; t <= m_nTaps; ++t)
        {
            const double v = GetInputSample(t) * m_dRateFactor;
            SetOutputSample(t, m_Method == Interpolation::Nearest ? vx::dsp::ReadTapNearest(m_Line, v)
                                                                  : vx::dsp::ReadTapLinear(m_Line, v));
        }
    }

    // Frames 0 .. frames - 1 at once, with the results of that many Step calls. Not cloned for
    // the graphs' fixed chunk lengths: the kernels gain nothing from a constant length, and such
    // clones use up the growth the compiler allows the graph's unit, which then no longer inlines
    // other blocks' kernels. (GCC's attribute; clang, which builds the fuzz targets, has none.)
    ZVB_NO_CLONE void StepChunk(int frames) noexcept { StepChunkWide<2>(frames); }

    // As StepChunk, with the run kernels' vectors Lanes (2 or 4) doubles wide: 4 (held taps and
    // one moving tap four frames to a vector) only in code built for AVX2 (the graphs' second
    // build of their schedule).
    template <int Lanes> ZVB_NO_CLONE void StepChunkWide(int frames) noexcept
    {
        const int32_t taps = m_nTaps;
        const bool oneChannelPerTap = GetNumInputs() == taps + 1 && GetNumOutputs() == taps + 1;
        // Lines of one or two samples leave the run kernels no offset to read two frames at a
        // time, which their range tests assume there is.
        if (m_Line.HasStorage() && m_Line.GetCapacity() > 2 && oneChannelPerTap && frames > 0)
        {
            if (taps == 1)
            {
                if (m_Method == Interpolation::Nearest ? StepRuns<Interpolation::Nearest, 1, Lanes>(frames)
                                                       : StepRuns<Interpolation::Linear, 1, Lanes>(frames))
                    return;
            }
            else if (taps == 2)
            {
                if (m_Method == Interpolation::Nearest ? StepRuns<Interpolation::Nearest, 2, Lanes>(frames)
                                                       : StepRuns<Interpolation::Linear, 2, Lanes>(frames))
                    return;
            }
        }
        StepChunkAnyForm(frames);
    }

    void SetMaxDelayTime(DataParmEntry* entry, VXData* value);
    void SetInterpolationMethod(DataParmEntry* entry, VXData* value);

    Interpolation GetInterpolation() const noexcept { return m_Method; }
    int32_t GetTapCount() const noexcept { return m_nTaps; }
    const vx::dsp::CircularBuffer& GetLine() const noexcept { return m_Line; }

protected:
    VXMultitapDelayBase();
    ~VXMultitapDelayBase() override;

private:
    // The graphs' forms (one or two taps, a channel for each, inputs read as runs) take the run
    // kernels below; any other form, and inputs without a run, take the per-frame loop of
    // StepChunkAnyForm.
    void StepChunkAnyForm(int frames) noexcept;
    template <Interpolation Method> void StepTaps(int frames) noexcept;

    // False, with nothing done, when an input has no run or reads the block's own outputs (a run
    // of them starts in frame 0): the kernels read the inputs and write the outputs in another
    // order than Step.
    template <Interpolation Method, int32_t Taps, int Lanes> bool StepRuns(int frames) noexcept
    {
        double* const out = GetOutputData();
        InputRun runs[Taps + 1];
        for (int32_t c = 0; c <= Taps; ++c)
        {
            runs[c] = GetInputRun(c);
            // std::less orders pointers into different objects too.
            if (!runs[c].base || (!std::less<const double*>()(runs[c].base, out) &&
                                  std::less<const double*>()(runs[c].base, out + Taps + 1)))
                return false;
        }
        StepPiece<Method, Taps, Lanes>(runs, out, frames);
        return true;
    }

    // held[t]: frames 1 .. n - 1 of tap input t hold the bits of frame 0 (taps fed by parameters).
    template <int32_t Taps>
    [[gnu::always_inline]] static void HeldTaps(const InputRun* runs, int32_t n, bool* held) noexcept
    {
        // Two taps that are the only two channels of one block (a parameter block's two outputs):
        // the run is one straight stretch of 2n samples, compared with frame 0 four samples at a
        // time.
        if constexpr (Taps == 2)
            if (runs[1].base == runs[0].base + 1 && runs[0].stride == 2 && runs[1].stride == 2)
            {
                typedef uint64_t Words2 __attribute__((vector_size(16)));
                typedef uint64_t Words4 __attribute__((vector_size(32)));
                const double* const p = runs[0].base;
                Words2 first;
                std::memcpy(&first, p, sizeof first);
                const Words4 first4 = {first[0], first[1], first[0], first[1]};
                Words4 differ4 = {};
                int32_t f = 0;
                for (; f + 2 <= n; f += 2)
                {
                    Words4 w;
                    std::memcpy(&w, p + 2 * f, sizeof w);
                    differ4 |= w ^ first4;
                }
                Words2 differ = {differ4[0] | differ4[2], differ4[1] | differ4[3]};
                if (f < n)
                {
                    Words2 w;
                    std::memcpy(&w, p + 2 * f, sizeof w);
                    differ |= w ^ first;
                }
                held[0] = differ[0] == 0;
                held[1] = differ[1] == 0;
                return;
            }
        for (int32_t t = 0; t < Taps; ++t)
        {
            held[t] = true;
            for (int32_t f = 1; f < n && held[t]; ++f)
                held[t] = SameBits(runs[t].base[f * runs[t].stride], runs[t].base[0]);
        }
    }

    // Step's read of one tap from the line's storage: v is the tap input times m_dRateFactor,
    // folded (FoldTapValue), newest the element of offset 0 before masking (write index + bias -
    // 1, modulo 2^32; the capacity divides 2^32, so the sum masks to the element AtPow2 reads).
    // offset: the whole samples back, as Step truncates them.
    template <Interpolation Method>
    [[gnu::always_inline]] static double ReadTap(const double* line, uint32_t mask, uint32_t newest, double v,
                                                 int32_t& offset) noexcept
    {
        if constexpr (Method == Interpolation::Nearest)
        {
            offset = static_cast<int32_t>(v - 0.5);
            return line[(static_cast<uint32_t>(offset) + newest) & mask];
        }
        else
        {
            offset = static_cast<int32_t>(v);
            const double fr = static_cast<double>(offset) - v;
            const uint32_t k = static_cast<uint32_t>(offset) + newest;
            return (1.0 - fr) * line[k & mask] + fr * line[(k - 1u) & mask];
        }
    }

    static bool SameBits(double a, double b) noexcept
    {
        uint64_t x;
        uint64_t y;
        std::memcpy(&x, &a, sizeof x);
        std::memcpy(&y, &b, sizeof y);
        return x == y;
    }

    // Frames 0 .. n - 1 (n >= 1). Frames run two at a time: both
    // samples are written, then the taps of both frames are read. That is Step's order except
    // that frame f's reads come after frame f + 1's write, so it holds every offset within
    // [-(capacity - 2) + below, 0] (below: the extra slot "Linear" reads), where no read of frame
    // f lands on frame f + 1's slot. Taps that hold one value over the chunk read straight runs
    // of the line; one moving tap is positioned four frames at a time (StepOneMovingQuads), two
    // taps two frames at a time. From the first pair with an offset outside the range on, the
    // frames run one by one as in Step.
    template <Interpolation Method, int32_t Taps, int Lanes>
    void StepPiece(const InputRun* runs, double* out, int32_t n) noexcept
    {
        constexpr int32_t below = Method == Interpolation::Linear ? 1 : 0;
        const int32_t capacity = m_Line.GetCapacity();
        const int32_t lowest = -(capacity - 2) + below;
        const uint32_t start = static_cast<uint32_t>(m_Line.GetWriteIndex() + m_Line.GetIndexBias());

        bool held[Taps];
        uint32_t offsets[Taps] = {};
        double weights[Taps] = {};
        bool allHeld = true;
        bool inside = true;
        // Quads of frames: frame f's reads come after the writes of up to three later frames.
        bool quadsInside = Lanes == 4;
        HeldTaps<Taps>(runs + 1, n, held);
        for (int32_t t = 0; t < Taps; ++t)
        {
            if (!held[t])
            {
                allHeld = false;
                continue;
            }
            const double v = vx::dsp::FoldTapValue(*runs[t + 1].base * m_dRateFactor, capacity);
            const int32_t i =
                Method == Interpolation::Nearest ? static_cast<int32_t>(v - 0.5) : static_cast<int32_t>(v);
            offsets[t] = static_cast<uint32_t>(i) + start;
            weights[t] = static_cast<double>(i) - v;
            inside &= i >= lowest && i <= 0;
            quadsInside &= i >= lowest + 2;
        }
        if (!inside)
            StepFrames<Method, Taps>(runs, out, 0, n);
        else if (allHeld)
            StepHeld<Method, Taps, Lanes>(runs[0], out, offsets, weights, quadsInside, n);
        else
            StepMoving<Method, Taps, Lanes>(runs, out, held, offsets, weights, lowest, n);
    }

    // Frames f0 .. n - 1 one by one, exactly as Step.
    template <Interpolation Method, int32_t Taps>
    void StepFrames(const InputRun* runs, double* out, int32_t f0, int32_t n) noexcept
    {
        constexpr int32_t channels = Taps + 1;
        const int32_t capacity = m_Line.GetCapacity();
        const uint32_t mask = static_cast<uint32_t>(capacity) - 1u;
        double* const line = m_Line.GetData();
        const uint32_t bias = static_cast<uint32_t>(m_Line.GetIndexBias());
        uint32_t w = static_cast<uint32_t>(m_Line.GetWriteIndex());
        for (int32_t f = f0; f < n; ++f)
        {
            double* const y = out + f * channels;
            const double x0 = runs[0].base[f * runs[0].stride];
            y[0] = x0;
            line[w] = x0;
            w = (w + 1u) & mask;
            const uint32_t newest = w + bias - 1u;
            for (int32_t t = 0; t < Taps; ++t)
            {
                const double v =
                    vx::dsp::FoldTapValue(runs[t + 1].base[f * runs[t + 1].stride] * m_dRateFactor, capacity);
                int32_t offset;
                y[t + 1] = ReadTap<Method>(line, mask, newest, v, offset);
            }
        }
        m_Line.SetWriteIndex(static_cast<int32_t>(w));
    }

    // Every tap holds one value: frame f of tap t reads line[(k[t] + f) & mask] (and the slot
    // before it for "Linear"). Straight runs, split where the write or any read reaches the end
    // of the line. With quads (Lanes 4, every offset within [-(capacity - 4) + below, 0], where
    // no read of frame f lands on the slots of frames f + 1 .. f + 3) four frames at a time.
    template <Interpolation Method, int32_t Taps, int Lanes>
    void StepHeld(InputRun in, double* out, const uint32_t* k, const double* weights, bool quads,
                  int32_t n) noexcept
    {
        using vx::dsp::DoublePair;
        constexpr int32_t channels = Taps + 1;
        const int32_t capacity = m_Line.GetCapacity();
        const uint32_t mask = static_cast<uint32_t>(capacity) - 1u;
        double* const line = m_Line.GetData();
        const uint32_t w0 = static_cast<uint32_t>(m_Line.GetWriteIndex());
        DoublePair nearPair[Taps];
        DoublePair farPair[Taps];
        vx::dsp::DoubleQuad nearQuad[Taps];
        vx::dsp::DoubleQuad farQuad[Taps];
        double nearWeight[Taps];
        for (int32_t t = 0; t < Taps; ++t)
        {
            nearWeight[t] = 1.0 - weights[t];
            nearPair[t] = DoublePair::Same(nearWeight[t]);
            farPair[t] = DoublePair::Same(weights[t]);
            nearQuad[t] = vx::dsp::DoubleQuad::Same(nearWeight[t]);
            farQuad[t] = vx::dsp::DoubleQuad::Same(weights[t]);
        }
        for (int32_t f = 0; f < n;)
        {
            const uint32_t w = (w0 + static_cast<uint32_t>(f)) & mask;
            int32_t m = std::min(n - f, capacity - static_cast<int32_t>(w));
            const double* a[Taps];
            for (int32_t t = 0; t < Taps; ++t)
            {
                const uint32_t pa = (k[t] + static_cast<uint32_t>(f)) & mask;
                m = std::min(m, capacity - static_cast<int32_t>(pa));
                // "Linear" also reads a[t][-1]; at the start of the line that slot is the last one.
                if (Method == Interpolation::Linear && pa == 0u)
                    m = 1;
                a[t] = line + pa;
            }
            double* slot = line + w;
            const double* x = in.base + f * in.stride;
            double* y = out + f * channels;
            if (m == 1)
            {
                const double x0 = *x;
                y[0] = x0;
                *slot = x0;
                for (int32_t t = 0; t < Taps; ++t)
                {
                    const uint32_t pa = (k[t] + static_cast<uint32_t>(f)) & mask;
                    if constexpr (Method == Interpolation::Nearest)
                        y[t + 1] = line[pa];
                    else
                        y[t + 1] = nearWeight[t] * line[pa] + weights[t] * line[(pa - 1u) & mask];
                }
                ++f;
                continue;
            }
            f += m & ~1;
            const double* const end = slot + (m & ~1);
            // The taps' reads as distances from the write slot, which move with it.
            std::ptrdiff_t tapFromSlot[Taps];
            for (int32_t t = 0; t < Taps; ++t)
                tapFromSlot[t] = a[t] - slot;
            if constexpr (Lanes == 4)
                for (; quads && end - slot >= 4; slot += 4)
                {
                    using vx::dsp::DoubleQuad;
                    const DoubleQuad x4 = QuadOf(x, in.stride);
                    x4.Store(slot);
                    DoubleQuad r[Taps];
                    for (int32_t t = 0; t < Taps; ++t)
                    {
                        const double* const at = slot + tapFromSlot[t];
                        if constexpr (Method == Interpolation::Nearest)
                            r[t] = DoubleQuad::Load(at);
                        else
                            r[t] = nearQuad[t] * DoubleQuad::Load(at) + farQuad[t] * DoubleQuad::Load(at - 1);
                    }
                    // The frames' channels, interleaved, as pairs of neighbouring outputs.
                    DoubleQuad::Half pairs[channels * 2];
                    if constexpr (Taps == 1)
                    {
                        const DoubleQuad even = {__builtin_shufflevector(x4.v, r[0].v, 0, 4, 2, 6)};
                        const DoubleQuad odd = {__builtin_shufflevector(x4.v, r[0].v, 1, 5, 3, 7)};
                        pairs[0] = even.Low();
                        pairs[1] = odd.Low();
                        pairs[2] = even.High();
                        pairs[3] = odd.High();
                    }
                    else
                    {
                        const DoubleQuad xr = {__builtin_shufflevector(x4.v, r[0].v, 0, 4, 2, 6)};
                        const DoubleQuad sx = {__builtin_shufflevector(r[1].v, x4.v, 0, 5, 2, 7)};
                        const DoubleQuad rs = {__builtin_shufflevector(r[0].v, r[1].v, 1, 5, 3, 7)};
                        pairs[0] = xr.Low();
                        pairs[1] = sx.Low();
                        pairs[2] = rs.Low();
                        pairs[3] = xr.High();
                        pairs[4] = sx.High();
                        pairs[5] = rs.High();
                    }
                    for (int32_t h = 0; h < channels * 2; ++h)
                        std::memcpy(y + 2 * h, &pairs[h], sizeof pairs[h]);
                    x += 4 * in.stride;
                    y += 4 * channels;
                }
            for (; slot != end; slot += 2)
            {
                const DoublePair x01 = PairOf(x, in.stride);
                x01.Store(slot);
                x01.Store(y, channels);
                for (int32_t t = 0; t < Taps; ++t)
                {
                    const double* const at = slot + tapFromSlot[t];
                    if constexpr (Method == Interpolation::Nearest)
                        DoublePair::Load(at).Store(y + t + 1, channels);
                    else
                        (nearPair[t] * DoublePair::Load(at) + farPair[t] * DoublePair::Load(at - 1))
                            .Store(y + t + 1, channels);
                }
                x += 2 * in.stride;
                y += 2 * channels;
            }
        }
        m_Line.SetWriteIndex(static_cast<int32_t>((w0 + static_cast<uint32_t>(n)) & mask));
    }

    // A moving tap read before the chunk is written: the positions and weights of frames 0 ..
    // n - 1 as Step works them out, and the reads, in one pass. False, with the outputs left
    // unusable and the line untouched, when an offset lies outside [lowest, highest]
    // (highest < 0).
    template <Interpolation Method>
    bool ReadMoving(InputRun run, int32_t lowest, int32_t highest, uint32_t start, double* y,
                    std::ptrdiff_t yStride, int32_t n) const noexcept
    {
        const double* const line = m_Line.GetData();
        const uint32_t mask = static_cast<uint32_t>(m_Line.GetCapacity()) - 1u;
        const double rateFactor = m_dRateFactor;
        int32_t f = 0;
        bool inside = true;
#if defined(__SSE2__)
        // Two frames at once. Every offset in [lowest, highest] comes from a tap value within
        // +-2^24, which FoldTapValue leaves as it is; the truncations and the subtraction are the
        // scalar ones, lane by lane. Offsets of values outside the range are still masked into
        // the line, and the range test rejects them afterwards. Truncation goes toward zero, so
        // for lowest <= 0 trunc(u) >= lowest exactly when u > lowest - 1, and for highest < 0
        // trunc(u) <= highest exactly when u <= highest (u in (highest, highest + 1) gives
        // highest + 1).
        const __m128d above = _mm_set1_pd(static_cast<double>(lowest) - 1.0);
        const __m128d top = _mm_set1_pd(static_cast<double>(highest));
        const __m128d rate = _mm_set1_pd(rateFactor);
        const __m128d one = _mm_set1_pd(1.0);
        __m128d within = _mm_castsi128_pd(_mm_set1_epi32(-1));
        for (; f + 2 <= n; f += 2)
        {
            const __m128d x =
                _mm_loadh_pd(_mm_load_sd(run.base + f * run.stride), run.base + (f + 1) * run.stride);
            const __m128d v = _mm_mul_pd(x, rate);
            const __m128d u = Method == Interpolation::Nearest ? _mm_sub_pd(v, _mm_set1_pd(0.5)) : v;
            const __m128i i = _mm_cvttpd_epi32(u);
            within = _mm_and_pd(within, _mm_and_pd(_mm_cmpgt_pd(u, above), _mm_cmple_pd(u, top)));
            const uint32_t k0 =
                static_cast<uint32_t>(_mm_cvtsi128_si32(i)) + start + static_cast<uint32_t>(f);
            const uint32_t k1 = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(i, 1))) + start +
                                static_cast<uint32_t>(f + 1);
            __m128d r;
            if constexpr (Method == Interpolation::Nearest)
                r = _mm_loadh_pd(_mm_load_sd(line + (k0 & mask)), line + (k1 & mask));
            else
            {
                const __m128d fr = _mm_sub_pd(_mm_cvtepi32_pd(i), v);
                const __m128d a = _mm_loadh_pd(_mm_load_sd(line + (k0 & mask)), line + (k1 & mask));
                const __m128d b =
                    _mm_loadh_pd(_mm_load_sd(line + ((k0 - 1u) & mask)), line + ((k1 - 1u) & mask));
                r = _mm_add_pd(_mm_mul_pd(_mm_sub_pd(one, fr), a), _mm_mul_pd(fr, b));
            }
            _mm_store_sd(y + f * yStride, r);
            _mm_storeh_pd(y + (f + 1) * yStride, r);
        }
        inside = _mm_movemask_pd(within) == 3;
#endif
        for (; f < n; ++f)
        {
            const double v =
                vx::dsp::FoldTapValue(run.base[f * run.stride] * rateFactor, static_cast<int32_t>(mask + 1u));
            int32_t i;
            y[f * yStride] = ReadTap<Method>(line, mask, start + static_cast<uint32_t>(f), v, i);
            inside &= i >= lowest && i <= highest;
        }
        return inside;
    }

    // The chunk's samples into the line from the write index on (in runs split at the end of
    // the line) and into output 0; the write index stays.
    void WriteChunk(InputRun in, double* out, int32_t outStride, int32_t n) noexcept
    {
        const uint32_t capacity = static_cast<uint32_t>(m_Line.GetCapacity());
        const uint32_t w0 = static_cast<uint32_t>(m_Line.GetWriteIndex());
        double* const line = m_Line.GetData();
        for (int32_t f = 0; f < n;)
        {
            const uint32_t w = (w0 + static_cast<uint32_t>(f)) & (capacity - 1u);
            const int32_t m = std::min(n - f, static_cast<int32_t>(capacity - w));
            double* slot = line + w;
            const double* x = in.base + f * in.stride;
            double* y = out + f * outStride;
            for (const double* const end = slot + (m & ~1); slot != end; slot += 2)
            {
                const vx::dsp::DoublePair x01 = vx::dsp::DoublePair::Load(x, in.stride);
                x01.Store(y, outStride);
                x01.Store(slot);
                x += 2 * in.stride;
                y += 2 * outStride;
            }
            if (m & 1)
            {
                *y = *x;
                *slot = *x;
            }
            f += m;
        }
    }

    // Frames 0 and 1 (0 .. 3) of a run; runs of one channel (stride 1) and of one of two
    // (stride 2) are read in whole vectors, which reach no sample after the last frame's.
    static vx::dsp::DoublePair PairOf(const double* p, std::ptrdiff_t stride) noexcept
    {
        return stride == 1 ? vx::dsp::DoublePair::Load(p) : vx::dsp::DoublePair::Load(p, stride);
    }
    static vx::dsp::DoubleQuad QuadOf(const double* p, std::ptrdiff_t stride) noexcept
    {
        using vx::dsp::DoubleQuad;
        if (stride == 1)
            return DoubleQuad::Load(p);
        if (stride == 2)
            return {__builtin_shufflevector(DoubleQuad::Load(p).v, DoubleQuad::Load(p + 3).v, 0, 2, 5, 7)};
        return DoubleQuad::Of(p[0], p[stride], p[2 * stride], p[3 * stride]);
    }

    // One moving tap, four frames at a time from frame 0: the four samples are written, then the
    // four taps read, which is Step's order for every offset within [-(capacity - 4) + below, 0]
    // (no read of frame f lands on the slot of a later frame of its four). "Linear" reads the
    // slot before each position and the position itself as one pair. Returns the first frame not
    // done: the four frames from there on hold an offset outside the range, a read of the line's
    // first slot ("Linear", whose slot before is the last one), or fewer than four remain. The
    // write index is set to that frame.
#if defined(__SSE2__)
    template <Interpolation Method, int Lanes>
    int32_t StepOneMovingQuads(const InputRun* runs, double* out, int32_t n) noexcept
    {
        // The graphs' form, a one-channel audio run and a tap that is one of two channels, with
        // its strides known to the loop.
        if (runs[0].stride == 1 && runs[1].stride == 2)
            return StepOneMovingQuadsOf<Method, Lanes, 1, 2>(runs, out, n);
        return StepOneMovingQuadsOf<Method, Lanes, 0, 0>(runs, out, n);
    }

    // InStride and TapStride: the runs' strides, or 0 for any stride.
    template <Interpolation Method, int Lanes, std::ptrdiff_t InStride, std::ptrdiff_t TapStride>
    int32_t StepOneMovingQuadsOf(const InputRun* runs, double* out, int32_t n) noexcept
    {
        constexpr int32_t below = Method == Interpolation::Linear ? 1 : 0;
        const int32_t capacity = m_Line.GetCapacity();
        const uint32_t mask = static_cast<uint32_t>(capacity) - 1u;
        double* const line = m_Line.GetData();
        const uint32_t w0 = static_cast<uint32_t>(m_Line.GetWriteIndex());
        const uint32_t start = w0 + static_cast<uint32_t>(m_Line.GetIndexBias());
        const int32_t lowest = -(capacity - 4) + below;
        int32_t f = 0;
        if (lowest > 0)
            return f;
        // trunc(u) lies in [lowest, 0] exactly when trunc(u) - lowest - 2^31 is at most
        // -lowest - 2^31 (a signed compare of the unsigned difference); a NaN, or a value beyond
        // the 32-bit range, truncates to INT_MIN, outside the range. Offsets in the range come
        // from tap values within +-2^24, which FoldTapValue leaves as they are; the truncations
        // and the subtraction are the scalar ones, lane by lane.
        const __m128i shift =
            _mm_set1_epi32(static_cast<int32_t>(0x80000000u + static_cast<uint32_t>(-lowest)));
        const __m128i span =
            _mm_set1_epi32(static_cast<int32_t>(0x80000000u ^ static_cast<uint32_t>(-lowest)));
        const __m128i lineMask = _mm_set1_epi32(static_cast<int32_t>(mask));
        const __m128i four = _mm_set1_epi32(4);
        const __m128d rate = _mm_set1_pd(m_dRateFactor);
        const __m128d one = _mm_set1_pd(1.0);
        const vx::dsp::DoubleQuad rate4 = vx::dsp::DoubleQuad::Same(m_dRateFactor);
        const vx::dsp::DoubleQuad one4 = vx::dsp::DoubleQuad::Same(1.0);
        InputRun in = runs[0];
        InputRun tap = runs[1];
        if constexpr (InStride != 0)
            in.stride = InStride;
        if constexpr (TapStride != 0)
            tap.stride = TapStride;
        __m128i newest =
            _mm_add_epi32(_mm_setr_epi32(0, 1, 2, 3), _mm_set1_epi32(static_cast<int32_t>(start)));
        // w: the write index of frame f.
        uint32_t w = w0;
        for (; f + 4 <= n; f += 4, w = (w + 4u) & mask, newest = _mm_add_epi32(newest, four))
        {
            using vx::dsp::DoublePair;
            using vx::dsp::DoubleQuad;
            using Half = DoubleQuad::Half;
            const double* const p = tap.base + f * tap.stride;
            const double* const x = in.base + f * in.stride;
            // Lanes 4: the frames' tap values in one quad, its halves for the truncations.
            DoubleQuad v4;
            __m128d v01;
            __m128d v23;
            if constexpr (Lanes == 4)
            {
                v4 = QuadOf(p, tap.stride) * rate4;
                v01 = reinterpret_cast<__m128d>(v4.Low());
                v23 = reinterpret_cast<__m128d>(v4.High());
            }
            else
            {
                v01 = _mm_mul_pd(PairOf(p, tap.stride).v, rate);
                v23 = _mm_mul_pd(PairOf(p + 2 * tap.stride, tap.stride).v, rate);
            }
            __m128d u01 = v01;
            __m128d u23 = v23;
            if constexpr (Method == Interpolation::Nearest)
            {
                u01 = _mm_sub_pd(v01, _mm_set1_pd(0.5));
                u23 = _mm_sub_pd(v23, _mm_set1_pd(0.5));
            }
            const __m128i i01 = _mm_cvttpd_epi32(u01);
            const __m128i i23 = _mm_cvttpd_epi32(u23);
            const __m128i i = _mm_unpacklo_epi64(i01, i23);
            const __m128i k = _mm_and_si128(_mm_add_epi32(i, newest), lineMask);
            __m128i refused = _mm_cmpgt_epi32(_mm_add_epi32(i, shift), span);
            if constexpr (Method == Interpolation::Linear)
                refused = _mm_or_si128(refused, _mm_cmpeq_epi32(k, _mm_setzero_si128()));
            if (_mm_movemask_epi8(refused) != 0)
                break;
            const bool straight = w + 4u <= static_cast<uint32_t>(capacity);
            const uint32_t k0 = static_cast<uint32_t>(_mm_cvtsi128_si32(k));
            const uint32_t k1 = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(k, 1)));
            const uint32_t k2 = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(k, 2)));
            const uint32_t k3 = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(k, 3)));
            double* const y = out + f * 2;
            if constexpr (Lanes == 4)
            {
                const DoubleQuad x4 = QuadOf(x, in.stride);
                if (straight)
                    x4.Store(line + w);
                else
                    for (uint32_t j = 0; j < 4u; ++j)
                        line[(w + j) & mask] = x4.Lane(static_cast<int>(j));
                DoubleQuad r;
                if constexpr (Method == Interpolation::Nearest)
                    r = DoubleQuad::Of(line[k0], line[k1], line[k2], line[k3]);
                else
                {
                    // {slot before, slot} of frames 0 and 2, and of frames 1 and 3.
                    const auto pairAt = [line](uint32_t kj)
                    {
                        Half h;
                        std::memcpy(&h, line + kj - 1, sizeof h);
                        return h;
                    };
                    const DoubleQuad::Lanes even =
                        __builtin_shufflevector(pairAt(k0), pairAt(k2), 0, 1, 2, 3);
                    const DoubleQuad::Lanes odd = __builtin_shufflevector(pairAt(k1), pairAt(k3), 0, 1, 2, 3);
                    const DoubleQuad before = {__builtin_shufflevector(even, odd, 0, 4, 2, 6)};
                    const DoubleQuad at = {__builtin_shufflevector(even, odd, 1, 5, 3, 7)};
                    typedef int32_t Int4 __attribute__((vector_size(16)));
                    const DoubleQuad fr =
                        DoubleQuad{__builtin_convertvector(reinterpret_cast<Int4>(i), DoubleQuad::Lanes)} -
                        v4;
                    r = (one4 - fr) * at + fr * before;
                }
                // {x0, r0, x2, r2} and {x1, r1, x3, r3}.
                const DoubleQuad low = {__builtin_shufflevector(x4.v, r.v, 0, 4, 2, 6)};
                const DoubleQuad high = {__builtin_shufflevector(x4.v, r.v, 1, 5, 3, 7)};
                const Half y01 = low.Low();
                const Half y23 = high.Low();
                const Half y45 = low.High();
                const Half y67 = high.High();
                std::memcpy(y, &y01, sizeof y01);
                std::memcpy(y + 2, &y23, sizeof y23);
                std::memcpy(y + 4, &y45, sizeof y45);
                std::memcpy(y + 6, &y67, sizeof y67);
            }
            else
            {
                const DoublePair x01 = PairOf(x, in.stride);
                const DoublePair x23 = PairOf(x + 2 * in.stride, in.stride);
                if (straight)
                {
                    x01.Store(line + w);
                    x23.Store(line + w + 2);
                }
                else
                {
                    line[w] = x01.Lane0();
                    line[(w + 1u) & mask] = x01.Lane1();
                    line[(w + 2u) & mask] = x23.Lane0();
                    line[(w + 3u) & mask] = x23.Lane1();
                }
                __m128d r01;
                __m128d r23;
                if constexpr (Method == Interpolation::Nearest)
                {
                    r01 = _mm_loadh_pd(_mm_load_sd(line + k0), line + k1);
                    r23 = _mm_loadh_pd(_mm_load_sd(line + k2), line + k3);
                }
                else
                {
                    // Each position with the slot before it, {before, at}, in one load.
                    const __m128d p0 = _mm_loadu_pd(line + k0 - 1);
                    const __m128d p1 = _mm_loadu_pd(line + k1 - 1);
                    const __m128d p2 = _mm_loadu_pd(line + k2 - 1);
                    const __m128d p3 = _mm_loadu_pd(line + k3 - 1);
                    const __m128d fr01 = _mm_sub_pd(_mm_cvtepi32_pd(i01), v01);
                    const __m128d fr23 = _mm_sub_pd(_mm_cvtepi32_pd(i23), v23);
                    r01 = _mm_add_pd(_mm_mul_pd(_mm_sub_pd(one, fr01), _mm_unpackhi_pd(p0, p1)),
                                     _mm_mul_pd(fr01, _mm_unpacklo_pd(p0, p1)));
                    r23 = _mm_add_pd(_mm_mul_pd(_mm_sub_pd(one, fr23), _mm_unpackhi_pd(p2, p3)),
                                     _mm_mul_pd(fr23, _mm_unpacklo_pd(p2, p3)));
                }
                _mm_storeu_pd(y, _mm_unpacklo_pd(x01.v, r01));
                _mm_storeu_pd(y + 2, _mm_unpackhi_pd(x01.v, r01));
                _mm_storeu_pd(y + 4, _mm_unpacklo_pd(x23.v, r23));
                _mm_storeu_pd(y + 6, _mm_unpackhi_pd(x23.v, r23));
            }
        }
        m_Line.SetWriteIndex(static_cast<int32_t>((w0 + static_cast<uint32_t>(f)) & mask));
        return f;
    }
#endif

    // At least one moving tap: one tap runs in quads of frames (StepOneMovingQuads) as far as
    // they go; from there on, and for two taps, positions of every tap masked frame by frame,
    // moving taps worked out two frames at a time. k and weights give the held taps.
    template <Interpolation Method, int32_t Taps, int Lanes>
    void StepMoving(const InputRun* runs, double* out, const bool* held, const uint32_t* k,
                    const double* weights, int32_t lowest, int32_t n) noexcept
    {
        int32_t f = 0;
#if defined(__SSE2__)
        constexpr int32_t channels = Taps + 1;
        const uint32_t mask = static_cast<uint32_t>(m_Line.GetCapacity()) - 1u;
        double* const line = m_Line.GetData();
        const uint32_t w0 = static_cast<uint32_t>(m_Line.GetWriteIndex());
        const uint32_t start = w0 + static_cast<uint32_t>(m_Line.GetIndexBias());
        // Both taps moving and reading at least n back (within the line): a read of frame f
        // lands on no slot of frames 0 .. f, so the taps can be read before the chunk is written,
        // with one range test for the whole chunk instead of one per pair of frames.
        bool allMoving = true;
        for (int32_t t = 0; t < Taps; ++t)
            allMoving &= !held[t];
        if constexpr (Taps == 1)
        {
            f = StepOneMovingQuads<Method, Lanes>(runs, out, n);
            if (f == n)
                return;
        }
        else if (allMoving)
        {
            constexpr int32_t below = Method == Interpolation::Linear ? 1 : 0;
            const int32_t capacity = m_Line.GetCapacity();
            bool ahead = true;
            for (int32_t t = 0; t < Taps && ahead; ++t)
                ahead = ReadMoving<Method>(runs[t + 1], -(capacity - 1) + below, -n, start, out + t + 1,
                                           channels, n);
            if (ahead)
            {
                WriteChunk(runs[0], out, channels, n);
                m_Line.SetWriteIndex(static_cast<int32_t>((w0 + static_cast<uint32_t>(n)) & mask));
                return;
            }
        }
        // Offsets in [lowest, 0] come from tap values within +-2^24, which FoldTapValue leaves as
        // they are; the truncations and the subtraction are the scalar ones, lane by lane.
        // trunc(u) lies in [lowest, 0] exactly when lowest - 1 < u < 1.
        const __m128d above = _mm_set1_pd(static_cast<double>(lowest) - 1.0);
        const __m128d one = _mm_set1_pd(1.0);
        const __m128d rate = _mm_set1_pd(m_dRateFactor);
        const InputRun in = runs[0];
        // A one-tap block here has a moving tap.
        bool moving[Taps];
        for (int32_t t = 0; t < Taps; ++t)
            moving[t] = Taps == 1 || !held[t];
        for (; f + 2 <= n; f += 2)
        {
            __m128i i[Taps];
            __m128d v[Taps];
            bool ok = true;
            for (int32_t t = 0; t < Taps; ++t)
            {
                if (!moving[t])
                    continue;
                const InputRun run = runs[t + 1];
                v[t] = _mm_mul_pd(vx::dsp::DoublePair::Load(run.base + f * run.stride, run.stride).v, rate);
                const __m128d u =
                    Method == Interpolation::Nearest ? _mm_sub_pd(v[t], _mm_set1_pd(0.5)) : v[t];
                i[t] = _mm_cvttpd_epi32(u);
                ok &= _mm_movemask_pd(_mm_and_pd(_mm_cmpgt_pd(u, above), _mm_cmplt_pd(u, one))) == 3;
            }
            if (!ok)
                break;
            const vx::dsp::DoublePair x01 = vx::dsp::DoublePair::Load(in.base + f * in.stride, in.stride);
            double* const y = out + f * channels;
            x01.Store(y, channels);
            const uint32_t w = (w0 + static_cast<uint32_t>(f)) & mask;
            if (w != mask)
                x01.Store(line + w);
            else
            {
                line[w] = x01.Lane0();
                line[0] = x01.Lane1();
            }
            const uint32_t newest = start + static_cast<uint32_t>(f);
            for (int32_t t = 0; t < Taps; ++t)
            {
                uint32_t k0;
                uint32_t k1;
                __m128d fr;
                if (!moving[t])
                {
                    k0 = k[t] + static_cast<uint32_t>(f);
                    k1 = k0 + 1u;
                    fr = _mm_set1_pd(weights[t]);
                }
                else
                {
                    k0 = static_cast<uint32_t>(_mm_cvtsi128_si32(i[t])) + newest;
                    k1 = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(i[t], 1))) + newest + 1u;
                    fr = _mm_sub_pd(_mm_cvtepi32_pd(i[t]), v[t]);
                }
                const __m128d a = _mm_loadh_pd(_mm_load_sd(line + (k0 & mask)), line + (k1 & mask));
                __m128d r = a;
                if constexpr (Method == Interpolation::Linear)
                {
                    const __m128d b =
                        _mm_loadh_pd(_mm_load_sd(line + ((k0 - 1u) & mask)), line + ((k1 - 1u) & mask));
                    r = _mm_add_pd(_mm_mul_pd(_mm_sub_pd(one, fr), a), _mm_mul_pd(fr, b));
                }
                _mm_store_sd(y + t + 1, r);
                _mm_storeh_pd(y + channels + t + 1, r);
            }
        }
        m_Line.SetWriteIndex(static_cast<int32_t>((w0 + static_cast<uint32_t>(f)) & mask));
#endif
        StepFrames<Method, Taps>(runs, out, f, n);
    }

    Interpolation m_Method = Interpolation::Linear;
    int32_t m_nTaps;
    double m_dRateFactor = 0.0; // minus the sample rate
    double* m_pMaxDelayTime = nullptr;
    vx::dsp::CircularBuffer m_Line;
};

class VXMultitapDelay_3in_3out : public VXMultitapDelayBase
{
};

class VXMultitapDelay_2in_2out : public VXMultitapDelayBase
{
};
