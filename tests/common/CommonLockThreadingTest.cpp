/*
 * Tests CommonLockEx, a recursive lock with an optional spin count and a disabled mode, and the
 * scoped CommonLockGuard. TryLockElsewhere probes a lock from a second thread, since the owner
 * could simply take it again. The larger tests run several threads that use atomic counters to
 * detect two holders at once, then check the totals after joining. One test lets a waiter delete
 * the lock it has just been handed.
 */
#include "common/CommonLock.h"

#include <gtest/gtest.h>

#include "tests/support/TestSeed.h"
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

namespace
{

// Answers the processor question itself.
class LockOn : public CommonLockEx
{
public:
    LockOn(bool singleProcessor, uint32_t spinCount) : CommonLockEx(true, spinCount, singleProcessor) {}
};

// TryLock from a thread of its own.
bool TryLockElsewhere(CommonLockEx& lock)
{
    // A plain bool is enough: the other thread writes it before join returns, and it is read only
    // afterwards.
    bool taken = false;
    std::thread other(
        [&]
        {
            taken = lock.TryLock();
            if (taken)
            {
                // Gives the level back so that the probe leaves the lock as it found it.
                lock.Unlock();
            }
        });
    other.join();
    return taken;
}

} // namespace

TEST(CommonLockEx, DisabledLockNeverBlocks)
{
    CommonLockEx lock(false, 4000);
    EXPECT_FALSE(lock.IsEnabled());
    EXPECT_TRUE(lock.TryLock());
    lock.Lock();
    // Another thread gets through although this one has called Lock, because a disabled lock
    // excludes nobody.
    EXPECT_TRUE(TryLockElsewhere(lock));
    lock.Unlock();
    lock.Unlock();
    EXPECT_TRUE(TryLockElsewhere(lock));
}

TEST(CommonLockEx, SpinCountIsIgnoredOnOneProcessor)
{
    // With one processor the requested 4000 is stored as 0; the lock must still exclude other
    // threads, as checked below.
    EXPECT_EQ(LockOn(true, 4000).GetSpinCount(), 0u);
    EXPECT_EQ(LockOn(false, 4000).GetSpinCount(), 4000u);
    LockOn single(true, 4000);
    single.Lock();
    EXPECT_FALSE(TryLockElsewhere(single));
    single.Unlock();
    EXPECT_TRUE(TryLockElsewhere(single));
}

TEST(CommonLockEx, OwnerTakesAgainAndReleasesAfterTheMatchingUnlocks)
{
    CommonLockEx lock(true, 4000);
    lock.Lock();
    // TryLock by the owner adds a level just as Lock does, so three levels need three Unlock
    // calls.
    EXPECT_TRUE(lock.TryLock());
    lock.Lock();
    EXPECT_FALSE(TryLockElsewhere(lock)) << "three levels held";
    lock.Unlock();
    lock.Unlock();
    EXPECT_FALSE(TryLockElsewhere(lock)) << "one level still held";
    lock.Unlock();
    EXPECT_TRUE(TryLockElsewhere(lock));
    EXPECT_TRUE(lock.TryLock());
    lock.Unlock();
}

