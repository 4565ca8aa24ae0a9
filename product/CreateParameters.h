#pragma once
// The reverb's parameter table: 15 parameters, ID = row. The first five are the
// automatable ones the host sees; seven rows feed inputs of the coefficient block
// "CoeffComput" of the running graph, the others are handled by the product algorithm
// (the wet/dry law), by the editor's meters, or are hidden state.

#include <cstdint>

#include "ZVBLibrary/ZVBPreset.h"

namespace ZVBLibrary
{

enum PluginTemplateParameterID : int32_t
{
    kParamDecayTime = 0,
    kParamColor = 1,
    kParamPreDelay = 2,
    kParamWetDryMix = 3,
    kParamKillDry = 4,
    kParamWetLevel = 5,
    kParamEarlyLevel = 6,
    kParamDryLevel = 7,
    kParamMeterDummy = 8,
    kParamMeterFallBack = 9,
    kParamMeterHoldTime = 10,
    kParamMeterHoldFall = 11,
    kParamReverbType = 12,
    kParamDisabled = 13,
    kParamPowerOff = 14,
    kParameterCount = 15
};

// Instance name of the coefficient block in both reverb graphs.
inline constexpr const char* kCoefficientBlockName = "CoeffComput";

// One row of the table. blockParameter is null for plain parameters; the others feed
// that input of "CoeffComput".
struct PluginTemplateParameterRow
{
    const char* name;
    const char* blockParameter;
    float defaultValue;
    float minimum;
    float maximum;
    const char* unit;
    const char* format;
    uint32_t flags;
};

extern const PluginTemplateParameterRow g_PluginTemplateParameters[kParameterCount];

// Builds the 15 parameters, in ID order, into the template program that the framework
// copies into every program. "Decay Time" gets its display scaler (0.0 to 20.0 shown for
// the plain 7 to 290). Nothing for null. Throws 0x80160001 (as a result code) when a
// parameter cannot be made. Main thread, at initialisation (the framework's hook of
// IZVBCreator.h).
void CreateParameters(ZVBVstPreset* templateProgram);

} // namespace ZVBLibrary
