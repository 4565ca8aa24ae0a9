/*
 * Runs stereo blocks through a plug-in of any channel count by way of its own scratch buffers.
 * Open sizes the buffers and fixes the channel pointers, which Process then reuses for each block,
 * so Open must come first and again before any larger block size.
 */
#include "tools/vst-host/VstRenderTarget.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace zvb::vsthost
{

using zvb::render::RenderError;

void VstRenderTarget::Open(double sampleRateHz, int maxBlockFrames)
{
    const platform::vst::AEffect* effect = m_host.Effect();
    if (effect == nullptr)
        throw RenderError("the plug-in is not loaded");
    m_host.SetSampleRate(static_cast<float>(sampleRateHz));
    m_host.SetBlockSize(maxBlockFrames);
    const int inputs = std::max(effect->numInputs, 0);
    const int outputs = std::max(effect->numOutputs, 0);
    // Channels beyond the stereo pair read silence and write into scratch.
    m_scratch.assign(static_cast<size_t>(std::max(inputs, 2) + std::max(outputs, 2)),
                     std::vector<float>(static_cast<size_t>(maxBlockFrames), 0.0f));
    m_inputs.assign(static_cast<size_t>(inputs), nullptr);
    m_outputs.assign(static_cast<size_t>(outputs), nullptr);
    for (int c = 0; c < inputs; ++c)
        m_inputs[static_cast<size_t>(c)] = m_scratch[static_cast<size_t>(c)].data();
    // Output buffers start after the input ones, of which there are at least two. A plug-in with 1
    // input and 2 outputs has four buffers: input 0 uses buffer 0, the outputs use 2 and 3.
    for (int c = 0; c < outputs; ++c)
        m_outputs[static_cast<size_t>(c)] = m_scratch[static_cast<size_t>(std::max(inputs, 2) + c)].data();
}

void VstRenderTarget::SetInput(const std::string& name, double value)
{
    if (!(value >= 0.0 && value <= 1.0))
        throw RenderError("parameter values are normalised, 0 to 1: " + name);
    // An index is tried before a name. With 10 parameters "3" is index 3, while "12" and "3 Band"
    // are looked up as names. errno is cleared first because strtol sets it on overflow but does
    // not reset it.
    char* end = nullptr;
    errno = 0;
    const long number = std::strtol(name.c_str(), &end, 10);
    const platform::vst::AEffect* effect = m_host.Effect();
    int32_t index = -1;
    if (!name.empty() && *end == '\0' && errno == 0 && number >= 0 && number < effect->numParams)
        index = static_cast<int32_t>(number);
    else
        index = m_host.FindParameter(name);
    if (index < 0)
        throw RenderError("the plug-in has no parameter " + name);
    m_host.SetParameter(index, static_cast<float>(value));
}

// frames must not exceed the maxBlockFrames given to Open, or the copies run past the scratch
// buffers.
void VstRenderTarget::Process(float** in, float** out, int frames)
{
    const size_t bytes = static_cast<size_t>(frames) * sizeof(float);
    for (size_t c = 0; c < m_inputs.size(); ++c)
    {
        if (c < 2)
            std::memcpy(m_inputs[c], in[c], bytes);
        else
            std::memset(m_inputs[c], 0, bytes);
    }
    m_host.ProcessReplacing(m_inputs.data(), m_outputs.data(), frames);
    for (size_t c = 0; c < 2; ++c)
    {
        // With one output, min(1, 0) picks buffer 0 for the right channel too; with none, the
        // caller gets silence.
        if (m_outputs.empty())
            std::memset(out[c], 0, bytes);
        else
            std::memcpy(out[c], m_outputs[std::min(c, m_outputs.size() - 1)], bytes);
    }
}

} // namespace zvb::vsthost
