#include "product/CreateParameters.h"

#include <memory>
#include <new>

#include "ZVBLibrary/ZVBVexilFloat.h"

namespace ZVBLibrary
{

// Flags 69: automatable, per program, editor changes reach the host as automation.
// Flags 6: per program, not automatable. Flags 1058: not automatable, hidden tool-bar
// state (global, never in program content) and out of A/B and undo snapshots.
// clang-format off
const PluginTemplateParameterRow g_PluginTemplateParameters[kParameterCount] = {
    {"Decay Time",    "decay",    7.0f,  7.0f,   290.0f, "ms",   "%.1f", 69},
    {"Color",         "hiColor",  0.0f,  -50.0f, 50.0f,  "",     "%.1f", 69},
    {"Pre Delay",     "preDelay", 0.0f,  0.0f,   100.0f, "ms",   "%.1f", 69},
    {"Wet Dry Mix",   nullptr,    50.0f, 0.0f,   100.0f, "",     "%.1f", 69},
    {"Kill Dry",      nullptr,    0.0f,  0.0f,   1.0f,   "",     "%.1f", 69},
    {"Wet Level",     "reverb",   0.0f,  -49.0f, 0.0f,   "dB",   "%.1f", 6},
    {"Early Level",   "early",    0.0f,  -49.0f, 0.0f,   "dB",   "%.1f", 6},
    {"Dry Level",     "dry",      0.0f,  -49.0f, 0.0f,   "dB",   "%.1f", 6},
    {"MeterDummy",    nullptr,    0.0f,  0.0f,   1.0f,   "",     "%.2f", 6},
    {"MeterFallBack", nullptr,    30.0f, 0.0f,   999.0f, "dB/s", "%.2f", 6},
    {"MeterHoldTime", nullptr,    10.0f, 0.0f,   999.0f, "s",    "%.2f", 6},
    {"MeterHoldFall", nullptr,    30.0f, 0.0f,   999.0f, "dB/s", "%.2f", 6},
    {"Reverb Type",   "revType",  0.0f,  0.0f,   2.0f,   "",     "%.1f", 6},
    {"Disabled",      nullptr,    0.0f,  0.0f,   1.0f,   "state", "%f",  1058},
    {"Power Off",     nullptr,    0.0f,  0.0f,   1.0f,   "",     "%.1f", 1058},
};

// "Decay Time" shows seconds 0.0 to 20.0 along this curve (display value, normalised
// position) while its plain value 7 to 290 goes to the coefficient block.
const ZVBDisplayPair kDecayDisplayCurve[] = {
    {0.01f, 0.01f}, {0.5f, 0.16f}, {1.0f, 0.35f}, {5.0f, 0.5f}, {10.0f, 0.65f}, {15.0f, 0.85f}, {20.0f, 1.0f},
};
// clang-format on

namespace
{

void AddParameterRows(ZVBVstPreset& templateProgram)
{
    for (int32_t id = 0; id < kParameterCount; ++id)
    {
        const PluginTemplateParameterRow& row = g_PluginTemplateParameters[id];
        std::unique_ptr<ZVBStdParameter<float>> parameter;
        if (row.blockParameter != nullptr)
        {
            auto vexil = std::make_unique<ZVBVexilFloat>(
                id, row.defaultValue, row.minimum, row.maximum, row.name, row.unit, row.format, row.format, 0,
                row.flags, kCoefficientBlockName, row.blockParameter, "lin", 1.0f, 1.0f);
            if (id == kParamDecayTime)
            {
                constexpr auto n =
                    static_cast<int32_t>(sizeof kDecayDisplayCurve / sizeof kDecayDisplayCurve[0]);
                vexil->SetScaler(new ZVBDisplayPWLScaler(row.minimum, row.maximum, n, kDecayDisplayCurve));
            }
            parameter = std::move(vexil);
        }
        else
        {
            parameter = std::make_unique<ZVBStdParameter<float>>(id, row.defaultValue, row.minimum,
                                                                 row.maximum, row.name, row.unit, row.format,
                                                                 row.format, 0, row.flags);
        }
        // The clone shares the description and the scaler; the program owns it.
        std::unique_ptr<ZVBParameterBase> clone(parameter->Clone());
        templateProgram.AddParameter(clone.get());
        clone.release();
    }
}

} // namespace

void CreateParameters(ZVBVstPreset* templateProgram)
{
    if (templateProgram == nullptr)
        return;
    try
    {
        AddParameterRows(*templateProgram);
    }
    catch (const std::bad_alloc&)
    {
        CommonThrow(CommonResultCode(0x80160001u));
    }
}

} // namespace ZVBLibrary
