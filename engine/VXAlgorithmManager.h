// VXAlgorithmManager: the one object through which the plug-in framework drives the DSP
// engine: it chooses the active graph by name, applies modes, sets the sample rate, starts
// and stops streaming, changes data-parameters directly or through its command ring, and
// hands each audio buffer to the graph.
//
// Where graphs and modes come from. A manager is built with a factory (the graph names and
// how to build each) and a list of mode tables (ModeTable.h):
//   - VXAlgorithmManager::CreateWith(factory, modes, count) builds one with its own; tests
//     and tools use it with small graphs.
//   - VXAlgorithmManager::Create() takes both from the process-wide defaults, which a
//     registration function of the graphs library fills in; whoever makes managers calls
//     it once at start, before the first Create():
//         RegisterH6KAlgorithms(); // SetDefaultFactory(&MakeAlgorithmRegistry)
//         RegisterH6KModes();      // SetDefaultModes(g_H6KModes, kH6KModeCount)
//     There are no registrar objects at namespace scope: a static archive drops an object
//     file nobody refers to, and a plug-in would load without its graph. Without defaults
//     a manager knows no graph and no mode, and its error texts say that nothing was
//     registered.
//
// Threads: every operation but Process, ProcessDouble and ProcessCommandQueue is for the
// controlling thread; SetParameter, SetParameterReal and SetMode may also come from any
// other thread (host automation, the audio thread itself) and are safe while streaming
// under strategy 1. Producers never lock: each announces itself in a counter before it
// tests whether the queue is open, and starting or stopping the stream changes that flag
// and then waits (on the controlling thread) until no producer is between its test and its
// push. Queued records come from a preallocated pool, so SetParameterReal, and SetParameter
// for values of up to 8 REAL elements, queue without allocating; SetParameter frees the
// value it was given on the caller's thread. Process and ProcessDouble run on the audio
// thread; without a graph, or while not streaming, they write silence.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "engine/ModeTable.h"
#include "engine/VXAlgorithmInterface.h"
#include "engine/VXBlockAdmin.h"
#include "engine/VXRingBuffer.h"

// The graph names a manager knows and how to build each graph.
class VXAlgorithmFactory
{
public:
    virtual ~VXAlgorithmFactory() = default;
    // Appends every name, without clearing.
    virtual void GetAlgorithmNames(std::vector<std::string>& names) = 0;
    // A new graph owned by the caller; throws "The specified Algorithm does not exist." for
    // an unknown name, may return null.
    virtual AlgorithmBase* CreateAlgorithm(const std::string& name) = 0;
};

class VXAlgorithmManager final : public VXAlgorithmInterface
{
public:
    enum UpdateStrategy : int
    {
        kUndefined = 0,
        kQueueWhileStreaming = 1
    };
    static constexpr int kCommandRingCapacity = 10000;
    // Queued parameter records made in advance; more pending changes take records from the heap.
    static constexpr int kParameterRecords = 1024;
    // Samples of silence per channel written when no graph streams: the channel count of
    // the last installed graph, 2 before any.
    static constexpr int kDefaultOutputChannels = 2;

    using FactoryMaker = VXAlgorithmFactory* (*)();

    // A manager with the process-wide default factory and modes.
    static VXAlgorithmManager* Create();
    // A manager with its own factory (taken over; null: no graphs) and modes (not copied).
    static VXAlgorithmManager* CreateWith(std::unique_ptr<VXAlgorithmFactory> factory,
                                          const ModeTableEntry* modes, size_t modeCount);
    // Destroys a manager made by Create or CreateWith; null is ignored.
    static void Destroy(VXAlgorithmInterface* manager);

    // Process-wide defaults for Create(); call before the first Create().
    static void SetDefaultFactory(FactoryMaker maker);
    static void SetDefaultModes(const ModeTableEntry* modes, size_t count);

    VXAlgorithmManager(std::unique_ptr<VXAlgorithmFactory> factory, const ModeTableEntry* modes,
                       size_t modeCount);
    ~VXAlgorithmManager();
    VXAlgorithmManager(const VXAlgorithmManager&) = delete;
    VXAlgorithmManager& operator=(const VXAlgorithmManager&) = delete;

    int GetNumInputChannels() override;
    int GetNumOutputChannels() override;
    void SetParameterUpdateStrategy(int strategy) override;
    void SetParameter(const std::string& block, const std::string& parameter, VXData* value) override;
    VXData* GetParameter(const std::string& block, const std::string& parameter) override;
    void SetMode(const std::string& mode) override;
    void GetModeNames(std::vector<std::string>& names) override;
    void SetAlgorithm(const std::string& name) override;
    void GetAlgorithmNames(std::vector<std::string>& names) override;
    void SetSampleRate(double fs) override;
    void StartStreaming() override;
    void StopStreaming() override;
    void Process(float** in, float** out, int frames) override;
    void ProcessDouble(double** in, double** out, int frames) override;
    void SetParameterDirect(const std::string& block, const std::string& parameter, VXData* value) override;
    void SetModeDirect(const std::string& mode) override;
    void SetAlgorithmDirect(const std::string& name) override;
    void ProcessCommandQueue() override;
    const char* SetParameterReal(const std::string& block, const std::string& parameter,
                                 double value) noexcept override;

    // For tests and tools.
    bool IsStreaming() const { return m_bStreaming.load(std::memory_order_acquire); }
    bool IsExchangeLocked() const { return m_bAlgoExchangeLock.load(std::memory_order_acquire); }
    AlgorithmBase* GetAlgorithm() const { return m_pAlgorithm.get(); }
    VXRingBuffer& GetCommandRing() { return *m_pCommandRing; }

private:
    AlgoBase& FindBlock(const std::string& block) const;
    // Pushes the record when streaming under strategy 1; false: apply the change at once.
    bool QueueWhileStreaming(int strategy, const VXCommandRecord& record);
    // Queues a copy of the value when streaming under strategy 1; false: apply it at once.
    bool QueueParameter(int strategy, const std::string& block, const std::string& parameter,
                        const VXData* value, double real);
    // Opens or closes the queue, then waits until no producer is between its test and its push.
    void SetQueueOpen(bool open);
    template <class Sample> void WriteSilence(Sample** out, int frames) const;
    // Controlling thread: prints, once, a failure the graph kept while streaming.
    void ReportProcessError();

    std::unique_ptr<AlgorithmBase> m_pAlgorithm;
    std::atomic<bool> m_bAlgoExchangeLock{true};
    std::atomic<bool> m_bStreaming{false};
    std::atomic<int> m_nUpdateStrategy{kUndefined};
    std::unique_ptr<BlocksAux> m_pBlocksAux;
    std::unique_ptr<VXAlgorithmFactory> m_pAlgorithmRegistry;
    std::unique_ptr<ModeTable> m_pModeTable;
    std::unique_ptr<VXRingBuffer> m_pCommandRing;
    std::unique_ptr<ParameterUpdatePool> m_pUpdatePool;
    // Changes go to the ring while this is set: from the start of StartStreaming to the
    // start of StopStreaming (or of a graph exchange).
    std::atomic<bool> m_bQueueOpen{false};
    std::atomic<int> m_nProducers{0};
    int m_nSilenceChannels = kDefaultOutputChannels;
};
