/*
 * Tests the module that turns integer parameters into coefficient words. Start loads the defaults
 * and computes the image; after that a parameter is written and an update command, with a list of
 * index ranges, recalculates the words that depend on it. Working values, limits, result codes and
 * the image all live in one state object, so the tests read them directly after each command.
 * Later tests cover the sample-rate families, separate states and the writing of single words into
 * the image.
 */
#include "reverb/coefficients/Orm3Module.h"
#include "reverb/coefficients/Orm3Numeric.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

using namespace Orm3Module;

constexpr int k17 = kMemory4Words + kMemory9Words; // first entry of memory 17
constexpr int k9 = kMemory4Words;

class Orm3ModuleTest : public ::testing::Test
{
protected:
    // Leaves the words written by the start flagged, so a test that looks at flags has to call
    // ClearFlags first.
    void SetUp() override { Start(44100.0, s); }

    void ClearFlags()
    {
        for (Orm3ImageEntry& e : s.image.entries)
            e.changed = 0;
    }
    std::vector<int> Flagged() const
    {
        std::vector<int> out;
        for (int i = 0; i < kImageEntries; ++i)
            if (s.image.entries[i].changed)
                out.push_back(i);
        return out;
    }
    // Stores the raw integer and runs an update for that index alone. Unlike SetParameter it does
    // no conversion, so limiting the value is left to the command.
    void Set(int index, std::int32_t value)
    {
        s.parameters[index] = value;
        const SingleUpdateList list = OneParameter(index);
        Command(s, kCommandUpdate, list.words);
    }
    // Undoes the scaling of WriteFraction. Comparisons use a tolerance of 2e-7 because one step of
    // a stored word is about 1.2e-7.
    double Fraction(int entry) const { return s.image.entries[entry].value / kFractionScale; }

    // The state is large; a heap copy keeps the stack small in the sanitizer build.
    std::unique_ptr<Orm3ModuleState> owner = std::make_unique<Orm3ModuleState>();
    // Has to follow owner, since it is bound to the object that owner creates.
    Orm3ModuleState& s = *owner;
};

TEST_F(Orm3ModuleTest, StartLoadsDefaultsTypeZeroAndTheCoreRate)
{
    EXPECT_EQ(s.result, kResultOk);
    EXPECT_EQ(std::memcmp(s.parameters, g_ParamDefaults, sizeof s.parameters), 0);
    EXPECT_EQ(s.work.typeIndex, 0);
    EXPECT_EQ(s.work.coreRate, 44100.0);
    EXPECT_EQ(s.work.rateFamily, 1);
    EXPECT_EQ(s.work.halfRate, 0);
    EXPECT_EQ(s.initialised, 1);
    for (int i = 0; i < kImageEntries; ++i)
        EXPECT_TRUE(std::isfinite(s.image.entries[i].value)) << i;
    // Every word the block reads is written and flagged.
    for (int w = 0; w <= 38; ++w)
        EXPECT_EQ(s.image.entries[w].changed, 1) << w;
    for (int w : {25, 28, 29, 32, 35, 40, 42, 43, 46, 49, 55, 99, 103, 105})
        EXPECT_EQ(s.image.entries[k9 + w].changed, 1) << w;
    for (int w : {0, 15, 26, 41, 58, 63, 70, 75, 76, 118, 120, 139, 140, 143, 157, 168})
        EXPECT_EQ(s.image.entries[k17 + w].changed, 1) << w;
}

TEST_F(Orm3ModuleTest, InitComputesTheCoreConstantsBeforeTheFirstUpdate)
{
    Orm3ModuleState fresh{};
    SetModuleRate(fresh, 48000.0);
    Command(fresh, kCommandInit);
    EXPECT_EQ(fresh.work.coreRate, 48000.0);
    // Not the exact ratio: 48000 / 44100 is 1.0884354, which this tolerance would reject.
    EXPECT_NEAR(fresh.work.rateFactor, 1.0884336, 1e-7);
    EXPECT_TRUE(std::isfinite(fresh.work.inverseRate));
    // Parameters hold four bytes of 100 until the defaults are copied in.
    std::int32_t pattern = 0;
    // Four bytes of 100 make 1684300900. Init alone leaves this pattern in place; after Start the
    // parameters equal the defaults.
    std::memset(&pattern, 100, sizeof pattern);
    EXPECT_EQ(fresh.parameters[0], pattern);
}

