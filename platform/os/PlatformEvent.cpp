#include "platform/os/PlatformEvent.h"

#include <chrono>

namespace platform::os
{

namespace
{
// Longest single wait; keeps the time-out within the clock's count.
constexpr uint64_t kLongestWaitNanoseconds = uint64_t{1} << 62;
} // namespace

void Event::Set()
{
    // Notify while holding the mutex: a woken waiter cannot return (and its owner destroy the
    // event) before this call has stopped touching the condition variable.
    std::lock_guard<std::mutex> guard(m_mutex);
    m_signalled = true;
    m_condition.notify_one();
}

void Event::Wait()
{
    std::unique_lock<std::mutex> guard(m_mutex);
    m_condition.wait(guard, [this] { return m_signalled; });
    m_signalled = false;
}

bool Event::WaitFor(uint64_t timeoutNanoseconds)
{
    const uint64_t bounded =
        timeoutNanoseconds < kLongestWaitNanoseconds ? timeoutNanoseconds : kLongestWaitNanoseconds;
    std::unique_lock<std::mutex> guard(m_mutex);
    if (!m_condition.wait_for(guard, std::chrono::nanoseconds(bounded), [this] { return m_signalled; }))
    {
        return false;
    }
    m_signalled = false;
    return true;
}

bool Event::TryWait()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    const bool was = m_signalled;
    m_signalled = false;
    return was;
}

} // namespace platform::os
