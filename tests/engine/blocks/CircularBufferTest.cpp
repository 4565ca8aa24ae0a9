/*
 * Checks a ring of samples used in two forms: one of exact size, sized by Resize and fed by Write
 * or Exchange, and one rounded up to a power of two, sized by ResizePow2 and fed by PushPow2. The
 * sizing tests look straight at the storage, so they pin down which slot each kept sample lands in
 * and where writing goes on. The tap tests fill a power-of-two line with a rising ramp, so the
 * value read tells how far back the tap reached.
 */
#include "engine/blocks/CircularBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using vx::dsp::CircularBuffer;

namespace
{

// A power-of-two line holding 1, 2, ..., n as its newest samples (n the newest).
CircularBuffer RampLine(int32_t requested, int n)
{
    // Sample k goes to slot (k - 1) modulo the capacity, and pushes beyond the capacity overwrite
    // the oldest: RampLine(16, 40) ends up holding 25 to 40.
    CircularBuffer line;
    line.ResizePow2(requested, 0.0);
    for (int k = 1; k <= n; ++k)
        line.PushPow2(static_cast<double>(k));
    return line;
}

} // namespace

TEST(CircularBuffer, ExactRingDelaysByItsCapacity)
{
    // 0.04002267573696145 s at 44100 Hz is 1765 samples (truncated).
    const int32_t n = static_cast<int32_t>(44100.0 * 0.04002267573696145);
    // Stops here if the truncation gives another count, because the impulse position below relies
    // on 1765.
    ASSERT_EQ(n, 1765);
    CircularBuffer ring;
    ring.Resize(n, 0.0);
    std::vector<double> out;
    // Exchange hands back the sample it replaces. The impulse stored in slot 0 at frame 0 comes
    // out when the index returns there, at frame 1765; until then the zero fill comes out.
    for (int f = 0; f < 2000; ++f)
        out.push_back(ring.Exchange(f == 0 ? 1.0 : 0.0));
    for (int f = 0; f < 2000; ++f)
        EXPECT_EQ(out[f], f == 1765 ? 1.0 : 0.0) << "frame " << f;
}

TEST(CircularBuffer, Pow2CapacityRoundsUp)
{
    struct Case
    {
        int32_t requested;
        int32_t capacity;
    };
    // Requests of zero or less give a capacity of 1 here, whereas the exact Resize refuses them.
    for (const Case c : {Case{1023, 1024}, Case{1024, 1024}, Case{1025, 2048}, Case{0, 1}, Case{-5, 1},
                         Case{16383, 16384}, Case{32767, 32768}})
    {
        CircularBuffer line;
        line.ResizePow2(c.requested, 0.0);
        EXPECT_EQ(line.GetCapacity(), c.capacity) << c.requested;
        // The bias is a whole multiple of the capacity, so adding it to an index does not change
        // the slot that index wraps to.
        EXPECT_EQ(line.GetIndexBias(), 100 * c.capacity);
        EXPECT_EQ(line.GetWriteIndex(), 0);
    }
}

TEST(CircularBuffer, ResizeKeepsNewestSamplesOldestFirst)
{
    // Shrinking: the newest 4 of 1..6 survive, in order, and the ring is full of kept samples.
    CircularBuffer line = RampLine(8, 6);
    // Four kept samples fill all four slots, so the write index wraps to 0, where the oldest
    // sample, 3, is the next to be overwritten.
    line.ResizePow2(4, 0.0);
    EXPECT_EQ(line.GetWriteIndex(), 0);
    EXPECT_EQ(std::vector<double>(line.GetData(), line.GetData() + 4), (std::vector<double>{3, 4, 5, 6}));

    // Growing: all 4 kept at the front, the rest filled, writing continues after them.
    line.ResizePow2(8, 0.0);
    EXPECT_EQ(line.GetWriteIndex(), 4);
    EXPECT_EQ(std::vector<double>(line.GetData(), line.GetData() + 8),
              (std::vector<double>{3, 4, 5, 6, 0, 0, 0, 0}));

    // The exact form keeps the same samples after its ring has wrapped.
    CircularBuffer ring;
    ring.Resize(3, 0.0);
    // Five writes into three slots leave 4, 5, 3 in storage. The resize has to unroll them to 3,
    // 4, 5 and not copy the slots as they lie.
    for (int k = 1; k <= 5; ++k)
        ring.Write(k);
    ring.Resize(5, 0.0);
    EXPECT_EQ(std::vector<double>(ring.GetData(), ring.GetData() + 5), (std::vector<double>{3, 4, 5, 0, 0}));
    EXPECT_EQ(ring.GetWriteIndex(), 3);
}