TEST_F(Orm3ModuleTest, CommandCodesAndResults)
{
    Command(s, kCommandNothing);
    EXPECT_EQ(s.result, kResultOk);
    const auto before = std::make_unique<Orm3ModuleState>(s);
    Command(s, 7);
    EXPECT_EQ(s.result, kResultUnknownCommand);
    // The result code is the one field an unknown command may change, so it is put back before the
    // whole state is compared.
    s.result = before->result;
    EXPECT_EQ(std::memcmp(&s, before.get(), sizeof s), 0);

    // A second init resets parameters, image and type, and reports success.
    Set(kRevType, 1);
    // Init resets the image without recalculating it, so word 0 is 0 here although it held a line
    // length after Start.
    Command(s, kCommandInit);
    EXPECT_EQ(s.result, kResultOk);
    EXPECT_EQ(s.work.typeIndex, 0);
    EXPECT_EQ(s.image.entries[0].value, 0.0);
}

// A list is read as pairs of first and last index. A last index of -1 selects the first one alone,
// and a first index of -1 ends the list. {6, -1, 3, 3, -1} therefore means 6, then 3 to 3. A
// reversed pair such as {5, 3} selects nothing, and a first index above 16 ends the list: the 3
// after {17, 17} is not reached.
TEST_F(Orm3ModuleTest, UpdateListsSelectIndices)
{
    struct Case
    {
        std::vector<std::int32_t> list;
        bool levels;   // words of index 3 (memory 17, 0 to 5)
        bool preDelay; // words of index 6 (memory 17, 157 and 168)
        std::int32_t result;
    };
    const Case cases[] = {
        {{3, -1, -1}, true, false, 0},
        {{0, 16, -1}, true, true, 0},
        {{5, 3, -1}, false, false, 0},
        {{-1, 3, 3, -1}, false, false, 0},
        {{17, 17, 3, -1}, false, false, 0},
        {{6, -1, 3, 3, -1}, true, true, 0},
        {{3}, true, false, 0}, // the span's end also ends the list
    };
    for (const Case& c : cases)
    {
        ClearFlags();
        EXPECT_EQ(UpdateParameters(s, c.list), c.result);
        EXPECT_EQ(s.image.entries[k17 + 3].changed == 1, c.levels) << c.list[0];
        EXPECT_EQ(s.image.entries[k17 + 157].changed == 1, c.preDelay) << c.list[0];
    }
    ClearFlags();
    const std::int32_t only3[] = {3, -1, -1};
    UpdateParameters(s, only3);
    // Compares the complete set of flagged entries, so a word written needlessly by index 3 would
    // also fail.
    EXPECT_EQ(Flagged(), (std::vector<int>{k17 + 0, k17 + 1, k17 + 2, k17 + 3, k17 + 4, k17 + 5}));
}

TEST_F(Orm3ModuleTest, TypeChangeNeverWritesTheCallersListAndClampsIndices)
{
    const std::int32_t list[] = {16, 16, -1};
    s.parameters[kRevType] = 1;
    Command(s, kCommandUpdate, list);
    EXPECT_EQ(list[0], 16);
    EXPECT_EQ(list[1], 16);
    EXPECT_EQ(s.work.typeIndex, 1);

    // A last index above 16 is limited to 16: the pair {14, 40} reaches the type change.
    s.parameters[kRevType] = 2;
    // The limit applies to the last index only; a first index above 16 ends the list instead.
    const std::int32_t wide[] = {14, 40, -1};
    Command(s, kCommandUpdate, wide);
    EXPECT_EQ(s.work.typeIndex, 2);
}

