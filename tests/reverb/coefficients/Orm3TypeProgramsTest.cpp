/*
 * Checks the per-type tables and the curve code that reads them, below the level of the
 * coefficient block. The first tests feed hand-made points and records to InterpolateCurve and
 * ApplyCurves, so edge cases don't depend on the real tables. TypeInvariants then runs rules of
 * size, delay and curve shape once per type index, mostly on the raw records and once through
 * ComputeCoefficientOutputs. The last tests compare the records with literal values and load each
 * type into a module state at both core rates.
 */
#include "reverb/coefficients/CoefficientOutputs.h"
#include "reverb/coefficients/Orm3Module.h"
#include "reverb/coefficients/Orm3Numeric.h"
#include "reverb/coefficients/Orm3TypePrograms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace
{

using namespace Orm3Module;

TEST(Orm3Curves, InterpolationEdges)
{
    // Curve 0 of type 0 runs from 8000 at x = -50 to 15000 at x = 50. Inputs outside that range,
    // such as -60 and 60, are held at the end values rather than extrapolated.
    const Orm3CurvePoint* hiColour = g_TypePrograms[0].curves[0].points;
    const double rows[][2] = {{-60, 8000}, {-50, 8000}, {-40, 8500}, {0, 12000}, {50, 15000}, {60, 15000}};
    for (const auto& r : rows)
        EXPECT_EQ(InterpolateCurve(hiColour, r[0]), r[1]) << r[0];
    const Orm3CurvePoint* hiFactor = g_TypePrograms[0].curves[10].points;
    EXPECT_EQ(InterpolateCurve(hiFactor, -25), 0.1);
    EXPECT_EQ(InterpolateCurve(hiFactor, 25), 2.0);

    // The first two points share x = 1, so the first segment has zero width and a slope would
    // divide by zero. The expected result is the first y, 5, even for 1.5 and 30, which lie to the
    // right of it.
    const Orm3CurvePoint repeated[kCurvePointCount] = {{1, 5}, {1, 9}, {2, 7}};
    for (double x : {-10.0, 1.0, 1.5, 30.0})
        EXPECT_EQ(InterpolateCurve(repeated, x), 5.0) << x;

    // Eight rising points and no terminating point: the walk stops at the last one.
    Orm3CurvePoint rising[kCurvePointCount];
    for (int i = 0; i < kCurvePointCount; ++i)
        rising[i] = {static_cast<double>(i), 10.0 * i};
    // Beyond the last x of 7 the result is held at 70. Between x = 6 and x = 7 it is linear: 60 +
    // 0.5 * 10 = 65.
    EXPECT_EQ(InterpolateCurve(rising, 100.0), 70.0);
    EXPECT_EQ(InterpolateCurve(rising, 6.5), 65.0);
}

TEST(Orm3Curves, ConditionsSelectRecords)
{
    // Both points of each curve have the same y, so the result shows which record ran, whatever x
    // is passed in.
    const Orm3CurvePoint flat5[kCurvePointCount] = {{0, 5}, {1, 5}};
    const Orm3CurvePoint flat7[kCurvePointCount] = {{0, 7}, {1, 7}};
    // Each record gives the source, the target slot, the parameter index and value of its
    // condition, the function and its points. With source 3, the first record applies
    // unconditionally, the second only while parameter 16 equals 2, and the third not at all
    // because its source is 9. The list has no length, so the kCurveListEnd record must come last.
    const Orm3CurveRecord records[] = {
        {3, 4, kNoCondition, 0, &InterpolateCurve, flat5},
        {3, 5, 16, 2, &InterpolateCurve, flat7},
        {9, 6, kNoCondition, 0, &InterpolateCurve, flat7},
        {kCurveListEnd, 0, 0, 0, nullptr, nullptr},
    };
    std::int32_t params[kParamCount] = {};
    double slots[kSlotCount] = {};
    ApplyCurves(slots, params, records, 3, 0.5);
    EXPECT_EQ(slots[4], 5.0);
    EXPECT_EQ(slots[5], 0.0);
    EXPECT_EQ(slots[6], 0.0);
    // Meets the condition of the second record, so slot 5, left at 0 by the first call, now
    // becomes 7.
    params[16] = 2;
    ApplyCurves(slots, params, records, 3, 0.5);
    EXPECT_EQ(slots[5], 7.0);
}

TEST(Orm3TypeTable, NamesAndCurveLists)
{
    // The order is that of the type index, which is also the value of kRevType, so reordering the
    // table would change what a stored type number selects.
    const char* names[kTypeCount] = {"Live 1", "Hall",      "Plate", "Club",    "ConcertHall1",
                                     "Cathedral", "Church", "Room",  "SmallRoom", "Box",
                                     "Ambient",   "Live 2", "Live 3", "Spring"};
    for (int t = 0; t < kTypeCount; ++t)
    {
        EXPECT_STREQ(g_TypePrograms[t].name, names[t]);
        const Orm3CurveRecord* c = g_TypePrograms[t].curves;
        // Counts up to the end marker. Other tests address curves by fixed position, such as
        // curves[10], so both the number and the order of the records matter.
        int n = 0;
        while (c[n].source != kCurveListEnd)
            ++n;
        EXPECT_EQ(n, 18) << names[t];
    }
    // "Club" alone has its hiFactor curves on the colour x points.
    EXPECT_EQ(g_TypePrograms[3].curves[10].points[0].x, -50.0);
    EXPECT_EQ(g_TypePrograms[0].curves[10].points[0].x, -25.0);
}

// Invariants that the given types hold, checked for all 14.
class TypeInvariants : public ::testing::TestWithParam<int>
{
protected:
    // GetParam() is the type index supplied by the instantiation below.
    const Orm3TypeRecord& Type() const { return *g_TypePrograms[GetParam()].record; }
};

TEST_P(TypeInvariants, LineGroupsFillTheirMemory)
{
    // The sums must match exactly, not just stay within the limit: lengthening one line means
    // shortening another in the same group by as many samples.
    int a = 0;
    int b = 0;
    for (int line : kLineGroupA)
        a += Type().lineSizes[line];
    for (int line : kLineGroupB)
        b += Type().lineSizes[line];
    EXPECT_EQ(a, kLineGroupSize);
    EXPECT_EQ(b, kLineGroupSize);
}

TEST_P(TypeInvariants, NoDelayIsCutByItsLineAtEitherCoreRate)
{
    for (double rate : {44100.0, 48000.0})
        for (int d = 0; d < kDelayCount; ++d)
        {
            const std::int32_t line = Type().lineSizes[kLineOfDelay[d]];
            // Passing INT32_MAX as the limit leaves the scaled delay uncut, so it can be compared
            // with the real line size. Equality fails too: the delay must be strictly shorter than
            // its line.
            EXPECT_LT(ScaleDelay(Type().delays[d], INT32_MAX, RateFactor(rate)), line) << d << " at " << rate;
            EXPECT_GT(Type().delays[d], 0) << d;
        }
}

TEST_P(TypeInvariants, Delay1TapsFitTheirDelayAt48k)
{
    // One is added before comparing with 1023, so the scaled delay itself may be at most 1022
    // samples.
    for (int d : {kDelayDelay1LeftA, kDelayDelay1LeftB, kDelayDelay1RightA, kDelayDelay1RightB})
        EXPECT_LE(ScaleDelay(Type().delays[d], Type().lineSizes[kLineOfDelay[d]], RateFactor(48000.0)) + 1, 1023);
}

TEST_P(TypeInvariants, CurvesEndOnAPositiveX)
{
    for (const Orm3CurveRecord* c = g_TypePrograms[GetParam()].curves; c->source != kCurveListEnd; ++c)
    {
        // Points 0 to 6 carry the curve and point 7, with x = 0, ends it. The last real x has to
        // be above 0, or the drop back to 0 would not mark the end. Strictly rising x values also
        // rule out segments of zero width.
        EXPECT_GT(c->points[6].x, 0.0);
        EXPECT_EQ(c->points[7].x, 0.0);
        for (int i = 1; i < 7; ++i)
            EXPECT_GT(c->points[i].x, c->points[i - 1].x);
    }
}

// Through the module: the modulated delays with their widest swing fit the 16383-sample lines, and the
// longest pre-delay fits the 32767-sample feed delay, at both core rates.
TEST_P(TypeInvariants, ModulatedAndFeedDelaysFitTheirLines)
{
    for (double rate : {44100.0, 48000.0})
        for (double depth : {-25.0, 25.0})
        {
            std::array<double, kCoefficientInputCount> inputs{};
            // The defaults go in first, because the three assignments after the loop must override
            // them.
            for (int i = 0; i < kParamCount; ++i)
                inputs[i] = g_ParamDefaults[i];
            inputs[kRevType] = GetParam();
            inputs[kModDepth] = depth;
            inputs[kPreDelay] = 100;
            const CoefficientOutputs out = ComputeCoefficientOutputs(inputs, rate);
            auto get = [&out](const char* n) { return out[CoefficientOutputIndex(n)].value; };
            for (const char* mod : {"Mod3", "Mod4"})
            {
                const std::string m = mod;
                // Outputs are in seconds, so multiplying by the rate gives samples. The swing goes
                // to both sides of the offset, hence the absolute value: offset plus swing must
                // stay inside the line and offset minus swing must not fall below 0.
                const double swing = std::fabs(get((m + "_ampl").c_str())) * rate;
                for (const char* side : {"_offset_left", "_offset_right"})
                {
                    const double offset = get((m + side).c_str()) * rate;
                    EXPECT_LE(offset + swing, 16383.0) << m << side << " " << rate;
                    EXPECT_GE(offset - swing, 0.0) << m << side << " " << rate;
                }
            }
            for (const char* feed : {"FeedDelay_Left_A", "FeedDelay_Left_B", "FeedDelay_Right_A"})
            {
                EXPECT_LE(get(feed) * rate, 32767.0) << feed;
                EXPECT_GT(get(feed) * rate, 0.0) << feed;
            }
        }
}

// Range excludes its upper end, so the indices are 0 to 13, and a type added to kTypeCount is
// covered without a change here.
INSTANTIATE_TEST_SUITE_P(AllTypes, TypeInvariants, ::testing::Range(0, kTypeCount));

// Fields of types 3 to 13 that are known; the rest follows their model type.
TEST(Orm3TypeTable, CharacteristicFieldsOfEveryType)
{
    // Rows are filled by position. Pairs are left then right, but the phases are Mod4 first and
    // Mod3 second: the 180, 270 of "Club" means 180 for Mod4 and 270 for Mod3.
    struct Row
    {
        double shl1GainDb;
        double lp2Hz;
        int delay3[2];
        int delay4[2];
        int line3[2];
        int line4[2];
        int phase4;
        int phase3;
    };
    // One row per type index. If kTypeCount grows without a new row, the missing one is filled
    // with zeros and the comparisons below fail for it.
    const Row rows[kTypeCount] = {
        {0, 10000, {4419, 4200}, {1965, 4413}, {14461, 13746}, {6441, 14455}, 0, 0},
        {-2, 9000, {4190, 2646}, {3969, 2426}, {15405, 9730}, {12352, 7553}, 180, 180},
        {0, 20000, {1817, 2524}, {995, 3310}, {11810, 16397}, {5278, 17538}, 0, 0},
        {-2, 12000, {1396, 2565}, {810, 3462}, {8384, 15391}, {4185, 17852}, 180, 270},
        {-2, 9000, {4190, 2646}, {3969, 2426}, {15405, 9730}, {12352, 7553}, 180, 180},
        {0, 9000, {8379, 5292}, {7982, 4851}, {15405, 9730}, {8858, 5384}, 180, 90},
        {-2, 9000, {4190, 2646}, {3969, 2426}, {15405, 9730}, {11221, 6861}, 180, 180},
        {0, 8000, {1396, 2565}, {810, 3462}, {8384, 15391}, {4185, 17852}, 180, 180},
        {0, 8000, {691, 845}, {545, 1125}, {12661, 15483}, {8777, 18101}, 180, 90},
        {0, 8000, {691, 845}, {545, 1125}, {12661, 15483}, {8793, 18133}, 45, 45},
        {0, 9000, {1392, 1103}, {422, 750}, {15713, 12460}, {9385, 16654}, 180, 270},
        {0, 10000, {935, 1245}, {510, 752}, {12104, 16103}, {9222, 13594}, 180, 90},
        {0, 10000, {1817, 2524}, {995, 3310}, {11810, 16397}, {5278, 17538}, 180, 270},
        {0, 10000, {691, 845}, {809, 1125}, {12661, 15483}, {11268, 15659}, 180, 270},
    };
    for (int t = 0; t < kTypeCount; ++t)
    {
        const Orm3TypeRecord& r = *g_TypePrograms[t].record;
        const Row& e = rows[t];
        SCOPED_TRACE(g_TypePrograms[t].name);
        EXPECT_EQ(r.shl1GainDb, e.shl1GainDb);
        EXPECT_EQ(r.lp2LeftHz, e.lp2Hz);
        EXPECT_EQ(r.lp2RightHz, e.lp2Hz);
        EXPECT_EQ(r.delays[kDelayDelay3Left], e.delay3[0]);
        EXPECT_EQ(r.delays[kDelayDelay3Right], e.delay3[1]);
        EXPECT_EQ(r.delays[kDelayDelay4Left], e.delay4[0]);
        EXPECT_EQ(r.delays[kDelayDelay4Right], e.delay4[1]);
        EXPECT_EQ(r.lineSizes[kLineDelay3Left], e.line3[0]);
        EXPECT_EQ(r.lineSizes[kLineDelay3Right], e.line3[1]);
        EXPECT_EQ(r.lineSizes[kLineDelay4Left], e.line4[0]);
        EXPECT_EQ(r.lineSizes[kLineDelay4Right], e.line4[1]);
        EXPECT_EQ(r.modulation[kMod4StartPhase], e.phase4);
        EXPECT_EQ(r.modulation[kMod3StartPhase], e.phase3);
        // Alike in every type.
        EXPECT_EQ(r.preDelay, 0);
        EXPECT_EQ(r.hiCutBaseHz, 100.0);
        EXPECT_EQ(r.hiCutShelfDb, -20.0);
        EXPECT_EQ(r.shl1Hz, 150.0);
        EXPECT_EQ(r.shl1Slope, 9);
        EXPECT_EQ(r.eq1Hz, 3000.0);
        EXPECT_EQ(r.eq1GainDb, 0.0);
        EXPECT_EQ(r.eq1Width, 4.0);
        EXPECT_EQ(r.decaySeconds, 1.0);
    }
}

TEST(Orm3TypeTable, EveryTypeLoadsToAFiniteImage)
{
    auto s = std::make_unique<Orm3ModuleState>();
    for (double rate : {44100.0, 48000.0})
        for (int t = 0; t < kTypeCount; ++t)
        {
            *s = Orm3ModuleState{};
            // The state is reset before each Start, so nothing computed for the previous type or
            // rate can hide a value that this type fails to set.
            Start(rate, *s);
            SetParameter(*s, kRevType, t);
            EXPECT_EQ(s->work.typeIndex, t);
            // Slot 3 (decay) is 1 for every decay time.
            for (int d : {1, 50, 114, 290})
            {
                SetParameter(*s, kDecay, d);
                EXPECT_EQ(s->work.slots[3], 1.0) << t << " " << d;
            }
            // Runs after the decay loop, so the image examined is the one left by a decay of 290.
            for (int i = 0; i < kImageEntries; ++i)
                ASSERT_TRUE(std::isfinite(s->image.entries[i].value)) << t << " " << i;
        }
}

} // namespace
