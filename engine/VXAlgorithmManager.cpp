/*
 * Runs one graph at a time between a controlling thread that sets it up and an audio thread that
 * processes it. A parameter or mode change either goes straight to the blocks through a Direct
 * method or, while the queue is open, into the command ring, which ProcessCommandQueue empties
 * later. Three flags steer this: the exchange lock refuses direct work while no graph is usable,
 * the queue flag picks the route, and the streaming flag lets Process reach the graph. Callers
 * choose an update strategy first, then an algorithm, and then start streaming.
 */
#include "engine/VXAlgorithmManager.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <thread>

#include "engine/VXErrorTexts.h"
#include "engine/VXSocket.h"

namespace
{
// The factory of a manager nobody gave graphs: every name is unknown, and the text says why.
class EmptyFactory : public VXAlgorithmFactory
{
public:
    void GetAlgorithmNames(std::vector<std::string>&) override {}
    AlgorithmBase* CreateAlgorithm(const std::string&) override { throw VXErr::kNoAlgorithmsRegistered; }
};

// These three are constant-initialised, so a registration function may store into them at program
// start whatever the order in which source files are initialised.
std::atomic<VXAlgorithmManager::FactoryMaker> g_DefaultFactory{nullptr};
std::atomic<const ModeTableEntry*> g_DefaultModes{nullptr};
std::atomic<size_t> g_DefaultModeCount{0};

const char kUpdateParamName[] = "CMD_UPDATEPARAM";
} // namespace

VXAlgorithmManager* VXAlgorithmManager::Create()
{
    const FactoryMaker maker = g_DefaultFactory.load();
    // Without a maker the factory is null, and the constructor puts EmptyFactory in its place.
    std::unique_ptr<VXAlgorithmFactory> factory(maker ? maker() : nullptr);
    return CreateWith(std::move(factory), g_DefaultModes.load(), g_DefaultModeCount.load());
}

VXAlgorithmManager* VXAlgorithmManager::CreateWith(std::unique_ptr<VXAlgorithmFactory> factory,
                                                   const ModeTableEntry* modes, size_t modeCount)
{
    return new VXAlgorithmManager(std::move(factory), modes, modeCount);
}

void VXAlgorithmManager::Destroy(VXAlgorithmInterface* manager)
{
    // The interface's destructor is protected and not virtual, so the object can only be deleted
    // through its concrete type.
    delete static_cast<VXAlgorithmManager*>(manager);
}

void VXAlgorithmManager::SetDefaultFactory(FactoryMaker maker)
{
    g_DefaultFactory.store(maker);
}

void VXAlgorithmManager::SetDefaultModes(const ModeTableEntry* modes, size_t count)
{
    g_DefaultModeCount.store(count);
    g_DefaultModes.store(modes);
}

VXAlgorithmManager::VXAlgorithmManager(std::unique_ptr<VXAlgorithmFactory> factory,
                                       const ModeTableEntry* modes, size_t modeCount)
    : m_pAlgorithmRegistry(factory ? std::move(factory) : std::make_unique<EmptyFactory>()),
      m_pModeTable(std::make_unique<ModeTable>(modes, modeCount)),
      m_pCommandRing(std::make_unique<VXRingBuffer>(kCommandRingCapacity)),
      m_pUpdatePool(std::make_unique<ParameterUpdatePool>(kParameterRecords))
{
}

VXAlgorithmManager::~VXAlgorithmManager()
{
    // BlocksAux was made from the graph's pointer, so it goes before the graph.
    m_pBlocksAux.reset();
    m_pAlgorithm.reset();
    m_pModeTable.reset();
    m_pAlgorithmRegistry.reset();
    // Records still queued are discarded unapplied, their values with them.
    while (!m_pCommandRing->IsEmpty())
    {
        VXCommandRecord record = m_pCommandRing->pop_front();
        if (record.kind == VXCommandRecord::kUpdateParameter)
            m_pUpdatePool->Give(static_cast<ParameterUpdate*>(record.payload));
    }
    m_pUpdatePool->FreeRetired();
}