// A value out of range is replaced in the parameter array by the nearest limit, and the result
// says so. The last step shows that the result describes the latest command only: a valid value
// sets it back to ok.
TEST_F(Orm3ModuleTest, ClampingReportsSeven)
{
    Set(kInLevel, 500);
    EXPECT_EQ(s.result, kResultClamped);
    EXPECT_EQ(s.parameters[kInLevel], 0);
    Set(kRevType, 14);
    EXPECT_EQ(s.result, kResultClamped);
    EXPECT_EQ(s.work.typeIndex, 13);
    Set(kEarly, -20);
    EXPECT_EQ(s.result, kResultOk);
}

TEST_F(Orm3ModuleTest, NaNInputBecomesTheMinimum)
{
    // NaN has no integer value, so it is mapped to the parameter's minimum, which is 1 for the
    // decay.
    SetParameter(s, kDecay, std::nan(""));
    EXPECT_EQ(s.result, kResultClamped);
    EXPECT_EQ(s.parameters[kDecay], 1);
    // Fractions are cut toward zero: -9.9 becomes -9, where rounding down would give -10.
    SetParameter(s, kModDepth, -9.9);
    EXPECT_EQ(s.parameters[kModDepth], -9);
    SetParameter(s, kDecay, 114.9);
    EXPECT_EQ(s.parameters[kDecay], 114);
    // Far outside the range of a 32-bit integer. Such a value has to be limited while it is still
    // a double, because converting it first is undefined in C++.
    SetParameter(s, kOutLevel, 1e300);
    EXPECT_EQ(s.parameters[kOutLevel], 120);
    SetParameter(s, kOutLevel, -1e300);
    EXPECT_EQ(s.parameters[kOutLevel], -240);
}

// Codes up to 98 count hundredths of a second; from 99 on the time is (code - 90) tenths. The
// scale therefore steps back at the change: 98 gives 0.98 s but 99 gives 0.9 s. Codes below 1 are
// treated as 1.
TEST(Orm3ModuleDecay, DecayCodeTable)
{
    struct Row
    {
        std::int32_t code;
        double seconds;
    };
    const Row rows[] = {{-5, 0.01}, {0, 0.01},  {1, 0.01},  {10, 0.1},  {98, 0.98},
                        {99, 0.9},  {100, 1.0}, {114, 2.4}, {290, 20.0}};
    for (const Row& r : rows)
        EXPECT_NEAR(DecaySeconds(r.code), r.seconds, 1e-6) << r.code;
    for (std::int32_t d = 1; d <= 290; ++d)
    {
        // Calculated in float and compared exactly, since doing the multiplication in double would
        // give different low bits.
        const float expected = d > 98 ? static_cast<float>(d - 90) * 0.1f : static_cast<float>(d) * 0.01f;
        EXPECT_EQ(DecaySeconds(d), static_cast<double>(expected)) << d;
    }
}

TEST_F(Orm3ModuleTest, PlateDecaysForAtLeastHalfASecond)
{
    Set(kDecay, 10);
    EXPECT_NEAR(s.work.type.decaySeconds, 0.1, 1e-6);
    // Changing the type applies the stored decay code again: code 10 means 0.1 s, which this type
    // raises to 0.5 s.
    Set(kRevType, 2);
    EXPECT_EQ(s.work.type.decaySeconds, 0.5);
    Set(kDecay, 290);
    EXPECT_NEAR(s.work.type.decaySeconds, 20.0, 1e-6);
}

