/*
 * Moves a value gradually to a new target along a line, a spline or an exponential curve, or in
 * one jump. Configure turns a time into a coefficient per step, SetTarget stores the goal and puts
 * the glider in the manager's active list, Process steps the listed gliders, and RemoveSettled
 * drops those that have arrived. A glider reaches its manager and the sample rate through its
 * bank, so without a bank its settings stay pending and targets are taken at once. Both lists are
 * rings closed by a head node and linked through nodes inside the gliders.
 */
#include "engine/Glider.h"

#include <cmath>

#include "engine/AlgoBase.h"
#include "engine/VXErrorTexts.h"

namespace
{
// The position of a name is its type number: GetTypeName indexes this table and FindType returns
// the position.
const char* const kTypeNames[Glider::kTypeCount] = {"Step", "Linear", "Spline", "Spline2",
                                                    "Exp1", "Exp2",   "Exp3"};
const std::string kGliderPrefix = "GLD_";

// An empty ring is a head that points at itself, which is what the loops here test for.
void InitHead(GliderListNode& head)
{
    head.prev = &head;
    head.next = &head;
}

void LinkAfter(GliderListNode& where, GliderListNode& node)
{
    node.prev = &where;
    node.next = where.next;
    where.next->prev = &node;
    where.next = &node;
}

// Accepts a node that is in no list. Clearing both links makes a second call do nothing.
void Unlink(GliderListNode& node)
{
    if (node.prev)
        node.prev->next = node.next;
    if (node.next)
        node.next->prev = node.prev;
    node.prev = nullptr;
    node.next = nullptr;
}
} // namespace

// ---------------------------------------------------------------- Glider

Glider::Glider()
{
    m_BankNode.owner = this;
    m_ActiveNode.owner = this;
}

Glider::~Glider()
{
    if (m_pBank)
    {
        // Must come before Unregister, which clears the m_pBank pointer through which the manager
        // is reached.
        if (m_pBank->m_pManager)
            m_pBank->m_pManager->Deactivate(this);
        m_pBank->Unregister(this);
    }
}

const char* Glider::GetTypeName(int index)
{
    return index >= 0 && index < kTypeCount ? kTypeNames[index] : kTypeNames[STEP];
}

int Glider::FindType(const std::string& name)
{
    for (int i = 0; i < kTypeCount; ++i)
        if (name == kTypeNames[i])
            return i;
    return -1;
}

void Glider::Configure(int type, double time, double threshold)
{
    m_nType = type >= 0 && type < kTypeCount ? type : STEP;
    m_dTime = time;
    m_dThreshold = threshold;
    // Stays set when the return below is taken, so the settings are kept and Step applies them
    // later. The negated comparison also turns away a sample rate that is not a number.
    m_bPending = true;
    AlgoBase* owner = m_pBank ? m_pBank->m_pOwner : nullptr;
    GliderManager* manager = m_pBank ? m_pBank->m_pManager : nullptr;
    if (!manager || !owner || !(owner->GetSampleRate() > 0.0))
        return;
    m_bPending = false;
    // The number of manager steps a glide lasts: rate 48000, time 0.01 and a step interval of 16
    // give 30 steps, so the linear coefficient is 1/30.
    const double steps = owner->GetSampleRate() * time / static_cast<double>(manager->GetStepInterval());
    // No usable step count (a time of 0, no step interval yet, a time that is not a
    // number): every target is reached at the next step instead of dividing by zero.
    const bool jump = !(steps > 0.0) || !std::isfinite(steps);
    switch (m_nType)
    {
    case STEP:
        // Makes SetTarget write the current value directly, so there is nothing to glide.
        m_bWriteToTarget = false;
        break;
    case LINEAR:
        // The current value becomes the target, so configuring during a linear glide ends it where
        // it stands.
        m_dTarget = m_dCurrent;
        m_dStateB = 0.0;
        m_dCoefficient = jump ? 1.0 : 1.0 / steps;
        m_bWriteToTarget = true;
        break;
    case SPLINE:
    case SPLINE2:
        m_dTarget = m_dCurrent;
        m_bWriteToTarget = true;
        m_dPhase = 1.0;
        m_dCoefficient = jump ? 1.0 : 1.0 / steps;
        break;
    default: // EXP1 .. EXP3
        m_dStateB = m_dStateA = m_dTarget = m_dCurrent;
        m_bWriteToTarget = true;
        // Chosen so that a single exponential stage has 0.1% of the distance left after the
        // configured time. With 30 steps the coefficient is about 0.206, and 0.794 to the power of
        // 30 is about 0.001.
        m_dCoefficient = jump ? 1.0 : 1.0 - std::pow(0.001, 1.0 / steps);
        break;
    }
}

