// The two reverb graphs: H6KAlgorithm44100 for host rates of 44.1 and 48 kHz and
// H6KAlgorithm88200 for 88.2 and 96 kHz, whose reverb core runs at half the host rate
// between its down- and up-sampler.
//
// Both are one class template over the member map of H6KGraphData.h: the same 100 member
// blocks, the same audio and parameter wiring; the template parameter gives the block ids,
// the execution rates and the schedule. A graph is large and is only ever made on the heap,
// by AlgorithmRegistry::CreateAlgorithm; the algorithm manager drives it through
// AlgorithmBase.
//
// Threads: construction, destruction, Reset, the channel counts and TakeQueueError run on
// the controlling thread while the graph does not stream; Process, ProcessDouble and
// RunGraph run on the host's audio thread, one call at a time.
#pragma once

#include <array>
#include <atomic>
#include <string>

#include "engine/AlgoBase.h"
#include "engine/VXBlockAdmin.h"
#include "engine/blocks/VXBlocks.h"
#include "reverb/coefficients/VXOrm3CoefficientComputing_0in_0out.h"
#include "reverb/graphs/H6KGraphData.h"

class AlgorithmRegistry;

namespace h6k
{

// The channel counts a block class is built with, from the class table.
template <class T> struct BlockShape;
#define ZVB_H6K_BLOCK_SHAPE(cls, type, in, out)                                                              \
    template <> struct BlockShape<cls>                                                                       \
    {                                                                                                        \
        static constexpr int inputs = in;                                                                    \
        static constexpr int outputs = out;                                                                  \
    };
ZVB_H6K_CLASSES(ZVB_H6K_BLOCK_SHAPE)
#undef ZVB_H6K_BLOCK_SHAPE

template <class T>
using Block = VXBlockMember<T, BlockShape<T>::inputs, BlockShape<T>::outputs, kChunkFrames>;

// The text of a failed drain of the command ring, handed from the audio thread to the
// controlling thread without a lock. The audio thread fills the slot only while it is empty
// (a later failure is counted, its text dropped); the controlling thread empties it.
class QueueErrorSlot
{
public:
    // Audio thread. Copies the text; never allocates or blocks.
    void Put(const char* text) noexcept;
    // Controlling thread. Moves a kept text into `text` and empties the slot; false when
    // there is none. `dropped` receives the number of failures whose text was not kept.
    bool Take(std::string& text, int& dropped);

private:
    static constexpr int kEmpty = 0, kWriting = 1, kFull = 2;
    std::atomic<int> m_State{kEmpty};
    std::atomic<int> m_Dropped{0};
    char m_Text[512] = {};
};

} // namespace h6k

// The AVX2 build of the schedule. Its target attribute sits on the declaration in the class: the
// explicit instantiation declarations below make GCC instantiate from the declaration and drop
// attributes given only at the definition.
#if defined(__x86_64__) && defined(__GNUC__)
#define ZVB_H6K_AVX2_BUILD 1
#define ZVB_H6K_AVX2_TARGET __attribute__((target("avx2")))
#else
#define ZVB_H6K_AVX2_BUILD 0
#define ZVB_H6K_AVX2_TARGET
#endif

namespace h6k
{
// The schedule is compiled twice: for the baseline x86-64 instruction set and, where the compiler
// can, for AVX2, chosen when a graph is built if the processor has it. Both run the same
// operations in the same order on every sample (no fused multiply-adds), so they give the same
// output bit for bit. AllowAvx2(false) makes graphs built afterwards take the baseline build
// (benchmarks and tests compare the two); controlling thread.
void AllowAvx2(bool allowed);
// Whether a graph built now runs the AVX2 build.
bool UsesAvx2();
} // namespace h6k

