#pragma once
// The render target of vst-host: audio through a loaded VST 2.x plug-in. Stereo in and out;
// a plug-in with other channel counts gets silence on extra inputs, its extra outputs are
// dropped and a mono output feeds both channels. Main thread only (the render loop calls
// Process from the same thread).

#include <string>
#include <vector>

#include "tools/reverb-render/RenderTarget.h"
#include "tools/vst-host/VstHost.h"

namespace zvb::vsthost
{

class VstRenderTarget : public zvb::render::RenderTarget
{
public:
    explicit VstRenderTarget(VstHost& host) : m_host(host) {}

    // Sets rate and block size (the plug-in is opened already).
    void Open(double sampleRateHz, int maxBlockFrames) override;
    // A parameter by its index ("3") or its name, normalised value 0..1; throws RenderError
    // for a name the plug-in does not have or a value outside 0..1.
    void SetInput(const std::string& name, double value) override;
    void Start() override { m_host.Resume(); }
    void Process(float** in, float** out, int frames) override;
    void Stop() override { m_host.Suspend(); }

private:
    VstHost& m_host;
    std::vector<std::vector<float>> m_scratch;
    std::vector<float*> m_inputs;
    std::vector<float*> m_outputs;
};

} // namespace zvb::vsthost
