#include "reverb/graphs/H6KAlgorithm.h"

#include "reverb/graphs/HostExchange.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace h6k
{

void QueueErrorSlot::Put(const char* text) noexcept
{
    int expected = kEmpty;
    if (!m_State.compare_exchange_strong(expected, kWriting, std::memory_order_acquire))
    {
        m_Dropped.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    if (text == nullptr)
        text = "(no text)";
    std::strncpy(m_Text, text, sizeof(m_Text) - 1);
    m_Text[sizeof(m_Text) - 1] = '\0';
    m_State.store(kFull, std::memory_order_release);
}

bool QueueErrorSlot::Take(std::string& text, int& dropped)
{
    dropped = m_Dropped.exchange(0, std::memory_order_relaxed);
    if (m_State.load(std::memory_order_acquire) != kFull)
        return false;
    text = m_Text;
    m_State.store(kEmpty, std::memory_order_release);
    return true;
}

} // namespace h6k

template <const h6k::GraphKind& Kind> H6KGraph<Kind>::H6KGraph()
{
    using namespace h6k;
    ResetCounters();

    const std::array<AlgoBase*, kMemberCount> blocks = Members();
    for (int i = 0; i < kMemberCount; ++i)
    {
        const Member m = static_cast<Member>(i);
        blocks[i]->SetBlockId(BlockId(m, Kind));
        blocks[i]->SetName(Info(m).instanceName, ClassOf(m).typeName);
        AddBlock(blocks[i]);
    }
    // Every rate before any audio connection: the block base refuses a rate change once a
    // block is wired.
    for (int i = 0; i < kMemberCount; ++i)
        blocks[i]->SetExecutionRate(ExecutionRate(static_cast<Member>(i), Kind));
    for (AlgoBase* block : blocks)
        block->SetGliderManager(&m_GliderManager);
    m_ExecutionSequence.reserve(kMemberCount);
    for (int i = 0; i < kMemberCount; ++i)
        m_ExecutionSequence.push_back(BlockId(static_cast<Member>(i), Kind));

    m_MemoryIO.SetDataParmReal("ChunkSize", static_cast<double>(kChunkFrames));

    for (const AudioWire& c : kAudioConnections)
        blocks[static_cast<int>(c.destination)]->Connect(blocks[static_cast<int>(c.source)],
                                                         {c.sourceChannel}, {c.destinationChannel});
    for (const ParmConnection& c : kParmConnections)
        blocks[static_cast<int>(c.transmitter)]->ConnectParm(blocks[static_cast<int>(c.receiver)],
                                                             c.transmitterParm, c.receiverParm);
}

template <const h6k::GraphKind& Kind> H6KGraph<Kind>::~H6KGraph()
{
    ReportQueueError();
}

template <const h6k::GraphKind& Kind> std::array<AlgoBase*, h6k::kMemberCount> H6KGraph<Kind>::Members()
{
    return {{
#define ZVB_H6K_MEMBER_POINTER(cls, name, id, rate, step) &m_##name,
        ZVB_H6K_MEMBERS(ZVB_H6K_MEMBER_POINTER)
#undef ZVB_H6K_MEMBER_POINTER
    }};
}

template <const h6k::GraphKind& Kind> void H6KGraph<Kind>::ResetCounters()
{
    m_nFrameIndex = -h6k::kChunkFrames;
    m_GliderManager.SetIntervals(8, 1000);
    m_nQueueCountdown = 0;
}

template <const h6k::GraphKind& Kind> void H6KGraph<Kind>::Reset()
{
    // The process entries trade exactly one chunk of 32 frames with "MemoryIO" per schedule
    // run; any other chunk size would make them read and write past its buffers.
    if (m_MemoryIO.GetChunkSize() != h6k::kChunkFrames)
        throw "The graph cannot stream: the ChunkSize of MemoryIO must be 32.";
    ReportQueueError();
    ResetCounters();
    ReserveDelayLines();
    // A block that feeds an earlier one hands over its outputs of the previous chunk, and
    // the block resets leave those untouched: without this, the first chunks after a restart
    // would carry audio from before the stop (host input, loop returns, the left wet signal).
    const std::array<AlgoBase*, h6k::kMemberCount> blocks = Members();
    for (int i = 0; i < h6k::kMemberCount; ++i)
        if (h6k::FeedsBackward(static_cast<h6k::Member>(i)))
        {
            AlgoBase& b = *blocks[i];
            for (int f = 0; f < b.GetFramesPerCall(); ++f)
            {
                b.SetCurrentFrame(f);
                for (int c = 0; c < b.GetNumOutputs(); ++c)
                    b.SetOutputSample(c, 0.0);
            }
            b.SetCurrentFrame(0);
        }
}

template <const h6k::GraphKind& Kind> void H6KGraph<Kind>::ReserveDelayLines()
{
    using namespace h6k;
    std::array<double, Orm3Module::kCoefficientOutputCount> largest;
    m_CoeffComput.LargestOutputsOverTypes(largest);
    const std::array<AlgoBase*, kMemberCount> blocks = Members();
    for (const ParmConnection& c : kParmConnections)
    {
        if (c.transmitter != Member::CoeffComput)
            continue;
        const int index = Orm3Module::CoefficientOutputIndex(c.transmitterParm);
        if (index < 0 || !std::isfinite(largest[index]))
            continue;
        AlgoBase* const receiver = blocks[static_cast<int>(c.receiver)];
        if (auto* allpass = dynamic_cast<VXAllpassSparse_1in_1out*>(receiver);
            allpass && !std::strcmp(c.receiverParm, "N"))
            allpass->ReserveDelayTime(largest[index]);
        else if (auto* delay = dynamic_cast<VXDelay_1in_1out*>(receiver);
                 delay && !std::strcmp(c.receiverParm, "DelayTime"))
            delay->ReserveDelayTime(largest[index]);
    }
}

template <const h6k::GraphKind& Kind> int H6KGraph<Kind>::GetNumInputChannels()
{
    return m_MemoryIO.GetNumOutputs();
}

template <const h6k::GraphKind& Kind> int H6KGraph<Kind>::GetNumOutputChannels()
{
    return m_MemoryIO.GetNumInputs();
}

template <const h6k::GraphKind& Kind> void H6KGraph<Kind>::Process(float** in, float** out, int frames)
{
    ProcessFrames(in, out, frames);
}

template <const h6k::GraphKind& Kind>
void H6KGraph<Kind>::ProcessDouble(double** in, double** out, int frames)
{
    ProcessFrames(in, out, frames);
}

template <const h6k::GraphKind& Kind> bool H6KGraph<Kind>::TakeQueueError(std::string& text)
{
    int dropped = 0;
    const bool kept = m_QueueError.Take(text, dropped);
    if (dropped > 0)
    {
        if (kept)
            text += " (and " + std::to_string(dropped) + " later failure(s))";
        else
            text = std::to_string(dropped) + " failure(s) of queued changes";
    }
    return kept || dropped > 0;
}

template <const h6k::GraphKind& Kind> void H6KGraph<Kind>::ReportQueueError()
{
    std::string text;
    if (TakeQueueError(text))
        std::fprintf(stderr, "ERROR: %s: a queued change failed while streaming: %s\n", Kind.name,
                     text.c_str());
}

template <const h6k::GraphKind& Kind> void H6KGraph<Kind>::DrainCommands() noexcept
{
    // A queued change that fails must not end the host buffer early: the rest of it is
    // still processed, and the failure is kept for the controlling thread.
    try
    {
        m_pManager->ProcessCommandQueue();
    }
    catch (const char* text)
    {
        m_QueueError.Put(text);
    }
    catch (const std::exception& e)
    {
        m_QueueError.Put(e.what());
    }
    catch (...)
    {
        m_QueueError.Put("unknown failure");
    }
}

template <const h6k::GraphKind& Kind>
template <class Sample>
void H6KGraph<Kind>::ProcessFrames(Sample** in, Sample** out, int frames) noexcept
{
    if (frames <= 0)
        return;
    const Sample* inL = in != nullptr ? in[0] : nullptr;
    const Sample* inR = in != nullptr ? in[1] : nullptr;
    Sample* outL = out != nullptr ? out[0] : nullptr;
    Sample* outR = out != nullptr ? out[1] : nullptr;
    double* const inChunk = m_MemoryIO.GetInputChunk();
    const double* const outChunk = m_MemoryIO.GetOutputChunk();
    if (inChunk == nullptr || outChunk == nullptr || m_MemoryIO.GetChunkSize() != h6k::kChunkFrames)
    {
        // Not set up for streaming (Reset refuses to start it): silence, nothing run.
        for (int n = 0; n < frames; ++n)
        {
            if (outL != nullptr)
                outL[n] = Sample(0);
            if (outR != nullptr)
                outR[n] = Sample(0);
        }
        return;
    }

    // Frame by frame: the exchange with "MemoryIO", the schedule run when the chunk is full,
    // one glider tick, the drain countdown. Only the frame that completes a chunk or drains
    // the queue needs more than the exchange and the tick, so the frames up to it have their
    // ticks counted down together. The exchange touches only the host buffers and the chunks,
    // which a drain leaves alone: it takes the frames up to the chunk's end in one go, past a
    // drain.
    int n = 0;
    int exchanged = 0; // host frames exchanged so far
    while (n < frames)
    {
        int run = -m_nFrameIndex; // frames up to the one that completes the chunk
        if (m_bQueueCommands && m_nQueueCountdown <= 0 && 1 - m_nQueueCountdown < run)
            run = 1 - m_nQueueCountdown; // ... or drains the queue
        if (run > frames - n)
            run = frames - n;

        if (n == exchanged)
        {
            const int segment = std::min(-m_nFrameIndex, frames - n);
            const int p = 2 * (m_nFrameIndex + h6k::kChunkFrames);
            // Input before output, frame by frame: the host may pass the same buffers both ways.
            h6k::ExchangeFramesOn(m_bAvx2, inL != nullptr ? inL + n : nullptr,
                                  inR != nullptr ? inR + n : nullptr, outL != nullptr ? outL + n : nullptr,
                                  outR != nullptr ? outR + n : nullptr, inChunk + p, outChunk + p, segment);
            exchanged = n + segment;
        }
        n += run;
        m_GliderManager.Tick(run - 1);
        if (m_bQueueCommands)
            m_nQueueCountdown += run - 1;

        // The last frame of the run.
        m_nFrameIndex += run;
        if (m_nFrameIndex == 0)
        {
            m_nFrameIndex = -h6k::kChunkFrames;
            RunGraph();
        }
        m_GliderManager.Tick();
        if (m_bQueueCommands)
        {
            if (m_nQueueCountdown == 0)
            {
                m_nQueueCountdown = -128;
                DrainCommands();
            }
            ++m_nQueueCountdown;
        }
    }
}

namespace h6k
{
// Frames a block at rate R steps per schedule run in graph kind K.
template <const GraphKind& K, Rate R>
inline constexpr int kRunFrames = K.halfRateCore&& R == Rate::Core ? kChunkFrames / 2 : kChunkFrames;

// How each build of the schedule runs a block's chunk step: through one copy of each class's
// step (per frame count), with the class's inline kernels flattened into it. The blocks of a
// class share that copy, so the schedule's code stays small enough for the instruction cache
// (one flattened schedule of 100 blocks missed it on every chunk). The AVX2 build's copies are
// compiled for AVX2. A class that offers StepChunkWide<Lanes> / StepChunkPair<Lanes> gets the
// build's vector width (2 doubles in the baseline build, 4 in the AVX2 build).
#define ZVB_H6K_KERNEL_COPIES(attributes)                                                                    \
    template <int Frames, class T> attributes static void Chunk(T& block) noexcept                           \
    {                                                                                                        \
        if constexpr (requires { block.template StepChunkWide<kLanes>(Frames); })                            \
            block.template StepChunkWide<kLanes>(Frames);                                                    \
        else                                                                                                 \
            block.StepChunk(Frames);                                                                         \
    }                                                                                                        \
    template <int Frames, class T> attributes static void ChunkPair(T& left, T& right) noexcept              \
    {                                                                                                        \
        if constexpr (requires { T::template StepChunkPair<kLanes>(left, right, Frames); })                  \
            T::template StepChunkPair<kLanes>(left, right, Frames);                                          \
        else                                                                                                 \
            T::StepChunkPair(left, right, Frames);                                                           \
    }
struct BaselineKernels
{
    static constexpr int kLanes = 2;
    ZVB_H6K_KERNEL_COPIES(__attribute__((flatten, noinline)))
};
#if ZVB_H6K_AVX2_BUILD
struct Avx2Kernels
{
    static constexpr int kLanes = 4;
    ZVB_H6K_KERNEL_COPIES(__attribute__((target("avx2"), flatten, noinline)))
};
#else
using Avx2Kernels = BaselineKernels;
#endif
#undef ZVB_H6K_KERNEL_COPIES
} // namespace h6k

template <const h6k::GraphKind& Kind>
template <class Kernels, h6k::ChunkStep Step, h6k::Rate R, class T>
void H6KGraph<Kind>::RunMember(T& block) noexcept
{
    using namespace h6k;
    if constexpr (Step != ChunkStep::None)
    {
        constexpr int frames = kRunFrames<Kind, R>;
        // A block that says its chunk has nothing to do only moves to the chunk's last frame.
        if constexpr (requires { block.ChunkIsIdle(); })
        {
            if (block.ChunkIsIdle())
                block.SetCurrentFrame(frames - 1);
            else
                Kernels::template Chunk<frames>(block);
        }
        else if constexpr (requires { block.StepChunk(frames); })
            Kernels::template Chunk<frames>(block);
        else
            for (int f = 0; f < frames; ++f)
            {
                block.SetCurrentFrame(f);
                block.Step();
            }
        if constexpr (Step == ChunkStep::StepHold)
            block.HoldOutputsToChunkEnd();
    }
}

template <const h6k::GraphKind& Kind>
template <class Kernels, h6k::ChunkStep Step, h6k::Rate R, class T>
void H6KGraph<Kind>::RunPair(T& left, T& right) noexcept
{
    using namespace h6k;
    constexpr int frames = kRunFrames<Kind, R>;
    if constexpr (Step != ChunkStep::None && requires { T::StepChunkPair(left, right, frames); })
    {
        Kernels::template ChunkPair<frames>(left, right);
        if constexpr (Step == ChunkStep::StepHold)
        {
            left.HoldOutputsToChunkEnd();
            right.HoldOutputsToChunkEnd();
        }
    }
    else
    {
        RunMember<Kernels, Step, R>(left);
        RunMember<Kernels, Step, R>(right);
    }
}

template <const h6k::GraphKind& Kind> template <h6k::Member M> auto& H6KGraph<Kind>::MemberAt() noexcept
{
#define ZVB_H6K_MEMBER_AT(cls, name, id, rate, step)                                                         \
    if constexpr (M == h6k::Member::name)                                                                    \
        return m_##name;                                                                                     \
    else
    ZVB_H6K_MEMBERS(ZVB_H6K_MEMBER_AT)
#undef ZVB_H6K_MEMBER_AT
    static_assert(M != M, "not a member");
}

template <const h6k::GraphKind& Kind>
template <class Kernels, h6k::Member M>
void H6KGraph<Kind>::RunPlace() noexcept
{
    using namespace h6k;
    constexpr MemberInfo info = Info(M);
    constexpr Member twin = RightTwinOf(M);
    if constexpr (RunsWithLeftTwin(M))
        return;
    else if constexpr (twin != M)
        RunPair<Kernels, info.step, info.rate>(MemberAt<M>(), MemberAt<twin>());
    else
        RunMember<Kernels, info.step, info.rate>(MemberAt<M>());
}

namespace h6k
{
namespace
{
std::atomic<bool> g_Avx2Allowed{true};
}

void AllowAvx2(bool allowed)
{
    g_Avx2Allowed.store(allowed);
}

bool UsesAvx2()
{
#if ZVB_H6K_AVX2_BUILD
    return g_Avx2Allowed.load() && __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}
} // namespace h6k

template <const h6k::GraphKind& Kind> void H6KGraph<Kind>::RunGraphBaseline() noexcept
{
#define ZVB_H6K_RUN_MEMBER(cls, name, id, rate, step) RunPlace<h6k::BaselineKernels, h6k::Member::name>();
    ZVB_H6K_MEMBERS(ZVB_H6K_RUN_MEMBER)
#undef ZVB_H6K_RUN_MEMBER
}

// The same schedule, with the blocks' inline steps compiled for AVX2.
template <const h6k::GraphKind& Kind> void H6KGraph<Kind>::RunGraphAvx2() noexcept
{
#define ZVB_H6K_RUN_MEMBER(cls, name, id, rate, step) RunPlace<h6k::Avx2Kernels, h6k::Member::name>();
    ZVB_H6K_MEMBERS(ZVB_H6K_RUN_MEMBER)
#undef ZVB_H6K_RUN_MEMBER
}

template <const h6k::GraphKind& Kind> void H6KGraph<Kind>::RunGraph() noexcept
{
    if (ZVB_H6K_AVX2_BUILD && m_bAvx2)
        RunGraphAvx2();
    else
        RunGraphBaseline();
}

template class H6KGraph<h6k::k44100>;
template class H6KGraph<h6k::k88200>;
