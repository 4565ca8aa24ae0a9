// Built-in input signals of reverb-render, the same on both channels. Main thread only.
#pragma once

#include "tools/reverb-render/RenderOptions.h"

#include <cstdint>
#include <vector>

namespace zvb::render
{

// impulse: 1.0 at frame 0, then silence; noise: white noise of RMS -12 dBFS from a
// fixed seed; sweep: a logarithmic sine sweep from 20 Hz to 20 kHz at -6 dBFS.
std::vector<float> MakeSignal(Signal signal, double seconds, double sampleRateHz, std::uint32_t seed = 1);

} // namespace zvb::render
