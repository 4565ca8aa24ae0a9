// Sections of the coefficient module, shared by its source files. Each reads and writes only the state.
#pragma once

#include "reverb/coefficients/Orm3Module.h"

namespace Orm3Module
{

// Image writes of one memory.
void Write4(Orm3ModuleState& state, int word, double value);
void Write9(Orm3ModuleState& state, int word, double value);
void Write17(Orm3ModuleState& state, int word, double value);
void Fraction9(Orm3ModuleState& state, int word, double x);
void Fraction17(Orm3ModuleState& state, int word, double x);

// The type record of the loaded type, as it stands in the type table.
const Orm3TypeRecord& LoadedTypeRecord(const Orm3ModuleState& state);

// Filters: hi-cut, LP2 and decay filters after a colour change; the output equaliser at a type change.
void ColourTail(Orm3ModuleState& state);
void WriteHiCutShelf(Orm3ModuleState& state);
void WriteDecayFilters(Orm3ModuleState& state);
void WriteEqFilters(Orm3ModuleState& state);

// Delays, addresses, pre-delay and modulation.
void ScaleDelays(Orm3ModuleState& state);
void ScaleModulatedDelays(Orm3ModuleState& state);
void WriteDelayAddresses(Orm3ModuleState& state);
void WritePreDelay(Orm3ModuleState& state);
void ModulationTail(Orm3ModuleState& state);
void WriteModulation(Orm3ModuleState& state);

} // namespace Orm3Module
