#include "platform/os/PlatformClock.h"

#include <gtest/gtest.h>

#include <ctime>

using namespace platform::os;

// The bounds come from the same clock the date reads: time() may take a coarse clock that lags
// it by a tick, so just after a second boundary it would still show the second before.
time_t RealTimeSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec;
}

TEST(PlatformClock, DateCountsLocalMicrosecondsFrom1904)
{
    const time_t before = RealTimeSeconds();
    const int64_t date = LocalDateMicroseconds();
    const time_t after = RealTimeSeconds();
    tm local{};
    localtime_r(&before, &local);
    const int64_t seconds = date / 1000000 - local.tm_gmtoff - kSecondsFrom1904To1970;
    EXPECT_GE(seconds, static_cast<int64_t>(before));
    EXPECT_LE(seconds, static_cast<int64_t>(after));
    // 1 January 1970 lies 66 years (17 of them leap years) after 1 January 1904.
    EXPECT_EQ(kSecondsFrom1904To1970, (66 * 365 + 17) * 86400LL);
}

TEST(PlatformClock, UpTimeNeverGoesBackAndSleepWaitsAtLeastItsTime)
{
    const uint64_t start = UpTimeNanoseconds();
    SleepNanoseconds(2000000);
    const uint64_t end = UpTimeNanoseconds();
    EXPECT_GE(end - start, 2000000u);
    EXPECT_GE(UpTimeMilliseconds(), start / 1000000);
    SleepNanoseconds(0);
}