TEST(CircularBuffer, ResizeWithinReservedStorageMatchesAFreshAllocation)
{
    // {first size, samples written, new size}: shrinking and growing, wrapped or not, both forms.
    struct Case
    {
        int32_t size, writes, resized;
        bool pow2;
    };
    // For example, {7, 11, 5} has wrapped and its newest five samples are 7 to 11, while {7, 3, 5}
    // still has four slots at the fill value. No case needs more than 16 slots, so all fit in the
    // 64 reserved.
    const Case cases[] = {{7, 3, 5, false},  {7, 11, 5, false}, {5, 12, 9, false}, {9, 9, 9, false},
                          {6, 20, 1, false}, {8, 13, 4, true},  {4, 6, 16, true},  {16, 40, 16, true}};
    for (const Case& c : cases)
    {
        CircularBuffer reserved, plain;
        reserved.Reserve(64);
        for (CircularBuffer* ring : {&reserved, &plain})
        {
            // The fill changes from 0.5 to -1.0 between the two sizings, so a slot left over from
            // the first cannot pass for one filled by the second.
            c.pow2 ? ring->ResizePow2(c.size, 0.5) : ring->Resize(c.size, 0.5);
            for (int k = 1; k <= c.writes; ++k)
                c.pow2 ? ring->PushPow2(k) : ring->Write(k);
            c.pow2 ? ring->ResizePow2(c.resized, -1.0) : ring->Resize(c.resized, -1.0);
        }
        const double* const storage = reserved.GetData();
        // A mismatch ends the test, since the slot comparison below takes its lengths from these
        // capacities.
        ASSERT_EQ(reserved.GetCapacity(), plain.GetCapacity()) << c.size << " -> " << c.resized;
        EXPECT_EQ(reserved.GetWriteIndex(), plain.GetWriteIndex()) << c.size << " -> " << c.resized;
        EXPECT_EQ(reserved.GetIndexBias(), plain.GetIndexBias());
        EXPECT_EQ(std::vector<double>(storage, storage + reserved.GetCapacity()),
                  std::vector<double>(plain.GetData(), plain.GetData() + plain.GetCapacity()))
            << c.size << " -> " << c.resized;
        // Resizing inside the reserve must not give any of it back, whether the ring shrinks or
        // grows.
        EXPECT_EQ(reserved.GetReserved(), 64);
    }

    // Reserving keeps what the ring holds; a cleared resize is a fresh ring, in the same storage.
    CircularBuffer ring;
    ring.Resize(3, 0.0);
    for (int k = 1; k <= 4; ++k)
        ring.Write(k);
    // Unlike a resize, reserving does not reorder: the fourth write went over slot 0, and the
    // wrapped order 4, 2, 3 and write index 1 both stay.
    ring.Reserve(10);
    EXPECT_EQ(std::vector<double>(ring.GetData(), ring.GetData() + 3), (std::vector<double>{4, 2, 3}));
    EXPECT_EQ(ring.GetWriteIndex(), 1);
    const double* const storage = ring.GetData();
    ring.ResizeCleared(10, 0.0);
    EXPECT_EQ(ring.GetData(), storage);
    EXPECT_EQ(std::vector<double>(ring.GetData(), ring.GetData() + 10), std::vector<double>(10, 0.0));
    EXPECT_EQ(ring.GetWriteIndex(), 0);
}

