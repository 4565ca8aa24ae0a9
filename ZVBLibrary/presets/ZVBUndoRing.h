#pragma once
// ZVBUndoRing: a fixed ring of growable memory streams holding snapshots of the current
// program, for the preset tool-bar's Undo and Redo. A ring of n steps has n + 1 slots; the
// streams are made once and reused, so no memory is allocated once each has grown to a
// program's size. Main thread only.

#include "common/CommonMemStream.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ZVBLibrary
{

class ZVBUndoRing
{
public:
    static constexpr uint32_t kGrowthStep = 16384;
    static constexpr int32_t kCanUndo = 1;
    static constexpr int32_t kCanRedo = 2;

    // steps below 1 count as 1.
    explicit ZVBUndoRing(int32_t steps);
    ZVBUndoRing(const ZVBUndoRing&) = delete;
    ZVBUndoRing& operator=(const ZVBUndoRing&) = delete;

    // Forgets every snapshot: neither a step back nor forward is possible until Push.
    void Reset();
    // kCanUndo when a step back is possible, kCanRedo when a step forward is.
    int32_t GetState() const;
    // The stream of the slot to fill next (never null). The indices move only on Commit, so
    // a snapshot that fails to write leaves the ring as it was.
    CommonMemStreamWrapper& Push();
    // Makes the slot Push answered the newest snapshot: later snapshots (redo steps) are
    // dropped, and a full ring drops its oldest.
    void Commit();
    // The stream of the previous or next snapshot, which becomes current; null when none.
    CommonMemStreamWrapper* Undo();
    CommonMemStreamWrapper* Redo();

    int32_t GetSize() const { return m_size; }
    int32_t GetCurrent() const { return m_current; }

private:
    std::vector<std::unique_ptr<CommonMemStreamWrapper>> m_slots;
    int32_t m_size;
    int32_t m_current = 0;
    int32_t m_oldest = 0;
    int32_t m_newest = 0;
    bool m_empty = true;
};

} // namespace ZVBLibrary
