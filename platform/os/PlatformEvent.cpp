#include "platform/os/PlatformEvent.h"

#include <chrono>

namespace platform::os
{

void Event::Set()
{
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_signalled = true;
    }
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
    std::unique_lock<std::mutex> guard(m_mutex);
    if (!m_condition.wait_for(guard, std::chrono::nanoseconds(timeoutNanoseconds),
                              [this] { return m_signalled; }))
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
