#pragma once
// Builds programs and banks for the framework's tests.

#include <cstdint>
#include <initializer_list>

#include "ZVBLibrary/ZVBPreset.h"

namespace ZVBTest
{

// One parameter of a test template: flags and range; IDs follow the list order.
struct ParamSpec
{
    uint32_t flags;
    float minimum = 0.0f;
    float maximum = 1.0f;
};

// A template program whose parameter i has ID i, default (i + 1) / 100 scaled into
// its range, display format "%.4f".
inline ZVBLibrary::ZVBVstPreset MakeTemplate(std::initializer_list<ParamSpec> specs)
{
    ZVBLibrary::ZVBVstPreset program;
    int32_t id = 0;
    for (const ParamSpec& s : specs)
    {
        const float value = s.minimum + (s.maximum - s.minimum) * static_cast<float>(id + 1) / 100.0f;
        program.AddParameter(new ZVBLibrary::ZVBStdParameter<float>(id, value, s.minimum, s.maximum, "P", "",
                                                                    "%.4f", "%f", 0, s.flags));
        ++id;
    }
    program.InitName("Default");
    return program;
}

inline void FillBank(ZVBLibrary::ZVBVstPresetBank& bank, const ZVBLibrary::ZVBVstPreset& program,
                     int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        bank.AddProgram(program);
}

} // namespace ZVBTest
