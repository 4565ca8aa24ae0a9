// The plug-in target: audio through a VST 2.x plug-in in the test host, so that one
// command renders both the engine and the built plug-in.
#include "tools/reverb-render/RenderTarget.h"
#include "tools/vst-host/VstHost.h"
#include "tools/vst-host/VstRenderTarget.h"

#include <string>

namespace zvb::render
{

namespace
{

class PluginTarget final : public RenderTarget
{
public:
    PluginTarget(std::unique_ptr<zvb::vsthost::VstHost> host, int program)
        : m_host(std::move(host)), m_target(*m_host), m_program(program)
    {
    }

    void Open(double sampleRateHz, int maxBlockFrames) override
    {
        // Rate and block size are set first, then the program; a negative number leaves the
        // plug-in on its own.
        m_target.Open(sampleRateHz, maxBlockFrames);
        if (m_program < 0)
            return;
        const int programs = m_host->Effect()->numPrograms;
        // Programs count from 0: with 8 of them, 7 is the last accepted. The count is known only
        // once the plug-in is loaded, so the check is here and not in the option parser.
        if (m_program >= programs)
            throw RenderError("the plug-in has " + std::to_string(programs) + " programs, no program " +
                              std::to_string(m_program));
        m_host->Dispatch(platform::vst::effSetProgram, 0, m_program);
    }
    void SetInput(const std::string& name, double value) override { m_target.SetInput(name, value); }
    void Start() override { m_target.Start(); }
    void Process(float** in, float** out, int frames) override { m_target.Process(in, out, frames); }
    void Stop() override { m_target.Stop(); }

private:
    // Must stay declared before m_target: members are initialised in declaration order, and
    // m_target is built from *m_host. Destruction runs the other way, so the host outlives the
    // target.
    std::unique_ptr<zvb::vsthost::VstHost> m_host;
    zvb::vsthost::VstRenderTarget m_target;
    int m_program;
};

} // namespace

std::unique_ptr<RenderTarget> MakePluginTarget(const std::string& path, int program)
{
    std::string error;
    auto host = zvb::vsthost::VstHost::Load(path, zvb::vsthost::HostIdentity{}, error);
    if (host == nullptr)
        throw RenderError(error);
    // The host is opened here, while rate, block size and program wait for the target's Open.
    host->Open();
    return std::make_unique<PluginTarget>(std::move(host), program);
}

} // namespace zvb::render
