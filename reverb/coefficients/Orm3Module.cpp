/*
 * Keeps the reverb's integer parameters and turns them into words of the coefficient image.
 * Command is the central entry: SetParameter, Start and ChangeSampleRate go through it, and
 * UpdateParameters limits each listed parameter before it loads a type or runs the sections that
 * depend on that parameter. Sections compute into the work record and then write the image. Gains
 * that get scaled are taken from the type table again each time, never from the work copy. All
 * state lives in the Orm3ModuleState passed in, and Init must have run before updates have any
 * effect.
 */
#include "reverb/coefficients/Orm3Module.h"

#include "reverb/coefficients/Orm3Numeric.h"
#include "reverb/coefficients/Orm3Sections.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace Orm3Module
{

// Row i describes parameter i, with its limits last. UpdateParameters indexes the table by
// parameter number, so the rows must keep this order.
const Orm3ParamDesc g_ParamDescs[kParamCount] = {
    {"inLevel", 0, -240, 0},   {"bypass", 1, 0, 1},      {"killWet", 2, 0, 1},    {"killDry", 3, 0, 1},
    {"outLevel", 4, -240, 120}, {"decay", 5, 1, 290},     {"preDelay", 6, 0, 100}, {"diffuse", 7, -50, 50},
    {"loColor", 8, -50, 50},   {"hiColor", 9, -50, 50},  {"hiFactor", 10, -25, 25}, {"modRate", 11, -25, 25},
    {"modDepth", 12, -25, 25}, {"early", 13, -49, 0},    {"reverb", 14, -49, 0},  {"dry", 15, -49, 0},
    {"revType", 16, 0, 13},
};

const std::int32_t g_ParamDefaults[kParamCount] = {0, 0, 0, 1, 0, 114, 6, 0, -16, 2, 3, 10, -9, -20, -19, -7, 0};

namespace
{

constexpr double kDefaultModuleRate = 48000.0;
// Levels below this (in their own units) switch the path off.
constexpr std::int32_t kLevelOff = -48;

// Positions in the type's ten mixing gains. The two lists together cover 0 to 9 once, so each gain
// follows either the early or the tail level.
constexpr int kEarlyGains[6] = {0, 1, 2, 5, 6, 7};
constexpr int kTailGains[4] = {3, 4, 8, 9};
// Memory 17 words of the ten mixing gains, of the eight cross gains and of the allpass gains.
constexpr int kMixGainWords[10] = {7, 6, 8, 13, 14, 10, 9, 11, 12, 15};
constexpr int kCrossGainWords[8] = {87, 90, 97, 82, 81, 100, 107, 76};
// Position s holds the left and right word of allpass stage s + 1, matching the AP1 to AP9 gain
// outputs.
constexpr int kAllpassWordsLeft[9] = {108, 110, 112, 83, 85, 88, 91, 93, 95};
constexpr int kAllpassWordsRight[9] = {114, 116, 118, 77, 79, 98, 101, 103, 105};

// Gain of a level in 0.1 dB (scale 0.1) or 0.5 dB (scale 0.5); the exponent is formed in single
// precision like the settings themselves.
double LevelGain(std::int32_t level, float scale)
{
    // Level -20 at scale 0.5 is -10 dB, a gain of about 0.316.
    const float exponent = static_cast<float>(level) * scale;
    return std::pow(10.0, static_cast<double>(exponent) * 0.05);
}

double LimitUnit(double g)
{
    // NaN fails the first comparison and becomes 0.
    return g > 0.0 ? (g < 1.0 ? g : 1.0) : 0.0;
}

void WriteLevels(Orm3ModuleState& state)
{
    const std::int32_t* p = state.parameters;
    const double outGain = LevelGain(p[kOutLevel], 0.1f);
    double gIn = LevelGain(p[kInLevel], 0.1f);
    // The integer division drops half steps: -7 and -6 both give -3 dB.
    double gDry = (p[kDry] < kLevelOff ? 0.0 : std::pow(10.0, (p[kDry] / 2) * 0.05)) * outGain;
    double gWet = 1.0;
    // Bypass overrides the input and dry levels and also kill-dry, but kill-wet below still
    // applies.
    if (p[kBypass] != 0)
    {
        gIn = 1.0;
        gDry = 1.0;
        gWet = 0.0;
    }
    else if (p[kKillDry] != 0)
    {
        gDry = 0.0;
    }
    if (p[kKillWet] != 0)
        gWet = 0.0;
    Fraction17(state, 0, -gIn);
    Fraction17(state, 1, -gIn);
    // The quarter leaves room for the output level: at its maximum of +12 dB the dry gain is 3.98,
    // and 0.995 after scaling still fits a fraction word. The wet gain carries no output level,
    // because the mixing gains already contain it.
    Fraction17(state, 3, -0.25 * gDry);
    Fraction17(state, 5, -0.25 * gDry);
    Fraction17(state, 2, -0.25 * gWet);
    Fraction17(state, 4, -0.25 * gWet);
}

// Gain of the early or tail mix for a level in 0.5 dB; levels below -48 give offGain.
double MixLevelGain(const Orm3ModuleState& state, std::int32_t level, double offGain)
{
    // The off value is returned as it is, without the output level.
    if (level < kLevelOff)
        return offGain;
    return LimitUnit(LevelGain(level, 0.5f) * LevelGain(state.parameters[kOutLevel], 0.1f) * 0.25);
}

// The mixing gains are products of the level and the type's own gains, taken from the type table: the
// work copy already holds products and would compound.
template <std::size_t N>
void SetMixGains(Orm3ModuleState& state, const int (&gains)[N], double g)
{
    // Changes only the work copy; WriteMixGains has to follow to bring the gains into the image.
    const Orm3TypeRecord& type = LoadedTypeRecord(state);
    for (int k : gains)
        state.work.type.mixGains[k] = g * type.mixGains[k];
}

void SetEarlyGains(Orm3ModuleState& state)
{
    SetMixGains(state, kEarlyGains, MixLevelGain(state, state.parameters[kEarly], 0.0));
}

// A muted tail keeps a trace of 1e-6 rather than 0.
void SetTailGains(Orm3ModuleState& state)
{
    SetMixGains(state, kTailGains, MixLevelGain(state, state.parameters[kReverb], static_cast<double>(1e-6f)));
}

void WriteMixGains(Orm3ModuleState& state)
{
    // Writes both groups. After a type load the work copy holds the unscaled table gains until the
    // early and reverb sections have run, which the rerun in UpdateParameters ensures.
    for (int k = 0; k < 10; ++k)
        Fraction17(state, kMixGainWords[k], state.work.type.mixGains[k]);
}

void WriteTypeGains(Orm3ModuleState& state)
{
    for (int k = 0; k < 8; ++k)
        Fraction17(state, kCrossGainWords[k], state.work.type.crossGains[k]);
}

void WriteConstants(Orm3ModuleState& state)
{
    // These are finished words, so they are written without scaling; kFractionMax reads back as
    // exactly 1.0. They must be written after InitImage, which would clear them.
    Write9(state, 25, 0.0);
    Write9(state, 28, 0.0);
    Write9(state, 29, kFractionMax);
    Write9(state, 40, 0.0);
    Write9(state, 42, 0.0);
    Write9(state, 43, kFractionMax);
}

void SetDecayTime(Orm3ModuleState& state)
{
    double seconds = DecaySeconds(state.parameters[kDecay]);
    if (state.work.typeIndex == 2 && seconds < 0.5) // "Plate" rings for at least half a second
        seconds = 0.5;
    state.work.type.decaySeconds = seconds;
}

void Curves(Orm3ModuleState& state, int source, double x)
{
    ApplyCurves(state.work.slots, state.parameters, state.work.curves, source, x);
}

void Diffusion(Orm3ModuleState& state)
{
    // Uses the slots as the curves left them, so Curves has to run first. ScaleDiffusion changes
    // only the work copy, and the second call writes it out.
    ScaleDiffusion(state.work.slots[2] * state.work.slots[3], state);
    WriteAllpassGains(state);
}

void InitWork(Orm3ModuleState& state, double rate)
{
    Orm3WorkRecord& w = state.work;
    state.typePrograms = g_TypePrograms;
    w.type = *state.typePrograms[0].record;
    w.typeIndex = 0;
    w.curves = state.typePrograms[0].curves;
    // Slots 2 and 3 keep this default through later type loads, so diffusion starts from a factor
    // of 1.
    for (int s = 0; s < 8; ++s)
        w.slotDefaults[s] = 1.0;
    WriteConstants(state);
    // The core-rate constants are computed here already, so the first full update never designs with
    // an undefined rate.
    w.coreRate = 0.0;
    SelectCoreRate(state, rate);
}

void Init(Orm3ModuleState& state)
{
    // Only the first call resets the work record as a whole; a repeated init keeps it and
    // overwrites what InitWork sets.
    if (state.initialised == 0)
    {
        std::memset(state.parameters, 0xFF, sizeof state.parameters);
        state.work = Orm3WorkRecord{};
        InitImage(state.image);
    }
    state.descriptors = g_ParamDescs;
    // Fills every byte with 100, so each parameter becomes 1684300900, above every maximum. Real
    // values must be stored before an update, or it limits them all to their maxima.
    std::memset(state.parameters, 100, sizeof state.parameters);
    InitImage(state.image);
    // The rate has to be set before init to count here; otherwise the default of 48000 is used.
    InitWork(state, ModuleRate(state));
    state.initialised = 1;
}

// Replaces the work copy with the type's record and rebuilds what depends on it. Mixing gains,
// diffusion and the parameter-driven pre-delay are not handled here: UpdateParameters reruns
// parameters 5 to 15 afterwards.
void LoadType(Orm3ModuleState& state, std::int32_t t)
{
    Orm3WorkRecord& w = state.work;
    if (t < 0 || t >= kTypeCount)
        t = 0;
    const Orm3TypeProgram& program = state.typePrograms[t];
    w.type = *program.record;
    w.typeIndex = t;
    w.slotDefaults[9] = w.type.hiCutBaseHz;
    w.slotDefaults[10] = w.type.lp2LeftHz;
    w.slotDefaults[11] = w.type.lp2RightHz;
    for (int i = 0; i < 7; ++i)
        w.slotDefaults[kDecayFilterSlots[i]] = w.type.decayFilter[i];
    w.slotDefaults[19] = w.type.modulation[kMod3Depth];
    w.slotDefaults[20] = w.type.modulation[kMod4Depth];
    w.slotDefaults[21] = w.type.modulation[kMod3Rate];
    w.slotDefaults[22] = w.type.modulation[kMod4Rate];
    w.slotDefaults[23] = w.type.modulation[kMod3StartPhase];
    w.slotDefaults[24] = w.type.modulation[kMod4StartPhase];
    for (int s = 4; s <= 8; ++s)
        w.slotDefaults[s] = 1.0;
    w.curves = program.curves;
    ScaleDelays(state);
    // Every slot restarts from its default, so results the previous type's curves left behind do
    // not carry over.
    for (int s = 0; s < kSlotCount; ++s)
        w.slots[s] = w.slotDefaults[s];

    // Needs the new type index for the minimum decay, and must come before Curves, which takes the
    // resulting seconds.
    SetDecayTime(state);
    Curves(state, kDecay, w.type.decaySeconds);
    WriteEqFilters(state);
    WriteTypeGains(state);
    ScaleModulatedDelays(state);
    WriteDelayAddresses(state);
    WriteDecayFilters(state);
}

void RunSections(Orm3ModuleState& state, int i)
{
    const double x = static_cast<double>(state.parameters[i]);
    switch (i)
    {
    case kInLevel:
    case kBypass:
    case kKillWet:
    case kKillDry:
    case kDry:
        WriteLevels(state);
        break;
    case kOutLevel:
        // The output level is a factor of the dry gain and of both mixing groups, so all three are
        // recomputed.
        WriteLevels(state);
        SetEarlyGains(state);
        SetTailGains(state);
        WriteMixGains(state);
        break;
    case kEarly:
        WriteLevels(state);
        SetEarlyGains(state);
        WriteMixGains(state);
        break;
    case kReverb:
        WriteLevels(state);
        SetTailGains(state);
        WriteMixGains(state);
        break;
    case kDecay:
        // The curves receive seconds here, not the decay code, so the time is worked out first.
        // Diffusion and tail colour then follow the updated slots.
        SetDecayTime(state);
        Curves(state, kDecay, state.work.type.decaySeconds);
        Diffusion(state);
        ColourTail(state);
        break;
    case kPreDelay:
        state.work.type.preDelay = state.parameters[kPreDelay];
        WritePreDelay(state);
        break;
    case kDiffuse:
        Curves(state, kDiffuse, x);
        Diffusion(state);
        break;
    case kLoColor:
    case kHiColor:
    case kHiFactor:
        Curves(state, i, x);
        ColourTail(state);
        break;
    case kModRate:
    case kModDepth:
        Curves(state, i, x);
        ModulationTail(state);
        break;
    default:
        break;
    }
}

} // namespace

double ModuleRate(const Orm3ModuleState& state)
{
    return state.moduleRate > 0.0 ? state.moduleRate : kDefaultModuleRate;
}

int SetModuleRate(Orm3ModuleState& state, double rate)
{
    // Rejects zero, negative and NaN rates and keeps the previous one. A new rate takes effect
    // only with the next init or recalculate command.
    if (!(rate > 0.0))
        return -1;
    state.moduleRate = rate;
    return 0;
}

double DecaySeconds(std::int32_t decayCode)
{
    // Codes up to 98 count hundredths of a second and higher ones tenths: 50 gives 0.5 s and 290
    // gives 20 s. Codes of 0 or less give 0.01 s.
    float seconds = 0.01f;
    if (decayCode > 98)
        seconds = static_cast<float>(decayCode - 90) * 0.1f;
    else if (decayCode > 0)
        seconds = static_cast<float>(decayCode) * 0.01f;
    return seconds;
}

void SelectCoreRate(Orm3ModuleState& state, double rate)
{
    Orm3WorkRecord& w = state.work;
    double core = 48000.0;
    // The graph runs at 44100 or 48000. Rates from 50000 up set halfRate: 88200 maps to 44100 and
    // 96000 to 48000.
    w.halfRate = 1;
    w.rateFamily = 2;
    if (rate < 45000.0)
    {
        core = 44100.0;
        w.halfRate = 0;
        w.rateFamily = 1;
    }
    else if (rate < 50000.0)
    {
        w.halfRate = 0;
    }
    else if (rate < 90000.0)
    {
        core = 44100.0;
        w.rateFamily = 1;
    }
    // The flags above must be set before this exit: going from 96000 to 48000 keeps the core rate
    // but changes halfRate.
    if (rate == w.coreRate)
        return;
    const float r = static_cast<float>(core);
    w.coreRate = r;
    w.coreRatePerMs = static_cast<double>(r) * 0.001;
    w.twoPiOverRate = 2.0 * std::numbers::pi / r;
    w.minusTwoPiOverRate = -2.0 * std::numbers::pi / r;
    w.inverseRate = 1.0f / r;
    w.msPerSample = 1000.0 / r;
    w.rateFactor = RateFactor(core);
}

void ScaleDiffusion(double factor, Orm3ModuleState& state)
{
    // Works from the table's gains, so repeated calls do not compound. Only stages 3 to 8 are
    // scaled; 0 to 2 keep the type's values.
    const Orm3TypeRecord& type = LoadedTypeRecord(state);
    double largest = 0.0;
    for (int s = 3; s < 9; ++s)
        largest = std::fmax(largest, std::fmax(std::fabs(type.allpassGainsLeft[s]), std::fabs(type.allpassGainsRight[s])));
    // Lowers the factor until the largest gain is exactly 1, keeping the ratios. With a largest
    // gain of 0.7, a factor of 1.6 becomes 1.43. If all gains are 0 the test fails, so nothing is
    // divided by zero.
    if (largest * factor > 1.0)
        factor = 1.0 / largest;
    for (int s = 3; s < 9; ++s)
    {
        state.work.type.allpassGainsLeft[s] = factor * type.allpassGainsLeft[s];
        state.work.type.allpassGainsRight[s] = factor * type.allpassGainsRight[s];
    }
}

void WriteAllpassGains(Orm3ModuleState& state)
{
    for (int s = 0; s < 9; ++s)
    {
        Fraction17(state, kAllpassWordsLeft[s], state.work.type.allpassGainsLeft[s]);
        Fraction17(state, kAllpassWordsRight[s], state.work.type.allpassGainsRight[s]);
    }
}

std::int32_t UpdateParameters(Orm3ModuleState& state, std::span<const std::int32_t> list)
{
    std::int32_t result = kResultOk;
    if (state.initialised == 0)
        return result; // no descriptors or type programs yet
    // The list holds pairs of first and last parameter. A lone final element stands for a single
    // parameter, as does a last of -1.
    for (std::size_t pos = 0; pos + 1 <= list.size(); pos += 2)
    {
        // The unsigned cast makes negative numbers large, so one test ends the list for both
        // directions.
        if (static_cast<std::uint32_t>(list[pos]) > kLastParam)
            break;
        // The pair is copied: a type change replaces it by {5, 15} without touching the caller's list.
        std::int32_t first = list[pos];
        std::int32_t last = pos + 1 < list.size() ? list[pos + 1] : -1;
        if (last == -1)
            last = first;
        if (last > kLastParam)
            last = kLastParam;
        for (std::int32_t i = first; i <= last; ++i)
        {
            const Orm3ParamDesc& d = state.descriptors[i];
            std::int32_t& v = state.parameters[i];
            if (v < d.minimum || v > d.maximum)
            {
                // The limited value is stored back, and the clamped result stays set for the rest
                // of the list.
                v = v < d.minimum ? d.minimum : d.maximum;
                result = kResultClamped;
            }
            if (i == kRevType)
            {
                LoadType(state, v);
                first = kDecay;
                last = kDry;
                // The loop's increment makes this 5, so parameters 5 to 15 run again on the new
                // type. The type itself, 16, lies outside that range, so the loop ends.
                i = first - 1;
                continue;
            }
            RunSections(state, i);
        }
    }
    return result;
}

void Command(Orm3ModuleState& state, std::int32_t code, std::span<const std::int32_t> args)
{
    switch (code)
    {
    case kCommandInit:
        Init(state);
        state.result = kResultOk;
        break;
    case kCommandUpdate:
        state.result = UpdateParameters(state, args);
        break;
    case kCommandNothing:
        state.result = kResultOk;
        break;
    case kCommandRecalculate:
        // Comes before the update, whose sections use the rate constants.
        SelectCoreRate(state, ModuleRate(state));
        state.result = UpdateParameters(state, kFullUpdateList);
        break;
    default:
        state.result = kResultUnknownCommand;
        break;
    }
}

void SetParameter(Orm3ModuleState& state, int index, double value)
{
    if (index < 0 || index > kLastParam)
        return;
    // Stored unchecked; the update limits it. Before init the value is only stored, and Init
    // overwrites it.
    state.parameters[index] = TruncToInt32(value);
    const SingleUpdateList list = OneParameter(index);
    Command(state, kCommandUpdate, list.words);
}

void Start(double rate, Orm3ModuleState& state)
{
    SetModuleRate(state, rate);
    Command(state, kCommandInit);
    // Must come after init, which fills the parameters with out-of-range values, and before the
    // first update.
    std::memcpy(state.parameters, g_ParamDefaults, sizeof state.parameters);
    Command(state, kCommandUpdate, kFullUpdateList);
    Command(state, kCommandRecalculate);
}

void ChangeSampleRate(double rate, Orm3ModuleState& state)
{
    SetModuleRate(state, rate);
    // Parameters are kept. Each word the update writes is flagged, even if its value stays the
    // same.
    Command(state, kCommandRecalculate);
}

const Orm3TypeRecord& LoadedTypeRecord(const Orm3ModuleState& state)
{
    // Falls back to the global table before init and to type 0 for an index out of range, so a
    // record is always returned.
    const Orm3TypeProgram* programs = state.typePrograms != nullptr ? state.typePrograms : g_TypePrograms;
    const std::int32_t t = state.work.typeIndex;
    return *programs[t >= 0 && t < kTypeCount ? t : 0].record;
}

// The plain writers store the value unscaled, for addresses and finished words; the fraction
// writers below scale by 2^23 and limit, so 0.5 is stored as 4194304.
void Write4(Orm3ModuleState& state, int word, double value)
{
    WriteCoefficient(Address(4, word), value, state.image);
}

void Write9(Orm3ModuleState& state, int word, double value)
{
    WriteCoefficient(Address(9, word), value, state.image);
}

void Write17(Orm3ModuleState& state, int word, double value)
{
    WriteCoefficient(Address(17, word), value, state.image);
}

void Fraction9(Orm3ModuleState& state, int word, double x)
{
    WriteFraction(Address(9, word), x, state.image);
}

void Fraction17(Orm3ModuleState& state, int word, double x)
{
    WriteFraction(Address(17, word), x, state.image);
}

} // namespace Orm3Module
