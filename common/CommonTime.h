#pragma once
// Dates with microsecond resolution, up-time readings, a millisecond sleep, rounding and the fast
// linear-to-decibel conversion of the level meters.

#include "common/CommonResult.h"
#include "common/CommonUnknown.h"

#include <cstdint>

// Microseconds since midnight at the start of 1 January 1904, local time; 0 means no date.
class CommonDateTime
{
public:
    // initNow 1: the current date (SetToNow); any other value: 0.
    explicit CommonDateTime(int32_t initNow = 0);

    // The system clock's seconds, refined to microseconds with the up-time counter while the two
    // agree within 4 seconds; a clock that jumped further is taken over (whole seconds) and the
    // two are synchronised again. Main thread (serialised internally).
    void SetToNow();

    // The 8 bytes of the value, least significant first, through a stream wrapper made from the
    // object; stream failures (a short read included) are thrown as CommonResult.
    void Write(IUnknown* stream) const;
    void Read(IUnknown* stream);

    int64_t GetMicroseconds() const { return m_value; }
    void SetMicroseconds(int64_t value) { m_value = value; }

    friend bool operator==(const CommonDateTime&, const CommonDateTime&) = default;

private:
    int64_t m_value = 0;
};

// The synchronisation between a one-second date clock and a monotonic up-time counter behind
// CommonDateTime::SetToNow, over clock functions of its own (the library's instance uses the
// system's clocks). Not locked.
class CommonDateClock
{
public:
    using DateMicroseconds = int64_t (*)();  // local date, microseconds since 1904
    using UpTimeMicroseconds = double (*)(); // monotonic

    CommonDateClock(DateMicroseconds date, UpTimeMicroseconds upTime) : m_date(date), m_upTime(upTime) {}

    // The value SetToNow gives an instance.
    int64_t Now();

private:
    // Takes the moment the clock's second last changed as the reference: the clock has
    // microseconds, so nobody waits for the next second.
    void Synchronise();

    DateMicroseconds m_date;
    UpTimeMicroseconds m_upTime;
    bool m_synchronised = false;
    int64_t m_referenceSeconds = 0;
    double m_referenceUpTime = 0.0;
};

namespace CommonTiming
{

// The up-time counter in absolute units (nanoseconds of the monotonic clock).
uint64_t UpTime();
double AbsoluteToMicroseconds(uint64_t absolute);
double UpTimeMicroseconds();

// Ticks of 1/60.15 s that DelayMilliseconds sleeps: trunc(ms x 0.06015), 0 for NaN, negative and
// small values (16 ms or less), at most INT32_MAX for huge and infinite ones.
int32_t DelayTicksForMilliseconds(double milliseconds);
// Sleeps the calling thread for DelayTicksForMilliseconds(milliseconds) ticks.
void DelayMilliseconds(double milliseconds);

} // namespace CommonTiming

namespace CommonMath
{

// floor(x + 0.5) in double precision as a 32-bit integer: halves round up, also for negative
// values (-2.5 gives -2). NaN gives 0; values beyond the 32-bit range give its nearer end.
int32_t RoundToInt(float x);

// 20 x log10(x) in single precision by exponent arithmetic and one table interpolation, without
// a logarithm call; -144 for x below 6.4e-8, zero and negative values. Any thread, audio thread
// included.
float LinearToDecibel(float x);

// T[i] = 20 x log10(1 + i/256), i = 0..256.
extern const float kDecibelTable[257];

} // namespace CommonMath
