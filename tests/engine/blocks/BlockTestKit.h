// A small rig for the block tests: a test source block feeds the block under test through real
// audio connections; the rig runs both chunk by chunk, as a graph's schedule does, ticks a glider
// manager once per frame, and collects the block's output buffer.
#pragma once

#include "engine/AlgoBase.h"
#include "tests/engine/EngineTestBlocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace blocktest
{

using Signal = std::vector<double>;
using Signals = std::vector<Signal>;

// The text a call throws, or null when it throws nothing.
using enginetest::Text;

template <class T> std::unique_ptr<T> Make(int inputs, int outputs, int blockSize = 32)
{
    AlgoBase::SetConstructionParameters(inputs, outputs, blockSize);
    return std::make_unique<T>();
}

inline VXData* Real(std::initializer_list<double> values)
{
    return new VXData(std::vector<double>(values));
}

// A REAL value of the given shape, elements in order (first index fastest).
inline VXData* Shaped(std::vector<uint32_t> dims, std::initializer_list<double> values)
{
    auto* v = new VXData(dims, VXData::REAL);
    uint32_t i = 0;
    for (double x : values)
        v->SetRealAt(&x, i++);
    return v;
}

inline VXData* Texts(std::initializer_list<const char*> texts)
{
    auto* v = new VXData(std::vector<uint32_t>{static_cast<uint32_t>(texts.size())}, VXData::STRING);
    for (const char* t : texts)
        v->AppendString(t);
    return v;
}

// Plays one sequence per output channel, then zeros.
class TestSource : public AlgoBase
{
public:
    TestSource() : AlgoBase(0, 0, 1, 64, "TestSource, version 2026-01-01.") {}
    const char* NotReadyReason() override { return nullptr; }
    void Step()
    {
        for (int c = 0; c < GetNumOutputs(); ++c)
        {
            const auto ch = static_cast<std::size_t>(c);
            SetOutputSample(c,
                            ch < signal.size() && position < signal[ch].size() ? signal[ch][position] : 0.0);
        }
        ++position;
    }
    Signals signal;
    std::size_t position = 0;
};

template <class T> class Rig
{
public:
    // The block under test with `inputs` and `outputs` channels, every input fed by the source;
    // an execution rate other than 1 runs the block at that multiple of the source's rate.
    // `crossed` feeds input c from the source's channel inputs + 1 - c, so that neighbouring
    // inputs do not read neighbouring samples.
    Rig(int inputs, int outputs, double sampleRate = 44100.0, int blockSize = 32, double executionRate = 1.0,
        bool crossed = false)
    {
        AlgoBase::SetConstructionParameters(0, inputs > 0 ? inputs : 1, blockSize);
        source = std::make_unique<TestSource>();
        block = Make<T>(inputs, outputs, blockSize);
        if (executionRate != 1.0)
            block->SetExecutionRate(executionRate);
        source->SetBlockId(1);
        source->SetName("Source", "TestSource");
        block->SetBlockId(2);
        block->SetName("UnderTest", "Block");
        gliders.SetIntervals(8, 1000);
        block->SetGliderManager(&gliders);
        if (inputs > 0)
        {
            std::vector<int> channels, from;
            for (int c = 1; c <= inputs; ++c)
            {
                channels.push_back(c);
                from.push_back(crossed ? inputs + 1 - c : c);
            }
            block->Connect(source.get(), from, channels);
        }
        if (sampleRate > 0.0)
            SetSampleRate(sampleRate);
    }

    void SetSampleRate(double rate)
    {
        source->SetSampleRate(rate);
        block->SetSampleRate(rate);
    }

    // Stream start: the block must be ready; Reset, then running.
    void Start()
    {
        ASSERT_EQ(block->NotReadyReason(), nullptr) << block->NotReadyReason();
        source->position = 0;
        block->Reset();
        gliders.SetIntervals(8, 1000);
        block->SetState(AlgoBase::kRunning);
    }
    void Stop() { block->SetState(AlgoBase::kStopped); }

    // Runs whole chunks covering `frames` frames of input; returns each output channel's samples.
    // `hold` holds sparsely written outputs to the chunk end, as the graph does for such blocks.
    Signals Run(const Signals& input, std::size_t frames, bool hold = false)
    {
        source->signal = input;
        source->position = 0;
        return Continue(frames, hold);
    }
    // Runs on from where the source stands.
    Signals Continue(std::size_t frames, bool hold = false)
    {
        const int perCall = block->GetFramesPerCall();
        const int outputs = block->GetNumOutputs();
        Signals out(static_cast<std::size_t>(outputs));
        for (std::size_t done = 0; done < frames; done += static_cast<std::size_t>(perCall))
        {
            for (int f = 0; f < perCall; ++f)
            {
                source->SetCurrentFrame(f);
                source->Step();
            }
            for (int f = 0; f < perCall; ++f)
            {
                block->SetCurrentFrame(f);
                block->Step();
            }
            if (hold)
                block->HoldOutputsToChunkEnd();
            const double* buffer = block->GetOutputBuffer();
            for (int f = 0; f < perCall && done + static_cast<std::size_t>(f) < frames; ++f)
                for (int c = 0; c < outputs; ++c)
                    out[static_cast<std::size_t>(c)].push_back(buffer[f * outputs + c]);
            for (int f = 0; f < perCall; ++f)
                gliders.Tick();
        }
        return out;
    }

    // A unit impulse on input channel `channel`, zeros elsewhere.
    static Signals Impulse(int inputs, int channel = 0, double height = 1.0)
    {
        Signals s(static_cast<std::size_t>(inputs));
        s[static_cast<std::size_t>(channel)] = {height};
        return s;
    }

    GliderManager gliders;
    std::unique_ptr<TestSource> source;
    std::unique_ptr<T> block;
};

// Where the two channels of a pair kernel sit in one input and one output buffer: input f of the
// left channel at in[inL + f * inLStride], its output f at out[outL + f * outLStride]; likewise for
// the right one.
struct PairLayout
{
    const char* name;
    std::ptrdiff_t inL, inLStride, inR, inRStride;
    std::ptrdiff_t outL, outLStride, outR, outRStride;
};

// Run lengths for kernels that take several frames a pass: every length from 1 to 7 and from 29
// to 35, so that each count of frames left over by four-frame passes comes after no pass, after
// one, and after a block's worth.
inline constexpr int32_t kTailRuns[] = {1, 2, 3, 4, 5, 6, 7, 29, 30, 31, 32, 33, 34, 35};

// A pair kernel over raw buffers against two single runs, laid out as `layout` says. `in` holds
// the inputs of all runs; for each length in `runs`, in order: before(run) changes what the two
// sides run with (a coefficient, a reset), pair(xL, xR, outL, outR, frames) runs the pair kernel
// from the inputs at xL, xR (the layout's strides) to the outputs at outL, outR, and
// single(side, x, stride, out, frames) runs side 0 (left) or 1 (right) alone from x into the
// one-sample run at out. Every output frame must agree to the bit; sameState() then compares the
// two sides' states.
template <class Before, class Pair, class Single, class SameState>
void ExpectPairRunsMatchSingleRuns(const PairLayout& layout, const std::vector<double>& in,
                                   std::initializer_list<int32_t> runs, const Before& before,
                                   const Pair& pair, const Single& single, const SameState& sameState)
{
    std::ptrdiff_t total = 0, longest = 0;
    for (int32_t frames : runs)
    {
        total += frames;
        longest = std::max<std::ptrdiff_t>(longest, frames);
    }
    const std::ptrdiff_t outSize =
        std::max(layout.outL + total * layout.outLStride, layout.outR + total * layout.outRStride);
    ASSERT_LE(
        std::max(layout.inL + (total - 1) * layout.inLStride, layout.inR + (total - 1) * layout.inRStride),
        static_cast<std::ptrdiff_t>(in.size()) - 1);
    std::vector<double> pairOut(static_cast<std::size_t>(outSize));
    std::vector<double> singleOut[2] = {std::vector<double>(static_cast<std::size_t>(longest)),
                                        std::vector<double>(static_cast<std::size_t>(longest))};
    const std::ptrdiff_t inAt[2] = {layout.inL, layout.inR},
                         inStride[2] = {layout.inLStride, layout.inRStride};
    const std::ptrdiff_t outAt[2] = {layout.outL, layout.outR};
    const std::ptrdiff_t outStride[2] = {layout.outLStride, layout.outRStride};
    std::ptrdiff_t start = 0;
    int32_t run = 0;
    for (int32_t frames : runs)
    {
        before(run++);
        pair(&in[static_cast<std::size_t>(inAt[0] + start * inStride[0])],
             &in[static_cast<std::size_t>(inAt[1] + start * inStride[1])],
             &pairOut[static_cast<std::size_t>(outAt[0] + start * outStride[0])],
             &pairOut[static_cast<std::size_t>(outAt[1] + start * outStride[1])], frames);
        for (int side = 0; side < 2; ++side)
        {
            single(side, &in[static_cast<std::size_t>(inAt[side] + start * inStride[side])], inStride[side],
                   singleOut[side].data(), frames);
            for (int32_t f = 0; f < frames; ++f)
                ASSERT_EQ(pairOut[static_cast<std::size_t>(outAt[side] + (start + f) * outStride[side])],
                          singleOut[side][static_cast<std::size_t>(f)])
                    << (side == 0 ? "left" : "right") << " frame " << start + f;
        }
        sameState();
        start += frames;
    }
}

// Two left/right pairs set up alike (pair[0] with single[0], pair[1] with single[1]) run chunk by
// chunk on the sources' signals: the pair through T::StepChunkPair, the singles through one chunk
// step each, left first. Every chunk's output buffers must agree to the bit; sameState, when
// given, compares what else the two blocks of a side keep (a filter's state) after each chunk.
template <class T>
void ExpectPairStepMatchesSingleSteps(Rig<T>* pair[2], Rig<T>* single[2], int chunks, int frames,
                                      const std::function<void(const T&, const T&)>& sameState = {})
{
    const auto bytes = static_cast<std::size_t>(frames * pair[0]->block->GetNumOutputs()) * sizeof(double);
    for (int k = 0; k < chunks; ++k)
    {
        for (Rig<T>* rig : {pair[0], pair[1], single[0], single[1]})
            for (int f = 0; f < rig->block->GetFramesPerCall(); ++f)
            {
                rig->source->SetCurrentFrame(f);
                rig->source->Step();
            }
        T::StepChunkPair(*pair[0]->block, *pair[1]->block, frames);
        single[0]->block->StepChunk(frames);
        single[1]->block->StepChunk(frames);
        for (int side = 0; side < 2; ++side)
            ASSERT_EQ(0, std::memcmp(pair[side]->block->GetOutputBuffer(),
                                     single[side]->block->GetOutputBuffer(), bytes))
                << "chunk " << k << ", side " << side;
        if (sameState)
            for (int side = 0; side < 2; ++side)
                sameState(*pair[side]->block, *single[side]->block);
        for (Rig<T>* rig : {pair[0], pair[1], single[0], single[1]})
            for (int f = 0; f < frames; ++f)
                rig->gliders.Tick();
    }
}

} // namespace blocktest
