/*
 * Drives the command ring from a single thread through its full, empty and wrapped states. Records
 * go in with push_back and come out with pop_front, and their fields are compared with what was
 * pushed. Misuse is reported as a message, which the tests compare word for word.
 */
#include "engine/VXRingBuffer.h"

#include <gtest/gtest.h>

#include "EngineTestBlocks.h"

using enginetest::Text;

TEST(VXRingBufferTest, HoldsOneRecordLessThanItsCapacity)
{
    VXRingBuffer ring(10000);
    EXPECT_TRUE(ring.IsEmpty());
    // Payloads start at 1, so no record carries a null pointer and a lost or swapped one shows up
    // as a wrong number.
    for (int i = 0; i < 9999; ++i)
        ring.push_back(
            VXCommandRecord{3, "CMD_UPDATEPARAM", reinterpret_cast<void*>(static_cast<intptr_t>(i + 1))});
    EXPECT_STREQ(Text(
                     [&] {
                         ring.push_back(VXCommandRecord{1, "Mode44100", nullptr});
                     }),
                 "VXRingBuffer::push_back: The ring buffer is full. Data was not written.");
    // Draining after the refused push proves that it overwrote nothing: 1 to 9999 come out in
    // order and then the ring is empty.
    for (int i = 0; i < 9999; ++i)
    {
        ASSERT_FALSE(ring.IsEmpty());
        const VXCommandRecord record = ring.pop_front();
        ASSERT_EQ(record.payload, reinterpret_cast<void*>(static_cast<intptr_t>(i + 1)));
    }
    EXPECT_TRUE(ring.IsEmpty());
}

TEST(VXRingBufferTest, KeepsOrderAcrossWrapArounds)
{
    // Capacity 5 leaves room for four records; 13 rounds push 26, which is five times round the
    // slots and one more.
    VXRingBuffer ring(5);
    int next = 0, expected = 0;
    // More than twice the capacity of pushes and pops, two in flight at a time.
    for (int round = 0; round < 13; ++round)
    {
        ring.push_back(VXCommandRecord{1, std::to_string(next++), nullptr});
        ring.push_back(VXCommandRecord{1, std::to_string(next++), nullptr});
        EXPECT_EQ(ring.pop_front().name, std::to_string(expected++));
        EXPECT_EQ(ring.pop_front().name, std::to_string(expected++));
    }
    EXPECT_TRUE(ring.IsEmpty());
    // With one slot always kept free, a ring of one could hold nothing.
    EXPECT_STREQ(Text([] { VXRingBuffer tiny(1); }),
                 "VXRingBuffer: the capacity must be at least 2 records.");
}

TEST(VXRingBufferTest, RecordsComeOutAsTheyWentIn)
{
    // Names that fit a slot, the parameter records' fixed text and names that do not fit, across
    // the wrap-around; the last few stay queued when the ring goes.
    const std::string longName(40, 'm');
    const VXCommandRecord records[] = {
        {1, "Mode44100", nullptr},
        {3, "CMD_UPDATEPARAM", reinterpret_cast<void*>(static_cast<intptr_t>(7))},
        {1, "CMD_UPDATEPARAM", nullptr},
        {3, "other", nullptr},
        {2, "", nullptr},
        {1, "elevenChars", nullptr},
        {1, "twelve_chars", nullptr},
        {-5, longName, reinterpret_cast<void*>(static_cast<intptr_t>(9))},
    };
    VXRingBuffer ring(3);
    for (int round = 0; round < 3; ++round)
        for (const VXCommandRecord& in : records)
        {
            // Two records fill a ring of capacity 3. A round makes 16 pushes, and 16 mod 3 is 1,
            // so over the three rounds each record starts once at each slot.
            ring.push_back(in);
            ring.push_back(in);
            for (int twice = 0; twice < 2; ++twice)
            {
                const VXCommandRecord out = ring.pop_front();
                EXPECT_EQ(out.kind, in.kind);
                EXPECT_EQ(out.name, in.name);
                EXPECT_EQ(out.payload, in.payload);
            }
        }
    EXPECT_TRUE(ring.IsEmpty());
    // These are the 40-character name and the twelve-character one. No expectation follows, so a
    // leak in the ring's destructor would show only under a leak checker.
    ring.push_back(records[7]);
    ring.push_back(records[6]);
}
