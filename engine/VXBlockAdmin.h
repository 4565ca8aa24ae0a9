// Block administration of a graph.
//
//   VXBlockAdminBase  the table of a graph's blocks by id and by instance name.
//   AlgorithmBase     the base class of every graph: the execution sequence, the graph's
//                     GliderManager, the process-entry fields and the link to the manager.
//   BlocksAux         moves every block of a graph through its states at stream start and
//                     stop, and hands the sample rate to every block.
//
// Threads: AddBlock runs in the graph's constructor; BlocksAux on the controlling thread,
// never while the graph processes audio. m_nFrameIndex, m_nQueueCountdown and
// m_bQueueCommands belong to the audio thread inside the process entry.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/AlgoBase.h"
#include "engine/Glider.h"
#include "engine/VXAlgorithmInterface.h"

class VXBlockAdminBase
{
public:
    VXBlockAdminBase();
    VXBlockAdminBase(const VXBlockAdminBase&) = delete;
    VXBlockAdminBase& operator=(const VXBlockAdminBase&) = delete;

    // Enters a block (not owned) at its own id, or at the end when it has none (-1), and
    // returns the id. An unnamed block is named first (MakeUniqueName).
    int AddBlock(AlgoBase* block);
    // The id of the block with this instance name; fails for an unknown name (or id 0).
    int GetBlockIndex(const std::string& name) const;
    // Gives an unnamed block a fresh instance name from its type name or version text.
    virtual bool MakeUniqueName(AlgoBase* block);
    // The block with this id, or null (ids outside the table included).
    AlgoBase* GetBlock(int id) const;
    size_t GetTableSize() const { return m_Blocks.size(); }

    std::vector<AlgoBase*> m_Blocks;
    std::map<std::string, int> m_BlockIds;

protected:
    ~VXBlockAdminBase() = default;
};

class AlgorithmBase : public VXBlockAdminBase
{
public:
    AlgorithmBase() = default;
    virtual ~AlgorithmBase() = default;

    // The graph's own reset at stream start (frame index, glider intervals, countdown).
    virtual void Reset() = 0;
    virtual int GetNumInputChannels() = 0;
    virtual int GetNumOutputChannels() = 0;
    // Process entries, audio thread.
    virtual void Process(float** in, float** out, int frames) = 0;
    virtual void ProcessDouble(double** in, double** out, int frames) = 0;
    // Controlling thread: takes the text of a failure the audio thread kept while streaming
    // (e.g. a queued change that was refused), clearing it. A graph that keeps none answers false.
    virtual bool TakeProcessError(std::string& text) { return false; }

    // A manager that is not null also turns draining of its command ring on.
    void SetManager(VXAlgorithmInterface* manager);

    std::vector<int> m_ExecutionSequence;
    int m_nFrameIndex = 0;
    VXAlgorithmInterface* m_pManager = nullptr;
    GliderManager m_GliderManager;
    int m_nQueueCountdown = 0;
    bool m_bQueueCommands = false;
};

class BlocksAux
{
public:
    explicit BlocksAux(VXBlockAdminBase* admin) : m_pAdmin(admin) {}

    // fs must be a finite positive number; each block gets its execution rate times fs.
    void SetSampleRate(double fs);
    void Prepare(const std::vector<int>& sequence);
    void Start(const std::vector<int>& sequence);
    void CheckReady(const std::vector<int>& sequence);
    void RunBlocks(const std::vector<int>& sequence);
    void StopBlocks(const std::vector<int>& sequence);

private:
    AlgoBase& BlockOf(int id) const;

    VXBlockAdminBase* m_pAdmin;
};
