/*
 * Sets up the tap tables and sample history for a decimating and an interpolating FIR filter; the
 * filtering itself does not happen here. New tables are allocated before any of them replaces a
 * current one, so a failed allocation, thrown as failureText, leaves the previous filter in place.
 * The interpolator needs both taps and a rate, in either order, and lays out its tables once it
 * has the two.
 */
#include "engine/blocks/FirConverters.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace vx::dsp
{

void FirDecimator::SetCoefficients(const double* taps, int32_t n, const char* failureText)
{
    // The same tap count reuses the arrays and keeps the history and ring position, so only the
    // tap values change; a new count starts from a zeroed history.
    if (n != m_nTaps)
    {
        const auto size = static_cast<std::size_t>(n);
        auto coef = AllocateArray<double>(size, failureText);
        auto pairTaps = AllocateArray<double>(2 * size, failureText);
        auto skewedTaps = AllocateArray<double>(4 * (size - 1), failureText);
        const int32_t ring = n + kRingSpare;
        auto history = AllocateArray<double>(2 * static_cast<std::size_t>(ring) * m_nChannels, failureText);
        m_pCoef = std::move(coef);
        m_pPairTaps = std::move(pairTaps);
        m_pSkewedTaps = std::move(skewedTaps);
        m_pHistory = std::move(history);
        m_nTaps = n;
        m_nRing = ring;
        m_nPos = 0;
    }
    std::copy(taps, taps + n, m_pCoef.get());
    for (int32_t t = 0; t < n; ++t)
        m_pPairTaps[2 * t] = m_pPairTaps[2 * t + 1] = taps[t];
    for (int32_t t = 0; t + 1 < n; ++t)
    {
        // Each group of four holds tap t + 1 twice, then tap t twice: taps {a, b, c} give b b a a,
        // c c b b.
        double* at = m_pSkewedTaps.get() + 4 * t;
        at[0] = at[1] = taps[t + 1];
        at[2] = at[3] = taps[t];
    }
}

void FirDecimator::Reset(double startPhase) noexcept
{
    m_nPos = 0;
    if (m_pHistory)
        std::fill(m_pHistory.get(), m_pHistory.get() + 2 * static_cast<std::size_t>(m_nRing) * m_nChannels,
                  0.0);
    // Without a rate the fmod below would divide by zero and give a NaN that cannot be converted
    // to an integer.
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
    // After the swap coef holds the old taps, ready for the handler to put back.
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
            // Rebuild throws only before it changes a member, so restoring the taps and their
            // count undoes the whole call.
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
    // Taps per phase, rounded up: 7 taps at rate 3 give 3, so 9 padded slots whose last two stay
    // zero.
    const int32_t m = m_nTaps / m_nRate + (m_nTaps % m_nRate != 0 ? 1 : 0);
    const auto padded = static_cast<std::size_t>(m) * static_cast<std::size_t>(m_nRate);
    auto taps = AllocateArray<double>(padded, failureText);
    auto phaseTaps = AllocateArray<double>(padded, failureText);
    auto pairPhaseTaps = AllocateArray<double>(2 * padded, failureText);
    const int32_t ring = m + kRingSpare;
    auto history = AllocateArray<double>(2 * static_cast<std::size_t>(ring) * m_nChannels, failureText);
    std::copy(m_pCoef.get(), m_pCoef.get() + m_nTaps, taps.get());
    for (int32_t p = 0; p < m_nRate; ++p)
        for (int32_t t = 0; t < m; ++t)
        {
            const std::size_t k = static_cast<std::size_t>(p) * m + t;
            // Phase p takes every m_nRate-th tap from p on: at rate 3, phase 1 gets taps 1, 4 and
            // 7.
            phaseTaps[k] = taps[static_cast<std::size_t>(t) * m_nRate + p];
            pairPhaseTaps[2 * k] = pairPhaseTaps[2 * k + 1] = phaseTaps[k];
        }
    m_pPadded = std::move(taps);
    m_pPhaseTaps = std::move(phaseTaps);
    m_pPairPhaseTaps = std::move(pairPhaseTaps);
    m_pHistory = std::move(history);
    m_nTapsPerPhase = m;
    m_nRing = ring;
    m_nPos = 0;
}

void FirInterpolator::Reset() noexcept
{
    m_nPos = 0;
    m_nPhase = 0;
    if (m_pHistory)
        std::fill(m_pHistory.get(), m_pHistory.get() + 2 * static_cast<std::size_t>(m_nRing) * m_nChannels,
                  0.0);
}

} // namespace vx::dsp
