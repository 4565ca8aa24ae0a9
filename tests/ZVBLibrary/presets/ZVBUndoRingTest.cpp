/*
 * Drives the undo ring with numbered snapshots, so the number read back tells which slot the ring
 * handed out. A snapshot takes two steps: Push lends a stream to write into, and Commit makes it
 * the current one. Undo and Redo then return the neighbouring snapshot, or null when there is
 * none.
 */
#include "ZVBLibrary/presets/ZVBUndoRing.h"

#include <gtest/gtest.h>

#include <string>

using ZVBLibrary::ZVBUndoRing;

namespace
{

// Writes a snapshot holding the number and commits it.
void PushNumber(ZVBUndoRing& ring, int32_t number)
{
    CommonMemStreamWrapper& stream = ring.Push();
    // The lent stream may be a slot used before, so writing starts at its beginning.
    stream->SetPosition(0);
    stream.Write(&number, sizeof number);
    ring.Commit();
}

int32_t NumberOf(CommonMemStreamWrapper* stream)
{
    // The tests push no negative numbers, so -1 can stand for null without being mistaken for a
    // snapshot.
    if (stream == nullptr)
        return -1;
    int32_t number = 0;
    (*stream)->SetPosition(0);
    stream->Read(&number, sizeof number);
    return number;
}

} // namespace

TEST(ZVBUndoRing, NothingIsPossibleBeforeTheFirstSnapshot)
{
    ZVBUndoRing ring(20);
    EXPECT_EQ(ring.GetSize(), 21);
    EXPECT_EQ(ring.GetState(), 0);
    EXPECT_EQ(ring.Undo(), nullptr);
    EXPECT_EQ(ring.Redo(), nullptr);
    PushNumber(ring, 0);
    PushNumber(ring, 1);
    ring.Reset();
    EXPECT_EQ(ring.GetState(), 0);
    EXPECT_EQ(ring.Undo(), nullptr) << "a reset ring walked slots it never wrote";
}

TEST(ZVBUndoRing, StatesFollowEditsUndoAndRedo)
{
    ZVBUndoRing ring(20);
    PushNumber(ring, 0); // the snapshot of a reset history
    EXPECT_EQ(ring.GetState(), 0);
    PushNumber(ring, 1);
    EXPECT_EQ(ring.GetState(), ZVBUndoRing::kCanUndo);
    EXPECT_EQ(NumberOf(ring.Undo()), 0);
    EXPECT_EQ(ring.GetState(), ZVBUndoRing::kCanRedo);
    EXPECT_EQ(NumberOf(ring.Redo()), 1);
    EXPECT_EQ(ring.GetState(), ZVBUndoRing::kCanUndo);

    // Three edits, two undos, one new edit: the undone steps are gone.
    PushNumber(ring, 2);
    PushNumber(ring, 3);
    ring.Undo();
    ring.Undo();
    // The two undos went from 3 back to 1, so 9 now follows 1, and undoing from it yields 1 and
    // then 0.
    PushNumber(ring, 9);
    EXPECT_EQ(ring.GetState(), ZVBUndoRing::kCanUndo);
    EXPECT_EQ(ring.Redo(), nullptr);
    EXPECT_EQ(NumberOf(ring.Undo()), 1);
    EXPECT_EQ(NumberOf(ring.Undo()), 0);
}

TEST(ZVBUndoRing, AFullRingDropsItsOldestSnapshot)
{
    ZVBUndoRing ring(20);
    PushNumber(ring, 0);
    for (int32_t edit = 1; edit <= 25; ++edit)
        PushNumber(ring, edit);
    // Of the 26 snapshots 0 to 25, the 21 slots keep 20 within reach, 6 to 25: 19 undos from 25
    // end at 6.
    int32_t reached = 25;
    for (int32_t press = 1; press <= 19; ++press)
        reached = NumberOf(ring.Undo());
    EXPECT_EQ(reached, 6);
    EXPECT_EQ(ring.Undo(), nullptr) << "the 20th press changes nothing";
    EXPECT_EQ(ring.GetState(), ZVBUndoRing::kCanRedo);
}

TEST(ZVBUndoRing, ASnapshotNotCommittedLeavesTheIndicesUnmoved)
{
    ZVBUndoRing ring(3);
    PushNumber(ring, 0);
    PushNumber(ring, 1);
    const int32_t current = ring.GetCurrent();
    ring.Push(); // its write failed: no Commit
    EXPECT_EQ(ring.GetCurrent(), current);
    EXPECT_EQ(NumberOf(ring.Undo()), 0);
}
