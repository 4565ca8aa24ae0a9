#pragma once
// What the test plug-in's built-in bank holds, for the tests that look for it.

#include <cstdint>
#include <string>

namespace zvb::plugintest
{

inline std::string BankProgramName(int32_t k)
{
    return "Bank " + std::to_string(k + 1);
}

// Normalised Decay of bank program k.
inline float BankDecay(int32_t k)
{
    return 0.2f + 0.2f * static_cast<float>(k);
}

} // namespace zvb::plugintest
