// A small graph for the manager's tests: host input -> "Gain" (a gliding gain with the
// data-parameter "Gain" in -10..10 and a trigger "Note") -> host output, with a process
// entry that trades one frame per sample, runs the chunk every 32 samples, ticks the
// gliders and drains the command ring every 128 samples.
#pragma once

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "EngineTestBlocks.h"
#include "engine/VXAlgorithmManager.h"
#include "engine/VXBlockAdmin.h"

namespace enginetest
{
// Trades a chunk with the host: outputs play the input chunk, inputs fill the output chunk.
class HostBlock : public AlgoBase
{
public:
    HostBlock() : AlgoBase(0, 2, 0, 2, "Host, version 2026-01-01.")
    {
        // Frames lie interleaved, so frame 5, channel 1 of 2 is at 5 * 2 + 1 = 11. The base class
        // is already constructed here, so the channel counts are the ones given to Make.
        inChunk.assign(static_cast<size_t>(32 * GetNumOutputs()), 0.0);
        outChunk.assign(static_cast<size_t>(32 * GetNumInputs()), 0.0);
    }
    const char* NotReadyReason() override { return nullptr; }
    void Reset() override
    {
        std::fill(inChunk.begin(), inChunk.end(), 0.0);
        std::fill(outChunk.begin(), outChunk.end(), 0.0);
    }
    void Step()
    {
        // SetCurrentFrame must have chosen a frame from 0 to 31 first, because f indexes the
        // 32-frame chunks unchecked.
        const int f = GetCurrentFrame();
        for (int c = 0; c < GetNumInputs(); ++c)
            outChunk[static_cast<size_t>(f * GetNumInputs() + c)] = GetInputSample(c);
        for (int c = 0; c < GetNumOutputs(); ++c)
            SetOutputSample(c, inChunk[static_cast<size_t>(f * GetNumOutputs() + c)]);
    }
    std::vector<double> inChunk, outChunk;
};

class GainBlock : public AlgoBase
{
public:
    GainBlock() : AlgoBase(1, 2, 1, 2, "Gain, version 2026-01-01.")
    {
        RegisterDataParmArray("Gain", &m_pGain, VX_HANDLER(GainBlock, SetGain));
        SetDataParmProperties("Gain", -10.0, 10.0, 1.0, "lin", "");
        RegisterDataParm("Note", VX_HANDLER(GainBlock, OnNote));
        RegisterGlider("Level", &level);
        // SetGain reads m_pGain and steers level, so both are registered before the first value is
        // set.
        SetDataParmReal("Gain", 1.0);
    }
    const char* NotReadyReason() override { return notReady; }
    void SetGain(DataParmEntry*, VXData*)
    {
        level.SetTarget(m_pGain[0], level.IsRegistered() ? 0 : 1);
        gainLog.push_back(m_pGain[0]);
    }
    void OnNote(DataParmEntry*, VXData* value) { notes.push_back(value->GetRealValue()); }
    void Step()
    {
        for (int c = 0; c < GetNumOutputs(); ++c)
            SetOutputSample(c, GetInputSample(c) * level.GetValue());
    }
    Glider level;
    double* m_pGain = nullptr;
    std::vector<double> gainLog;
    std::vector<double> notes;
    const char* notReady = nullptr;
};

// Within one sample the order is: trade with the host, run the graph if the chunk is full, tick
// the gliders, drain the commands. A command drained at sample 128 thus comes after the run at
// sample 127 and first meets the graph in the run at sample 159.
class TestGraph : public AlgorithmBase
{
public:
    TestGraph()
    {
        host.reset(Make<HostBlock>(2, 2, 32));
        gain.reset(Make<GainBlock>(2, 2, 32));
        host->SetBlockId(1);
        host->SetName("Host", "Host");
        gain->SetBlockId(2);
        gain->SetName("Gain", "Gain");
        AddBlock(host.get());
        AddBlock(gain.get());
        // Sets the glider intervals before either block joins the manager.
        Reset();
        host->SetGliderManager(&m_GliderManager);
        gain->SetGliderManager(&m_GliderManager);
        // These are block ids: gain (2) comes before host (1), the same order as in RunGraph.
        m_ExecutionSequence = {2, 1};
        gain->Connect(host.get(), {1, 2}, {1, 2});
        host->Connect(gain.get(), {1, 2}, {1, 2});
        // Room for 65536 drains, or 65536 * 128 = 8388608 samples, before push_back has to
        // allocate inside the process call.
        drainSamples.reserve(1 << 16);
    }
    ~TestGraph() override { ++destroyed; }
    // Leaves drainSamples and the host block's chunks alone, so positions logged after a second
    // Reset start again from 0 behind the old entries.
    void Reset() override
    {
        m_nFrameIndex = -32;
        m_GliderManager.SetIntervals(8, 1000);
        m_nQueueCountdown = 0;
        samples = 0;
    }
    int GetNumInputChannels() override { return 2; }
    int GetNumOutputChannels() override { return 2; }
    void Process(float** in, float** out, int frames) override { Run(in, out, frames); }
    void ProcessDouble(double** in, double** out, int frames) override { Run(in, out, frames); }
    bool TakeProcessError(std::string& text) override
    {
        if (keptError.empty())
            return false;
        // The swap leaves the caller's old text in keptError. Without the clear, the next call
        // would report that text as a new error.
        text.swap(keptError);
        keptError.clear();
        return true;
    }