TEST(CircularBuffer, RefusedSizesLeaveTheRingAsItWas)
{
    CircularBuffer ring;
    ring.Resize(4, 0.0);
    ring.Write(7.0);
    // The size must be refused before the ring is touched: after each throw the capacity and the
    // 7.0 in slot 0 are checked again.
    for (int32_t bad : {0, -1, 16777217, std::numeric_limits<int32_t>::max()})
    {
        try
        {
            ring.Resize(bad, 0.0);
            FAIL() << bad;
        }
        catch (const char* text)
        {
            EXPECT_STREQ(text, "CircularBuffer: Memory allocation failed!");
        }
        EXPECT_EQ(ring.GetCapacity(), 4);
        EXPECT_EQ(ring.GetData()[0], 7.0);
    }
    EXPECT_THROW(ring.ResizePow2(16777217, 0.0), const char*);
    EXPECT_EQ(ring.GetCapacity(), 4);
}

TEST(CircularBuffer, ResetFillsEverySlotAndKeepsWriteIndex)
{
    CircularBuffer line = RampLine(4, 3);
    // Clears the samples but not the position, so the next push still goes to slot 3.
    line.Reset();
    EXPECT_EQ(line.GetWriteIndex(), 3);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(line.GetData()[i], 0.0);
}

TEST(CircularBuffer, NearestTapRoundsHalfUp)
{
    // Newest sample is 20, one back 19, and so on.
    const CircularBuffer line = RampLine(32, 20);
    struct Case
    {
        double delay;
        double expected;
    };
    // Taps are negative offsets from the newest sample. A delay of 2.4999 rounds to 2 and reads
    // 18, while 2.5 rounds to 3 and reads 17.
    for (const Case c :
         {Case{0.0, 20}, Case{0.4, 20}, Case{0.5, 19}, Case{2.4999, 18}, Case{2.5, 17}, Case{3.0, 17}})
        EXPECT_EQ(vx::dsp::ReadTapNearest(line, -c.delay), c.expected) << c.delay;
}

TEST(CircularBuffer, LinearTapInterpolatesBetweenNeighbours)
{
    const CircularBuffer line = RampLine(32, 20);
    // 3.7 samples: 0.3 x[n-3] + 0.7 x[n-4] = 0.3 * 17 + 0.7 * 16.
    EXPECT_DOUBLE_EQ(vx::dsp::ReadTapLinear(line, -3.7), 0.3 * 17 + 0.7 * 16);
    // Whole-number delays have no fractional part to weigh in, so these must be exact, unlike the
    // 3.7 case.
    EXPECT_EQ(vx::dsp::ReadTapLinear(line, 0.0), 20.0);
    EXPECT_EQ(vx::dsp::ReadTapLinear(line, -5.0), 15.0);
}

TEST(CircularBuffer, TapsWrapAroundAndSurviveAbsurdDelays)
{
    const CircularBuffer line = RampLine(16, 40); // newest 40, capacity 16
    // A delay of capacity + 2 reads 2 back.
    EXPECT_EQ(vx::dsp::ReadTapNearest(line, -18.0), 38.0);
    EXPECT_EQ(vx::dsp::ReadTapLinear(line, -18.0), 38.0);
    // Non-finite taps read the newest sample; huge ones fold into the ring (no overflow).
    for (double v :
         {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()})
    {
        EXPECT_EQ(vx::dsp::ReadTapNearest(line, v), 40.0);
        EXPECT_EQ(vx::dsp::ReadTapLinear(line, v), 40.0);
    }
    // 16e12 is a multiple of 16 and the sum is still exact in a double, so the tap folds to 3
    // back, from 40 to 37.
    const double huge = -(16.0 * 1e12 + 3.0); // 3 samples modulo the capacity
    EXPECT_EQ(vx::dsp::ReadTapNearest(line, huge), 37.0);
    EXPECT_TRUE(std::isfinite(vx::dsp::ReadTapLinear(line, -1e300)));
}
