// VXDelay_1in_1out: a fixed delay of the same number of samples on every channel.
//
// "DelayTime" (seconds, REAL, "Min" 0) waits for the sample rate; n = rate x time truncated
// toward zero. With n >= 1 every channel gets a silent ring of n samples; with n < 1 the block
// passes its input through. A new time (or rate) always restarts the delay silent.
//
// Threads: the constructor and the handlers run on the controlling thread, or on the audio thread
// between two chunks; Step runs on the audio thread and allocates nothing.
#pragma once

#include "engine/AlgoBase.h"
#include "engine/blocks/CircularBuffer.h"

#include <cstdint>
#include <memory>

class VXDelay_1in_1out : public AlgoBase
{
public:
    static constexpr const char* kVersion = "Delay, version 2006-07-11.";
    static constexpr const char* kNotSet = "The delay time has not been set.";
    static constexpr const char* kBadDelayTime =
        "DelayTime must be a finite duration of at most 2^24 samples.";

    VXDelay_1in_1out();
    ~VXDelay_1in_1out() override;

    const char* NotReadyReason() override;
    void Reset() override;

    // One frame at the current frame.
    void Step() noexcept
    {
        if (m_pRings)
        {
            for (int32_t c = 0; c < m_nChannels; ++c)
                SetOutputSample(c, m_pRings[c].Exchange(GetInputSample(c)));
        }
        else
        {
            for (int32_t c = 0; c < m_nChannels; ++c)
                SetOutputSample(c, GetInputSample(c));
        }
    }

    // Frames 0 .. frames - 1 at once, with the results of that many Step calls.
    void StepChunk(int frames) noexcept
    {
        const int32_t channels = m_nChannels;
        double* const out = GetOutputData();
        if (channels == 1 && m_pRings)
        {
            // The graphs' delays: one channel, fed by a block of one output.
            if (const InputRun run = GetInputRun(0); run.base && run.stride == 1)
            {
                m_pRings[0].ExchangeChunk(run.base, out, frames);
                return;
            }
        }
        for (int32_t c = 0; c < channels; ++c)
        {
            const InputRun run = GetInputRun(c);
            if (!run.base)
                StepChannelPointers(c, frames);
            else if (m_pRings)
                m_pRings[c].ExchangeChunk(run.base, run.stride, out + c, channels, frames);
            else
                for (int32_t f = 0; f < frames; ++f)
                    out[f * channels + c] = run.base[f * run.stride];
        }
    }

    void SetDelayTime(DataParmEntry* entry, VXData* value);
    // Controlling thread: makes room for delay times of up to `seconds` at the current sample
    // rate, so that a later "DelayTime" within it allocates nothing. Times the block would
    // refuse are ignored.
    void ReserveDelayTime(double seconds);

    // The ring length of every channel, 0 when the block passes its input through.
    int32_t GetDelaySamples() const noexcept { return m_pRings ? m_pRings[0].GetCapacity() : 0; }
    // The ring of channel c, or null when the block passes its input through.
    const vx::dsp::CircularBuffer* GetRing(int32_t c) const noexcept
    {
        return m_pRings ? &m_pRings[c] : nullptr;
    }

private:
    // StepChunk of channel c through the per-frame input pointers, for an input without a run.
    void StepChannelPointers(int32_t c, int frames) noexcept;
    // The rings, made once and kept also while the block passes its input through.
    void MakeRings();

    int32_t m_nChannels;
    double* m_pDelayTime = nullptr;
    std::unique_ptr<vx::dsp::CircularBuffer[]> m_pRingStore;
    vx::dsp::CircularBuffer* m_pRings = nullptr; // m_pRingStore while delaying, else null
};