void Glider::ConfigureGroup(int type, double time, double threshold)
{
    // Done before the group test, so a glider without a bank or group is configured too. A group
    // member is met again in the loop, where the same settings give the same result.
    Configure(type, time, threshold);
    if (!m_pBank || !m_pGroupMaster)
        return;
    GliderListNode& head = m_pBank->m_Head;
    for (GliderListNode* node = head.next; node != &head; node = node->next)
        if (node->owner->m_pGroupMaster == m_pGroupMaster)
            node->owner->Configure(type, time, threshold);
}

void Glider::ConfigureByName(const std::string& typeName, double time, double threshold)
{
    const int type = FindType(typeName);
    // Refused before anything is changed, so the glider keeps its old settings.
    if (type < 0)
        throw VXErr::kUnknownGliderType;
    ConfigureGroup(type, time, threshold);
}

void Glider::SetTarget(double value, int immediate)
{
    if (!std::isfinite(value))
        return;
    GliderManager* manager = m_pBank ? m_pBank->m_pManager : nullptr;
    if (manager && immediate == 0)
    {
        if (m_nType == LINEAR)
        {
            // m_dStateA holds the direction for the clamp in Step, and m_dStateB the signed amount
            // per step. From 0 to 1 with a coefficient of 0.25, the value moves 0.25 a step and
            // arrives after four.
            m_dStateA = m_dCurrent > value ? -1.0 : 1.0;
            m_dStateB = (value - m_dCurrent) * m_dCoefficient;
        }
        else if (m_nType == SPLINE || m_nType == SPLINE2)
        {
            // Restarts the curve from wherever the value is now: m_dStateA is the start and
            // m_dStateB the distance to cover.
            m_dPhase = 0.0;
            m_dStateA = m_dCurrent;
            m_dStateB = value - m_dCurrent;
        }
        (m_bWriteToTarget ? m_dTarget : m_dCurrent) = value;
        // A STEP glider has already taken the value, and a distance below the threshold counts as
        // arrived, so neither starts a glide.
        if (m_nType != STEP && !(std::fabs(m_dCurrent - m_dTarget) < m_dThreshold))
            manager->Activate(this);
        return;
    }
    // Reached without a manager or when an immediate change is asked for. The type's working state
    // is set to rest at the value, so that a later Step does not resume the old glide.
    if (m_nType == LINEAR)
    {
        m_dStateA = m_dCurrent > value ? -1.0 : 1.0;
        m_dStateB = 0.0;
    }
    else if (m_nType == SPLINE || m_nType == SPLINE2)
    {
        m_dStateA = value;
        m_dStateB = 0.0;
        m_dPhase = 0.0;
    }
    else if (m_nType != STEP)
    {
        m_dStateB = m_dStateA = value;
    }
    m_dCurrent = m_dTarget = value;
    if (manager)
        manager->Deactivate(this);
}

void Glider::Step()
{
    if (m_bPending)
        Configure(m_nType, m_dTime, m_dThreshold);
    const double c = m_dCoefficient;
    switch (m_nType)
    {
    case STEP:
        break;
    case LINEAR:
    {
        // current + step, never past the target.
        const double d = m_dCurrent + m_dStateB - m_dTarget;
        // Rising, this adds the smaller of d and 0 to the target; falling, the larger. From 0.9
        // with a step of 0.25 towards 1, d is 0.15, the bracket is 0 and the result is exactly 1.
        m_dCurrent = m_dTarget + (d - std::fabs(d) * m_dStateA) * 0.5;
        break;
    }
    case SPLINE:
    case SPLINE2:
    {
        const double x = m_dPhase + c;
        // The smaller of x and 1: for x = 1.2 it is (2.2 - 0.2) * 0.5 = 1, so the phase stops at
        // the end of the curve.
        const double p = (x + 1.0 - std::fabs(1.0 - x)) * 0.5;
        m_dPhase = p;
        // Eases in and out: phase 0.25 gives 0.15625 and phase 0.5 gives 0.5. SPLINE2 applies the
        // same curve twice, which flattens both ends further.
        double s = p * p * (3.0 - 2.0 * p);
        if (m_nType == SPLINE2)
            s = s * s * (3.0 - 2.0 * s);
        m_dCurrent = m_dStateA + m_dStateB * s;
        break;
    }
    case EXP1:
        // The added 1e-7 puts the resting point that far above the target, so the exact target is
        // only written by RemoveSettled.
        m_dCurrent += (m_dTarget - m_dCurrent + 1e-7) * c;
        break;
    case EXP2:
        // Stages in series: the first follows the target and the next follows the stage just
        // updated, so the order of these lines matters. Each stage adds its own 1e-7 to the
        // resting point.
        m_dStateA += (m_dTarget - m_dStateA + 1e-7) * c;
        m_dCurrent += (m_dStateA - m_dCurrent + 1e-7) * c;
        break;
    case EXP3:
        m_dStateB += (m_dTarget - m_dStateB + 1e-7) * c;
        m_dStateA += (m_dStateB - m_dStateA + 1e-7) * c;
        m_dCurrent += (m_dStateA - m_dCurrent + 1e-7) * c;
        break;
    default:
        break;
    }
}

