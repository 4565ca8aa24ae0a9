/*
 * Keeps undo and redo snapshots in a circle of reusable streams, tracked by three indices. A
 * caller fills the stream from Push and then calls Commit, while Undo and Redo only move m_current
 * between m_oldest and m_newest.
 */
#include "ZVBLibrary/presets/ZVBUndoRing.h"

namespace ZVBLibrary
{

ZVBUndoRing::ZVBUndoRing(int32_t steps) : m_size(steps < 1 ? 2 : steps + 1)
{
    m_slots.reserve(static_cast<size_t>(m_size));
    for (int32_t i = 0; i < m_size; ++i)
        m_slots.push_back(std::make_unique<CommonMemStreamWrapper>(true, kGrowthStep));
}

void ZVBUndoRing::Reset()
{
    m_current = 0;
    m_oldest = 0;
    m_newest = 0;
    m_empty = true;
}

int32_t ZVBUndoRing::GetState() const
{
    // Equal indices cannot tell an empty ring from one with a single snapshot, hence the separate
    // flag.
    if (m_empty)
        return 0;
    return (m_current != m_oldest ? kCanUndo : 0) | (m_current != m_newest ? kCanRedo : 0);
}

CommonMemStreamWrapper& ZVBUndoRing::Push()
{
    const int32_t next = m_empty ? 0 : (m_current + 1) % m_size;
    return *m_slots[static_cast<size_t>(next)];
}

void ZVBUndoRing::Commit()
{
    if (m_empty)
    {
        m_current = m_oldest = m_newest = 0;
        m_empty = false;
        return;
    }
    // With four slots, the fourth Commit moves current to 3 and oldest from 0 to 1.
    m_current = (m_current + 1) % m_size;
    // One slot stays free between newest and oldest, so a full ring holds size - 1 snapshots.
    if ((m_current + 1) % m_size == m_oldest)
        m_oldest = (m_oldest + 1) % m_size;
    m_newest = m_current;
}

CommonMemStreamWrapper* ZVBUndoRing::Undo()
{
    if (m_empty || m_current == m_oldest)
        return nullptr;
    // Adding m_size avoids a negative remainder: from slot 0 of 4 this gives 3.
    m_current = (m_current - 1 + m_size) % m_size;
    return m_slots[static_cast<size_t>(m_current)].get();
}

CommonMemStreamWrapper* ZVBUndoRing::Redo()
{
    if (m_empty || m_current == m_newest)
        return nullptr;
    m_current = (m_current + 1) % m_size;
    return m_slots[static_cast<size_t>(m_current)].get();
}

} // namespace ZVBLibrary
