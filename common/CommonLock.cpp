#include "common/CommonLock.h"

#include "platform/os/PlatformAtomic.h"
#include "platform/os/PlatformThread.h"

using platform::os::CompareAndSwap;
using platform::os::CurrentThreadId;
using platform::os::DecrementAtomic;
using platform::os::IncrementAtomic;

bool CommonLockEx::IsSingleProcessor()
{
    static const bool s_singleProcessor = platform::os::ProcessorCount() == 1;
    return s_singleProcessor;
}

CommonLockEx::CommonLockEx(bool enabled, uint32_t spinCount)
    : CommonLockEx(enabled, spinCount, IsSingleProcessor())
{
}

CommonLockEx::CommonLockEx(bool enabled, uint32_t spinCount, bool singleProcessor)
    : m_enabled(enabled), m_spinCount(singleProcessor ? 0 : spinCount)
{
}

void CommonLockEx::Take(uint32_t caller)
{
    m_owner.store(caller, std::memory_order_relaxed);
    m_recursion = 1;
}

bool CommonLockEx::TryLock()
{
    if (!m_enabled)
    {
        return true;
    }
    const uint32_t caller = CurrentThreadId();
    for (uint64_t attempt = 0; attempt <= m_spinCount; ++attempt)
    {
        if (CompareAndSwap(0, 1, m_lockCount))
        {
            Take(caller);
            return true;
        }
        if (m_owner.load(std::memory_order_relaxed) == caller)
        {
            IncrementAtomic(m_lockCount);
            ++m_recursion;
            return true;
        }
    }
    return false;
}

void CommonLockEx::Lock()
{
    if (TryLock())
    {
        return;
    }
    const uint32_t caller = CurrentThreadId();
    // Register as a waiter; this increment becomes the caller's hold once it takes the lock.
    if (IncrementAtomic(m_lockCount) == 0)
    {
        Take(caller); // the holder left meanwhile
        return;
    }
    if (m_owner.load(std::memory_order_relaxed) == caller)
    {
        ++m_recursion;
        return;
    }
    // Each Unlock that leaves holds behind sets the event once, and the flag persists until one
    // waiter consumes it, so a hand-over made before this thread waits is not lost.
    m_event.Wait();
    Take(caller);
}

void CommonLockEx::Unlock()
{
    if (!m_enabled)
    {
        return;
    }
    if (--m_recursion > 0)
    {
        DecrementAtomic(m_lockCount);
        return;
    }
    m_owner.store(0, std::memory_order_relaxed);
    if (DecrementAtomic(m_lockCount) - 1 > 0)
    {
        m_event.Set();
    }
}

CommonLockGuard::CommonLockGuard(CommonLockEx* lock) : m_lock(lock)
{
    if (lock == nullptr)
    {
        throw static_cast<long>(0x80000003u);
    }
}

CommonLockGuard::~CommonLockGuard()
{
    if (m_locked)
    {
        m_lock->Unlock();
    }
}

bool CommonLockGuard::TryLock()
{
    if (!m_locked)
    {
        m_locked = m_lock->TryLock();
    }
    return m_locked;
}