void Glider::SetGroupMaster(Glider* master)
{
    if (!master)
    {
        m_pGroupMaster = nullptr;
        return;
    }
    // Climbs to the root of the group, a glider that is its own master; one without a master is
    // made a root here. Stopping at this glider keeps the climb from going round in a circle when
    // it is itself in the chain.
    Glider* root = master;
    for (;;)
    {
        if (!root->m_pGroupMaster)
        {
            root->m_pGroupMaster = root;
            break;
        }
        if (root->m_pGroupMaster == root || root == this)
            break;
        root = root->m_pGroupMaster;
    }
    if (!m_pBank)
    {
        if (root->m_Name == "Glider" || !root->m_pBank)
            throw VXErr::kGroupMasterUnregistered;
        // The glider joins under the root's name. Register leaves an occupied name slot alone, so
        // Find still returns the glider that already held the name.
        root->m_pBank->Register(this, root->m_Name);
    }
    m_pGroupMaster = root;
}

// ---------------------------------------------------------------- GliderManager

GliderManager::GliderManager()
{
    InitHead(m_Head);
}

GliderManager::~GliderManager()
{
    // Going through Deactivate also clears the active flag and the group's last active member, so
    // the gliders keep no trace of this list.
    while (m_Head.next != &m_Head)
        Deactivate(m_Head.next->owner);
}

void GliderManager::SetIntervals(int stepInterval, int settleInterval)
{
    m_nStepInterval = stepInterval;
    m_nSettleInterval = settleInterval;
    // A countdown below 1 is treated by Tick as due on the next tick, so new intervals start
    // afresh.
    m_nStepCountdown = 0;
    m_nSettleCountdown = 0;
}

namespace
{
// A countdown of at least 1 after `frames` ticks that only count it down, wrapping by `interval`.
int CountedDown(int countdown, int frames, int interval) noexcept
{
    // Countdown 3, 10 frames and interval 4 give left = -7, and 4 - 7 % 4 = 1. The result lies
    // between 1 and the interval; a left of exactly 0 gives the full interval.
    const int left = countdown - frames;
    return left >= 1 ? left : interval - (-left) % interval;
}
} // namespace

void GliderManager::Tick(int frames) noexcept
{
    // With no glider in the list a step or a sweep changes nothing, and only the countdowns
    // move: in one go, where they already run within their intervals.
    if (frames > 0 && m_Head.next == &m_Head && m_nStepInterval >= 1 && m_nSettleInterval >= 1 &&
        m_nStepCountdown >= 1 && m_nSettleCountdown >= 1)
    {
        m_nStepCountdown = CountedDown(m_nStepCountdown, frames, m_nStepInterval);
        m_nSettleCountdown = CountedDown(m_nSettleCountdown, frames, m_nSettleInterval);
        return;
    }
    while (frames > 0)
    {
        // The ticks before the next one that steps or settles only count down.
        const int toStep = m_nStepCountdown > 1 ? m_nStepCountdown : 1;
        const int toSettle = m_nSettleCountdown > 1 ? m_nSettleCountdown : 1;
        // Countdowns of 5 and 12 with 8 frames give k = 5: four ticks are subtracted at once, Tick
        // does the fifth, and 3 frames remain.
        int k = toStep < toSettle ? toStep : toSettle;
        if (k > frames)
            k = frames;
        m_nStepCountdown -= k - 1;
        m_nSettleCountdown -= k - 1;
        Tick();
        frames -= k;
    }
}

void GliderManager::Process() noexcept
{
    for (GliderListNode* node = m_Head.next; node != &m_Head; node = node->next)
        node->owner->Step();
}

void GliderManager::Activate(Glider* glider) noexcept
{
    if (glider->m_bActive)
        return;
    // New gliders go to the end of the list, or right behind the last active member of their
    // group, which keeps a group's active members next to each other.
    GliderListNode* where = m_Head.prev;
    if (Glider* master = glider->m_pGroupMaster)
    {
        if (master->m_pLastActiveMember)
            where = &master->m_pLastActiveMember->m_ActiveNode;
        master->m_pLastActiveMember = glider;
    }
    LinkAfter(*where, glider->m_ActiveNode);
    glider->m_bActive = true;
    ++m_nActiveCount;
}

