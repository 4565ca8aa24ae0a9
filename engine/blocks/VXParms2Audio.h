// VXParms2Audio_0in_2out: turns N scalar data-parameters "Chan1" .. "ChanN" into N audio outputs
// that carry the latest value of each on every frame, changing on the first frame stepped after a
// value arrived. Every channel starts at 0.0. The graph holds the outputs to the chunk end after
// the block's last frame (HoldOutputsToChunkEnd).
//
// Threads: constructor and handler on the controlling thread, or on the audio thread between two
// chunks; Step on the audio thread, allocation-free (one test on frames without a change).
#pragma once

#include "engine/AlgoBase.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class VXParms2Audio_0in_2out : public AlgoBase
{
public:
    static constexpr const char* kVersion = "Parms2Audio, version 2008-02-07.";
    static constexpr const char* kNotScalar = "The parameter can only accept a scalar value.";
    static constexpr const char* kNotFinite = "The parameter can only accept a finite value.";

    VXParms2Audio_0in_2out();
    ~VXParms2Audio_0in_2out() override;

    const char* NotReadyReason() override;
    void Reset() override;

    void Step() noexcept
    {
        if (m_bAnyChanged)
        {
            TransferChangedChannels();
            m_bAnyChanged = false;
        }
    }

    // True when StepChunk would only move to the chunk's last frame (no value arrived since the
    // last step): the schedule then does that itself, without calling the step.
    bool ChunkIsIdle() const noexcept { return !m_bAnyChanged; }

    // Only the first frame of a chunk can see a change.
    void StepChunk(int frames) noexcept
    {
        if (m_bAnyChanged && frames > 0)
        {
            SetCurrentFrame(0);
            Step();
        }
        SetCurrentFrame(frames - 1);
    }

    void SetChannel(DataParmEntry* entry, VXData* value);

    const std::string& GetChannelName(int32_t k) const { return m_Names[static_cast<std::size_t>(k)]; }

private:
    void TransferChangedChannels() noexcept
    {
        for (int32_t k = 0; k < m_nChannels; ++k)
        {
            if (m_Changed[static_cast<std::size_t>(k)] != 0)
            {
                PutOutputSample(k, m_Values[static_cast<std::size_t>(k)]);
                m_Changed[static_cast<std::size_t>(k)] = 0;
            }
        }
    }

    int32_t m_nChannels;
    std::vector<std::string> m_Names;
    std::map<std::string, int32_t> m_Index;
    std::vector<int32_t> m_Changed;
    std::vector<double> m_Values; // the accepted value of each channel's data-parameter
    bool m_bAnyChanged = false;
};
