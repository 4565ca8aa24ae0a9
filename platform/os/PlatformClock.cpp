/*
 * Reads the system clocks afresh on each call and keeps no state. The millisecond clock is the
 * nanosecond clock divided down, so both count from the same origin.
 */
#include "platform/os/PlatformClock.h"

#include <cerrno>
#include <ctime>

namespace platform::os
{

int64_t LocalDateMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    time_t seconds = now.tv_sec;
    localtime_r(&seconds, &local);
    // At 0 UTC seconds with a local offset of 3600, this gives 2082848400.
    const int64_t localSeconds = static_cast<int64_t>(now.tv_sec) + local.tm_gmtoff + kSecondsFrom1904To1970;
    return localSeconds * 1000000 + now.tv_nsec / 1000;
}

uint64_t UpTimeNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

uint64_t UpTimeMilliseconds()
{
    return UpTimeNanoseconds() / 1000000u;
}

void SleepNanoseconds(uint64_t nanoseconds)
{
    // Without this, a zero request would still enter the kernel and could yield the processor.
    if (nanoseconds == 0)
    {
        return;
    }
    timespec request{};
    request.tv_sec = static_cast<time_t>(nanoseconds / 1000000000u);
    request.tv_nsec = static_cast<long>(nanoseconds % 1000000000u);
    // Resume after signals until the whole time has passed.
    while (nanosleep(&request, &request) != 0 && errno == EINTR)
    {
    }
}

} // namespace platform::os
