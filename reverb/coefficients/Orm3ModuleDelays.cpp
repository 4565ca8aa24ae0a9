// Delay sections of the coefficient module: the type's delays at the core rate, the delay-line addresses
// that carry them, the pre-delay taps and the settings of the two modulating oscillators.
#include "reverb/coefficients/Orm3Numeric.h"
#include "reverb/coefficients/Orm3Sections.h"

namespace Orm3Module
{
namespace
{

// Memory 4 words 0 to 25: the end address of these lines.
constexpr int kEndWordLine[26] = {
    kLineAP1Left,  kLineDelay1Left, kLineAP2Left,  kLineAP3Left,  kLineDelay2Left,  kLineAP1Right,
    kLineDelay1Right, kLineAP2Right, kLineAP3Right, kLineDelay2Right, kLineAP4Right, kLineAP5Right,
    kLineDelay4Right, kLineAP4Left, kLineAP5Left,  kLineDelay4Left, kLineAP6Left,   kLineAP7Left,
    kLineAP8Left,  kLineAP9Left,  kLineDelay3Left, kLineAP6Right, kLineAP7Right,    kLineAP8Right,
    kLineAP9Right, kLineDelay3Right};

// Memory 4 tap words and the delay whose tap address each holds.
struct TapWord
{
    int word;
    int delay;
};
// Words 39, 41 and 46 to 49 are absent, so the table can't be replaced by a running index. The two
// delay 4 taps are absent too, because WriteDelayAddresses puts them in memory 9.
constexpr TapWord kTapWords[26] = {
    {26, kDelayAP1Left},      {27, kDelayDelay1LeftB},  {28, kDelayAP2Left},  {29, kDelayAP3Left},
    {30, kDelayDelay1LeftA},  {31, kDelayDelay2Left},   {32, kDelayAP1Right}, {33, kDelayDelay1RightB},
    {34, kDelayAP2Right},     {35, kDelayAP3Right},     {36, kDelayDelay1RightA}, {37, kDelayDelay2Right},
    {38, kDelayDelay3Left},   {40, kDelayDelay3Right},  {42, kDelayAP4Right}, {43, kDelayAP5Right},
    {44, kDelayAP4Left},      {45, kDelayAP5Left},      {50, kDelayAP6Left},  {51, kDelayAP7Left},
    {52, kDelayAP8Left},      {53, kDelayAP9Left},      {54, kDelayAP6Right}, {55, kDelayAP7Right},
    {56, kDelayAP8Right},     {57, kDelayAP9Right}};

// The modulated delays and the curve slot that scales each.
struct ModulatedDelay
{
    int delay;
    int slot;
};
constexpr ModulatedDelay kModulatedDelays[4] = {
    {kDelayDelay3Left, 4}, {kDelayDelay4Left, 6}, {kDelayDelay3Right, 5}, {kDelayDelay4Right, 7}};

constexpr double kPreDelayTapBase = 16382.0;
// With this limit the lowest tap value is 16382 - 32000 = -15618.
constexpr double kPreDelayLongestSamples = 32000.0;
constexpr double kModulationDepthScale = static_cast<double>(3.28f);
// 256 start-phase steps per 360 degrees.
constexpr double kStartPhaseScale = 0.711111111;

// Lines of a group lie back to back from address 0, so the order of the group array sets the
// layout and resizing one line moves every line after it.
template <std::size_t N>
void AccumulateEnds(const Orm3TypeRecord& type, const int (&group)[N], double (&ends)[kLineCount])
{
    double end = 0.0;
    for (int line : group)
    {
        end += type.lineSizes[line];
        ends[line] = end;
    }
}

} // namespace

// Reads the table record rather than the working copy, so repeated calls don't compound the rate
// factor. It overwrites the modulated delays as well, which drops their slot scaling until
// ScaleModulatedDelays runs again.
void ScaleDelays(Orm3ModuleState& state)
{
    const Orm3TypeRecord& type = LoadedTypeRecord(state);
    Orm3WorkRecord& w = state.work;
    // Line sizes are not scaled, hence the limit. At 48 kHz a delay of 618 gives 619 * 1.0884336 +
    // 0.49 = 674.2, cut to 674 and stored as 673.
    for (int d = 0; d < kDelayCount; ++d)
        w.type.delays[d] = ScaleDelay(type.delays[d], type.lineSizes[kLineOfDelay[d]], w.rateFactor);
}

void ScaleModulatedDelays(Orm3ModuleState& state)
{
    const Orm3TypeRecord& type = LoadedTypeRecord(state);
    Orm3WorkRecord& w = state.work;
    for (const ModulatedDelay& m : kModulatedDelays)
    {
        // Rounds at 44.1 kHz before the rate conversion: 4413 with a slot of 1.14 becomes 5031,
        // which is then scaled and limited to its line.
        const std::int32_t d = TruncToShort(type.delays[m.delay] * w.slots[m.slot] + 0.5);
        w.type.delays[m.delay] = ScaleDelay(d, type.lineSizes[kLineOfDelay[m.delay]], w.rateFactor);
    }
}

// Uses the working copy, so the delays must be scaled first. A tap lies its delay before the
// line's end; a delay equal to the line size lands on the line's start.
void WriteDelayAddresses(Orm3ModuleState& state)
{
    const Orm3TypeRecord& type = state.work.type;
    double ends[kLineCount] = {};
    AccumulateEnds(type, kLineGroupA, ends);
    AccumulateEnds(type, kLineGroupB, ends);
    for (int word = 0; word < 26; ++word)
        Write4(state, word, ends[kEndWordLine[word]]);
    for (const TapWord& t : kTapWords)
        Write4(state, t.word, ends[kLineOfDelay[t.delay]] - type.delays[t.delay]);
    Write9(state, 103, ends[kLineDelay4Left] - type.delays[kDelayDelay4Left]);
    Write9(state, 105, ends[kLineDelay4Right] - type.delays[kDelayDelay4Right]);
}

void WritePreDelay(Orm3ModuleState& state)
{
    // The pre-delay is in milliseconds: 100 at 48 kHz gives 4800.5 samples and a tap value of
    // 11581.5.
    const double n = state.work.type.preDelay * state.work.coreRatePerMs + 0.5;
    const double t = kPreDelayTapBase - (n < kPreDelayLongestSamples ? n : kPreDelayLongestSamples);
    Write17(state, 157, t);
    Write17(state, 168, t);
}

void ModulationTail(Orm3ModuleState& state)
{
    Orm3WorkRecord& w = state.work;
    std::int32_t* m = w.type.modulation;
    // Slot 8 scales both depths, and the product is rounded before any rate scaling: 0.5 * 25 =
    // 12.5 is stored as 13.
    m[kMod3Depth] = RoundToShort(w.slots[8] * w.slots[19]);
    m[kMod4Depth] = RoundToShort(w.slots[8] * w.slots[20]);
    m[kMod3Rate] = RoundToShort(w.slots[21]);
    m[kMod4Rate] = RoundToShort(w.slots[22]);
    m[kMod3StartPhase] = RoundToShort(w.slots[23]);
    m[kMod4StartPhase] = RoundToShort(w.slots[24]);
    WriteModulation(state);
}

// Needs only the stored modulation settings and the core-rate constants, not the slots.
void WriteModulation(Orm3ModuleState& state)
{
    const Orm3WorkRecord& w = state.work;
    const std::int32_t* m = w.type.modulation;
    // Rates shrink as the core rate grows while depths grow with it. At 48 kHz a is 0.91875 and b
    // about 3.57, so rate 25 gives 23.47 and depth 12 gives 43.34, both including the added 0.5.
    const double a = 44100.0 * w.inverseRate;
    const double b = kRateFactorScale * w.coreRate * kModulationDepthScale;
    Write9(state, 99, m[kMod4Rate] * a + 0.5);
    Write9(state, 55, m[kMod3Rate] * a + 0.5);
    Write17(state, 140, m[kMod4Depth] * b + 0.5);
    Write17(state, 141, m[kMod3Depth] * b + 0.5);
    // Start phases don't depend on the rate: 180 degrees gives about 128.5.
    Write17(state, 142, kStartPhaseScale * m[kMod4StartPhase] + 0.5);
    Write17(state, 143, kStartPhaseScale * m[kMod3StartPhase] + 0.5);
}

} // namespace Orm3Module