template <const h6k::GraphKind& Kind> class H6KGraph : public AlgorithmBase
{
public:
    H6KGraph(const H6KGraph&) = delete;
    H6KGraph& operator=(const H6KGraph&) = delete;
    ~H6KGraph() override;

    // Stream start (the manager calls it before the blocks are prepared): frame index -32,
    // glider intervals 8 and 1000 samples, command countdown 0. Refuses to start unless
    // "MemoryIO" has a chunk size of 32, the frames the process entries exchange per chunk.
    // Gives the allpass and fixed delay lines storage for the longest delay any reverb type
    // would give them now, so that a type change while streaming allocates nothing.
    void Reset() override;
    // Host channels in and out: 2 and 2 (those of "MemoryIO").
    int GetNumInputChannels() override;
    int GetNumOutputChannels() override;
    // Audio thread, once streaming has started. in[0]/in[1] and out[0]/out[1] are the left
    // and right channels of at least `frames` samples; in and out may be the same buffers.
    // A null channel reads as silence on input and is skipped on output. A frame count of 0
    // or less does nothing.
    void Process(float** in, float** out, int frames) override;
    void ProcessDouble(double** in, double** out, int frames) override;

    // Runs every block with an audio step through one chunk, block by block in member order.
    void RunGraph() noexcept;
    // Whether this graph runs the AVX2 build of the schedule.
    bool RunsAvx2() const { return m_bAvx2; }

    // Controlling thread: the text of the latest failure of a command drain on the audio
    // thread, if one is kept (the slot is emptied). Reset and the destructor report a kept
    // text on standard error; the manager takes it through TakeProcessError before each of
    // its controlling-thread calls and prints it there.
    bool TakeQueueError(std::string& text);
    bool TakeProcessError(std::string& text) override { return TakeQueueError(text); }

protected:
    H6KGraph();

private:
    template <class Sample> void ProcessFrames(Sample** in, Sample** out, int frames) noexcept;
    void DrainCommands() noexcept;
    void ResetCounters();
    void ReserveDelayLines();
    void RunGraphBaseline() noexcept;
    ZVB_H6K_AVX2_TARGET void RunGraphAvx2() noexcept;
    void ReportQueueError();
    std::array<AlgoBase*, h6k::kMemberCount> Members();

    // One member's share of a schedule run: its frames of the chunk, each with the current
    // frame set before a direct call of the class's step, then the hold of a sparse writer.
    // Kernels runs the chunk steps (h6k::BaselineKernels or h6k::Avx2Kernels).
    template <class Kernels, h6k::ChunkStep Step, h6k::Rate R, class T>
    static void RunMember(T& block) noexcept;
    // A left/right pair's share: both blocks through the chunk (in one kernel where the class
    // offers StepChunkPair), then their holds.
    template <class Kernels, h6k::ChunkStep Step, h6k::Rate R, class T>
    static void RunPair(T& left, T& right) noexcept;
    // The schedule's step at member M's place: M alone, M with its right twin, or nothing for
    // a right twin (it ran with its left one).
    template <class Kernels, h6k::Member M> void RunPlace() noexcept;
    // The member object of M.
    template <h6k::Member M> auto& MemberAt() noexcept;

#define ZVB_H6K_DECLARE_MEMBER(cls, name, id, rate, step) h6k::Block<cls> m_##name;
    ZVB_H6K_MEMBERS(ZVB_H6K_DECLARE_MEMBER)
#undef ZVB_H6K_DECLARE_MEMBER

    h6k::QueueErrorSlot m_QueueError;
    bool m_bAvx2 = h6k::UsesAvx2();
};

// Host rates 44.1 and 48 kHz: every block at the host rate, block ids 1 to 100.
class H6KAlgorithm44100 final : public H6KGraph<h6k::k44100>
{
    friend class AlgorithmRegistry;
    H6KAlgorithm44100() = default;
};

// Host rates 88.2 and 96 kHz: "NoiseInjection", "Downsample", "Upsample" and "MemoryIO"
// at the host rate, the other 96 blocks at half of it; block ids 101 to 200.
class H6KAlgorithm88200 final : public H6KGraph<h6k::k88200>
{
    friend class AlgorithmRegistry;
    H6KAlgorithm88200() = default;
};

extern template class H6KGraph<h6k::k44100>;
extern template class H6KGraph<h6k::k88200>;
