// The engine target: the reverb graphs through VXAlgorithmManager, driven in the order the
// plug-in's bridge uses: strategy 1, graph, mode, sample rate, inputs, start streaming.
#include "engine/VXAlgorithmManager.h"
#include "engine/VXData.h"
#include "engine/VXSocket.h"
#include "reverb/graphs/AlgorithmRegistry.h"
#include "reverb/graphs/ModeTables.h"
#include "tools/reverb-render/RenderTarget.h"

#include <string>

namespace zvb::render
{

namespace
{

// The text of whatever the engine threw: its failures are texts or its reader's exceptions.
[[noreturn]] void RethrowAsRenderError()
{
    // Call this only from inside a catch block: the bare throw re-raises the exception being
    // handled, and with none active it ends the process. Exceptions of types other than the two
    // caught here pass through unchanged.
    try
    {
        throw;
    }
    catch (const char* text)
    {
        throw RenderError(text);
    }
    catch (const VXException& e)
    {
        throw RenderError(e.what());
    }
}

class EngineTarget final : public RenderTarget
{
public:
    ~EngineTarget() override
    {
        // m_streaming is set only between a Start that succeeded and the next Stop, so this stops
        // only a target still running, before its manager goes.
        if (m_streaming)
            Stop();
        VXAlgorithmManager::Destroy(m_manager);
    }

    // The block limit goes unused: the engine is told only the rate here, and each Process call
    // brings its own frame count.
    void Open(double sampleRateHz, int /*maxBlockFrames*/) override
    {
        std::string graph;
        std::string mode;
        // An unsupported rate is refused before anything is registered or created.
        if (!GraphAndModeFor(sampleRateHz, graph, mode))
            throw RenderError("the reverb does not run at " + std::to_string(sampleRateHz) + " Hz");
        try
        {
            RegisterH6KAlgorithms();
            RegisterH6KModes();
            m_manager = VXAlgorithmManager::Create();
            if (!m_manager)
                throw RenderError("the algorithm manager cannot be made");
            m_manager->SetParameterUpdateStrategy(1);
            m_manager->SetAlgorithm(graph);
            m_manager->SetMode(mode);
            m_manager->SetSampleRate(sampleRateHz);
        }
        catch (const RenderError&)
        {
            throw;
        }
        catch (...)
        {
            RethrowAsRenderError();
        }
    }

    void SetInput(const std::string& name, double value) override
    {
        try
        {
            m_manager->SetParameter("CoeffComput", name, new VXData(value));
        }
        catch (...)
        {
            RethrowAsRenderError();
        }
    }

    void Start() override
    {
        try
        {
            m_manager->StartStreaming();
            // Set only after StartStreaming returns, so a failed start leaves the destructor
            // nothing to stop.
            m_streaming = true;
        }
        catch (...)
        {
            RethrowAsRenderError();
        }
    }

    void Process(float** in, float** out, int frames) override { m_manager->Process(in, out, frames); }

    void Stop() override
    {
        try
        {
            // Cleared before the call, so that if StopStreaming throws, the destructor does not
            // stop a second time.
            m_streaming = false;
            m_manager->StopStreaming();
        }
        catch (...)
        {
            RethrowAsRenderError();
        }
    }

private:
    VXAlgorithmManager* m_manager = nullptr;
    bool m_streaming = false;
};

} // namespace

bool GraphAndModeFor(double sampleRateHz, std::string& graph, std::string& mode)
{
    // Rates must match exactly, and each graph serves two of them: 96000 Hz gives
    // H6KAlgorithm88200 with Mode96000. On any other rate both strings stay as they were.
    if (sampleRateHz == 44100.0 || sampleRateHz == 48000.0)
        graph = "H6KAlgorithm44100";
    else if (sampleRateHz == 88200.0 || sampleRateHz == 96000.0)
        graph = "H6KAlgorithm88200";
    else
        return false;
    // The cast to int keeps to_string from adding decimals, as in Mode96000.000000.
    mode = "Mode" + std::to_string(static_cast<int>(sampleRateHz));
    return true;
}

std::unique_ptr<RenderTarget> MakeEngineTarget()
{
    return std::make_unique<EngineTarget>();
}

} // namespace zvb::render