TEST(CommonLockEx, WaitersAreReleasedOneAtATime)
{
    CommonLockEx lock(true, 100);
    constexpr int kWaiters = 6;
    std::atomic<int> started{0};
    std::atomic<int> inside{0};
    std::atomic<int> finished{0};
    int overlaps = 0; // guarded by the lock
    lock.Lock();
    std::vector<std::thread> waiters;
    for (int i = 0; i < kWaiters; ++i)
    {
        waiters.emplace_back(
            [&]
            {
                // Counted before Lock, so the main thread knows that each waiter is running, but
                // not that it is blocked yet.
                ++started;
                lock.Lock();
                // fetch_add returns the earlier value; anything but 0 means another thread is
                // inside.
                if (inside.fetch_add(1) != 0)
                {
                    ++overlaps;
                }
                // Staying inside for a while gives a wrongly released second waiter time to show
                // up as an overlap.
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                inside.fetch_sub(1);
                lock.Unlock();
                ++finished;
            });
    }
    while (started.load() < kWaiters)
    {
        std::this_thread::yield();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // let them reach the wait
    EXPECT_EQ(finished.load(), 0) << "nobody passes a held lock";
    lock.Unlock();
    for (auto& waiter : waiters)
    {
        waiter.join();
    }
    EXPECT_EQ(finished.load(), kWaiters);
    // The plain counter can be read here because all the waiters have been joined.
    EXPECT_EQ(overlaps, 0);
    EXPECT_TRUE(lock.TryLock());
    lock.Unlock();
}

// Threads take the lock by Lock and TryLock, recursively, and check that nobody else is inside;
// a plain counter that only holders touch must come out exact (and ThreadSanitizer silent).
TEST(CommonLockEx, StressOfOwnersRecursionTryLockAndWaiters)
{
    const uint32_t seed = zvb::test::TestSeed(std::random_device{}());
    // Adds the seed to the failure messages, so that the random choices can be repeated.
    SCOPED_TRACE(seed);

    // The first pass has no spin phase; the second spins before waiting.
    for (const uint32_t spinCount : {0u, 4000u})
    {
        CommonLockEx lock(true, spinCount);
        constexpr int kThreads = 6;
        constexpr int kRounds = 3000;
        std::atomic<int> holders{0};
        std::atomic<int> violations{0};
        long counter = 0; // touched by holders only
        std::atomic<long> expected{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
        {
            threads.emplace_back(
                [&, t]
                {
                    // Each thread gets its own generator and sequence: thread 0 starts from seed,
                    // thread 1 from seed + 7919.
                    std::mt19937 random(seed + static_cast<uint32_t>(t) * 7919u);
                    for (int round = 0; round < kRounds; ++round)
                    {
                        const unsigned choice = random() % 4;
                        bool taken = true;
                        if (choice == 0)
                        {
                            taken = lock.TryLock();
                        }
                        else
                        {
                            lock.Lock();
                        }
                        // Losing a TryLock to another thread is normal. The round is skipped
                        // without an Unlock, which is why the total is counted in expected and not
                        // computed as threads times rounds.
                        if (!taken)
                        {
                            continue;
                        }
                        // Checked once for each outer hold, so the nested levels below do not
                        // count as further holders.
                        if (holders.fetch_add(1) != 0)
                        {
                            ++violations;
                        }
                        // Zero to two extra levels: the first is taken by Lock, the second by
                        // TryLock.
                        const int depth = static_cast<int>(random() % 3);
                        for (int level = 0; level < depth; ++level)
                        {
                            if (level % 2 == 0)
                            {
                                lock.Lock();
                            }
                            else if (!lock.TryLock())
                            {
                                ++violations; // the owner's TryLock must succeed
                            }
                        }
                        ++counter;
                        ++expected;
                        if (random() % 8 == 0)
                        {
                            std::this_thread::yield();
                        }
                        for (int level = 0; level < depth; ++level)
                        {
                            lock.Unlock();
                        }
                        // Must come before the last Unlock; otherwise the next owner could still
                        // see this holder and report a false violation.
                        holders.fetch_sub(1);
                        lock.Unlock();
                    }
                });
        }
        for (auto& thread : threads)
        {
            thread.join();
        }
        EXPECT_EQ(violations.load(), 0) << "spin count " << spinCount;
        EXPECT_EQ(counter, expected.load()) << "spin count " << spinCount;
        EXPECT_TRUE(lock.TryLock()) << "the lock ends free";
        lock.Unlock();
    }
}

// The thread that is handed the lock may destroy it at once: the Unlock that woke it must not
// touch the lock or its event afterwards (the address and thread sanitizers watch this).
TEST(CommonLockEx, AWaiterMayDestroyTheLockAsSoonAsItHoldsIt)
{
    for (int round = 0; round < 200; ++round)
    {
        auto* lock = new CommonLockEx(true, 0);
        lock->Lock();
        std::atomic<bool> started{false};
        std::thread waiter(
            [&]
            {
                started = true;
                lock->Lock();
                lock->Unlock();
                delete lock;
            });
        while (!started.load())
        {
            std::this_thread::yield();
        }
        // The delay cycles through 0, 50, 100 and 150 microseconds, so that the Unlock meets the
        // waiter at different points on its way into Lock.
        std::this_thread::sleep_for(std::chrono::microseconds(round % 4 * 50));
        // From here on the waiter may have deleted the lock, so only the thread is touched.
        lock->Unlock();
        waiter.join();
    }
}

TEST(CommonLockGuard, NullLockThrowsTheMissingObjectCode)
{
    try
    {
        CommonLockGuard guard(nullptr);
        FAIL() << "no throw";
    }
    catch (long code)
    {
        // The handler has to name long exactly, since a catch clause does not convert between
        // integer types.
        EXPECT_EQ(code, static_cast<long>(0x80000003u));
    }
}

TEST(CommonLockGuard, ReleasesOnlyALockItTook)
{
    CommonLockEx lock(true, 4000);
    {
        CommonLockGuard guard(&lock);
        EXPECT_FALSE(guard.IsLocked());
        EXPECT_TRUE(guard.TryLock());
        EXPECT_TRUE(guard.TryLock()); // once per guard: the end gives back one level
        EXPECT_FALSE(TryLockElsewhere(lock));
    }
    // A free lock shows that the second TryLock added no level: the guard's single release would
    // otherwise have left one held.
    EXPECT_TRUE(TryLockElsewhere(lock));

    // Held by another thread: the guard fails, and its end leaves that thread's hold alone.
    std::atomic<int> stage{0};
    std::thread holder(
        [&]
        {
            // Stage 1 tells the main thread that the lock is held; stage 2 tells this thread to
            // let go.
            lock.Lock();
            stage = 1;
            while (stage.load() != 2)
            {
                std::this_thread::yield();
            }
            lock.Unlock();
        });
    while (stage.load() != 1)
    {
        std::this_thread::yield();
    }
    {
        CommonLockGuard guard(&lock);
        EXPECT_FALSE(guard.TryLock());
    }
    EXPECT_FALSE(TryLockElsewhere(lock));
    stage = 2;
    holder.join();
    EXPECT_TRUE(TryLockElsewhere(lock));
}
