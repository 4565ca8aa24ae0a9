// Gliders: smoothed real-valued block parameters.
//
//   Glider         one smoothed value; a member of the block that uses it. The block sets
//                  targets and reads GetValue() in its audio step.
//   GliderBank     one per block (a member of AlgoBase): the block's gliders by name.
//   GliderManager  one per graph (a member of AlgorithmBase): the moving gliders, stepped
//                  every step interval (8) frames; settled ones dropped every settle
//                  interval (1000) frames.
//
// Threads: no locks. While a graph streams everything here runs on the audio thread
// (targets from handlers run between chunks, Tick in the process entry); otherwise on the
// controlling thread. Tick, Process, Step and SetTarget allocate nothing.
#pragma once

#include <map>
#include <string>

class AlgoBase;
class Glider;
class GliderBank;
class GliderManager;

// A node of an intrusive circular doubly linked list; list heads have no owner.
struct GliderListNode
{
    GliderListNode* prev = nullptr;
    GliderListNode* next = nullptr;
    Glider* owner = nullptr;
};

class Glider
{
public:
    // Law indices.
    enum Type : int
    {
        STEP = 0,
        LINEAR = 1,
        SPLINE = 2,
        SPLINE2 = 3,
        EXP1 = 4,
        EXP2 = 5,
        EXP3 = 6
    };
    static constexpr int kTypeCount = 7;

    Glider();
    ~Glider();
    Glider(const Glider&) = delete;
    Glider& operator=(const Glider&) = delete;

    // The value the block reads.
    double GetValue() const { return m_dCurrent; }
    double GetTarget() const { return m_dTarget; }
    bool IsRegistered() const { return m_pBank != nullptr; }
    bool IsActive() const { return m_bActive; }
    bool IsPending() const { return m_bPending; }
    int GetType() const { return m_nType; }
    double GetTime() const { return m_dTime; }
    double GetThreshold() const { return m_dThreshold; }
    const std::string& GetName() const { return m_Name; }
    Glider* GetGroupMaster() const { return m_pGroupMaster; }

    // New target; immediate = 1 jumps (blocks pass 1 exactly when the glider is in no
    // bank). A target that is not a finite number is ignored.
    void SetTarget(double value, int immediate);
    // Law, time in seconds and settle threshold; timed when the owning block has a sample
    // rate and the bank a manager, otherwise kept pending. A time of 0 (or a manager
    // whose step interval is not set) makes the glider reach each target at its next step.
    void Configure(int type, double time, double threshold);
    void ConfigureGroup(int type, double time, double threshold);
    // Throws "Unknown glider type." for a name outside the seven laws.
    void ConfigureByName(const std::string& typeName, double time, double threshold);
    void SetGroupMaster(Glider* master);
    // One update; called by the manager only.
    void Step();

    // The law's name for an index 0..6 ("Step" for any other index).
    static const char* GetTypeName(int index);
    // The law's index for a name, or -1.
    static int FindType(const std::string& name);

private:
    friend class GliderBank;
    friend class GliderManager;

    double m_dCurrent = 0.0;
    double m_dTarget = 0.0;
    bool m_bWriteToTarget = false; // where SetTarget writes: the current value or the target
    double m_dStateA = 0.0;
    double m_dStateB = 0.0;
    double m_dCoefficient = 0.0;
    double m_dPhase = 0.0;
    double m_dTime = 0.0;
    double m_dThreshold = 1e-6;
    GliderBank* m_pBank = nullptr;
    std::string m_Name = "Glider";
    int m_nType = STEP;
    bool m_bActive = false;
    bool m_bPending = false;
    GliderListNode m_BankNode;
    GliderListNode m_ActiveNode;
    Glider* m_pGroupMaster = nullptr;
    Glider* m_pLastActiveMember = nullptr;
};

class GliderManager
{
public:
    GliderManager();
    ~GliderManager();
    GliderManager(const GliderManager&) = delete;
    GliderManager& operator=(const GliderManager&) = delete;

    // Stores both intervals (sample frames) and zeroes both countdowns.
    void SetIntervals(int stepInterval, int settleInterval);
    int GetStepInterval() const { return m_nStepInterval; }
    int GetSettleInterval() const { return m_nSettleInterval; }
    int GetActiveCount() const { return m_nActiveCount; }

    // Once per sample frame, audio thread.
    void Tick() noexcept
    {
        if (--m_nStepCountdown <= 0)
        {
            m_nStepCountdown += m_nStepInterval;
            Process();
        }
        if (--m_nSettleCountdown <= 0)
        {
            m_nSettleCountdown += m_nSettleInterval;
            RemoveSettled();
        }
    }
    // `frames` calls of Tick in one go (none for frames <= 0).
    void Tick(int frames) noexcept;
    void Process() noexcept;
    void Activate(Glider* glider) noexcept;
    void Deactivate(Glider* glider) noexcept;
    void RemoveSettled() noexcept;

private:
    GliderListNode m_Head;
    int m_nActiveCount = 0;
    int m_nStepInterval = 0;
    int m_nSettleInterval = 0;
    int m_nStepCountdown = 0;
    int m_nSettleCountdown = 0;
};

class GliderBank
{
public:
    explicit GliderBank(AlgoBase* owner);
    ~GliderBank();
    GliderBank(const GliderBank&) = delete;
    GliderBank& operator=(const GliderBank&) = delete;

    void SetManager(GliderManager* manager) { m_pManager = manager; }
    GliderManager* GetManager() const { return m_pManager; }
    AlgoBase* GetOwner() const { return m_pOwner; }

    void Register(Glider* glider);
    void Register(Glider* glider, const std::string& name);
    void Unregister(Glider* glider);
    // The glider registered first under the name, or null.
    Glider* Find(const std::string& name) const;
    // Throws a text for a name the bank does not hold or an unknown law name.
    void Configure(const std::string& name, const std::string& typeName, double time, double threshold);
    // Re-times every glider of the bank with its stored settings.
    void Reconfigure();

    static std::string AddPrefix(const std::string& name);
    static std::string StripPrefix(const std::string& parameterName);

private:
    friend class Glider;

    GliderManager* m_pManager = nullptr;
    GliderListNode m_Head;
    AlgoBase* m_pOwner;
    std::map<std::string, Glider*> m_Names;
};
