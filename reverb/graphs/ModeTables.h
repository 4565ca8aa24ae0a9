#pragma once
// The four mode tables of the reverb graphs, "Mode44100", "Mode48000", "Mode88200" and
// "Mode96000", in the form the engine's ModeTable takes: 327 records each, every blob one
// value in the VX data stream form. The manager gets them through
//     VXAlgorithmManager::SetDefaultModes(g_H6KModes, kH6KModeCount);
// which RegisterH6KModes does; whoever makes managers calls it once at start, as it calls
// RegisterH6KAlgorithms for the graphs.
//
// Thread: constant data, any thread.

#include "engine/ModeTable.h"

#include <cstddef>

inline constexpr std::size_t kH6KModeCount = 4;
extern const ModeTableEntry g_H6KModes[kH6KModeCount];

// Makes the four tables the modes of every manager made by VXAlgorithmManager::Create from
// now on. Controlling thread, before the first Create.
void RegisterH6KModes();