int VXAlgorithmManager::GetNumInputChannels()
{
    return m_pAlgorithm ? m_pAlgorithm->GetNumInputChannels() : -1;
}

int VXAlgorithmManager::GetNumOutputChannels()
{
    return m_pAlgorithm ? m_pAlgorithm->GetNumOutputChannels() : -1;
}

void VXAlgorithmManager::SetParameterUpdateStrategy(int strategy)
{
    m_nUpdateStrategy.store(strategy);
}

AlgoBase& VXAlgorithmManager::FindBlock(const std::string& block) const
{
    // Callers must have checked that a graph exists. An unknown name shows as a null from
    // GetBlock, not by a test of the index.
    const int id = m_pAlgorithm->GetBlockIndex(block);
    AlgoBase* found = m_pAlgorithm->GetBlock(id);
    if (!found)
        throw VXFormatText(VXErr::kNoSuchBlockFmt, block.c_str());
    return *found;
}

namespace
{
// A producer between its test of the queue flag and its push: StartStreaming, StopStreaming
// and graph exchanges wait for the count to fall to zero after they change the flag. Both
// sides use sequentially consistent operations, so either the producer sees the new flag or
// the controlling thread sees the producer.
class ProducerScope
{
public:
    explicit ProducerScope(std::atomic<int>& count) : m_Count(count) { m_Count.fetch_add(1); }
    ~ProducerScope() { m_Count.fetch_sub(1); }
    ProducerScope(const ProducerScope&) = delete;
    ProducerScope& operator=(const ProducerScope&) = delete;

private:
    std::atomic<int>& m_Count;
};
} // namespace

void VXAlgorithmManager::SetQueueOpen(bool open)
{
    // After SetQueueOpen(false) returns no producer can still push: one that read true holds the
    // count above zero until its push is done, and one that comes later reads false. Calling this
    // inside a ProducerScope would spin forever, because the caller's own count never falls.
    m_bQueueOpen.store(open);
    while (m_nProducers.load() != 0)
        std::this_thread::yield();
}

bool VXAlgorithmManager::QueueWhileStreaming(int strategy, const VXCommandRecord& record)
{
    if (strategy != kQueueWhileStreaming)
        return false;
    // The scope must open before the flag is read. The other way round, SetQueueOpen(false) could
    // find the count at zero and return while this call, having read true, was still about to
    // push.
    ProducerScope producer(m_nProducers);
    if (!m_bQueueOpen.load())
        return false;
    m_pCommandRing->push_back(record);
    return true;
}

// Returns true once the ring has the change, and false, with nothing queued, when the caller must
// apply it directly. A null value means that real carries the new setting.
bool VXAlgorithmManager::QueueParameter(int strategy, const std::string& block, const std::string& parameter,
                                        const VXData* value, double real)
{
    if (strategy != kQueueWhileStreaming)
        return false;
    ProducerScope producer(m_nProducers);
    if (!m_bQueueOpen.load())
        return false;
    struct Record
    {
        ParameterUpdatePool& pool;
        ParameterUpdate* update;
        ~Record() { pool.Give(update); } // unless the ring took it
    } record{*m_pUpdatePool, m_pUpdatePool->Take()};
    ParameterUpdate& update = *record.update;
    update.block.assign(block);
    update.parameter.assign(parameter);
    if (value)
        update.value->CopyFrom(*value);
    else
        update.value->AssignReal(real);
    // If the push throws, the pointer is still set and the destructor gives the record back to the
    // pool.
    m_pCommandRing->push_back(VXCommandRecord{VXCommandRecord::kUpdateParameter, kUpdateParamName, &update});
    // The record now belongs to the ring until ProcessCommandQueue pops it; left set, the pointer
    // would return it to the pool while still queued.
    record.update = nullptr;
    return true;
}

