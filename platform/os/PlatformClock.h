#pragma once
// Clocks of the operating-system layer. All functions may be called from any thread;
// none of them blocks except SleepNanoseconds.

#include <cstdint>

namespace platform::os
{

// Seconds from midnight, 1 January 1904 to midnight, 1 January 1970.
inline constexpr int64_t kSecondsFrom1904To1970 = 2082844800;

// Wall-clock date: microseconds since midnight at the start of 1 January 1904, local time
// (CLOCK_REALTIME plus the current local offset from UTC plus the 1904 origin).
int64_t LocalDateMicroseconds();

// Monotonic up-time since an arbitrary origin (CLOCK_MONOTONIC), never going back.
uint64_t UpTimeNanoseconds();
uint64_t UpTimeMilliseconds();

// Sleeps the calling thread for at least the given time; 0 returns at once.
void SleepNanoseconds(uint64_t nanoseconds);

} // namespace platform::os
