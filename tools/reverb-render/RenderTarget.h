// What reverb-render renders through. The engine target drives the reverb graphs through
// the algorithm manager, the way the plug-in's algorithm bridge does; a target that loads
// the built plug-in can take its place without changing the tool.
// Failures are thrown as RenderError carrying the engine's own text. Main thread only,
// except Process, which the render loop calls from the same thread.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

namespace zvb::render
{

struct RenderError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

class RenderTarget
{
public:
    virtual ~RenderTarget() = default;
    // Chooses the graph and mode for the rate and sets the rate; may allocate.
    virtual void Open(double sampleRateHz, int maxBlockFrames) = 0;
    // Sets one input of the coefficient block ("decay", "revType", ...) at once.
    virtual void SetInput(const std::string& name, double value) = 0;
    virtual void Start() = 0;
    // Two input and two output channels of frames samples; frames <= maxBlockFrames.
    virtual void Process(float** in, float** out, int frames) = 0;
    virtual void Stop() = 0;
};

// The reverb through VXAlgorithmManager, with the parameter-update strategy the plug-in uses (1).
std::unique_ptr<RenderTarget> MakeEngineTarget();

// A VST 2.x plug-in loaded from path into our test host and opened; Open then selects
// program (unless it is -1) after setting rate and block size. Throws RenderError when the
// file does not load or has no such program.
std::unique_ptr<RenderTarget> MakePluginTarget(const std::string& path, int program);

// The graph and mode names for a host rate; false for a rate the reverb does not run at.
bool GraphAndModeFor(double sampleRateHz, std::string& graph, std::string& mode);

} // namespace zvb::render
