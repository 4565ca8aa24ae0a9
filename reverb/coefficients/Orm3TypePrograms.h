// Reverb type programs of the coefficient module: the constants of the reverb network per type and the
// broken-line curves that map the user-level colour settings onto the curve slots.
// All tables here are constant; nothing in this file has state. Safe on any thread.
#pragma once

#include <cstdint>

namespace Orm3Module
{

inline constexpr int kTypeCount = 14;
inline constexpr int kSlotCount = 25;
inline constexpr int kLineCount = 26;
inline constexpr int kDelayCount = 28;
inline constexpr int kCurvePointCount = 8;
inline constexpr std::uint8_t kCurveListEnd = 255;
inline constexpr std::uint8_t kNoCondition = 255;

// Sum of the line sizes of each of the two delay-memory groups (samples at 44.1 kHz).
inline constexpr int kLineGroupSize = 32699;

// Line indices (field "line sizes" of a type record).
enum Line : int
{
    kLineAP4Left, kLineAP5Left, kLineAP6Left, kLineAP7Left, kLineAP8Left, kLineAP9Left, kLineDelay3Left,
    kLineDelay4Left, kLineAP4Right, kLineAP5Right, kLineAP6Right, kLineAP7Right, kLineAP8Right, kLineAP9Right,
    kLineDelay3Right, kLineDelay4Right, kLineAP1Left, kLineAP2Left, kLineAP3Left, kLineDelay1Left,
    kLineDelay2Left, kLineAP1Right, kLineAP2Right, kLineAP3Right, kLineDelay1Right, kLineDelay2Right
};

// Delay indices (field "delays" of a type record).
enum Delay : int
{
    kDelayAP1Left, kDelayAP2Left, kDelayAP3Left, kDelayDelay1LeftA, kDelayDelay1LeftB, kDelayDelay2Left,
    kDelayAP1Right, kDelayAP2Right, kDelayAP3Right, kDelayDelay1RightA, kDelayDelay1RightB, kDelayDelay2Right,
    kDelayAP4Left, kDelayAP5Left, kDelayAP6Left, kDelayAP7Left, kDelayAP8Left, kDelayAP9Left, kDelayDelay3Left,
    kDelayDelay4Left, kDelayAP4Right, kDelayAP5Right, kDelayAP6Right, kDelayAP7Right, kDelayAP8Right,
    kDelayAP9Right, kDelayDelay3Right, kDelayDelay4Right
};

// The line that carries each delay (both taps of Delay1 share one line).
inline constexpr int kLineOfDelay[kDelayCount] = {
    kLineAP1Left,   kLineAP2Left,   kLineAP3Left,    kLineDelay1Left,  kLineDelay1Left,  kLineDelay2Left,
    kLineAP1Right,  kLineAP2Right,  kLineAP3Right,   kLineDelay1Right, kLineDelay1Right, kLineDelay2Right,
    kLineAP4Left,   kLineAP5Left,   kLineAP6Left,    kLineAP7Left,     kLineAP8Left,     kLineAP9Left,
    kLineDelay3Left, kLineDelay4Left, kLineAP4Right, kLineAP5Right,    kLineAP6Right,    kLineAP7Right,
    kLineAP8Right,  kLineAP9Right,  kLineDelay3Right, kLineDelay4Right};

// Order of the lines in the two address groups; each group starts at address 0.
inline constexpr int kLineGroupA[15] = {kLineAP2Left,  kLineAP3Left,   kLineDelay1Left, kLineDelay2Left,
                                        kLineAP4Left,  kLineAP5Left,   kLineAP1Right,   kLineAP2Right,
                                        kLineAP3Right, kLineDelay1Right, kLineDelay2Right, kLineAP4Right,
                                        kLineAP5Right, kLineDelay4Left, kLineDelay4Right};
inline constexpr int kLineGroupB[11] = {kLineAP1Left,  kLineAP6Left,  kLineAP7Left,  kLineAP8Left,
                                        kLineAP9Left,  kLineDelay3Left, kLineAP6Right, kLineAP7Right,
                                        kLineAP8Right, kLineAP9Right, kLineDelay3Right};

// Modulation settings (field "modulation" of a type record).
enum Modulation : int
{
    kMod4Rate, kMod4Depth, kMod4StartPhase, kMod3Rate, kMod3Depth, kMod3StartPhase
};

// Decay-filter settings, in field order: defaults of slots 12, 13, 14, 16, 17, 18 and 15.
inline constexpr int kDecayFilterSlots[7] = {12, 13, 14, 16, 17, 18, 15};

struct Orm3TypeRecord
{
    std::int32_t preDelay;       // 0 in the types; the work record keeps parameter 6 here (ms)
    double mixGains[10];         // left early 1, 2, 4, left tail 7, 8, right early 1, 2, 4, right tail 7, 8
    double crossGains[8];        // LRT3_1, LRT5, LRT3_2, LRT6, RRT3_1, RRT5, RRT3_2, RRT6
    double hiCutBaseHz;          // default of slot 9; becomes the hi-cut frequency in the work record
    double hiCutShelfDb;         // shelf attenuation
    double allpassGainsLeft[9];  // stages 1 to 9
    double allpassGainsRight[9];
    double lp2LeftHz;
    double lp2RightHz;
    double shl1Hz;
    double shl1GainDb;
    std::int32_t shl1Slope;
    double eq1Hz;
    double eq1GainDb;
    double eq1Width;
    double decaySeconds;
    double decayFilter[7];              // see kDecayFilterSlots
    std::int32_t lineSizes[kLineCount]; // samples at 44.1 kHz, see Line
    std::int32_t delays[kDelayCount];   // samples at 44.1 kHz, see Delay
    std::int32_t modulation[6];         // see Modulation
};

struct Orm3CurvePoint
{
    double x;
    double y;
};

using Orm3CurveFunction = double (*)(const Orm3CurvePoint* points, double x);

struct Orm3CurveRecord
{
    std::uint8_t source;         // parameter index; kCurveListEnd ends the list
    std::uint8_t destination;    // curve slot 0 to 24
    std::uint8_t conditionParam; // kNoCondition, or the parameter that must equal conditionValue
    std::uint8_t conditionValue;
    Orm3CurveFunction function;
    const Orm3CurvePoint* points; // kCurvePointCount points
};

struct Orm3TypeProgram
{
    const char* name;
    const Orm3TypeRecord* record;
    const Orm3CurveRecord* curves; // ends with a record whose source is kCurveListEnd
};

// The 14 type programs, indexed by parameter 16 ("revType").
extern const Orm3TypeProgram g_TypePrograms[kTypeCount];

// Broken-line curve through rising x points. At or below the first point: its y; at or beyond the
// last rising point: that point's y. Never reads past kCurvePointCount points.
double InterpolateCurve(const Orm3CurvePoint* points, double x);

// For every record of the list (until kCurveListEnd) whose source is `source` and whose condition holds
// on `parameters` (17 values): slots[destination] = function(points, x).
void ApplyCurves(double* slots, const std::int32_t* parameters, const Orm3CurveRecord* records, int source,
                 double x);

} // namespace Orm3Module
