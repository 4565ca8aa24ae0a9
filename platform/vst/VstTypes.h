#pragma once
// The few records of the VST 2.x interface that parameters fill in for the host.
// Our own declarations, laid out as the host interface expects them.

#include <cstdint>

namespace ZVBLibrary
{

// A keyboard shortcut: a character, or a virtual key, with modifier bits
// (1 Shift, 2 Alt, 4 Ctrl, 8 Apple).
struct VstKeyCode
{
    int32_t character = 0;
    unsigned char virt = 0;
    unsigned char modifier = 0;
};

inline bool operator==(const VstKeyCode& a, const VstKeyCode& b)
{
    return a.character == b.character && a.virt == b.virt && a.modifier == b.modifier;
}

enum VstParameterFlags : int32_t
{
    kVstParameterIsSwitch = 1 << 0,
    kVstParameterUsesIntegerMinMax = 1 << 1,
    kVstParameterUsesFloatStep = 1 << 2,
    kVstParameterUsesIntStep = 1 << 3,
};

// The host's parameter description record.
struct VstParameterProperties
{
    float stepFloat;
    float smallStepFloat;
    float largeStepFloat;
    char label[64];
    int32_t flags;
    int32_t minInteger;
    int32_t maxInteger;
    int32_t stepInteger;
    int32_t largeStepInteger;
    char shortLabel[8];
    int16_t displayIndex;
    int16_t category;
    int16_t numParametersInCategory;
    int16_t reserved;
    char categoryLabel[24];
    char future[16];
};

// Sizes of the host's text buffers.
constexpr int kVstMaxParamStrLen = 32; // parameter display and label texts
constexpr int kVstMaxNameLen = 64;     // names of parameters, effects, vendors
constexpr int kVstMaxProgNameLen = 24; // program names, without the NUL

} // namespace ZVBLibrary
