// CircularBuffer: one ring of doubles, the delay line under the delay, multitap and allpass blocks.
//
// Two addressing forms: ResizePow2 rounds the capacity up to a power of two so that a read position
// wraps with one mask (multitap lines); Resize makes exactly the size asked for and wraps by compare
// (fixed delays, sparse allpasses). Resizing keeps the newest samples in order.
//
// Storage only grows: a ring made shorter keeps its storage, and Reserve makes room in advance, so
// that a line resized within what it has reserved allocates nothing.
//
// Threads: Reserve allocates; Resize/ResizePow2/ResizeCleared allocate only beyond the storage held,
// and run only where parameters are set (the controlling thread, or the audio thread between two
// chunks). Reset, the per-sample operations and the raw access for
// chunk loops are noexcept, never allocate, and may run on the audio thread.
#pragma once

#include "engine/blocks/DoublePair.h"
#include "engine/blocks/DspSupport.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace vx::dsp
{

class CircularBuffer
{
public:
    static constexpr const char* kAllocationFailed = "CircularBuffer: Memory allocation failed!";

    CircularBuffer() noexcept = default;
    CircularBuffer(const CircularBuffer&) = delete;
    CircularBuffer& operator=(const CircularBuffer&) = delete;
    CircularBuffer(CircularBuffer&& other) noexcept;
    CircularBuffer& operator=(CircularBuffer&& other) noexcept;
    ~CircularBuffer() = default;

    // Exact capacity of `size` samples, 1 <= size <= kMaxSamples. Keeps the newest
    // min(old, new capacity) samples, oldest first, and fills the rest with `fill`. Throws
    // kAllocationFailed (also for a size outside the range) and then leaves the ring as it was.
    void Resize(int32_t size, double fill);
    // Capacity: the smallest power of two not below `requested` (at least 1); otherwise as Resize.
    void ResizePow2(int32_t requested, double fill);
    // Exact capacity of `size` samples, every one `fill`, write index 0: the ring as a first
    // Resize makes it. Throws as Resize.
    void ResizeCleared(int32_t size, double fill);
    // Storage for a capacity of at least `samples` (at most kMaxSamples); the ring itself is
    // unchanged. Throws kAllocationFailed and then leaves the ring as it was.
    void Reserve(int32_t samples);
    int32_t GetReserved() const noexcept { return m_nReserved; }
    // Frees the storage; the ring has no capacity afterwards.
    void Free() noexcept;

    // Writes the fill value into every slot; the write index stays.
    void Reset() noexcept;

    bool HasStorage() const noexcept { return m_pData != nullptr; }
    int32_t GetCapacity() const noexcept { return m_nCapacity; }
    int32_t GetWriteIndex() const noexcept { return m_nWriteIndex; }
    int32_t GetIndexBias() const noexcept { return m_nIndexBias; }
    double GetFillValue() const noexcept { return m_dFill; }
    const double* GetData() const noexcept { return m_pData.get(); }

    // Raw access for chunk loops, which keep the write index in a local over many samples and
    // store it back once (0 <= index < capacity).
    double* GetData() noexcept { return m_pData.get(); }
    void SetWriteIndex(int32_t index) noexcept { m_nWriteIndex = index; }

    // Exact form: returns the sample written capacity frames ago and stores x in its slot.
    double Exchange(double x) noexcept
    {
        double* slot = m_pData.get() + m_nWriteIndex;
        const double y = *slot;
        *slot = x;
        if (++m_nWriteIndex >= m_nCapacity)
            m_nWriteIndex = 0;
        return y;
    }

    // Exact form: the sample written `delay` frames ago (1 <= delay <= capacity).
    double ReadBack(int32_t delay) const noexcept
    {
        int32_t r = m_nWriteIndex - delay;
        if (r < 0)
            r += m_nCapacity;
        return m_pData[r];
    }

    // Exact form: stores x at the write index and moves it on.
    void Write(double x) noexcept
    {
        m_pData[m_nWriteIndex] = x;
        if (++m_nWriteIndex >= m_nCapacity)
            m_nWriteIndex = 0;
    }

    // Exact form over a run of frames, with the results of one Exchange per frame: sample f is
    // taken from *in[f * inStride] and the sample it replaces goes to out[f * outStride].
    void ExchangeChunk(const double* const* in, int32_t inStride, double* out, int32_t outStride,
                       int32_t frames) noexcept
    {
        const int32_t capacity = m_nCapacity;
        int32_t w = m_nWriteIndex;
        // In stretches that do not wrap the index, so that the loop has no wrap test.
        for (int32_t f = 0; f < frames;)
        {
            const int32_t n = std::min(frames - f, capacity - w);
            const double* const* x = in + f * inStride;
            double* const y = out + f * outStride;
            double* const slot = m_pData.get() + w;
            for (int32_t i = 0; i < n; ++i)
            {
                const double xi = *x[i * inStride];
                y[i * outStride] = slot[i];
                slot[i] = xi;
            }
            f += n;
            w += n;
            if (w == capacity)
                w = 0;
        }
        m_nWriteIndex = w;
    }

    // As ExchangeChunk, with sample f taken from in[f * inStride].
    void ExchangeChunk(const double* in, std::ptrdiff_t inStride, double* out, int32_t outStride,
                       int32_t frames) noexcept
    {
        if (inStride == 1 && outStride == 1)
        {
            ExchangeChunk(in, out, frames);
            return;
        }
        const int32_t capacity = m_nCapacity;
        int32_t w = m_nWriteIndex;
        for (int32_t f = 0; f < frames;)
        {
            const int32_t n = std::min(frames - f, capacity - w);
            const double* x = in + f * inStride;
            double* y = out + f * outStride;
            double* slot = m_pData.get() + w;
            // Two frames at a time; each slot is read before it is written, as in Exchange.
            for (const double* const end = slot + (n & ~1); slot != end; slot += 2)
            {
                const DoublePair old = DoublePair::Load(slot);
                DoublePair::Load(x, inStride).Store(slot);
                old.Store(y, outStride);
                x += 2 * inStride;
                y += 2 * outStride;
            }
            if (n & 1)
            {
                const double xi = *x;
                *y = *slot;
                *slot = xi;
            }
            f += n;
            w += n;
            if (w == capacity)
                w = 0;
        }
        m_nWriteIndex = w;
    }

    // As ExchangeChunk, with sample f taken from in[f] and its result put at out[f].
    void ExchangeChunk(const double* in, double* out, int32_t frames) noexcept
    {
        const int32_t capacity = m_nCapacity;
        int32_t w = m_nWriteIndex;
        if (frames < capacity - w)
        {
            // The usual case, no wrap in the chunk: one straight run of the chunk length.
            ExchangeRun(in, out, m_pData.get() + w, frames);
            m_nWriteIndex = w + frames;
            return;
        }
        for (int32_t f = 0; f < frames;)
        {
            const int32_t n = std::min(frames - f, capacity - w);
            ExchangeRun(in + f, out + f, m_pData.get() + w, n);
            f += n;
            w += n;
            if (w == capacity)
                w = 0;
        }
        m_nWriteIndex = w;
    }
    // Power-of-two form: stores x and moves the write index on; the newest sample then sits at
    // write index - 1.
    void PushPow2(double x) noexcept
    {
        const uint32_t mask = static_cast<uint32_t>(m_nCapacity) - 1u;
        m_pData[m_nWriteIndex] = x;
        m_nWriteIndex = static_cast<int32_t>((static_cast<uint32_t>(m_nWriteIndex) + 1u) & mask);
    }

    // Power-of-two form: element (offset + write index + bias - 1) & mask, computed without
    // overflow for any 32-bit offset (offset 0 is the newest sample, -k the sample k frames back).
    double AtPow2(int32_t offset) const noexcept
    {
        const uint32_t mask = static_cast<uint32_t>(m_nCapacity) - 1u;
        const int64_t pos = static_cast<int64_t>(offset) + m_nWriteIndex + m_nIndexBias - 1;
        return m_pData[static_cast<uint32_t>(pos) & mask];
    }

private:
    // n frames through the straight stretch of the ring from slot[0] on, four a step as two pairs;
    // each slot is read before it is written.
    [[gnu::always_inline]] static inline void ExchangeRun(const double* x, double* y, double* slot,
                                                          int32_t n) noexcept
    {
        int32_t i = 0;
        for (; i + 4 <= n; i += 4)
        {
            const DoublePair old0 = DoublePair::Load(slot + i);
            const DoublePair old1 = DoublePair::Load(slot + i + 2);
            DoublePair::Load(x + i).Store(slot + i);
            DoublePair::Load(x + i + 2).Store(slot + i + 2);
            old0.Store(y + i);
            old1.Store(y + i + 2);
        }
        for (; i < n; ++i)
        {
            const double xi = x[i];
            y[i] = slot[i];
            slot[i] = xi;
        }
    }

    void ResizeTo(int32_t capacity, double fill);

    std::unique_ptr<double[]> m_pData;
    int32_t m_nCapacity = 0;
    int32_t m_nReserved = 0; // elements of m_pData, at least m_nCapacity
    int32_t m_nWriteIndex = 0;
    int32_t m_nIndexBias = 0;
    double m_dFill = 0.0;
};

// Tap reads of a power-of-two line, for a tap value v = minus the delay in samples (the tap input
// times minus the sample rate). Delays of a capacity or more wrap around the ring; a NaN or
// infinite v reads the newest sample, and very large finite ones are first folded into the ring.
inline double FoldTapValue(double v, int32_t capacity) noexcept
{
    // |v| <= limit is the same test as -limit <= v <= limit, NaN failing both, in fewer steps.
    if (std::fabs(v) <= kMaxSamples)
        return v;
    if (!std::isfinite(v))
        return 0.0;
    return std::fmod(v, static_cast<double>(capacity));
}

// "Nearest": a delay of D samples read rounded half up; a delay of 0 returns the newest sample.
inline double ReadTapNearest(const CircularBuffer& line, double v) noexcept
{
    v = FoldTapValue(v, line.GetCapacity());
    const int32_t i = static_cast<int32_t>(v - 0.5);
    return line.AtPow2(i);
}

// "Linear": between the samples floor(D) and floor(D) + 1 back.
inline double ReadTapLinear(const CircularBuffer& line, double v) noexcept
{
    v = FoldTapValue(v, line.GetCapacity());
    const int32_t i = static_cast<int32_t>(v);
    const double fr = static_cast<double>(i) - v;
    return (1.0 - fr) * line.AtPow2(i) + fr * line.AtPow2(i - 1);
}

} // namespace vx::dsp
