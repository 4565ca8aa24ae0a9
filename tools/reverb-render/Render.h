// The render loop of reverb-render: stereo input through a target in host blocks.
// Main thread only.
#pragma once

#include "tools/reverb-render/RenderTarget.h"

#include <vector>

namespace zvb::render
{

struct RenderResult
{
    std::vector<float> left;
    std::vector<float> right;
    double cpuSeconds = 0.0; // process CPU time spent inside the target's Process calls
};

// Renders all frames of the two inputs (of equal length) in blocks of blockFrames
// (the last block may be shorter). The target must be open and started.
RenderResult RenderThrough(RenderTarget& target, const std::vector<float>& left,
                           const std::vector<float>& right, int blockFrames);

} // namespace zvb::render
