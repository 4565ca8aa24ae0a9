#pragma once
// Global parameters (flag 8) across programs: each program holds its own parameter
// objects, so their values are copied where they could part: when the current
// program changes, and before programs are saved. The target takes the value as a
// loaded one: clamped to its range, marked changed and, when in range, made its
// default. Failures end the copying quietly. Main thread.

#include <cstdint>

namespace ZVBLibrary
{

class ZVBVstPresetBank;

// Copies the global values of program oldIndex into program newIndex, pairing the
// parameters by list position. Nothing when the indexes are equal or a program is
// missing.
void CarryGlobalParameters(ZVBVstPresetBank& bank, int32_t oldIndex, int32_t newIndex);

// Copies the global values of program currentIndex into every other program, pairing
// the parameters by ID.
void SyncGlobalParameters(ZVBVstPresetBank& bank, int32_t currentIndex);

} // namespace ZVBLibrary
