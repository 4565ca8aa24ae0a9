#pragma once
// A sticky auto-reset event: Set raises a flag that persists until one waiter consumes it, so a
// Set made while nobody waits is never lost; each wait that succeeds clears the flag again and
// releases exactly one waiter. Any thread may call any operation; waits block the caller. Once a
// wait has returned, the Set that released it no longer touches the event, so the waiter may
// destroy it.

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace platform::os
{

class Event
{
public:
    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // Raises the flag and wakes one waiter (if any).
    void Set();
    // Waits until the flag is raised, then clears it.
    void Wait();
    // As Wait, but gives up after the time-out; true when the flag was consumed.
    bool WaitFor(uint64_t timeoutNanoseconds);
    // Consumes the flag when it is raised, without waiting; true when it was.
    bool TryWait();

private:
    std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_signalled = false;
};

} // namespace platform::os
