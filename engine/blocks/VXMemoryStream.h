// VXMemoryStream_2in_2out: the block through which a graph trades audio with the code that drives
// it. The input chunk (host to graph, K frames of `outputs` doubles) is played out on the block's
// outputs; the output chunk (graph to host, K frames of `inputs` doubles) is filled from its
// inputs. Frame f, channel c of a chunk sits at f x channels + c.
//
// "ChunkSize" K (a positive integer, 1 from construction) cannot change while the block runs.
//
// Threads: constructor and handler on the controlling thread; the process entry of the graph reads
// and writes the chunks and calls Step on the audio thread, one after the other, allocation-free.
#pragma once

#include "engine/AlgoBase.h"
#include "engine/blocks/DoublePair.h"
#include "engine/blocks/DspSupport.h"

#include <algorithm>
#include <cstdint>
#include <memory>

class VXMemoryStream_2in_2out : public AlgoBase
{
public:
    static constexpr const char* kVersion = "MemoryStream, version 2008-03-11.";
    static constexpr const char* kRunning = "ChunkSize cannot be changed while processing.";
    static constexpr const char* kBadChunkSize = "ChunkSize must be a positive integer.";
    static constexpr const char* kAllocationFailed = "MemoryStream: Memory allocation failed!";

    VXMemoryStream_2in_2out();
    ~VXMemoryStream_2in_2out() override;

    const char* NotReadyReason() override;
    void Reset() override;

    void Step() noexcept
    {
        for (int32_t c = 0; c < m_nInputs; ++c)
            *m_pWrite++ = GetInputSample(c);
        for (int32_t c = 0; c < m_nOutputs; ++c)
            SetOutputSample(c, *m_pRead++);
        if (++m_nFrameCounter > m_nChunkSize)
            Rewind();
    }

    void StepChunk(int frames) noexcept
    {
        if (m_nInputs == 2 && m_nOutputs == 2)
        {
            const InputRun left = GetInputRun(0), right = GetInputRun(1);
            if (left.base != nullptr && right.base != nullptr)
            {
                // The usual source, a block of two outputs: its stereo frames lie side by side.
                if (left.stride == 2 && vx::dsp::SideBySide(left.base, left.stride, right.base, right.stride))
                    StepTwoChannels(frames,
                                    [&](int f) { return vx::dsp::DoublePair::Load(left.base + 2 * f); });
                else
                    StepTwoChannels(frames,
                                    [&](int f) {
                                        return vx::dsp::DoublePair::Of(left.base[f * left.stride],
                                                                       right.base[f * right.stride]);
                                    });
                return;
            }
        }
        const int32_t inputs = m_nInputs;
        const int32_t outputs = m_nOutputs;
        const double* const* in = GetInputPointers();
        double* out = GetOutputData();
        double* write = m_pWrite;
        double* read = m_pRead;
        int32_t counter = m_nFrameCounter;
        for (int f = 0; f < frames; ++f, in += inputs, out += outputs)
        {
            if (inputs == 2 && outputs == 2)
            {
                write[0] = *in[0];
                write[1] = *in[1];
                out[0] = read[0];
                out[1] = read[1];
                write += 2;
                read += 2;
            }
            else
            {
                for (int32_t c = 0; c < inputs; ++c)
                    *write++ = *in[c];
                for (int32_t c = 0; c < outputs; ++c)
                    out[c] = *read++;
            }
            if (++counter > m_nChunkSize)
            {
                counter = 1;
                read = m_pInputChunk.get();
                write = m_pOutputChunk.get();
            }
        }
        m_pWrite = write;
        m_pRead = read;
        m_nFrameCounter = counter;
        SetCurrentFrame(frames - 1);
    }

    void SetChunkSize(DataParmEntry* entry, VXData* value);

    int32_t GetChunkSize() const noexcept { return m_nChunkSize; }
    // Host to graph: frame f, channel c at f x outputs + c.
    double* GetInputChunk() noexcept { return m_pInputChunk.get(); }
    // Graph to host: frame f, channel c at f x inputs + c.
    double* GetOutputChunk() noexcept { return m_pOutputChunk.get(); }
    const double* GetOutputChunk() const noexcept { return m_pOutputChunk.get(); }
    int32_t GetFrameCounter() const noexcept { return m_nFrameCounter; }

private:
    // Two channels each way: the frames up to the next rewind in one straight run, a stereo pair
    // a step; input(f) gives frame f's pair.
    template <class Input> void StepTwoChannels(int frames, Input input) noexcept
    {
        double* out = GetOutputData();
        for (int f = 0; f < frames;)
        {
            const int run = std::max(1, std::min(frames - f, m_nChunkSize - m_nFrameCounter + 1));
            double* write = m_pWrite;
            double* read = m_pRead;
#pragma GCC unroll 4
            for (int j = 0; j < run; ++j)
            {
                input(f + j).Store(write + 2 * j);
                vx::dsp::DoublePair::Load(read + 2 * j).Store(out + 2 * (f + j));
            }
            f += run;
            m_nFrameCounter += run;
            m_pWrite = write + 2 * run;
            m_pRead = read + 2 * run;
            if (m_nFrameCounter > m_nChunkSize)
                Rewind();
        }
        SetCurrentFrame(frames - 1);
    }

    void Rewind() noexcept
    {
        m_nFrameCounter = 1;
        m_pRead = m_pInputChunk.get();
        m_pWrite = m_pOutputChunk.get();
    }

    std::unique_ptr<double[]> m_pInputChunk;
    std::unique_ptr<double[]> m_pOutputChunk;
    int32_t m_nChunkSize = 0;
    int32_t m_nInputs;
    int32_t m_nOutputs;
    int32_t m_nFrameCounter = 1;
    double* m_pRead = nullptr;
    double* m_pWrite = nullptr;
};
