#pragma once
// Locks of the utility library.
//
// CommonLockEx is the recursive lock the system takes: an atomic hold counter, a short spin and a
// sticky auto-reset event for the waiters. Any thread may call TryLock, Lock and Unlock; every
// thread counts as one that may block, so Lock waits on the event until the lock is handed over.
// Never on the audio thread (the audio thread only reads flags that holders of the lock set).
//
// CommonLockGuard is a scope over a CommonLockEx that the caller tries: it unlocks at its end
// only a lock it took.
//
// CommonLock only owns a critical region for the lifetime of its object; it offers no enter or
// leave operation (it is a base of the file class).

#include "platform/os/PlatformEvent.h"

#include <atomic>
#include <cstdint>
#include <mutex>

class CommonLock
{
public:
    explicit CommonLock(int32_t value = 0) : m_value(value) {}
    CommonLock(const CommonLock&) = delete;
    CommonLock& operator=(const CommonLock&) = delete;
    virtual ~CommonLock() = default;

private:
    [[maybe_unused]] int32_t m_word = 0;
    [[maybe_unused]] int32_t m_value;
    std::mutex m_region;
};

class CommonLockEx
{
public:
    // A disabled lock never blocks and never counts. spinCount: the extra attempts TryLock makes
    // before it gives up; ignored (0) on a single-processor machine. Users pass (true, 4000).
    CommonLockEx(bool enabled, uint32_t spinCount);
    CommonLockEx(const CommonLockEx&) = delete;
    CommonLockEx& operator=(const CommonLockEx&) = delete;
    virtual ~CommonLockEx() = default;

    // Takes the lock without waiting (spin count + 1 attempts, no pause between them), or again
    // when the caller holds it already; false when another thread holds it.
    bool TryLock();
    // Takes the lock, waiting as long as necessary; the holder takes it again at once.
    void Lock();
    // Gives one level back; the last one wakes one waiter. Only by the holder, once per
    // successful Lock or TryLock.
    void Unlock();

    bool IsEnabled() const { return m_enabled; }
    uint32_t GetSpinCount() const { return m_spinCount; }

protected:
    // As the public constructor, with the machine's processor question answered by the caller.
    CommonLockEx(bool enabled, uint32_t spinCount, bool singleProcessor);

private:
    // Whether the machine has one processor; asked once per process.
    static bool IsSingleProcessor();
    void Take(uint32_t caller);

    const bool m_enabled;
    uint32_t m_spinCount;
    platform::os::Event m_event;
    // Holds: one per level of recursion of the owner, plus one per thread waiting or about to.
    std::atomic<int32_t> m_lockCount{0};
    // Thread id of the holder (platform::os::CurrentThreadId), 0 when free.
    std::atomic<uint32_t> m_owner{0};
    // Levels the owner holds; touched by the owner only.
    int32_t m_recursion = 0;
};

class CommonLockGuard
{
public:
    // Throws long 0x80000003 for a null lock. The lock is not taken yet: call TryLock.
    explicit CommonLockGuard(CommonLockEx* lock);
    ~CommonLockGuard();
    CommonLockGuard(const CommonLockGuard&) = delete;
    CommonLockGuard& operator=(const CommonLockGuard&) = delete;

    // Tries the lock once (the lock's own spin); true when the guard holds it. A guard that
    // holds it already answers true without taking it again.
    bool TryLock();
    bool IsLocked() const { return m_locked; }

private:
    CommonLockEx* m_lock;
    bool m_locked = false;
};
