#pragma once
// 32-bit atomic counter operations. Each returns the value the counter held before the change,
// as multiprocessing counters traditionally do. Any thread; lock-free.

#include <atomic>
#include <cstdint>

namespace platform::os
{

inline int32_t IncrementAtomic(std::atomic<int32_t>& counter)
{
    return counter.fetch_add(1, std::memory_order_acq_rel);
}

inline int32_t DecrementAtomic(std::atomic<int32_t>& counter)
{
    return counter.fetch_sub(1, std::memory_order_acq_rel);
}

// Sets the counter to newValue when it holds oldValue; true when it did.
inline bool CompareAndSwap(int32_t oldValue, int32_t newValue, std::atomic<int32_t>& counter)
{
    return counter.compare_exchange_strong(oldValue, newValue, std::memory_order_acq_rel,
                                           std::memory_order_acquire);
}

} // namespace platform::os
