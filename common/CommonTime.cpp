/*
 * Combines a date clock with an up-time counter to give dates in microseconds, and adds sleep,
 * rounding and decibel helpers. SetToNow goes through one CommonDateClock shared by all
 * CommonDateTime objects; its Now synchronises on first use, then derives the date from the up
 * time passed since a reference second, and synchronises again when the date clock disagrees.
 * Write and Read keep the value in a fixed byte order. The timing and maths functions hold no
 * state.
 */
#include "common/CommonTime.h"

#include "common/CommonStream.h"
#include "platform/os/PlatformClock.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>

namespace
{

int64_t SystemDateMicroseconds()
{
    return platform::os::LocalDateMicroseconds();
}

double SystemUpTimeMicroseconds()
{
    return CommonTiming::UpTimeMicroseconds();
}

// Rounds towards minus infinity where the / operator rounds towards zero, so the microseconds left
// over are never negative: -1 by 1000000 gives -1, not 0. The divisor must be positive.
int64_t FloorDivide(int64_t value, int64_t divisor)
{
    const int64_t quotient = value / divisor;
    return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

constexpr double kTicksPerMillisecond = 0.06015;
// Both constants express the same 60.15 ticks a second and must change together.
constexpr double kNanosecondsPerTick = 1.0e9 / 60.15;

} // namespace

// ---- CommonDateClock

void CommonDateClock::Synchronise()
{
    m_synchronised = true;
    const double upTime = m_upTime();
    const int64_t date = m_date();
    m_referenceSeconds = FloorDivide(date, 1000000);
    // Moves the up-time reading back to the start of the current second. With date 5250000 and up
    // time 900000, the reference is second 5 at up time 650000.
    m_referenceUpTime = upTime - static_cast<double>(date - m_referenceSeconds * 1000000);
}

int64_t CommonDateClock::Now()
{
    if (!m_synchronised)
    {
        Synchronise();
    }
    const double upTime = m_upTime();
    const int64_t clockSeconds = FloorDivide(m_date(), 1000000);
    // With that reference and up time 1900000, elapsed is 1250000 and estimate 6.25, which gives
    // the date 6250000.
    const double elapsed = upTime - m_referenceUpTime;
    const double estimate = elapsed * 0.000001 + static_cast<double>(m_referenceSeconds);
    // clockSeconds has no fraction, so even clocks in step differ by up to a second here. A clock
    // correction within the tolerance does not show in the result, which keeps following the up
    // time.
    if (std::fabs(estimate - static_cast<double>(clockSeconds)) <= 4.0)
    {
        // The reference lies at the start of a second, so the remainder of elapsed is the offset
        // within the current one.
        const double subSecond = std::floor(std::fmod(elapsed, 1000000.0) + 0.5);
        return static_cast<int64_t>(std::trunc(estimate)) * 1000000 + static_cast<int64_t>(subSecond);
    }
    Synchronise();
    return clockSeconds * 1000000;
}

// ---- CommonDateTime

CommonDateTime::CommonDateTime(int32_t initNow)
{
    if (initNow == 1)
    {
        SetToNow();
    }
}

void CommonDateTime::SetToNow()
{
    static std::mutex s_mutex;
    // One clock for all objects, built on the first call; the lock is needed because Now may
    // change its reference.
    static CommonDateClock s_clock(SystemDateMicroseconds, SystemUpTimeMicroseconds);
    std::lock_guard<std::mutex> guard(s_mutex);
    m_value = s_clock.Now();
}

void CommonDateTime::Write(IUnknown* stream) const
{
    unsigned char bytes[8];
    // Shifting an unsigned copy gives the same byte order on any host and keeps the bits of
    // negative values: 0x0102 is written as 02 01 and six zeros.
    const uint64_t value = static_cast<uint64_t>(m_value);
    for (int i = 0; i < 8; ++i)
    {
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    }
    CommonStreamWrapper(stream).Write(bytes, sizeof bytes);
}

void CommonDateTime::Read(IUnknown* stream)
{
    unsigned char bytes[8];
    uint32_t done = 0;
    CommonStreamWrapper(stream).Read(bytes, sizeof bytes, &done);
    // Checked before m_value is assigned, so a short read leaves the old date.
    if (done != sizeof bytes)
    {
        CommonThrow(kCommonErrEndOfStream);
    }
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
    {
        value = value << 8 | bytes[i];
    }
    m_value = static_cast<int64_t>(value);
}

// ---- CommonTiming

uint64_t CommonTiming::UpTime()
{
    return platform::os::UpTimeNanoseconds();
}

double CommonTiming::AbsoluteToMicroseconds(uint64_t absolute)
{
    return static_cast<double>(absolute) * 0.001;
}

double CommonTiming::UpTimeMicroseconds()
{
    return AbsoluteToMicroseconds(UpTime());
}

// Truncation keeps the requested sleep from exceeding the argument: 100 ms is 6.015 ticks, so 6,
// or about 99.75 ms.
int32_t CommonTiming::DelayTicksForMilliseconds(double milliseconds)
{
    const double ticks = std::trunc(milliseconds * kTicksPerMillisecond);
    if (!(ticks > 0.0))
    {
        return 0; // NaN, negative, or below one tick
    }
    // Tested before the cast, because converting a double outside the int32_t range is undefined.
    if (ticks >= static_cast<double>(std::numeric_limits<int32_t>::max()))
    {
        return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(ticks);
}

void CommonTiming::DelayMilliseconds(double milliseconds)
{
    const int32_t ticks = DelayTicksForMilliseconds(milliseconds);
    platform::os::SleepNanoseconds(static_cast<uint64_t>(static_cast<double>(ticks) * kNanosecondsPerTick));
}

// ---- CommonMath

int32_t CommonMath::RoundToInt(float x)
{
    // In single precision the sum could round up: 0.49999997 + 0.5 would become 1, while here it
    // stays below 1 and gives 0.
    const double rounded = std::floor(static_cast<double>(x) + 0.5);
    // NaN would fail both comparisons below and reach the cast.
    if (std::isnan(rounded))
    {
        return 0;
    }
    if (rounded >= static_cast<double>(std::numeric_limits<int32_t>::max()))
    {
        return std::numeric_limits<int32_t>::max();
    }
    if (rounded <= static_cast<double>(std::numeric_limits<int32_t>::min()))
    {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(rounded);
}

// Splits x into a power of two and a mantissa from 1 to below 2, and adds their decibels. For
// 0.75, which is 1.5 x 2^-1, exponent is -1, index 128 and fraction 0: -6.0206 + 3.5218 = -2.4988.
float CommonMath::LinearToDecibel(float x)
{
    int32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    // 0x33897060 is the float 6.4e-8; read as signed, every negative value lies below it too.
    if (bits < 0x33897060)
    {
        // The smallest value that passes the test gives about -143.9, so the floor joins on
        // closely. Denormals, which lack the implied leading 1 that the split relies on, end here
        // too.
        return -144.0f;
    }
    const uint32_t b = static_cast<uint32_t>(bits);
    const int32_t exponent = static_cast<int32_t>((b >> 23) & 0xFFu) - 127;
    // The top eight mantissa bits choose the table step; index + 1 is at most 256, which is why
    // the table has 257 entries.
    const uint32_t index = (b >> 15) & 0xFFu;
    const uint32_t fraction = b & 0x7FFFu;
    // The low mantissa bits scale by 1/32767, not 1/32768: the meter readings are calibrated so.
    const float kLog10Of2 = 0.30103f;
    const float kFractionScale = 1.0f / 32767.0f;
    return static_cast<float>(exponent) * kLog10Of2 * 20.0f + kDecibelTable[index] +
           static_cast<float>(fraction) * kFractionScale * (kDecibelTable[index + 1] - kDecibelTable[index]);
}

// 20 x log10(1 + i/256) for i = 0..256, computed in double precision and rounded to single.
const float CommonMath::kDecibelTable[257] = {
    0.0f,         0.0338631608f, 0.0675948113f, 0.101195976f, 0.13466765f,  0.168010846f, 0.201226518f,
    0.234315664f, 0.267279238f,  0.300118178f,  0.332833439f, 0.365425915f, 0.397896588f, 0.430246294f,
    0.462475985f, 0.494586498f,  0.526578784f,  0.558453619f, 0.590211928f, 0.621854544f, 0.653382361f,
    0.684796095f, 0.71609664f,   0.74728477f,   0.77836132f,  0.809327066f, 0.840182841f, 0.87092942f,
    0.901567519f, 0.932097912f,  0.962521374f,  0.992838621f, 1.02305043f,  1.05315757f,  1.08316064f,
    1.11306047f,  1.14285767f,   1.17255306f,   1.20214725f,  1.23164105f,  1.26103497f,  1.29032969f,
    1.31952596f,  1.34862447f,   1.37762582f,   1.40653062f,  1.43533957f,  1.46405327f,  1.49267232f,
    1.52119744f,  1.54962921f,   1.57796824f,   1.606215f,    1.63437033f,  1.66243458f,  1.69040847f,
    1.71829259f,  1.74608743f,   1.7737937f,    1.80141175f,  1.8289423f,   1.85638595f,  1.88374305f,
    1.91101432f,  1.93820024f,   1.96530139f,   1.99231815f,  2.01925111f,  2.04610085f,  2.07286787f,
    2.09955263f,  2.12615585f,   2.15267754f,   2.17911863f,  2.20547938f,  2.2317605f,   2.25796247f,
    2.28408527f,  2.31013012f,   2.33609676f,   2.36198616f,  2.38779879f,  2.41353464f,  2.43919468f,
    2.46477914f,  2.49028826f,   2.51572275f,   2.5410831f,   2.56636953f,  2.59158254f,  2.61672258f,
    2.64179015f,  2.66678548f,   2.69170928f,   2.71656156f,  2.74134302f,  2.76605392f,  2.79069471f,
    2.81526589f,  2.83976769f,   2.86420059f,   2.88856506f,  2.91286111f,  2.93708968f,  2.96125078f,
    2.98534465f,  3.009372f,     3.0333333f,    3.05722833f,  3.08105803f,  3.1048224f,   3.12852192f,
    3.15215707f,  3.17572808f,   3.1992352f,    3.2226789f,   3.24605942f,  3.26937723f,  3.29263282f,
    3.31582594f,  3.33895755f,   3.36202765f,   3.38503671f,  3.40798497f,  3.43087268f,  3.4537003f,
    3.47646785f,  3.49917626f,   3.52182508f,   3.54441524f,  3.56694674f,  3.58942008f,  3.61183524f,
    3.63419271f,  3.65649295f,   3.67873573f,   3.70092201f,  3.72305179f,  3.74512506f,  3.76714253f,
    3.78910446f,  3.81101084f,   3.83286214f,   3.8546586f,   3.87640047f,  3.89808822f,  3.91972184f,
    3.94130158f,  3.96282792f,   3.98430109f,   4.00572157f,  4.02708864f,  4.04840374f,  4.06966686f,
    4.09087801f,  4.11203718f,   4.13314486f,   4.15420151f,  4.17520761f,  4.1961627f,   4.21706724f,
    4.23792171f,  4.25872612f,   4.27948093f,   4.30018663f,  4.32084274f,  4.34144974f,  4.36200809f,
    4.38251781f,  4.40297937f,   4.42339277f,   4.44375801f,  4.46407604f,  4.48434639f,  4.50457001f,
    4.52474594f,  4.54487562f,   4.56495857f,   4.58499527f,  4.60498571f,  4.62493038f,  4.64482927f,
    4.66468287f,  4.68449116f,   4.70425415f,   4.72397232f,  4.74364614f,  4.76327515f,  4.78286028f,
    4.80240107f,  4.82189798f,   4.84135103f,   4.86076117f,  4.88012743f,  4.89945078f,  4.91873169f,
    4.93796921f,  4.95716476f,   4.97631788f,   4.99542856f,  5.01449776f,  5.03352451f,  5.05251026f,
    5.07145452f,  5.0903573f,    5.10921907f,   5.12804031f,  5.14682055f,  5.16556025f,  5.18425989f,
    5.20291901f,  5.22153807f,   5.24011755f,   5.25865746f,  5.27715778f,  5.29561901f,  5.31404066f,
    5.33242369f,  5.35076761f,   5.36907291f,   5.38733959f,  5.40556812f,  5.42375851f,  5.44191074f,
    5.46002531f,  5.47810221f,   5.49614143f,   5.51414347f,  5.53210783f,  5.55003548f,  5.56792593f,
    5.58578014f,  5.60359716f,   5.62137794f,   5.63912249f,  5.65683031f,  5.67450285f,  5.69213915f,
    5.70973969f,  5.72730446f,   5.74483442f,   5.76232862f,  5.77978754f,  5.79721165f,  5.81460094f,
    5.83195543f,  5.84927511f,   5.86656046f,   5.88381147f,  5.90102816f,  5.91821098f,  5.93535995f,
    5.95247507f,  5.96955633f,   5.98660421f,   6.00361872f,  6.02059984f,
};
