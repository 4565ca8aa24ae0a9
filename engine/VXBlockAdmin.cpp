/*
 * Keeps a graph's blocks in a table indexed by id, with a map from instance name to id beside it,
 * and moves the blocks of an execution sequence from state to state. Prepare must come before
 * Start, which refuses a block in any other state; CheckReady and RunBlocks test no earlier state,
 * so their order is up to the caller. An error thrown midway leaves the blocks already handled in
 * their new state.
 */
#include "engine/VXBlockAdmin.h"

#include <cmath>

#include "engine/VXErrorTexts.h"

namespace
{
// Ids above this are refused rather than growing the table without bound.
constexpr int kMaxBlockId = 65535;
} // namespace

// Slot 0 holds null from the start, so automatic ids begin at 1 and the name lookups can treat id
// 0 as unknown.
VXBlockAdminBase::VXBlockAdminBase() : m_Blocks(1, nullptr) {}

int VXBlockAdminBase::AddBlock(AlgoBase* block)
{
    if (!block)
        throw VXErr::kNoBlock;
    // Naming comes first because the map entry made at the end uses the name as its key.
    if (block->GetName().empty())
        MakeUniqueName(block);
    int id = block->GetBlockId();
    if (id < -1 || id > kMaxBlockId)
        throw VXErr::kBadBlockId;
    if (id == -1)
    {
        // The table size is the next id, so gaps stay unfilled: a block bringing id 5 to a fresh
        // table makes it six slots long, and the next automatic id is 6.
        id = static_cast<int>(m_Blocks.size());
        m_Blocks.push_back(block);
        block->SetBlockId(id);
    }
    else
    {
        if (static_cast<size_t>(id) >= m_Blocks.size())
            m_Blocks.resize(static_cast<size_t>(id) + 1, nullptr);
        m_Blocks[static_cast<size_t>(id)] = block;
    }
    m_BlockIds[block->GetName()] = id;
    return id;
}

int VXBlockAdminBase::GetBlockIndex(const std::string& name) const
{
    auto it = m_BlockIds.find(name);
    if (it == m_BlockIds.end() || it->second == 0)
        throw VXFormatText(VXErr::kNoSuchBlockFmt, name.c_str());
    return it->second;
}

bool VXBlockAdminBase::MakeUniqueName(AlgoBase* block)
{
    std::string base = block->GetTypeName();
    if (base.empty())
    {
        base = block->GetVersionText();
        // Only the text before the first comma serves as the base: "Gain,2" gives Gain, and the
        // loop below tries Gain_1, Gain_2 and so on until the map has no such name.
        const size_t comma = base.find(',');
        if (comma != std::string::npos)
            base.resize(comma);
    }
    if (base.empty())
        return false;
    for (int n = 1;; ++n)
    {
        const std::string candidate = base + "_" + std::to_string(n);
        auto it = m_BlockIds.find(candidate);
        if (it == m_BlockIds.end() || it->second == 0)
        {
            block->SetName(candidate, base);
            return true;
        }
    }
}

AlgoBase* VXBlockAdminBase::GetBlock(int id) const
{
    return id >= 0 && static_cast<size_t>(id) < m_Blocks.size() ? m_Blocks[static_cast<size_t>(id)] : nullptr;
}

void AlgorithmBase::SetManager(VXAlgorithmInterface* manager)
{
    m_pManager = manager;
    if (manager)
        m_bQueueCommands = true;
}

AlgoBase& BlocksAux::BlockOf(int id) const
{
    AlgoBase* block = m_pAdmin->GetBlock(id);
    if (!block)
        throw VXFormatText(VXErr::kNoSuchBlockFmt, std::to_string(id).c_str());
    return *block;
}

void BlocksAux::SetSampleRate(double fs)
{
    if (!std::isfinite(fs) || !(fs > 0.0))
        throw VXErr::kInvalidSampleRate;
    // Walks the whole table from id 1, not the execution sequence, so blocks outside the sequence
    // get their rate too. An execution rate of 0.5 at fs 48000 gives the block 24000.
    for (size_t id = 1; id < m_pAdmin->m_Blocks.size(); ++id)
        if (AlgoBase* block = m_pAdmin->m_Blocks[id])
            block->SetSampleRate(block->GetExecutionRate() * fs);
}

void BlocksAux::Prepare(const std::vector<int>& sequence)
{
    if (sequence.empty())
        throw VXErr::kEmptySequence;
    for (int id : sequence)
    {
        AlgoBase& block = BlockOf(id);
        if (block.GetState() == AlgoBase::kPrepared)
            continue;
        if (!block.IsInfrastructureReady())
            throw VXFormatText(VXErr::kInfrastructureFmt, block.GetName().c_str());
        block.Prepare();
        block.SetState(AlgoBase::kPrepared);
    }
}

void BlocksAux::Start(const std::vector<int>& sequence)
{
    // Every block is tested before one changes state. After this pass, the kStarted test below
    // matters for an id that the sequence lists twice.
    for (int id : sequence)
        if (BlockOf(id).GetState() != AlgoBase::kPrepared)
            throw VXErr::kNotPrepared;
    for (int id : sequence)
    {
        AlgoBase& block = BlockOf(id);
        if (block.GetState() == AlgoBase::kStarted)
            continue;
        if (block.IsDataParmPending("$SampleRate"))
            throw VXFormatText(VXErr::kSampleRatePendingFmt, block.GetName().c_str(), block.GetSampleRate());
        block.SetState(AlgoBase::kStarted);
    }
}

void BlocksAux::CheckReady(const std::vector<int>& sequence)
{
    for (int id : sequence)
    {
        AlgoBase& block = BlockOf(id);
        if (block.GetState() == AlgoBase::kReady)
            continue;
        if (const char* reason = block.NotReadyReason())
            throw VXFormatText(VXErr::kNotReadyFmt, block.GetName().c_str(), reason);
        block.SetState(AlgoBase::kReady);
    }
}

void BlocksAux::RunBlocks(const std::vector<int>& sequence)
{
    for (int id : sequence)
    {
        AlgoBase& block = BlockOf(id);
        if (block.GetState() == AlgoBase::kRunning)
            continue;
        block.Reset();
        block.SetState(AlgoBase::kRunning);
    }
}

void BlocksAux::StopBlocks(const std::vector<int>& sequence)
{
    for (int id : sequence)
    {
        // Unlike BlockOf, GetBlock does not throw for a missing id. Together with the state test
        // this lets a stop follow a start that failed halfway, or be repeated.
        AlgoBase* block = m_pAdmin->GetBlock(id);
        if (!block || block->GetState() != AlgoBase::kRunning)
            continue;
        block->Stop();
        block->SetState(AlgoBase::kStopped);
    }
}
