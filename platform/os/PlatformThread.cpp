/*
 * Asks the system for its processor count and numbers threads on demand.
 */
#include "platform/os/PlatformThread.h"

#include <atomic>
#include <unistd.h>

namespace platform::os
{

uint32_t ProcessorCount()
{
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count < 1 ? 1u : static_cast<uint32_t>(count);
}

uint32_t CurrentThreadId()
{
    static std::atomic<uint32_t> s_lastId{0};
    // Runs once per thread, at its first call; adding 1 skips 0.
    thread_local const uint32_t t_id = s_lastId.fetch_add(1, std::memory_order_relaxed) + 1;
    return t_id;
}

} // namespace platform::os
