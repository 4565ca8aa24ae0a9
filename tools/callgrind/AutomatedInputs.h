// The host automation that the automated benchmark and frame-cost's automated run apply: before
// every host block each of the 17 inputs of the coefficient block gets a new value, queued
// through the manager as a host's setParameter would from its audio thread.
#pragma once

#include "engine/VXAlgorithmManager.h"

#include <cmath>
#include <cstddef>
#include <iterator>
#include <string>
#include <vector>

namespace zvb::automation
{

// The coefficient block's inputs with the ranges they move through; byPass and killWet stay 0,
// so the reverb keeps running.
struct Input
{
    const char* name;
    double min;
    double max;
};
inline constexpr Input kInputs[] = {
    {"inLevel", -240, 0},    {"byPass", 0, 0},     {"killWet", 0, 0},     {"killDry", 0, 1},
    {"outLevel", -240, 120}, {"decay", 1, 290},    {"preDelay", 0, 100},  {"diffuse", -50, 50},
    {"loColor", -50, 50},    {"hiColor", -50, 50}, {"hiFactor", -25, 25}, {"modRate", -25, 25},
    {"modDepth", -25, 25},   {"early", -49, 0},    {"reverb", -49, 0},    {"dry", -49, 0},
    {"revType", 0, 13},
};

// The names, made once, as a host wrapper holds them.
inline std::vector<std::string> InputNames()
{
    std::vector<std::string> names;
    for (const Input& input : kInputs)
        names.emplace_back(input.name);
    return names;
}

// Queues the values of block `step`: every input a new value each step, 15 steps across its
// range (the type through all 14 types, whole numbers).
inline void QueueStep(VXAlgorithmManager& manager, const std::string& block,
                      const std::vector<std::string>& names, long step)
{
    for (std::size_t k = 0; k < std::size(kInputs); ++k)
    {
        const Input& input = kInputs[k];
        const double t = static_cast<double>((step + 3 * static_cast<long>(k)) % 15) / 14.0;
        const double value = input.min + t * (input.max - input.min);
        manager.SetParameterReal(block, names[k], k + 1 == std::size(kInputs) ? std::floor(value) : value);
    }
}

} // namespace zvb::automation