void VXAlgorithmManager::SetParameter(const std::string& block, const std::string& parameter, VXData* value)
{
    ReportProcessError();
    // Owned before the checks below, so each throw frees the value, as the interface promises.
    std::unique_ptr<VXData> owned(value);
    const int strategy = m_nUpdateStrategy.load();
    if (strategy == kUndefined)
        throw VXErr::kNoStrategy;
    if (!m_pAlgorithm)
        throw VXErr::kSetParameterNoAlgorithm;
    if (!value)
        throw VXErr::kNullParameterValue;
    if (QueueParameter(strategy, block, parameter, value, 0.0))
        return; // the queue holds a copy; the value goes here, on the caller's thread
    SetParameterDirect(block, parameter, owned.release());
}

const char* VXAlgorithmManager::SetParameterReal(const std::string& block, const std::string& parameter,
                                                 double value) noexcept
{
    try
    {
        // ReportProcessError is left out here, unlike in SetParameter, because this may run on the
        // audio thread and that call prints to standard error.
        const int strategy = m_nUpdateStrategy.load();
        if (strategy == kUndefined)
            return VXErr::kNoStrategy;
        if (!m_pAlgorithm)
            return VXErr::kSetParameterNoAlgorithm;
        if (QueueParameter(strategy, block, parameter, nullptr, value))
            return nullptr;
        // Only the direct route allocates a VXData; the queued one writes the number into a pooled
        // record.
        SetParameterDirect(block, parameter, new VXData(value));
        return nullptr;
    }
    catch (const char* text)
    {
        return text;
    }
    catch (const std::exception& e)
    {
        return VXFormatText("ERROR: VXAlgorithmManager::SetParameterReal() failed: %s", e.what());
    }
    catch (...)
    {
        return "ERROR: VXAlgorithmManager::SetParameterReal() failed.";
    }
}

void VXAlgorithmManager::SetParameterDirect(const std::string& block, const std::string& parameter,
                                            VXData* value)
{
    std::unique_ptr<VXData> owned(value);
    if (m_bAlgoExchangeLock.load() || !m_pAlgorithm)
        throw VXErr::kSetParameterDirectLocked;
    // The block is looked up while the value is still owned here, so an unknown block name frees
    // it.
    AlgoBase& target = FindBlock(block);
    target.SetDataParm(parameter, owned.release());
}

VXData* VXAlgorithmManager::GetParameter(const std::string& block, const std::string& parameter)
{
    if (m_bAlgoExchangeLock.load() || !m_pAlgorithm)
        return nullptr;
    return FindBlock(block).GetDataParm(parameter);
}

void VXAlgorithmManager::SetMode(const std::string& mode)
{
    ReportProcessError();
    const int strategy = m_nUpdateStrategy.load();
    if (strategy == kUndefined)
        throw VXErr::kNoStrategy;
    if (!m_pAlgorithm)
        throw VXErr::kSetModeNoAlgorithm;
    if (QueueWhileStreaming(strategy, VXCommandRecord{VXCommandRecord::kSetMode, mode, nullptr}))
        return;
    SetModeDirect(mode);
}

void VXAlgorithmManager::SetModeDirect(const std::string& mode)
{
    if (m_bAlgoExchangeLock.load() || !m_pAlgorithm)
        throw VXErr::kSetModeDirectLocked;
    // An unknown mode throws here, before any block has changed. A failure in a later record
    // leaves the records before it applied.
    const ModeDescriptor* descriptor = m_pModeTable->Find(mode);
    VXDataQueue queue;
    for (uint32_t i = 0; descriptor->records && i < descriptor->recordCount; ++i)
    {
        const ModeRecord& record = descriptor->records[i];
        if (record.blob)
            for (uint32_t sent = 0; sent < record.byteCount;)
            {
                // SendRaw takes a signed 32-bit length, so larger blobs go in pieces: 3000000000
                // bytes are sent as 2147483647 and then 852516353.
                const uint32_t chunk =
                    std::min<uint32_t>(record.byteCount - sent, std::numeric_limits<int32_t>::max());
                queue.SendRaw(record.blob + sent, static_cast<int32_t>(chunk));
                sent += chunk;
            }
        // The queue is shared by all records; this read takes out the one value just sent, so the
        // next record starts with an empty queue.
        std::unique_ptr<VXData> value(queue.RecvVXData());
        AlgoBase& target = FindBlock(record.block ? record.block : "");
        target.SetDataParm(record.parameter ? record.parameter : "", value.release());
    }
}