// Input and output levels are in tenths of a dB and the dry level in halves: -100 gives -10 dB,
// and -3 gives -1 dB. A dry level of -49 is silence. Bypass overrides the input level, the dry
// level and killDry, giving unity dry and no wet signal.
TEST_F(Orm3ModuleTest, LevelWords)
{
    struct Case
    {
        std::int32_t inLevel, bypass, killWet, killDry, outLevel, dry;
        double gIn, gDry, gWet;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, -3, 1.0, std::pow(10.0, -0.05), 1.0}, // -1 dB: the quotient truncates
        {0, 0, 0, 0, 0, -49, 1.0, 0.0, 1.0},
        {-200, 1, 0, 1, 0, -20, 1.0, 1.0, 0.0}, // bypass wins over killDry
        {-100, 0, 1, 1, 0, 0, std::pow(10.0, -0.5), 0.0, 0.0},
        {0, 0, 0, 0, 120, 0, 1.0, std::pow(10.0, 0.6), 1.0},
    };
    for (const Case& c : cases)
    {
        // Parameters persist between cases, so each case sets all six; only the state after the
        // last Set is checked.
        Set(kInLevel, c.inLevel);
        Set(kBypass, c.bypass);
        Set(kKillWet, c.killWet);
        Set(kKillDry, c.killDry);
        Set(kOutLevel, c.outLevel);
        Set(kDry, c.dry);
        EXPECT_NEAR(Fraction(k17 + 0), -c.gIn, 2e-7);
        EXPECT_NEAR(Fraction(k17 + 1), -c.gIn, 2e-7);
        // The factor 0.25 keeps the highest output level within a fraction word: +12 dB is a gain
        // of 3.98, stored as about 0.995.
        EXPECT_NEAR(Fraction(k17 + 3), -0.25 * c.gDry, 2e-7);
        EXPECT_NEAR(Fraction(k17 + 5), -0.25 * c.gDry, 2e-7);
        EXPECT_NEAR(Fraction(k17 + 2), -0.25 * c.gWet, 2e-7);
        EXPECT_NEAR(Fraction(k17 + 4), -0.25 * c.gWet, 2e-7);
    }
}

// Gains 0, 1, 2, 5, 6 and 7 follow the early level, and 3, 4, 8 and 9 the reverb level. At -49 the
// early gains become exactly 0, but the reverb gains keep a factor of 1e-6.
TEST_F(Orm3ModuleTest, EarlyAndReverbGainsFollowTheTypeWithoutCompounding)
{
    const Orm3TypeRecord& live1 = *g_TypePrograms[0].record;
    Set(kOutLevel, 0);
    Set(kEarly, -49);
    Set(kReverb, -49);
    for (int k : {0, 1, 2, 5, 6, 7})
        EXPECT_EQ(s.work.type.mixGains[k], 0.0 * live1.mixGains[k]);
    for (int k : {3, 4, 8, 9})
        EXPECT_EQ(s.work.type.mixGains[k], static_cast<double>(1e-6f) * live1.mixGains[k]);

    // The same setting applied again, or after other changes, gives the same gains.
    Set(kEarly, -6);
    Set(kReverb, -4);
    // A level of -6 is -3 dB, so the factor is 0.708 x 0.25 = 0.177. It applies to the gains of
    // the type record; multiplying the working gains in place would shrink them with each round
    // below.
    const double g = std::pow(10.0, -3.0 * 0.05) * 0.25;
    for (int round = 0; round < 3; ++round)
    {
        Set(kEarly, -6);
        Set(kOutLevel, 0);
        Set(kRevType, 1);
        Set(kRevType, 0);
    }
    EXPECT_NEAR(s.work.type.mixGains[0], g * live1.mixGains[0], 1e-12);
    EXPECT_NEAR(s.work.type.mixGains[3], std::pow(10.0, -2.0 * 0.05) * 0.25 * live1.mixGains[3], 1e-12);
    // Word 7 holds gain 0 (left early 1).
    EXPECT_NEAR(Fraction(k17 + 7), g * live1.mixGains[0], 2e-7);
}

// Stages 4 to 9 have a gain of 0.56 in size, so a factor of 1.5 gives 0.84, while 2.0 would give
// 1.12 and is limited to 1. Stage 1 keeps its -0.46.
TEST_F(Orm3ModuleTest, DiffusionScalesStagesFourToNine)
{
    ScaleDiffusion(1.5, s);
    for (int st = 3; st < 9; ++st)
        EXPECT_NEAR(std::fabs(s.work.type.allpassGainsLeft[st]), 0.84, 1e-12);
    EXPECT_EQ(s.work.type.allpassGainsLeft[0], -0.46);
    ScaleDiffusion(2.0, s);
    for (int st = 3; st < 9; ++st)
        EXPECT_NEAR(std::fabs(s.work.type.allpassGainsRight[st]), 1.0, 1e-12);
}

