/*
 * Checks the refined date clock, the stored date, delay ticks, rounding and the decibel
 * conversion. CommonDateClock receives its two time sources as functions, so the tests pass fakes
 * that read two globals and decide how the date and the up time move. The date and timing tests
 * further down use the real clocks and therefore check only bounds. The numeric functions are run
 * through tables that include NaN, infinities and values beyond the integer range.
 */
#include "common/CommonTime.h"
#include "common/CommonMemStream.h"
#include "platform/os/PlatformClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

// Clocks the test moves by hand.
int64_t g_dateMicroseconds = 0;
// Both values outlive a test, so each clock test sets them before it creates its clock.
double g_upTimeMicroseconds = 0.0;

int64_t FakeDate()
{
    return g_dateMicroseconds;
}

double FakeUpTime()
{
    return g_upTimeMicroseconds;
}

// Moves both clocks together, as passing time does. A test simulates a changed system date by
// altering the date alone.
void Advance(double microseconds)
{
    g_dateMicroseconds += static_cast<int64_t>(microseconds);
    g_upTimeMicroseconds += microseconds;
}

} // namespace

TEST(CommonDateClock, RefinesTheClockWithTheUpTime)
{
    g_dateMicroseconds = 3'000'000'000LL * 1000000 + 250000; // a quarter second into a second
    g_upTimeMicroseconds = 5'000'000.0;
    CommonDateClock clock(FakeDate, FakeUpTime);
    const int64_t first = clock.Now();
    // The first reading keeps the quarter second and becomes the base for the later differences.
    EXPECT_EQ(first, g_dateMicroseconds);
    Advance(1000);
    EXPECT_EQ(clock.Now() - first, 1000) << "1 ms later";
    Advance(2'500'123);
    EXPECT_EQ(clock.Now() - first, 2'501'123);
}

TEST(CommonDateClock, TakesOverAClockThatJumpedMoreThanFourSeconds)
{
    g_dateMicroseconds = 3'000'000'000LL * 1000000;
    g_upTimeMicroseconds = 1'000.0;
    CommonDateClock clock(FakeDate, FakeUpTime);
    const int64_t start = clock.Now();

    // The date is now 3 s ahead of the estimate, which is tolerated, so only the 500 microseconds
    // of up time count.
    g_dateMicroseconds += 3'000'000; // within 4 s: the up-time estimate stays
    Advance(500);
    EXPECT_EQ(clock.Now(), start + 500);

    g_dateMicroseconds += 60'000'000 + 700'000; // set forward by a minute
    const int64_t jumped = clock.Now();
    // The date is 63,700,500 microseconds past the start, so the clock answers with 63,000,000.
    // The next call, 1000 microseconds later, gives the full 63,701,500.
    EXPECT_EQ(jumped, g_dateMicroseconds / 1000000 * 1000000) << "whole seconds of the clock";
    Advance(1000);
    EXPECT_EQ(clock.Now(), g_dateMicroseconds) << "synchronised again with the new clock";

    g_dateMicroseconds -= 3600LL * 1000000; // and back by an hour
    // A jump backwards is taken over in the same way.
    EXPECT_EQ(clock.Now(), g_dateMicroseconds / 1000000 * 1000000);
}

TEST(CommonDateTime, NowIsTheLocalDateSince1904)
{
    EXPECT_EQ(CommonDateTime().GetMicroseconds(), 0);
    // The argument 1 asks for the current date; 2 gives zero, like the default constructor.
    EXPECT_EQ(CommonDateTime(2).GetMicroseconds(), 0);
    const CommonDateTime now(1);
    const int64_t system = platform::os::LocalDateMicroseconds();
    // The two dates are read one after the other, so the test allows a gap instead of asking for
    // equality.
    EXPECT_LT(std::llabs(system - now.GetMicroseconds()), 5'000'000);
    CommonDateTime later(1);
    EXPECT_GE(later.GetMicroseconds(), now.GetMicroseconds());
    CommonDateTime copy = later;
    EXPECT_EQ(copy, later);
}

TEST(CommonDateTime, WritesAndReadsEightLittleEndianBytes)
{
    CommonMemStreamWrapper stream(true, 2048);
    CommonDateTime date;
    // All eight bytes differ, so any exchange of two bytes would be noticed.
    date.SetMicroseconds(0x0102030405060708LL);
    date.Write(stream.Get());
    const unsigned char expected[8] = {8, 7, 6, 5, 4, 3, 2, 1};
    ASSERT_EQ(stream->GetSize(), 8);
    EXPECT_EQ(std::memcmp(stream.GetBuffer(), expected, 8), 0);
    // The write left the position at 8. Reading back needs the rewind, and the second Read below
    // fails because it starts at the end again.
    stream->SetPosition(0);
    CommonDateTime back;
    back.Read(stream.Get());
    EXPECT_EQ(back, date);
    try
    {
        back.Read(stream.Get());
        FAIL() << "reading at the end must throw";
    }
    catch (CommonResult code)
    {
        EXPECT_EQ(static_cast<uint32_t>(code), 0x80000015u);
    }
}