void VXAlgorithmManager::GetModeNames(std::vector<std::string>& names)
{
    m_pModeTable->GetNames(names);
}

void VXAlgorithmManager::SetAlgorithm(const std::string& name)
{
    ReportProcessError();
    if (m_nUpdateStrategy.load() == kUndefined)
        throw VXErr::kNoStrategy;
    // Only this entry refuses a running stream; SetAlgorithmDirect ends the stream itself.
    if (m_bStreaming.load())
        throw VXErr::kSetAlgorithmStreaming;
    SetAlgorithmDirect(name);
}

void VXAlgorithmManager::SetAlgorithmDirect(const std::string& name)
{
    // The lock goes up first so that direct changes are refused while the graph is replaced. It is
    // cleared only at the end: if creation throws, it stays set with no graph, and parameter, mode
    // and start calls fail until a later exchange succeeds.
    m_bAlgoExchangeLock.store(true);
    // The old graph's stream ends with it.
    SetQueueOpen(false);
    m_bStreaming.store(false, std::memory_order_release);
    m_pUpdatePool->FreeRetired();
    m_pBlocksAux.reset();
    m_pAlgorithm.reset();
    std::unique_ptr<AlgorithmBase> graph(m_pAlgorithmRegistry->CreateAlgorithm(name));
    if (!graph)
        throw VXErr::kNoAlgorithmCreated;
    // The graph gets the manager to call back for its queued commands only under the queueing
    // strategy, as it stands at this moment.
    if (m_nUpdateStrategy.load() == kQueueWhileStreaming)
        graph->SetManager(this);
    m_pBlocksAux = std::make_unique<BlocksAux>(graph.get());
    m_pAlgorithm = std::move(graph);
    const int outputs = m_pAlgorithm->GetNumOutputChannels();
    // Remembered outside the graph, so that Process can still clear the output buffers after the
    // graph is gone. A negative count falls back to the default.
    m_nSilenceChannels = outputs >= 0 ? outputs : kDefaultOutputChannels;
    m_bAlgoExchangeLock.store(false);
}

void VXAlgorithmManager::GetAlgorithmNames(std::vector<std::string>& names)
{
    m_pAlgorithmRegistry->GetAlgorithmNames(names);
}

void VXAlgorithmManager::SetSampleRate(double fs)
{
    ReportProcessError();
    // The rate goes straight to the current graph's blocks and is not kept here, so a call without
    // a graph has no effect and a later graph needs its own call.
    if (m_bAlgoExchangeLock.load() || !m_pAlgorithm)
        return;
    if (m_bStreaming.load())
        throw VXErr::kSetSampleRateStreaming;
    m_pBlocksAux->SetSampleRate(fs);
}

void VXAlgorithmManager::StartStreaming()
{
    ReportProcessError();
    const int strategy = m_nUpdateStrategy.load();
    if (strategy == kUndefined)
        throw VXErr::kStartNoStrategy;
    if (m_bAlgoExchangeLock.load() || !m_pAlgorithm)
        throw VXErr::kStartExchanged;
    if (m_bStreaming.load())
        throw VXErr::kStartStreaming;
    // From here on every change is queued: one that lands before the drain is applied here,
    // a later one by the first drain on the audio thread.
    SetQueueOpen(true);
    // Closes the queue again if any step below throws, so that changes go back to the direct route
    // instead of waiting for a stream that never began.
    struct CloseUnlessStarted
    {
        VXAlgorithmManager& manager;
        bool started = false;
        ~CloseUnlessStarted()
        {
            if (!started)
                manager.SetQueueOpen(false);
        }
    } start{*this};
    m_pUpdatePool->FreeRetired();
    if (strategy == kQueueWhileStreaming)
        ProcessCommandQueue();
    // Queued changes are applied before this point, so the blocks are reset and prepared with
    // their newest parameters.
    m_pAlgorithm->Reset();
    const std::vector<int>& sequence = m_pAlgorithm->m_ExecutionSequence;
    m_pBlocksAux->Prepare(sequence);
    m_pBlocksAux->Start(sequence);
    m_pBlocksAux->CheckReady(sequence);
    m_pBlocksAux->RunBlocks(sequence);
    // Set last, with release order: an audio thread that reads true in Process also sees all the
    // preparation above.
    m_bStreaming.store(true, std::memory_order_release);
    start.started = true;
}

