// The coefficient module: keeps the 17 user-level reverb settings as integers and turns every change into
// the words of a coefficient image (gains, allpass gains, filter coefficients, delay-line addresses,
// modulation settings).
//
// Plain code over records of fixed layout: no classes with behaviour, no heap, no exceptions, no locks.
// Everything lives in the caller's Orm3ModuleState, including the sample rate the module designs for, so
// two states on two threads never disturb each other. One state must not be used by two threads at once.
// Every function may run on the audio thread (no allocation, no I/O).
#pragma once

#include "reverb/coefficients/Orm3CoefficientImage.h"
#include "reverb/coefficients/Orm3TypePrograms.h"

#include <cstdint>
#include <span>

namespace Orm3Module
{

inline constexpr int kParamCount = 17;
inline constexpr int kLastParam = kParamCount - 1;

enum Param : int
{
    kInLevel, kBypass, kKillWet, kKillDry, kOutLevel, kDecay, kPreDelay, kDiffuse, kLoColor, kHiColor,
    kHiFactor, kModRate, kModDepth, kEarly, kReverb, kDry, kRevType
};

struct Orm3ParamDesc
{
    const char* name;
    std::int32_t index;
    std::int32_t minimum;
    std::int32_t maximum;
};

extern const Orm3ParamDesc g_ParamDescs[kParamCount];
extern const std::int32_t g_ParamDefaults[kParamCount];

// Command codes and results.
enum Code : std::int32_t
{
    kCommandInit = 2,
    kCommandUpdate = 102,
    kCommandNothing = 106,
    kCommandRecalculate = 133,
};
enum Result : std::int32_t
{
    kResultOk = 0,
    kResultClamped = 7,
    kResultUnknownCommand = -11,
};

// The module's copy of the current type and everything derived from the settings.
struct Orm3WorkRecord
{
    Orm3TypeRecord type;
    double slotDefaults[kSlotCount];
    double slots[kSlotCount];
    // Core-rate constants: rate, rate/1000, 2 pi/rate, -2 pi/rate, 1/rate (single precision), 1000/rate.
    double coreRate;
    double coreRatePerMs;
    double twoPiOverRate;
    double minusTwoPiOverRate;
    double inverseRate;
    double msPerSample;
    double rateFactor; // scales 44.1 kHz sample counts to the core rate
    std::int32_t halfRate;
    std::int32_t rateFamily; // 1: 44.1 kHz family, 2: 48 kHz family
    const Orm3CurveRecord* curves;
    std::int32_t typeIndex; // the type loaded by the last type change, always 0 to 13
};

// A zero-filled state (value-initialised or all bytes 0) is a valid, not yet started state.
struct Orm3ModuleState
{
    std::int32_t result;
    const Orm3ParamDesc* descriptors;
    std::int32_t parameters[kParamCount]; // written by the caller before command 102
    const Orm3TypeProgram* typePrograms;
    Orm3WorkRecord work;
    Orm3CoefficientImage image;
    std::int32_t initialised;
    double moduleRate; // actual sample rate; 0 means not set, which reads as 48000
};

// The rate commands 2 and 133 design for.
double ModuleRate(const Orm3ModuleState& state);

// Stores rate when it is greater than 0 (returns 0); otherwise keeps the old one (returns -1).
int SetModuleRate(Orm3ModuleState& state, double rate);

// The command entry. args is the update list for command 102 and is ignored otherwise; the result is
// left in state.result (0, 7 or -11).
void Command(Orm3ModuleState& state, std::int32_t code, std::span<const std::int32_t> args = {});

// Walks an update list: pairs {first, last} (last = -1: first alone), ending at the first pair whose
// first index is above 16 read as unsigned, or at the end of the span. Clamps each named parameter into
// its range and recomputes the sections that depend on it. Indices above 16 are ignored; the list itself
// is never written. Returns 7 when a parameter had to be clamped, else 0.
std::int32_t UpdateParameters(Orm3ModuleState& state, std::span<const std::int32_t> list);

// Hands one user-level value to the module as the coefficient block does: truncated toward zero (NaN as
// the most negative 32-bit integer, which the clamping turns into the minimum), then command 102 for that
// one index.
void SetParameter(Orm3ModuleState& state, int index, double value);

// Sets the rate, initialises, loads the defaults and computes the complete image.
void Start(double rate, Orm3ModuleState& state);

// Sets the rate (ignored when not above 0) and recomputes every coefficient.
void ChangeSampleRate(double rate, Orm3ModuleState& state);

// Maps an actual rate to the core rate and (re)computes the core-rate constants when needed.
void SelectCoreRate(Orm3ModuleState& state, double rate);

// The decay code (parameter 5) in seconds, single precision: codes above 98 give (d - 90) * 0.1,
// others d * 0.01, and 0.01 for codes at or below 0.
double DecaySeconds(std::int32_t decayCode);

// The update list of one parameter, as the coefficient block sends it: {i, i}, then the end marker.
struct SingleUpdateList
{
    std::int32_t words[3];
};
constexpr SingleUpdateList OneParameter(std::int32_t index)
{
    return {{index, index, -1}};
}
inline constexpr std::int32_t kFullUpdateList[3] = {0, kLastParam, -1};

// Sections, exposed for tests; each reads and writes only `state`.
void ScaleDiffusion(double factor, Orm3ModuleState& state);
void WriteAllpassGains(Orm3ModuleState& state);

} // namespace Orm3Module