void GliderManager::Deactivate(Glider* glider) noexcept
{
    if (!glider->m_bActive)
        return;
    Glider* master = glider->m_pGroupMaster;
    if (master && master->m_pLastActiveMember == glider)
    {
        // As a group's members are neighbours, the one before takes over as last; a neighbour
        // outside the group means no member is left active. This has to be read before Unlink
        // clears the links.
        Glider* before = glider->m_ActiveNode.prev->owner;
        master->m_pLastActiveMember = before && before->m_pGroupMaster == master ? before : nullptr;
    }
    Unlink(glider->m_ActiveNode);
    glider->m_bActive = false;
    --m_nActiveCount;
}

void GliderManager::RemoveSettled() noexcept
{
    GliderListNode* node = m_Head.next;
    while (node != &m_Head)
    {
        Glider* glider = node->owner;
        // Moved on before Deactivate, which clears the links of the node it removes.
        node = node->next;
        if (glider->m_nType == Glider::STEP ||
            std::fabs(glider->m_dCurrent - glider->m_dTarget) < glider->m_dThreshold)
        {
            Deactivate(glider);
            // Replaces the last small difference by the exact target. A STEP glider keeps its
            // current value, since its target is not written by SetTarget's gliding path.
            glider->m_dCurrent = glider->m_bWriteToTarget ? glider->m_dTarget : glider->m_dCurrent;
        }
    }
}

// ---------------------------------------------------------------- GliderBank

GliderBank::GliderBank(AlgoBase* owner) : m_pOwner(owner)
{
    InitHead(m_Head);
}

GliderBank::~GliderBank()
{
    // Gliders normally leave before the bank; any left over must not point back at it.
    while (m_Head.next != &m_Head)
    {
        Glider* glider = m_Head.next->owner;
        if (m_pManager)
            m_pManager->Deactivate(glider);
        Unregister(glider);
    }
}

void GliderBank::Register(Glider* glider)
{
    if (glider->m_pBank)
        glider->m_pBank->Unregister(glider);
    LinkAfter(*m_Head.prev, glider->m_BankNode);
    glider->m_pBank = this;
    Glider*& slot = m_Names[glider->m_Name];
    // The first glider under a name owns the slot; later ones of the same name are in the list but
    // are not returned by Find.
    if (!slot)
        slot = glider;
}

void GliderBank::Register(Glider* glider, const std::string& name)
{
    // Has to happen before the name changes, because Unregister looks for the slot under the old
    // name.
    if (glider->m_pBank)
        glider->m_pBank->Unregister(glider);
    glider->m_Name = name;
    Register(glider);
}

void GliderBank::Unregister(Glider* glider)
{
    if (glider->m_pBank != this)
        return;
    Unlink(glider->m_BankNode);
    auto it = m_Names.find(glider->m_Name);
    // The slot may belong to another glider of the same name, which must keep it. An emptied slot
    // stays in the map as null until the next Register under that name fills it.
    if (it != m_Names.end() && it->second == glider)
        it->second = nullptr;
    glider->m_pBank = nullptr;
}

Glider* GliderBank::Find(const std::string& name) const
{
    auto it = m_Names.find(name);
    return it == m_Names.end() ? nullptr : it->second;
}

void GliderBank::Configure(const std::string& name, const std::string& typeName, double time,
                           double threshold)
{
    Glider* glider = Find(name);
    if (!glider)
        throw VXFormatText(VXErr::kNoGliderFmt, name.c_str());
    glider->ConfigureByName(typeName, time, threshold);
}

// Works the coefficients out again from the stored settings, as they depend on the sample rate and
// the step interval.
void GliderBank::Reconfigure()
{
    for (GliderListNode* node = m_Head.next; node != &m_Head; node = node->next)
    {
        Glider* glider = node->owner;
        glider->Configure(glider->m_nType, glider->m_dTime, glider->m_dThreshold);
    }
}

std::string GliderBank::AddPrefix(const std::string& name)
{
    return kGliderPrefix + name;
}

// Only the length is tested, so the caller must pass a name that carries the prefix: "GLD_Gain"
// gives "Gain", and a name shorter than the prefix gives an empty string.
std::string GliderBank::StripPrefix(const std::string& parameterName)
{
    static const std::size_t prefixLength = kGliderPrefix.size();
    return parameterName.size() >= prefixLength ? parameterName.substr(prefixLength) : std::string();
}