void VXAlgorithmManager::StopStreaming()
{
    ReportProcessError();
    if (m_bAlgoExchangeLock.load() || !m_pAlgorithm)
        throw VXErr::kStopExchanged;
    if (!m_bStreaming.load())
        throw VXErr::kStopNotStreaming;
    // The queue closes before the blocks stop, so changes made from now on are applied directly
    // and do not wait for a drain.
    SetQueueOpen(false);
    m_bStreaming.store(false, std::memory_order_release);
    m_pUpdatePool->FreeRetired();
    m_pBlocksAux->StopBlocks(m_pAlgorithm->m_ExecutionSequence);
}

void VXAlgorithmManager::ReportProcessError()
{
    // The error text is held by the graph, so SetAlgorithm calls this before the old graph is
    // destroyed.
    std::string text;
    if (m_pAlgorithm && m_pAlgorithm->TakeProcessError(text))
        std::fprintf(stderr, VXErr::kProcessErrorReport, text.c_str());
}

template <class Sample> void VXAlgorithmManager::WriteSilence(Sample** out, int frames) const
{
    // The channel count comes from the last graph made, not from the caller, so out must have at
    // least that many entries; null entries are skipped.
    if (!out || frames <= 0)
        return;
    for (int c = 0; c < m_nSilenceChannels; ++c)
        if (out[c])
            std::fill(out[c], out[c] + frames, Sample(0));
}

void VXAlgorithmManager::Process(float** in, float** out, int frames)
{
    // The acquire read pairs with the release store in StartStreaming. Before that store and after
    // a stop the host gets zeros rather than whatever its buffers held.
    if (!m_pAlgorithm || !m_bStreaming.load(std::memory_order_acquire))
        return WriteSilence(out, frames);
    m_pAlgorithm->Process(in, out, frames);
}

void VXAlgorithmManager::ProcessDouble(double** in, double** out, int frames)
{
    if (!m_pAlgorithm || !m_bStreaming.load(std::memory_order_acquire))
        return WriteSilence(out, frames);
    m_pAlgorithm->ProcessDouble(in, out, frames);
}

void VXAlgorithmManager::ProcessCommandQueue()
{
    while (!m_pCommandRing->IsEmpty())
    {
        // The record leaves the ring before it is applied. If applying it throws, it is not tried
        // again, and the records behind it wait for the next drain.
        VXCommandRecord record = m_pCommandRing->pop_front();
        switch (record.kind)
        {
        case VXCommandRecord::kSetMode:
            SetModeDirect(record.name);
            break;
        case VXCommandRecord::kUpdateParameter:
        {
            // The block copies the value into storage of its own; the record goes back to
            // the pool, also when the change fails.
            struct GiveBack
            {
                ParameterUpdatePool& pool;
                ParameterUpdate* update;
                ~GiveBack() { pool.Give(update); }
            } update{*m_pUpdatePool, static_cast<ParameterUpdate*>(record.payload)};
            // Tested after GiveBack exists, so a refused change still returns its record to the
            // pool.
            if (m_bAlgoExchangeLock.load() || !m_pAlgorithm)
                throw VXErr::kSetParameterDirectLocked;
            FindBlock(update.update->block).SetDataParmCopy(update.update->parameter, *update.update->value);
            break;
        }
        default:
            throw VXErr::kUnknownCommand;
        }
    }
}
