#include "engine/blocks/FirConverters.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace vx::dsp
{

namespace
{

typedef double Lanes __attribute__((vector_size(2 * sizeof(double))));

inline Lanes LoadLanes(const double* p) noexcept
{
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline Lanes Broadcast(double x) noexcept
{
    return Lanes{x, x};
}

// Windows over a linear two-channel input copy (frame k, channel c at lin[2k + c]): for window
// i, y[2i + c] := sum over t = 0 .. n-1, in that order from 0.0, of taps[i][t] x lin[2(newest[i]
// - t) + c]. The two channels run in the two lanes of a vector and four windows side by side;
// every lane performs exactly the scalar operations of its own sum.
void PairWindows(const double* const* taps, const int32_t* newest, int32_t count, int32_t n,
                 const double* lin, double* y) noexcept
{
    int32_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const double *h0 = taps[i], *h1 = taps[i + 1], *h2 = taps[i + 2], *h3 = taps[i + 3];
        const double* x0 = lin + 2 * newest[i];
        const double* x1 = lin + 2 * newest[i + 1];
        const double* x2 = lin + 2 * newest[i + 2];
        const double* x3 = lin + 2 * newest[i + 3];
        Lanes a0 = {0.0, 0.0}, a1 = {0.0, 0.0}, a2 = {0.0, 0.0}, a3 = {0.0, 0.0};
        for (int32_t t = 0; t < n; ++t)
        {
            a0 = a0 + Broadcast(h0[t]) * LoadLanes(x0 - 2 * t);
            a1 = a1 + Broadcast(h1[t]) * LoadLanes(x1 - 2 * t);
            a2 = a2 + Broadcast(h2[t]) * LoadLanes(x2 - 2 * t);
            a3 = a3 + Broadcast(h3[t]) * LoadLanes(x3 - 2 * t);
        }
        std::memcpy(y + 2 * i, &a0, sizeof a0);
        std::memcpy(y + 2 * i + 2, &a1, sizeof a1);
        std::memcpy(y + 2 * i + 4, &a2, sizeof a2);
        std::memcpy(y + 2 * i + 6, &a3, sizeof a3);
    }
    for (; i < count; ++i)
    {
        const double* h = taps[i];
        const double* x = lin + 2 * newest[i];
        Lanes a = {0.0, 0.0};
        for (int32_t t = 0; t < n; ++t)
            a = a + Broadcast(h[t]) * LoadLanes(x - 2 * t);
        std::memcpy(y + 2 * i, &a, sizeof a);
    }
}

// Copies the `count` newest frames of a two-channel ring of `size` frames, the newest at
// `newest`, older ones after it (wrapping), into lin oldest first; returns count.
int32_t CopyOldestFirst(const double* ring, int32_t size, int32_t newest, int32_t count, double* lin) noexcept
{
    for (int32_t k = 0; k < count; ++k)
    {
        int32_t r = newest + (count - 1 - k);
        if (r >= size)
            r -= size;
        lin[2 * k] = ring[2 * r];
        lin[2 * k + 1] = ring[2 * r + 1];
    }
    return count;
}

// An input frame into the ring at `pos` and the linear copy at frame k.
inline void TakeFrame(const double* const* in, double* ring, int32_t pos, double* lin, int32_t k) noexcept
{
    const double x0 = *in[0];
    const double x1 = *in[1];
    ring[2 * pos] = x0;
    ring[2 * pos + 1] = x1;
    lin[2 * k] = x0;
    lin[2 * k + 1] = x1;
}

} // namespace

int32_t FirDecimator::RunPairChunk(const double* const* in, int32_t frames, int32_t* due, double* y) noexcept
{
    const int32_t n = m_nTaps;
    double* ring = m_pHistory.get();
    if (n == 1)
    {
        // One tap: the window is the input itself.
        const double h = m_pCoef[0];
        int32_t count = 0;
        for (int32_t f = 0; f < frames; ++f, in += 2)
        {
            ring[0] = *in[0];
            ring[1] = *in[1];
            if (m_nPhase == 0)
            {
                due[count] = f;
                y[2 * count] = 0.0 + h * ring[0];
                y[2 * count + 1] = 0.0 + h * ring[1];
                ++count;
            }
            Advance();
        }
        return count;
    }
    // The linear copy: the history's n - 1 newest frames, oldest first (the newest sits after
    // the write position), then the chunk's inputs.
    double lin[2 * (kMaxChunkTaps + kMaxChunkFrames)];
    int32_t k = CopyOldestFirst(ring, n, m_nPos + 1 < n ? m_nPos + 1 : 0, n - 1, lin);
    int32_t newest[kMaxChunkFrames];
    const double* taps[kMaxChunkFrames];
    int32_t count = 0;
    for (int32_t f = 0; f < frames; ++f, ++k, in += 2)
    {
        TakeFrame(in, ring, m_nPos, lin, k);
        if (m_nPhase == 0)
        {
            due[count] = f;
            newest[count] = k;
            taps[count] = m_pCoef.get();
            ++count;
        }
        Advance();
    }
    PairWindows(taps, newest, count, n, lin, y);
    return count;
}

void FirInterpolator::RunPairChunk(const double* const* in, int32_t frames, double* out) noexcept
{
    const int32_t m = m_nTapsPerPhase;
    double* ring = m_pHistory.get();
    if (m == 1)
    {
        // One tap per phase: the window is the latest input.
        for (int32_t f = 0; f < frames; ++f, in += 2, out += 2)
        {
            if (m_nPhase == 0)
            {
                ring[0] = *in[0];
                ring[1] = *in[1];
            }
            const double h = m_pPhaseTaps[m_nPhase];
            out[0] = 0.0 + h * ring[0];
            out[1] = 0.0 + h * ring[1];
            Advance();
        }
        return;
    }
    // The linear copy: the history's m frames, oldest first (the newest sits at the position),
    // then the inputs the chunk takes.
    double lin[2 * (kMaxChunkTaps + kMaxChunkFrames)];
    int32_t k = CopyOldestFirst(ring, m, m_nPos, m, lin);
    int32_t newest[kMaxChunkFrames];
    const double* taps[kMaxChunkFrames];
    for (int32_t f = 0; f < frames; ++f, in += 2)
    {
        if (m_nPhase == 0)
        {
            StartInput();
            TakeFrame(in, ring, m_nPos, lin, k);
            ++k;
        }
        newest[f] = k - 1;
        taps[f] = m_pPhaseTaps.get() + m_nPhase * m;
        Advance();
    }
    PairWindows(taps, newest, frames, m, lin, out);
}

void FirDecimator::SetCoefficients(const double* taps, int32_t n, const char* failureText)
{
    if (n != m_nTaps)
    {
        const auto size = static_cast<std::size_t>(n);
        auto coef = AllocateArray<double>(size, failureText);
        auto history = AllocateArray<double>(size * static_cast<std::size_t>(m_nChannels), failureText);
        m_pCoef = std::move(coef);
        m_pHistory = std::move(history);
        m_nTaps = n;
        m_nPos = 0;
    }
    std::copy(taps, taps + n, m_pCoef.get());
}

void FirDecimator::Reset(double startPhase) noexcept
{
    m_nPos = 0;
    if (m_pHistory)
        std::fill(m_pHistory.get(), m_pHistory.get() + static_cast<std::size_t>(m_nTaps) * m_nChannels, 0.0);
    if (m_nRate < 1)
    {
        m_nPhase = 0;
        return;
    }
    // In doubles: exact for every integer start phase a host could mean, and defined for all.
    const double s = std::isfinite(startPhase) ? std::trunc(startPhase) : 0.0;
    const double r = static_cast<double>(m_nRate);
    m_nPhase = static_cast<int32_t>(std::fmod(r - s, r));
}

void FirInterpolator::SetCoefficients(const double* taps, int32_t n, const char* failureText)
{
    auto coef = AllocateArray<double>(static_cast<std::size_t>(n), failureText);
    std::copy(taps, taps + n, coef.get());
    std::swap(m_pCoef, coef);
    const int32_t oldTaps = std::exchange(m_nTaps, n);
    if (m_nRate > 0)
    {
        try
        {
            Rebuild(failureText);
        }
        catch (...)
        {
            m_pCoef = std::move(coef);
            m_nTaps = oldTaps;
            throw;
        }
    }
}

void FirInterpolator::SetRate(int32_t rate, const char* failureText)
{
    const int32_t oldRate = std::exchange(m_nRate, rate);
    if (m_nTaps > 0)
    {
        try
        {
            Rebuild(failureText);
        }
        catch (...)
        {
            m_nRate = oldRate;
            throw;
        }
    }
    m_nPhase = 0;
}

void FirInterpolator::Rebuild(const char* failureText)
{
    const int32_t m = m_nTaps / m_nRate + (m_nTaps % m_nRate != 0 ? 1 : 0);
    const auto padded = static_cast<std::size_t>(m) * static_cast<std::size_t>(m_nRate);
    auto taps = AllocateArray<double>(padded, failureText);
    auto phaseTaps = AllocateArray<double>(padded, failureText);
    auto history = AllocateArray<double>(static_cast<std::size_t>(m) * m_nChannels, failureText);
    std::copy(m_pCoef.get(), m_pCoef.get() + m_nTaps, taps.get());
    for (int32_t p = 0; p < m_nRate; ++p)
        for (int32_t t = 0; t < m; ++t)
            phaseTaps[static_cast<std::size_t>(p) * m + t] = taps[static_cast<std::size_t>(t) * m_nRate + p];
    m_pPadded = std::move(taps);
    m_pPhaseTaps = std::move(phaseTaps);
    m_pHistory = std::move(history);
    m_nTapsPerPhase = m;
    m_nPos = 0;
}

void FirInterpolator::Reset() noexcept
{
    m_nPos = 0;
    m_nPhase = 0;
    if (m_pHistory)
        std::fill(m_pHistory.get(),
                  m_pHistory.get() + static_cast<std::size_t>(m_nTapsPerPhase) * m_nChannels, 0.0);
}

} // namespace vx::dsp