TEST_F(Orm3ModuleTest, DiffusionUsesTheLoadedTypeEvenWhenTheParameterIsOutOfRange)
{
    Set(kRevType, 1);
    s.parameters[kRevType] = 1000; // written by a caller, not yet clamped
    // Updates the diffusion index alone, so the type parameter is still 1000 when the gains are
    // computed. The type record has to be chosen by work.typeIndex; the raw parameter would index
    // far past the table.
    Set(kDiffuse, 50);
    const Orm3TypeRecord& hall = *g_TypePrograms[1].record;
    const double factor = 1.5; // the diffuse curve at +50
    EXPECT_NEAR(s.work.type.allpassGainsLeft[3], factor * hall.allpassGainsLeft[3], 1e-12);
    EXPECT_NEAR(Fraction(k17 + 83), factor * hall.allpassGainsLeft[3], 2e-7);
}

TEST_F(Orm3ModuleTest, HallColourSlots)
{
    Set(kRevType, 1);
    Set(kHiColor, 0);
    Set(kHiFactor, 0);
    EXPECT_EQ(s.work.slots[9], 1700.0);
    EXPECT_EQ(s.work.slots[0], 1.0);
    EXPECT_EQ(s.work.slots[10], 9000.0);
    EXPECT_EQ(s.work.slots[11], 9000.0);
    // With hiFactor at 0 the multiplier is 1.0, so the base stays at the 1700 Hz of slot 9.
    EXPECT_EQ(s.work.type.hiCutBaseHz, 1700.0);
    EXPECT_GT(s.image.entries[k17 + 70].value, 0.0);

    // hiFactor +25 raises the hi-cut to 12 x 1700 = 20400 Hz: the shelf is off.
    Set(kHiFactor, 25);
    EXPECT_EQ(s.work.type.hiCutBaseHz, 20400.0);
    EXPECT_EQ(s.image.entries[k17 + 70].value, 0.0);
    EXPECT_EQ(s.image.entries[k17 + 71].value, 0.0);
    EXPECT_EQ(s.image.entries[k17 + 72].value, 4194304.0);
}

TEST_F(Orm3ModuleTest, FilterWordsAtTheirLimits)
{
    // "Plate" has its LP2 at 20 kHz: input 1, feedback 0.
    Set(kRevType, 2);
    Set(kHiColor, 0);
    // A fraction word cannot hold 1.0 exactly, so full input gain is stored as the largest word.
    EXPECT_EQ(s.image.entries[k9 + 32].value, kFractionMax);
    EXPECT_EQ(s.image.entries[k9 + 35].value, 0.0);
    // EQ1 at 0 dB is the unity filter, stored halved.
    EXPECT_EQ(s.image.entries[k17 + 125].value, 4194304.0);
    // Equaliser coefficients can exceed 1 in size, which a fraction word cannot hold. Halving
    // makes them fit, and 1.0 is stored as 4194304.
    EXPECT_EQ(s.image.entries[k17 + 135].value, 4194304.0);
    for (int w : {126, 127, 128, 129, 136, 137, 138, 139})
        EXPECT_EQ(s.image.entries[k17 + w].value, 0.0) << w;
    // The constant LP1 words.
    EXPECT_EQ(s.image.entries[k9 + 29].value, kFractionMax);
    EXPECT_EQ(s.image.entries[k9 + 25].value, 0.0);
}

// A longer decay must lose less per pass through the loop, so the gain words have to grow from 1 s
// to 20 s.
TEST_F(Orm3ModuleTest, LongerDecayGivesLargerBandGains)
{
    Set(kDecay, 100); // 1 s
    const double gC1 = Fraction(k17 + 32);
    const double gD1 = Fraction(k17 + 63);
    Set(kDecay, 290); // 20 s
    EXPECT_GT(Fraction(k17 + 32), gC1);
    EXPECT_GT(Fraction(k17 + 63), gD1);
}

