/*
 * Exercises the auto-reset event, the atomic helpers and the thread identity calls, first on one
 * thread and then across std::thread workers. The cross-thread event test pairs two events in a
 * handshake, and the id test joins its workers before it reads what they stored.
 */
#include "platform/os/PlatformAtomic.h"
#include "platform/os/PlatformEvent.h"
#include "platform/os/PlatformThread.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

using namespace platform::os;

TEST(PlatformEvent, ASetWithoutWaiterPersistsUntilOneWaitConsumesIt)
{
    Event event;
    EXPECT_FALSE(event.TryWait());
    event.Set();
    event.Set(); // a flag, not a counter
    EXPECT_TRUE(event.WaitFor(0));
    EXPECT_FALSE(event.TryWait()) << "auto-reset: one wait consumes the flag";
    EXPECT_FALSE(event.WaitFor(1000000));
    event.Set();
    // Wait has no timeout, so without the Set just before it this single thread would block for
    // good.
    event.Wait();
    EXPECT_FALSE(event.TryWait());
}

TEST(PlatformEvent, EachSetReleasesOneWaiterAcrossThreads)
{
    Event event;
    Event done;
    std::atomic<int32_t> released{0};
    constexpr int kWaiters = 4;
    std::vector<std::thread> waiters;
    for (int i = 0; i < kWaiters; ++i)
    {
        waiters.emplace_back(
            [&]
            {
                event.Wait();
                // Counted before done is set, so once the main thread has passed its last
                // done.Wait, all four increments have happened.
                IncrementAtomic(released);
                done.Set();
            });
    }
    for (int i = 0; i < kWaiters; ++i)
    {
        event.Set();
        done.Wait(); // the next Set only after a waiter took this one, so none is lost
    }
    for (auto& waiter : waiters)
    {
        waiter.join();
    }
    EXPECT_EQ(released.load(), kWaiters);
}

TEST(PlatformAtomic, OperationsReturnThePreviousValue)
{
    std::atomic<int32_t> counter{5};
    EXPECT_EQ(IncrementAtomic(counter), 5);
    EXPECT_EQ(DecrementAtomic(counter), 6);
    // The arguments are expected value, new value and target: the counter holds 5, not 0, so the
    // swap fails and changes nothing.
    EXPECT_FALSE(CompareAndSwap(0, 1, counter));
    EXPECT_EQ(counter.load(), 5);
    EXPECT_TRUE(CompareAndSwap(5, 1, counter));
    EXPECT_EQ(counter.load(), 1);
}

TEST(PlatformThread, IdsAreNonZeroAndDistinctPerThread)
{
    const uint32_t mine = CurrentThreadId();
    EXPECT_NE(mine, 0u);
    EXPECT_EQ(CurrentThreadId(), mine);
    std::vector<uint32_t> ids(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < ids.size(); ++i)
    {
        // Each thread writes only its own element of a vector already at full size, so no lock is
        // needed; i is captured by value because the loop goes on changing it.
        threads.emplace_back([&ids, i] { ids[i] = CurrentThreadId(); });
    }
    for (auto& thread : threads)
    {
        thread.join();
    }
    std::set<uint32_t> distinct(ids.begin(), ids.end());
    distinct.insert(mine);
    EXPECT_EQ(distinct.size(), ids.size() + 1);
    EXPECT_EQ(distinct.count(0u), 0u);
    EXPECT_GE(ProcessorCount(), 1u);
}
