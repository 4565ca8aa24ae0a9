// Two copies of a multitap delay fed by copies of the same source blocks: one stepped frame by
// frame (Step), one a chunk at a time, for tests that the chunk step writes what Step writes
// however its inputs are wired.
#pragma once

#include "BlockTestKit.h"
#include "engine/blocks/VXMultitapDelay.h"

#include <array>
#include <memory>
#include <vector>

namespace blocktest
{

template <class T> class MultitapChains
{
public:
    struct Chain
    {
        std::vector<std::unique_ptr<TestSource>> sources;
        std::unique_ptr<T> block;
    };

    // The block on each chain with `channels` inputs and outputs, its buffers blockSize frames.
    MultitapChains(int channels, int blockSize) : m_nBlockSize(blockSize)
    {
        for (Chain* c : Both())
            c->block = Make<T>(channels, channels, blockSize);
    }

    // A source playing `signals` (one per channel) on each chain, its channels `from` wired to
    // the block's inputs `to` (both counted from 1).
    void AddSource(const Signals& signals, const std::vector<int>& from, const std::vector<int>& to)
    {
        for (Chain* c : Both())
        {
            AlgoBase::SetConstructionParameters(0, static_cast<int>(signals.size()), m_nBlockSize);
            c->sources.push_back(std::make_unique<TestSource>());
            c->sources.back()->signal = signals;
            c->block->Connect(c->sources.back().get(), from, to);
        }
    }

    // Rate (Hz), MaxDelayTime (seconds) and InterpolationMethod of both blocks, then both running.
    void Start(double rate, double maxDelaySeconds, const char* method)
    {
        for (Chain* c : Both())
        {
            c->block->SetSampleRate(rate);
            c->block->SetDataParmReal("MaxDelayTime", maxDelaySeconds);
            c->block->SetDataParmText("InterpolationMethod", method);
            c->block->Reset();
            c->block->SetState(AlgoBase::kRunning);
        }
    }

    // One chunk of `frames`: the sources step, then the first block frame by frame and the
    // second by stepChunk(block, frames).
    template <class StepChunk> void RunChunk(int frames, StepChunk&& stepChunk)
    {
        for (Chain* c : Both())
            for (int f = 0; f < frames; ++f)
                for (auto& source : c->sources)
                {
                    source->SetCurrentFrame(f);
                    source->Step();
                }
        for (int f = 0; f < frames; ++f)
        {
            steps.block->SetCurrentFrame(f);
            steps.block->Step();
        }
        stepChunk(*chunks.block, frames);
    }

    std::array<Chain*, 2> Both() { return {&steps, &chunks}; }

    Chain steps;
    Chain chunks;

private:
    int m_nBlockSize;
};

} // namespace blocktest