// Combines the shortest time, 0.01 s, with opposite extremes of low and high colour, for every
// type and for both rate families at single and double rate. This is where the filter calculation
// is most likely to leave the finite range.
TEST(Orm3ModuleShortDecay, ShortestDecayStaysFiniteInEveryType)
{
    auto s = std::make_unique<Orm3ModuleState>();
    for (double rate : {44100.0, 48000.0, 88200.0, 96000.0})
        for (int t = 0; t < kTypeCount; ++t)
        {
            *s = Orm3ModuleState{};
            Start(rate, *s);
            SetParameter(*s, kRevType, t);
            for (double lo : {-50.0, 50.0})
            {
                // The two colours are set to opposite ends, which spreads the low and high bands
                // as far apart as possible.
                SetParameter(*s, kLoColor, lo);
                SetParameter(*s, kHiColor, -lo);
                SetParameter(*s, kDecay, 1);
                for (int i = 0; i < kImageEntries; ++i)
                    ASSERT_TRUE(std::isfinite(s->image.entries[i].value)) << rate << " " << t << " " << i;
                const double c0 = s->image.entries[k17 + 26].value / kFractionScale;
                EXPECT_GE(c0, 0.5 - 1e-7);
                EXPECT_LE(c0, 1.0);
            }
        }
}

TEST_F(Orm3ModuleTest, DelayAddressesAndModulation)
{
    // "Live 1" at 44.1 kHz: AP1 left, delay 618 on a line of 675 at the start of its group.
    EXPECT_EQ(s.image.entries[0].value, 675.0);
    // The tap is the line's end minus the delay: 675 - 618 = 57. The output conversion adds one
    // sample and so reports 619.
    EXPECT_EQ(s.image.entries[26].value, 57.0);
    // Pre-delay 0 ms.
    Set(kPreDelay, 0);
    EXPECT_EQ(s.image.entries[k17 + 157].value, 16381.5);
    EXPECT_EQ(s.image.entries[k17 + 168].value, 16381.5);

    ChangeSampleRate(48000.0, s);
    EXPECT_EQ(s.image.entries[0].value - s.image.entries[26].value, 673.0);
    EXPECT_EQ(s.image.entries[4].value - s.image.entries[31].value, 1920.0);
    Set(kPreDelay, 100);
    // 100 ms at 48 kHz is 4800 samples, taken from the zero-delay position: 16381.5 - 4800.
    EXPECT_EQ(s.image.entries[k17 + 157].value, 11581.5);
    // MOD3 rate 25 at 48 kHz: the modRate curve of "Live 1" gives 48 at +25, so set the slot directly.
    s.work.slots[21] = 25.0;
    // Writes the depth it already has, just to have the modulation words recalculated from the
    // slot set above.
    Set(kModDepth, s.parameters[kModDepth]);
    EXPECT_NEAR(s.image.entries[k9 + 55].value, 23.46875, 1e-5);
}

// A delay that scales past its line is limited to the line, so its tap lies at the line's start.
TEST(Orm3ModuleDelays, ScaledDelaysStopAtTheirLine)
{
    const double at44 = RateFactor(44100.0);
    const double at48 = RateFactor(48000.0);
    EXPECT_EQ(ScaleDelay(618, 675, at44), 618);
    EXPECT_EQ(ScaleDelay(618, 675, at48), 673); // 619 * 1.0884336 + 0.49 = 674.23
    // One is added before scaling and taken off after truncation: 1765 x 1.0884336 + 0.49 =
    // 1921.58, which gives 1921 - 1 = 1920.
    EXPECT_EQ(ScaleDelay(1764, 1922, at48), 1920);
    EXPECT_EQ(ScaleDelay(640, 675, at48), 675); // would be 697
    EXPECT_EQ(ScaleDelay(675, 675, at44), 675);
    // The limit to the line length also holds at factor 1, where no scaling takes place.
    EXPECT_EQ(ScaleDelay(900, 675, at44), 675);
}