TEST(CommonTiming, DelayTicksAreDefinedForEveryArgument)
{
    struct Case
    {
        double milliseconds;
        int32_t ticks;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A tick is a sixtieth of a second and fractions are dropped: 16 ms are 0.96 ticks and give 0,
    // 17 ms are 1.02 and give 1. NaN and negative delays give 0, and values that are too large
    // stop at INT32_MAX.
    for (const Case c : {Case{1000, 60}, Case{16, 0}, Case{17, 1}, Case{100, 6}, Case{0, 0}, Case{-5, 0},
                         Case{nan, 0}, Case{-inf, 0}, Case{inf, INT32_MAX}, Case{1e300, INT32_MAX}})
    {
        EXPECT_EQ(CommonTiming::DelayTicksForMilliseconds(c.milliseconds), c.ticks) << c.milliseconds;
    }
    // Both arguments mean zero ticks; the test only needs the calls to return.
    CommonTiming::DelayMilliseconds(nan);
    CommonTiming::DelayMilliseconds(-1);
    EXPECT_DOUBLE_EQ(CommonTiming::AbsoluteToMicroseconds(1500), 1.5);
    EXPECT_GT(CommonTiming::UpTimeMicroseconds(), 0.0);
}

TEST(CommonMath, RoundToIntRoundsHalvesUpAndSaturates)
{
    struct Case
    {
        float x;
        int32_t expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Halves go towards positive infinity, as in the floor of x + 0.5: -2.5 gives -2, while -2.6
    // gives -3. Values outside 32 bits are clamped, since converting them directly is undefined.
    for (const Case c : {Case{2.5f, 3}, Case{-2.5f, -2}, Case{2.4999f, 2}, Case{-2.6f, -3}, Case{0.0f, 0},
                         Case{-0.5f, 0}, Case{1e9f, 1000000000}, Case{nan, 0}, Case{inf, INT32_MAX},
                         Case{-inf, INT32_MIN}, Case{3e9f, INT32_MAX}, Case{-3e9f, INT32_MIN}})
    {
        EXPECT_EQ(CommonMath::RoundToInt(c.x), c.expected) << c.x;
    }
}

TEST(CommonMath, DecibelTableHoldsTwentyLogOfOnePlusIOver256)
{
    // The bound is inclusive, so the table needs 257 entries. The last one stands for the ratio 2,
    // about 6.02 dB.
    for (int i = 0; i <= 256; ++i)
    {
        EXPECT_FLOAT_EQ(CommonMath::kDecibelTable[i], static_cast<float>(20.0 * std::log10(1.0 + i / 256.0)))
            << i;
    }
}

TEST(CommonMath, LinearToDecibelMatchesTheLogarithm)
{
    struct Case
    {
        float x;
        float expected;
        float tolerance;
    };
    // Zero, negative and very small inputs end at the floor of -144. The logarithm of 6.3e-8 gives
    // about -144.01 and is cut, while 6.5e-8 gives about -143.74 and stays above the floor.
    for (const Case c : {Case{1.0f, 0.0f, 0.0f}, Case{2.0f, 6.0206f, 0.0f}, Case{0.5f, -6.0206f, 0.0f},
                         Case{1.5f, 3.5218f, 0.0001f}, Case{0.0f, -144.0f, 0.0f}, Case{-1.0f, -144.0f, 0.0f},
                         Case{6.3e-8f, -144.0f, 0.0f}, Case{-0.0f, -144.0f, 0.0f}})
    {
        // A tolerance of 0 marks the values that must match to float precision.
        if (c.tolerance == 0.0f)
        {
            EXPECT_FLOAT_EQ(CommonMath::LinearToDecibel(c.x), c.expected) << c.x;
        }
        else
        {
            EXPECT_NEAR(CommonMath::LinearToDecibel(c.x), c.expected, c.tolerance) << c.x;
        }
    }
    EXPECT_GT(CommonMath::LinearToDecibel(6.5e-8f), -144.0f);
    // Multiplying by a constant spreads some 1500 samples evenly over nine decades, so many fall
    // between the table entries.
    for (float x = 1e-7f; x < 100.0f; x *= 1.0137f)
    {
        EXPECT_NEAR(CommonMath::LinearToDecibel(x), 20.0f * std::log10(x), 0.01f) << x;
    }
}
