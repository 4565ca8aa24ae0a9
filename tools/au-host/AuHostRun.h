// The render road of au-host: a unit opened through its component entry, set up as the
// options say, fed from a signal through its render callback, rendered block by block.
// Main thread only (the tool renders on its main thread; events are dispatched between blocks).
#pragma once

#include "platform/au/AuPlatform.h"
#include "tools/au-host/AuHostOptions.h"

#include <string>
#include <vector>

namespace zvb::auhost
{

struct RenderedAudio
{
    std::vector<std::vector<float>> channels;
    double sampleRateHz = 0.0;
};

// Renders the input (one vector per input channel) through the unit. Returns false and
// sets error when a step fails; the unit's status is in the text.
bool RenderThroughUnit(platform::au::HostUnit& unit, const AuHostOptions& options,
                       const std::vector<std::vector<float>>& input, RenderedAudio& output,
                       std::string& error);

// The unit's saved state as an XML property list file.
bool SaveState(platform::au::HostUnit& unit, const std::string& path, std::string& error);
bool RestoreState(platform::au::HostUnit& unit, const std::string& path, std::string& error);

} // namespace zvb::auhost