// Whatever the host rate, the core runs at 44100 or 48000. 45000 already counts as the 48 kHz
// family, whereas 50000 goes to the 44.1 kHz family with halfRate set, since it is treated as a
// double rate.
TEST_F(Orm3ModuleTest, CoreRateFamilies)
{
    struct Row
    {
        double rate;
        double core;
        std::int32_t half;
        std::int32_t family;
    };
    const Row rows[] = {{22050, 44100, 0, 1}, {44100, 44100, 0, 1}, {45000, 48000, 0, 2},
                        {48000, 48000, 0, 2}, {50000, 44100, 1, 1}, {88200, 44100, 1, 1},
                        {90000, 48000, 1, 2}, {96000, 48000, 1, 2}};
    for (const Row& r : rows)
    {
        ChangeSampleRate(r.rate, s);
        EXPECT_EQ(s.work.coreRate, r.core) << r.rate;
        EXPECT_EQ(s.work.halfRate, r.half) << r.rate;
        EXPECT_EQ(s.work.rateFamily, r.family) << r.rate;
    }
    // A rate of 0 or less keeps the previous one.
    EXPECT_EQ(SetModuleRate(s, 0.0), -1);
    EXPECT_EQ(SetModuleRate(s, std::nan("")), -1);
    ChangeSampleRate(-1.0, s);
    // 96000 is the last row of the table. The rejected rates change neither the stored host rate
    // nor the core rate.
    EXPECT_EQ(ModuleRate(s), 96000.0);
    EXPECT_EQ(s.work.coreRate, 48000.0);
}

TEST(Orm3ModuleInstances, EachStateKeepsItsOwnRate)
{
    auto a = std::make_unique<Orm3ModuleState>();
    auto b = std::make_unique<Orm3ModuleState>();
    EXPECT_EQ(ModuleRate(*a), 48000.0); // not set yet
    Start(44100.0, *a);
    Start(48000.0, *b);
    ChangeSampleRate(96000.0, *b);
    // Recalculates the first state after the second has changed its rate. If the rate were shared
    // between states, the first would now switch to 48000.
    Command(*a, kCommandRecalculate);
    EXPECT_EQ(a->work.coreRate, 44100.0);
    EXPECT_EQ(b->work.coreRate, 48000.0);
    EXPECT_EQ(a->image.entries[0].value - a->image.entries[26].value, 618.0);
    EXPECT_EQ(b->image.entries[0].value - b->image.entries[26].value, 673.0);
}

// Before Start, an update over all indices is ignored yet still reports ok, so initialised is what
// shows that nothing was computed.
TEST(Orm3ModuleInstances, CommandsOnAnUnstartedStateDoNothing)
{
    Orm3ModuleState s{};
    const std::int32_t all[] = {0, 16, -1};
    Command(s, kCommandUpdate, all);
    EXPECT_EQ(s.result, kResultOk);
    EXPECT_EQ(s.initialised, 0);
}

TEST(Orm3Image, StoreAndFractionForm)
{
    auto image = std::make_unique<Orm3CoefficientImage>();
    InitImage(*image);
    const std::uint32_t a = Address(17, 3);
    struct Row
    {
        double x;
        double stored;
    };
    // Values beyond the range stop at the largest or smallest word, and 1.0 itself becomes 8388607
    // because 8388608 does not fit. NaN is stored as 0 and is still flagged as a write.
    const Row rows[] = {{1.0, 8388607}, {-1.0, -8388608}, {0.5, 4194304},
                        {3.0, 8388607}, {-3.0, -8388608}, {std::nan(""), 0}};
    for (const Row& r : rows)
    {
        image->entries[k17 + 3].changed = 0;
        WriteFraction(a, r.x, *image);
        EXPECT_EQ(image->entries[k17 + 3].value, r.stored) << r.x;
        EXPECT_EQ(image->entries[k17 + 3].changed, 1);
    }
    const auto before = std::make_unique<Orm3CoefficientImage>(*image);
    // Words one past the end of a memory, an unknown memory and an address with an extra high bit
    // must all be dropped. Without the range check, word 128 of memory 9 would land on entry 59 +
    // 128 = 187, the first word of memory 17.
    WriteCoefficient(Address(9, 128), 5.0, *image);
    WriteCoefficient(Address(17, 200), 5.0, *image);
    WriteCoefficient(Address(8, 0), 5.0, *image);
    WriteCoefficient(Address(4, 59) | (1u << 24), 5.0, *image);
    EXPECT_EQ(std::memcmp(image.get(), before.get(), sizeof *image), 0);
    EXPECT_EQ(EntryIndex(Address(4, 58)), 58);
    EXPECT_EQ(EntryIndex(Address(9, 0)), 59);
    EXPECT_EQ(EntryIndex(Address(17, 199)), 386);
}

} // namespace
