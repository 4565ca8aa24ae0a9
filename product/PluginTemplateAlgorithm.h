#pragma once
// The reverb's processing object: the DSP bridge opened with the product's settings, the
// parameter sender with the wet/dry law, and the choice of graph and mode by sample rate.
//
// Threads: Open, SetChannels and SetSampleRate on the host's main thread while the effect
// is stopped; ParameterChanged from the thread that changed the parameter (main thread or
// host automation); ProcessAudio (the bridge's) on the audio thread.

#include <cstdint>

#include "ZVBLibrary/ZVBVexilAlgorithm.h"

namespace ZVBLibrary
{

class PluginTemplateAlgorithm : public ZVBVexilAlgorithm
{
public:
    PluginTemplateAlgorithm(ZVBAudioEffectX* owner, float sampleRate, int32_t inputs, int32_t outputs);

    // The base arrays, strategy 1 (changes queued while streaming), metering on, and the
    // graph and mode for the rate the object was made with (the first graph and mode for a
    // rate the reverb does not run at). The base's code when its arrays fail.
    CommonResult Open() override;
    // The base operation; a failure is thrown (as CommonResult).
    CommonResult SetChannels(int32_t inputs, int32_t outputs) override;
    // 44.1 and 48 kHz run "H6KAlgorithm44100", 88.2 and 96 kHz "H6KAlgorithm88200", each
    // with its mode; within the loaded graph only the mode changes. Any other rate, or a
    // switch the engine refuses, sets the effect's halted flag (audio passes through) and
    // keeps the stored rate; a later supported rate retries and clears it. Answers 1.
    int32_t SetSampleRate(float rate) override;
    // ID -1 sends "revType" 1.0 and then its own value, then IDs 0 to 4. "Wet Dry Mix" and
    // "Kill Dry" run the wet/dry law, which sets and sends "Early Level", "Wet Level" and
    // "Dry Level" in that order; any other parameter sends its plain value. Answers the send
    // result of an ordinary parameter, 1 after the law, 0 for an ID without parameter.
    int32_t ParameterChanged(int32_t parameterID, ZVBVstPreset* program, int32_t extra) override;

private:
    int32_t SendOne(int32_t parameterID, ZVBVstPreset& program);
    void ApplyWetDry(ZVBVstPreset& program);
    // The switch to graph and mode; true when the bridge runs them afterwards.
    bool SwitchTo(const char* graph, const char* mode);
};

} // namespace ZVBLibrary
