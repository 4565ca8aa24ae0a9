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

#include "engine/blocks/DspSupport.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace vx::dsp
{

enum class DecimatorMode : int32_t
{
    Normal = 0,
    Max = 1,
};

// The histories hold n frames of every channel interleaved: frame k, channel c at
// k x channels + c.
//
// The weighted sum over j = 0 .. n-1 of h[j] x one channel's history read from frame pos on,
// wrapping once at its end: the terms before split = n - pos read frame pos + j, the rest frame
// j - split; summed in that order from 0.0. x points at the channel's sample of frame 0.
inline double WrappedDot(const double* h, const double* x, int32_t n, int32_t pos, int32_t channels) noexcept
{
    const int32_t split = n - pos;
    const double* xa = x + pos * channels;
    double y = 0.0;
    for (int32_t j = 0; j < split; ++j)
        y = y + h[j] * xa[j * channels];
    for (int32_t j = split; j < n; ++j)
        y = y + h[j] * x[(j - split) * channels];
    return y;
}

// WrappedDot of both channels of a two-channel history, in one pass: the two channels' sums
// run side by side in the two lanes of a vector, each with exactly its own scalar operations.
inline void WrappedDotPair(const double* h, const double* x, int32_t n, int32_t pos, double& y0,
                           double& y1) noexcept
{
    if (n == 1)
    {
        y0 = 0.0 + h[0] * x[0];
        y1 = 0.0 + h[0] * x[1];
        return;
    }
    typedef double Lanes __attribute__((vector_size(2 * sizeof(double))));
    const int32_t split = n - pos;
    const double* xa = x + 2 * pos;
    Lanes acc = {0.0, 0.0};
    for (int32_t j = 0; j < split; ++j)
    {
        Lanes v;
        std::memcpy(&v, xa + 2 * j, sizeof v);
        const Lanes w = {h[j], h[j]};
        acc = acc + w * v;
    }
    for (int32_t j = split; j < n; ++j)
    {
        Lanes v;
        std::memcpy(&v, x + 2 * (j - split), sizeof v);
        const Lanes w = {h[j], h[j]};
        acc = acc + w * v;
    }
    y0 = acc[0];
    y1 = acc[1];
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
    void Write(int32_t c, double x) noexcept { m_pHistory[m_nPos * m_nChannels + c] = x; }
    bool OutputDue() const noexcept { return m_nPhase == 0; }
    // The window is read from the newest input on, wrapping once at the end of the history.
    double Compute(int32_t c) const noexcept
    {
        const double* h = m_pCoef.get();
        const double* x = m_pHistory.get() + c;
        const int32_t channels = m_nChannels;
        if (m_Mode == DecimatorMode::Normal)
            return WrappedDot(h, x, m_nTaps, m_nPos, channels);
        const int32_t split = m_nTaps - m_nPos;
        const double* xa = x + m_nPos * channels;
        double m = -1e10;
        for (int32_t j = 0; j < split; ++j)
        {
            const double v = h[j] * xa[j * channels];
            m = (m > v) ? m : v;
        }
        for (int32_t j = split; j < m_nTaps; ++j)
        {
            const double v = h[j] * x[(j - split) * channels];
            m = (m > v) ? m : v;
        }
        return m;
    }
    // A chunk of a two-channel decimator in "Normal" mode with at most kMaxChunkTaps taps, of at
    // most kMaxChunkFrames frames: in[2f + c] points at channel c of input frame f. Leaves the
    // history, position and phase as Write, Compute and Advance frame by frame do, and gives the
    // same outputs: for the i-th due frame its index in due[i] and its outputs in y[2i], y[2i+1].
    // Returns the number of due frames. The windows are summed several at a time from a linear
    // copy of the inputs, each with exactly its own sequence of operations.
    static constexpr int32_t kMaxChunkTaps = 128;
    static constexpr int32_t kMaxChunkFrames = 64;
    bool CanRunPairChunk(int32_t frames) const noexcept
    {
        return m_nChannels == 2 && m_Mode == DecimatorMode::Normal && IsReady() && m_nTaps <= kMaxChunkTaps &&
               frames <= kMaxChunkFrames;
    }
    int32_t RunPairChunk(const double* const* in, int32_t frames, int32_t* due, double* y) noexcept;
    // Compute(0) and Compute(1) of a two-channel decimator in "Normal" mode, in one pass.
    void ComputeNormalPair(double& y0, double& y1) const noexcept
    {
        WrappedDotPair(m_pCoef.get(), m_pHistory.get(), m_nTaps, m_nPos, y0, y1);
    }
    void Advance() noexcept
    {
        if (++m_nPhase >= m_nRate)
            m_nPhase = 0;
        m_nPos = m_nPos > 0 ? m_nPos - 1 : m_nTaps - 1;
    }

private:
    std::unique_ptr<double[]> m_pCoef;
    int32_t m_nTaps = 0;
    std::unique_ptr<double[]> m_pHistory;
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
    void StartInput() noexcept { m_nPos = m_nPos > 0 ? m_nPos - 1 : m_nTapsPerPhase - 1; }
    void Write(int32_t c, double x) noexcept { m_pHistory[m_nPos * m_nChannels + c] = x; }
    // The taps of the current phase, h[phase + tR] for t = 0 .. M-1, lie together in the
    // phase-major copy; the history is read from the newest input on, wrapping once.
    double Compute(int32_t c) const noexcept
    {
        const int32_t m = m_nTapsPerPhase;
        return WrappedDot(m_pPhaseTaps.get() + m_nPhase * m, m_pHistory.get() + c, m, m_nPos, m_nChannels);
    }
    // A chunk of a two-channel interpolator with at most kMaxChunkTaps taps per phase, of at most
    // kMaxChunkFrames output frames: in[2f + c] points at channel c of frame f, out is
    // interleaved. History, position, phase and outputs as frame by frame (TakesInput,
    // StartInput, Write, Compute, Advance); the windows are summed as the decimator's are.
    static constexpr int32_t kMaxChunkTaps = 128;
    static constexpr int32_t kMaxChunkFrames = 64;
    bool CanRunPairChunk(int32_t frames) const noexcept
    {
        return m_nChannels == 2 && HasFilter() && m_nTapsPerPhase <= kMaxChunkTaps &&
               frames <= kMaxChunkFrames;
    }
    void RunPairChunk(const double* const* in, int32_t frames, double* out) noexcept;
    // Compute(0) and Compute(1) of a two-channel interpolator, in one pass.
    void ComputePair(double& y0, double& y1) const noexcept
    {
        const int32_t m = m_nTapsPerPhase;
        WrappedDotPair(m_pPhaseTaps.get() + m_nPhase * m, m_pHistory.get(), m, m_nPos, y0, y1);
    }
    void Advance() noexcept
    {
        if (++m_nPhase >= m_nRate)
            m_nPhase = 0;
    }

private:
    void Rebuild(const char* failureText);

    int32_t m_nRate = 0;
    std::unique_ptr<double[]> m_pCoef;
    int32_t m_nPhase = 0;
    int32_t m_nTaps = 0;
    std::unique_ptr<double[]> m_pHistory;
    int32_t m_nTapsPerPhase = 0;
    int32_t m_nPos = 0;
    int32_t m_nChannels;
    std::unique_ptr<double[]> m_pPadded;    // M x R taps, h[N..] zero
    std::unique_ptr<double[]> m_pPhaseTaps; // the same, phase-major: h[p + tR] at p x M + t
};

} // namespace vx::dsp
