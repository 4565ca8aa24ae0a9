#include "reverb/coefficients/Orm3TypePrograms.h"

#include "reverb/coefficients/Orm3Module.h"
#include "reverb/coefficients/Orm3Numeric.h"

#include <array>

namespace Orm3Module
{
namespace
{

using Points = std::array<Orm3CurvePoint, kCurvePointCount>;
using Row = double[7];

// Seven rising points and the terminating point (0, 0).
constexpr Points MakePoints(const Row& x, const Row& y)
{
    Points p{};
    for (int i = 0; i < 7; ++i)
        p[i] = {x[i], y[i]};
    p[7] = {0.0, 0.0};
    return p;
}

// The x points of the curves, in the units of their source parameter: the colour settings
// (loColor, hiColor) -50 to 50, the hiFactor setting and the modulation settings (modRate,
// modDepth) -25 to 25. The decay curve has x points of its own, in seconds.
constexpr Row kColourX = {-50, -30, -20, 0, 20, 30, 50};
constexpr Row kFactorX = {-25, -20, -10, 0, 10, 20, 25};
constexpr Row kModX = {-25, -15, -10, 0, 10, 15, 25};

// Sources (parameters) and destinations (curve slots) of the 18 curve records, the same in
// every type; the slot's unit is the unit of the curve's y values.
struct CurveRoute
{
    std::uint8_t source;
    std::uint8_t destination;
};
constexpr CurveRoute kRoutes[18] = {
    {kHiColor, 9},   // 0: hi-cut base frequency, Hz
    {kHiColor, 10},  // 1: left low-pass 2 frequency, Hz
    {kHiColor, 11},  // 2: right low-pass 2 frequency, Hz
    {kLoColor, 12},  // 3: decay time factor F12 (x the decay time)
    {kLoColor, 13},  // 4: decay time factor F13
    {kHiColor, 14},  // 5: decay time factor F14
    {kHiColor, 15},  // 6: decay time factor F15
    {kLoColor, 16},  // 7: decay-filter crossover f16, Hz
    {kLoColor, 17},  // 8: decay-filter crossover f17, Hz
    {kHiColor, 18},  // 9: decay-filter crossover f18, Hz
    {kHiFactor, 0},  // 10: factor on the hi-cut frequency
    {kHiFactor, 1},  // 11: factor on the low-pass 2 frequencies
    {kDiffuse, 2},   // 12: diffusion factor
    {kDecay, 3},     // 13: diffusion factor by decay time (x in seconds)
    {kModRate, 21},  // 14: modulation rate of delay 3, in the type record's modulation units
    {kModRate, 22},  // 15: modulation rate of delay 4
    {kModDepth, 19}, // 16: modulation depth of delay 3, in the type record's modulation units
    {kModDepth, 20}, // 17: modulation depth of delay 4
};

using CurveSet = std::array<Points, 18>;
using CurveList = std::array<Orm3CurveRecord, 19>;

constexpr CurveList MakeCurveList(const CurveSet& set)
{
    CurveList list{};
    for (int i = 0; i < 18; ++i)
        list[i] = {kRoutes[i].source, kRoutes[i].destination, kNoCondition, 0,
                   &InterpolateCurve, set[i].data()};
    list[18] = {kCurveListEnd, 0, kNoCondition, 0, nullptr, nullptr};
    return list;
}

// y values of the 18 curves of one type, one row per curve in the order of kRoutes (whose
// comments give each row's slot and unit: rows 0-2 and 7-9 in Hz, rows 3-6 and 10-13
// factors, rows 14-17 modulation units); x points are the common ones except for the decay
// curve (13), whose x points (decayX) are decay times in seconds.
struct CurveYs
{
    Row y[18];
    Row decayX;
};

constexpr CurveSet MakeCurveSet(const CurveYs& c, const Row& factorX)
{
    CurveSet s{};
    for (int i = 0; i < 18; ++i)
    {
        const Row* x = &kColourX;
        if (i == 10 || i == 11)
            x = &factorX;
        else if (i == 13)
            x = &c.decayX;
        else if (i >= 14)
            x = &kModX;
        s[i] = MakePoints(*x, c.y[i]);
    }
    return s;
}

constexpr CurveYs kLive1Ys = {{{8000, 9000, 10000, 12000, 13000, 14000, 15000},
                               {8000, 9000, 9000, 10000, 12000, 14000, 18000},
                               {8000, 9000, 9000, 10000, 12000, 14000, 18000},
                               {0.2, 0.4, 0.4, 0.4, 0.8, 1, 2},
                               {0.2, 0.3, 0.425, 0.725, 1, 1.5, 2},
                               {0.1, 0.3, 0.45, 0.55, 0.95, 1.5, 2},
                               {0.2, 0.4, 0.5, 0.55, 1, 1.5, 2},
                               {700, 700, 700, 700, 700, 700, 700},
                               {2000, 2000, 2000, 2000, 2000, 2000, 2000},
                               {1100, 1500, 2000, 3000, 4000, 5000, 7000},
                               {0.1, 0.25, 0.66, 1, 1.3, 1.5, 2},
                               {0.33, 0.5, 0.75, 1, 1.33, 1.5, 2},
                               {0.75, 0.82, 0.9, 1, 1.14, 1.31, 1.5},
                               {1, 1, 1, 1, 1, 1, 1},
                               {2, 12, 18, 25, 32, 40, 48},
                               {2, 5, 7, 10, 15, 25, 35},
                               {2, 4, 8, 12, 15, 25, 50},
                               {1, 5, 10, 15, 18, 30, 60}},
                              {0.1, 0.21, 0.43, 1, 1.58, 2.5, 4}};

constexpr CurveYs kHallYs = {{{800, 1200, 1500, 1700, 2200, 2700, 3500},
                              {6000, 7000, 8000, 9000, 9000, 9000, 10000},
                              {6000, 7000, 8000, 9000, 9000, 9000, 10000},
                              {0.1, 0.4, 0.7, 0.9, 1.4, 1.5, 1.7},
                              {0.1, 0.5, 0.9, 1.1, 1.5, 1.7, 2},
                              {0.3, 0.4, 0.5, 0.5, 0.75, 0.95, 2},
                              {0.1, 0.2, 0.25, 0.1, 0.45, 0.8, 2},
                              {500, 250, 160, 100, 160, 250, 300},
                              {450, 350, 350, 450, 350, 350, 550},
                              {1000, 1700, 1900, 2000, 1900, 2500, 5000},
                              {0.5, 0.66, 0.75, 1, 2, 4, 12},
                              {0.5, 0.66, 0.75, 1, 1.33, 1.5, 2},
                              {0.75, 0.82, 0.9, 1, 1.14, 1.31, 1.5},
                              {1, 1, 1, 1, 1, 1, 1},
                              {2, 7, 9, 13, 17, 20, 48},
                              {2, 12, 15, 23, 29, 37, 50},
                              {2, 11, 15, 20, 25, 30, 100},
                              {1, 6, 8, 12, 16, 19, 80}},
                             {0.2, 0.43, 0.85, 2, 2.87, 4.13, 6}};

constexpr CurveYs kPlateYs = {{{3000, 4000, 5000, 6000, 7500, 9500, 11000},
                               {8000, 12000, 16000, 20000, 20000, 20000, 20000},
                               {8000, 12000, 16000, 20000, 20000, 20000, 20000},
                               {0.1, 0.2, 0.4, 0.6, 0.8, 1, 1.4},
                               {0.1, 0.2, 0.3, 0.425, 0.7, 0.9, 1.1},
                               {0.1, 0.4, 0.6, 0.8, 0.95, 1.3, 2},
                               {0.2, 0.4, 0.5, 0.7, 1, 1.3, 2},
                               {500, 300, 300, 300, 300, 300, 500},
                               {600, 400, 400, 400, 400, 400, 600},
                               {1100, 1500, 2000, 2200, 3500, 4500, 5500},
                               {0.5, 0.66, 0.75, 1, 2, 4, 3.5},
                               {0.5, 0.66, 0.75, 1, 1, 1, 1},
                               {0.75, 0.82, 0.9, 1, 1.14, 1.31, 1.5},
                               {1, 1, 1, 1, 1, 1, 1},
                               {1, 30, 40, 50, 60, 60, 70},
                               {2, 3, 5, 8, 12, 18, 100},
                               {2, 3, 5, 5, 8, 15, 70},
                               {1, 10, 15, 20, 25, 30, 50}},
                              {0.1, 0.27, 0.66, 2, 3.4, 5.79, 10}};

constexpr CurveSet kLive1Curves = MakeCurveSet(kLive1Ys, kFactorX);
constexpr CurveSet kHallCurves = MakeCurveSet(kHallYs, kFactorX);
constexpr CurveSet kPlateCurves = MakeCurveSet(kPlateYs, kFactorX);
// "Club" is "Live 1" with its two hiFactor curves on the colour x points.
constexpr CurveSet kClubCurves = MakeCurveSet(kLive1Ys, kColourX);

constexpr CurveList kLive1List = MakeCurveList(kLive1Curves);
constexpr CurveList kHallList = MakeCurveList(kHallCurves);
constexpr CurveList kPlateList = MakeCurveList(kPlateCurves);
constexpr CurveList kClubList = MakeCurveList(kClubCurves);

// Fields alike in all types; the ones that differ are left at zero.
constexpr Orm3TypeRecord CommonRecord()
{
    Orm3TypeRecord r{};
    r.preDelay = 0;
    r.hiCutBaseHz = 100;
    r.hiCutShelfDb = -20;
    r.shl1Hz = 150;
    r.shl1Slope = 9;
    r.eq1Hz = 3000;
    r.eq1GainDb = 0;
    r.eq1Width = 4;
    r.decaySeconds = 1;
    const double decayFilter[7] = {0.01, 1, 0.07, 20, 200, 4000, 1};
    for (int i = 0; i < 7; ++i)
        r.decayFilter[i] = decayFilter[i];
    return r;
}

struct TypeFields
{
    double mixGains[10];
    double crossGains[8];
    double allpassLeft[9];
    double allpassRight[9];
    double lp2Hz;
    double shl1GainDb;
    std::int32_t lineSizes[kLineCount];
    std::int32_t delays[kDelayCount];
    std::int32_t modulation[6];
};

constexpr Orm3TypeRecord MakeRecord(const TypeFields& f)
{
    Orm3TypeRecord r = CommonRecord();
    for (int i = 0; i < 10; ++i)
        r.mixGains[i] = f.mixGains[i];
    for (int i = 0; i < 8; ++i)
        r.crossGains[i] = f.crossGains[i];
    for (int i = 0; i < 9; ++i)
    {
        r.allpassGainsLeft[i] = f.allpassLeft[i];
        r.allpassGainsRight[i] = f.allpassRight[i];
    }
    r.lp2LeftHz = f.lp2Hz;
    r.lp2RightHz = f.lp2Hz;
    r.shl1GainDb = f.shl1GainDb;
    for (int i = 0; i < kLineCount; ++i)
        r.lineSizes[i] = f.lineSizes[i];
    for (int i = 0; i < kDelayCount; ++i)
        r.delays[i] = f.delays[i];
    for (int i = 0; i < 6; ++i)
        r.modulation[i] = f.modulation[i];
    return r;
}

constexpr Orm3TypeRecord kLive1 = MakeRecord({
    {-1, 0.630957, 0.446684, 1, -0.707946, 1, 0.630957, 0.446684, 1, -0.707946},
    {-0.702417, 0.669908, -0.707946, -0.950616, 0.702417, 0.669908, 0.707946, 0.950616},
    {-0.46, 0.5, 0.52, -0.56, 0.56, 0.56, 0.56, 0.56, 0.56},
    {0.46, -0.5, 0.52, 0.56, 0.56, 0.56, 0.56, 0.56, 0.56},
    10000,
    0,
    {196, 288,   582,   685, 306, 362,  14461, 6441, 198, 285, 508,  737, 366,
     271, 13746, 14455, 675, 914, 1203, 996,   1922, 723, 818, 1394, 944, 1922},
    {618, 838, 1103, 834, 913,  1764, 662, 750, 1279, 865, 855, 1764, 178,  263,
     533, 627, 279,  331, 4419, 1965, 180, 260, 465,  675, 334, 247,  4200, 4413},
    {10, 0, 0, 10, 0, 0},
});

constexpr Orm3TypeRecord kHall = MakeRecord({
    {0, 0.446684, 0.707946, 0.891251, 0.562341, 0, -0.562341, -1, 1, 0.630957},
    {-0.99219, 0.47698, 0.88247, 0.599798, 0.99219, 0.476661, 0.88247, -0.60256},
    {-0.414, 0.4, 0.39, -0.52, 0.52, -0.52, 0.52, 0.52, 0.52},
    {0.375, 0.4, -0.39, 0.52, -0.52, 0.52, -0.52, 0.52, 0.52},
    9000,
    -2,
    {572, 1204, 1203, 866, 626, 818,  15405, 12352, 870, 1442, 578,  1203, 962,
     585, 9730, 7553, 723, 962, 1203, 483,   1490,  866, 723,  1007, 482,  1490},
    {662,  882, 1103, 442, 353,  1367, 794, 662,  923, 45,   441, 1367, 524,  1104,
     1103, 794, 573,  750, 4190, 3969, 797, 1323, 529, 1103, 882, 536,  2646, 2426},
    {10, 0, 180, 10, 0, 180},
});

constexpr Orm3TypeRecord kPlate = MakeRecord({
    {-0.446684, 0.630957, 0.446684, 1, 0.707946, 0.630957, 0.630957, 0.446684, 1, 0.707946},
    {0, 0, 0, 0.950616, 0, 0, 0, 0.950616},
    {-0.56, 0.5, 0.52, -0.6, 0.6, 0.6, 0.6, 0.6, 0.6},
    {0.56, -0.5, 0.52, 0.6, 0.6, 0.6, 0.6, 0.6, 0.6},
    20000,
    0,
    {196, 288,   582,   685, 306, 362,  11810, 5278, 198, 285, 508,  737, 366,
     271, 16397, 17538, 675, 914, 1203, 996,   962,  723, 818, 1394, 944, 962},
    {618, 838, 1103, 834, 913,  882, 662, 750, 1279, 865, 855, 882, 178,  263,
     533, 627, 279,  331, 1817, 995, 180, 260, 465,  675, 334, 247, 2524, 3310},
    {10, 0, 0, 10, 0, 0},
});

// The types 3 to 13 are known by a few characteristic fields; the rest comes from the given type closest
// in character. The line sizes are then refitted so that each address group still fills exactly
// kLineGroupSize samples and no delay is cut short by its line at 48 kHz.
struct TypeSummary
{
    double shl1GainDb;
    double lp2Hz;
    std::int32_t delay3[2]; // left, right
    std::int32_t delay4[2];
    std::int32_t line3[2];
    std::int32_t line4[2];
    std::int32_t startPhase4;
    std::int32_t startPhase3;
};

constexpr double kRateFactor48 = RateFactor(48000.0);
// Headroom of a line over the longest delay it carries at 48 kHz, as in the given types.
constexpr std::int32_t kLineMargin = 2;

constexpr bool IsModulatedLine(int line)
{
    return line == kLineDelay3Left || line == kLineDelay3Right || line == kLineDelay4Left ||
           line == kLineDelay4Right;
}

// Smallest line size that carries every delay of `line` at 48 kHz, plus the margin.
constexpr std::int32_t TightLineSize(const Orm3TypeRecord& r, int line)
{
    std::int32_t longest = 0;
    for (int d = 0; d < kDelayCount; ++d)
        if (kLineOfDelay[d] == line)
        {
            const std::int32_t scaled = ScaleDelay(r.delays[d], INT32_MAX, kRateFactor48);
            longest = scaled > longest ? scaled : longest;
        }
    return longest + kLineMargin;
}

// Makes the lines of one group sum to kLineGroupSize. The modulated lines keep their sizes. When the other
// lines fit, the remainder goes to the slack lines; when they do not, the delays on the other lines shrink
// by a common factor until their tight lines fit.
template <std::size_t N>
constexpr void FitLineGroup(Orm3TypeRecord& r, const Orm3TypeRecord& base, const int (&group)[N],
                            int slackFirst, int slackSecond)
{
    std::int32_t budget = kLineGroupSize;
    std::int32_t used = 0;
    for (int line : group)
    {
        if (IsModulatedLine(line))
            budget -= r.lineSizes[line];
        else
            used += r.lineSizes[line];
    }
    if (used > budget)
    {
        const double firstFactor = static_cast<double>(budget) / used;
        for (int step = 0; step <= 1024 && used > budget; ++step)
        {
            const double factor = firstFactor - step / 1024.0;
            used = 0;
            for (int line : group)
            {
                if (IsModulatedLine(line))
                    continue;
                for (int d = 0; d < kDelayCount; ++d)
                    if (kLineOfDelay[d] == line)
                        r.delays[d] = static_cast<std::int32_t>(base.delays[d] * factor);
                r.lineSizes[line] = TightLineSize(r, line);
                used += r.lineSizes[line];
            }
        }
    }
    const std::int32_t slack = budget - used;
    if (slackFirst == slackSecond)
    {
        r.lineSizes[slackFirst] += slack;
        return;
    }
    r.lineSizes[slackFirst] += slack - slack / 2;
    r.lineSizes[slackSecond] += slack / 2;
}

constexpr Orm3TypeRecord DeriveType(const Orm3TypeRecord& base, const TypeSummary& s)
{
    Orm3TypeRecord r = base;
    r.shl1GainDb = s.shl1GainDb;
    r.lp2LeftHz = s.lp2Hz;
    r.lp2RightHz = s.lp2Hz;
    r.delays[kDelayDelay3Left] = s.delay3[0];
    r.delays[kDelayDelay3Right] = s.delay3[1];
    r.delays[kDelayDelay4Left] = s.delay4[0];
    r.delays[kDelayDelay4Right] = s.delay4[1];
    r.lineSizes[kLineDelay3Left] = s.line3[0];
    r.lineSizes[kLineDelay3Right] = s.line3[1];
    r.lineSizes[kLineDelay4Left] = s.line4[0];
    r.lineSizes[kLineDelay4Right] = s.line4[1];
    r.modulation[kMod4StartPhase] = s.startPhase4;
    r.modulation[kMod3StartPhase] = s.startPhase3;
    FitLineGroup(r, base, kLineGroupA, kLineDelay2Left, kLineDelay2Right);
    FitLineGroup(r, base, kLineGroupB, kLineAP1Left, kLineAP1Left);
    return r;
}

constexpr Orm3TypeRecord kClub =
    DeriveType(kLive1, {-2, 12000, {1396, 2565}, {810, 3462}, {8384, 15391}, {4185, 17852}, 180, 270});
constexpr Orm3TypeRecord kConcertHall1 =
    DeriveType(kHall, {-2, 9000, {4190, 2646}, {3969, 2426}, {15405, 9730}, {12352, 7553}, 180, 180});
constexpr Orm3TypeRecord kCathedral =
    DeriveType(kHall, {0, 9000, {8379, 5292}, {7982, 4851}, {15405, 9730}, {8858, 5384}, 180, 90});
constexpr Orm3TypeRecord kChurch =
    DeriveType(kHall, {-2, 9000, {4190, 2646}, {3969, 2426}, {15405, 9730}, {11221, 6861}, 180, 180});
constexpr Orm3TypeRecord kRoom =
    DeriveType(kLive1, {0, 8000, {1396, 2565}, {810, 3462}, {8384, 15391}, {4185, 17852}, 180, 180});
constexpr Orm3TypeRecord kSmallRoom =
    DeriveType(kLive1, {0, 8000, {691, 845}, {545, 1125}, {12661, 15483}, {8777, 18101}, 180, 90});
constexpr Orm3TypeRecord kBox =
    DeriveType(kLive1, {0, 8000, {691, 845}, {545, 1125}, {12661, 15483}, {8793, 18133}, 45, 45});
constexpr Orm3TypeRecord kAmbient =
    DeriveType(kPlate, {0, 9000, {1392, 1103}, {422, 750}, {15713, 12460}, {9385, 16654}, 180, 270});
constexpr Orm3TypeRecord kLive2 =
    DeriveType(kLive1, {0, 10000, {935, 1245}, {510, 752}, {12104, 16103}, {9222, 13594}, 180, 90});
constexpr Orm3TypeRecord kLive3 =
    DeriveType(kLive1, {0, 10000, {1817, 2524}, {995, 3310}, {11810, 16397}, {5278, 17538}, 180, 270});
constexpr Orm3TypeRecord kSpring =
    DeriveType(kPlate, {0, 10000, {691, 845}, {809, 1125}, {12661, 15483}, {11268, 15659}, 180, 270});

} // namespace

const Orm3TypeProgram g_TypePrograms[kTypeCount] = {
    {"Live 1", &kLive1, kLive1List.data()},
    {"Hall", &kHall, kHallList.data()},
    {"Plate", &kPlate, kPlateList.data()},
    {"Club", &kClub, kClubList.data()},
    {"ConcertHall1", &kConcertHall1, kHallList.data()},
    {"Cathedral", &kCathedral, kHallList.data()},
    {"Church", &kChurch, kHallList.data()},
    {"Room", &kRoom, kLive1List.data()},
    {"SmallRoom", &kSmallRoom, kLive1List.data()},
    {"Box", &kBox, kLive1List.data()},
    {"Ambient", &kAmbient, kPlateList.data()},
    {"Live 2", &kLive2, kLive1List.data()},
    {"Live 3", &kLive3, kLive1List.data()},
    {"Spring", &kSpring, kPlateList.data()},
};

double InterpolateCurve(const Orm3CurvePoint* points, double x)
{
    // The walk stops at the first point whose x does not rise (the terminating point) and never goes past
    // the table's last point.
    int p = 0;
    int q = 1;
    while (q < kCurvePointCount && x > points[q].x && points[q].x > points[p].x)
    {
        p = q;
        ++q;
    }
    if (q == kCurvePointCount || points[p].x >= x || points[p].x >= points[q].x)
        return points[p].y;
    return points[p].y + (points[q].y - points[p].y) * (x - points[p].x) / (points[q].x - points[p].x);
}

void ApplyCurves(double* slots, const std::int32_t* parameters, const Orm3CurveRecord* records, int source,
                 double x)
{
    for (const Orm3CurveRecord* r = records; r->source != kCurveListEnd; ++r)
    {
        if (r->source != source || r->destination >= kSlotCount || r->function == nullptr)
            continue;
        if (r->conditionParam != kNoCondition &&
            (r->conditionParam >= 17 || parameters[r->conditionParam] != r->conditionValue))
            continue;
        slots[r->destination] = r->function(r->points, x);
    }
}

} // namespace Orm3Module
