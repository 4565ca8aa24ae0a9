// Several producers push into the command ring while the consumer drains it, with no lock on
// either side; parameter records are taken from and given back to the pool on both sides.
#include "engine/VXData.h"
#include "engine/VXRingBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace
{

constexpr int kProducers = 4;
constexpr int kPerProducer = 5000;

void* Payload(int producer, int sequence)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(producer * kPerProducer + sequence + 1));
}

} // namespace

TEST(VXRingBufferThreadingTest, EveryRecordArrivesOnceInItsProducersOrder)
{
    // A small ring, so that producers keep meeting a full ring and retry.
    VXRingBuffer ring(64);
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back(
            [&ring, p]
            {
                for (int i = 0; i < kPerProducer;)
                {
                    try
                    {
                        ring.push_back(VXCommandRecord{VXCommandRecord::kUpdateParameter, "CMD_UPDATEPARAM",
                                                       Payload(p, i)});
                        ++i;
                    }
                    catch (const char*)
                    {
                        std::this_thread::yield(); // full: the consumer makes room
                    }
                }
            });

    std::vector<int> next(kProducers, 0);
    int received = 0;
    while (received < kProducers * kPerProducer)
    {
        if (ring.IsEmpty())
        {
            std::this_thread::yield();
            continue;
        }
        const VXCommandRecord record = ring.pop_front();
        ASSERT_EQ(record.name, "CMD_UPDATEPARAM");
        const intptr_t code = reinterpret_cast<intptr_t>(record.payload) - 1;
        const int p = static_cast<int>(code / kPerProducer);
        ASSERT_GE(p, 0);
        ASSERT_LT(p, kProducers);
        ASSERT_EQ(static_cast<int>(code % kPerProducer), next[p]) << "producer " << p;
        ++next[p];
        ++received;
    }
    for (std::thread& t : producers)
        t.join();
    EXPECT_TRUE(ring.IsEmpty());
}

TEST(VXRingBufferThreadingTest, PoolRecordsGoRoundAndHeapRecordsWaitForTheControllingThread)
{
    ParameterUpdatePool pool(8);
    // Two threads take and give records (more than the pool holds at times); the values they
    // write stay their own while they hold a record.
    auto churn = [&](double mark)
    {
        std::vector<ParameterUpdate*> held;
        for (int round = 0; round < 2000; ++round)
        {
            for (int k = 0; k < 6; ++k)
            {
                ParameterUpdate* update = pool.Take();
                update->value->AssignReal(mark + k);
                held.push_back(update);
            }
            for (int k = 0; k < 6; ++k)
                ASSERT_EQ(held[static_cast<size_t>(k)]->value->GetRealAt(0), mark + k);
            for (ParameterUpdate* update : held)
                pool.Give(update);
            held.clear();
        }
    };
    std::thread a(churn, 100.0);
    std::thread b(churn, 200.0);
    a.join();
    b.join();
    EXPECT_EQ(pool.CountFree(), 8);
    pool.FreeRetired(); // the heap records the two made when the pool ran dry (ASan: no leak)
}