    template <class Sample> void Run(Sample** in, Sample** out, int frames)
    {
        for (int n = 0; n < frames; ++n)
        {
            // The frame index runs from -32 to -1, so p runs from 0 to 31.
            const int p = m_nFrameIndex + 32;
            // Both inputs are read before either output is written, so the host may pass the same
            // buffers for in and out.
            host->inChunk[static_cast<size_t>(2 * p)] = in[0][n];
            host->inChunk[static_cast<size_t>(2 * p + 1)] = in[1][n];
            out[0][n] = static_cast<Sample>(host->outChunk[static_cast<size_t>(2 * p)]);
            out[1][n] = static_cast<Sample>(host->outChunk[static_cast<size_t>(2 * p + 1)]);
            if (++m_nFrameIndex == 0)
            {
                m_nFrameIndex = -32;
                RunGraph();
            }
            m_GliderManager.Tick();
            if (m_bQueueCommands)
            {
                if (m_nQueueCountdown == 0)
                {
                    // Counts up from -128 to 0. It starts at 0 after Reset, so with queueing on
                    // from then the drains fall on samples 0, 128, 256 and so on.
                    m_nQueueCountdown = -128;
                    drainSamples.push_back(samples);
                    m_pManager->ProcessCommandQueue();
                }
                ++m_nQueueCountdown;
            }
            ++samples;
        }
    }
    void RunGraph()
    {
        // Gain takes the whole chunk before the host block steps, so it works on what the host
        // block put out in the run before. No glider ticks happen in between, so one level value
        // holds for all 32 frames.
        for (int f = 0; f < 32; ++f)
        {
            gain->SetCurrentFrame(f);
            gain->Step();
        }
        for (int f = 0; f < 32; ++f)
        {
            host->SetCurrentFrame(f);
            host->Step();
        }
    }

    // The graph owns both blocks; AddBlock and Connect get plain pointers. As members of the
    // derived class they are destroyed before the base's m_GliderManager.
    std::unique_ptr<HostBlock> host;
    std::unique_ptr<GainBlock> gain;
    std::vector<long> drainSamples;
    std::string keptError;
    long samples = 0;
    // Shared by all graphs in the process and not reset here, so compare it with a value read
    // earlier.
    static inline std::atomic<int> destroyed{0};
};

// Knows "TestGraph" and "Broken" (whose factory yields no graph).
class TestFactory : public VXAlgorithmFactory
{
public:
    void GetAlgorithmNames(std::vector<std::string>& names) override
    {
        names.push_back("Broken");
        names.push_back("TestGraph");
    }
    // Gives three outcomes to test: a new graph, a null, and a thrown text for any other name.
    AlgorithmBase* CreateAlgorithm(const std::string& name) override
    {
        if (name == "TestGraph")
            return new TestGraph();
        if (name == "Broken")
            return nullptr;
        throw "The specified Algorithm does not exist.";
    }
};

} // namespace enginetest
