/*
 * Base of an audio effect's processing: it takes blocks of channel pointers, applies and meters a
 * gain stage on the inputs, hands the block to ProcessAudio and does the same on the outputs. Open
 * or SetChannels makes the gain and peak arrays, SetBlockSize the scratch channels; without them
 * the gain stages return at once and ProcessAccumulating merely adds the inputs through.
 * ProcessAccumulating and ProcessIntoScratch cut long calls into pieces of at most m_blockSize
 * frames and run Process on each. Gains, peaks and flags are atomics, but the arrays are replaced
 * without a lock, so nothing that allocates or frees them may overlap with processing.
 */
#include "ZVBLibrary/ZVBPluginAlgorithm.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "ZVBLibrary/ZVBAudioEffectX.h"
#include "ZVBLibrary/ZVBResultCodes.h"

namespace ZVBLibrary
{

using platform::vst::VstEvents;
using platform::vst::VstMidiEvent;

// Spare outputs repeat the last input: with 2 inputs and 4 outputs, outputs 2 and 3 both get input
// 1. Null outputs are skipped.
void ZVBPassThroughChannels(float* const* inputs, int32_t inputCount, float* const* outputs,
                            int32_t outputCount, int32_t frames, bool replacing) noexcept
{
    if (outputs == nullptr || frames <= 0)
        return;
    const size_t n = static_cast<size_t>(frames);
    bool silent = inputs == nullptr || inputCount <= 0;
    for (int32_t c = 0; c < outputCount; ++c)
    {
        float* out = outputs[c];
        const float* in = nullptr;
        if (!silent)
        {
            in = inputs[c < inputCount ? c : inputCount - 1];
            // The flag is kept across channels: after the first null input, the later outputs
            // count as silent too.
            silent = in == nullptr;
        }
        if (out == nullptr)
            continue;
        if (silent)
        {
            // When adding, silence changes nothing, so the output is left as it is.
            if (replacing)
                std::memset(out, 0, n * sizeof(float));
        }
        else if (replacing)
        {
            // Hosts may process in place, so equal pointers need no copy, and memmove allows for
            // buffers that partly overlap.
            if (out != in)
                std::memmove(out, in, n * sizeof(float));
        }
        else
        {
            for (size_t i = 0; i < n; ++i)
                out[i] += in[i];
        }
    }
}

// The clamp matters beyond this object: the processing methods keep channel pointers in stack
// arrays of kMaxChannels entries and index them by these counts. Nothing is allocated here.
ZVBPluginAlgorithm::ZVBPluginAlgorithm(ZVBAudioEffectX* owner, float sampleRate, int32_t inputs,
                                       int32_t outputs)
    : m_inputCount(std::clamp(inputs, 0, kMaxChannels)), m_outputCount(std::clamp(outputs, 0, kMaxChannels)),
      m_sampleRate(sampleRate), m_owner(owner)
{
}

ZVBPluginAlgorithm::~ZVBPluginAlgorithm() = default;

void ZVBPluginAlgorithm::ResetPeaks(bool inputs, bool outputs)
{
    if (inputs && m_inputPeaks)
        for (int32_t c = 0; c < m_arrayInputs; ++c)
            m_inputPeaks[c].store(0.0f, std::memory_order_relaxed);
    if (outputs && m_outputPeaks)
        for (int32_t c = 0; c < m_arrayOutputs; ++c)
            m_outputPeaks[c].store(0.0f, std::memory_order_relaxed);
}

// The block size and the gain flags stay as they are; processing copes because it tests the array
// pointers themselves.
void ZVBPluginAlgorithm::FreeBuffers()
{
    ReleaseArrays();
    FreeScratch();
}

void ZVBPluginAlgorithm::ReleaseArrays()
{
    m_inputGains.reset();
    m_outputGains.reset();
    m_inputPeaks.reset();
    m_outputPeaks.reset();
    // These counts describe the arrays that exist, not the configured channels, so loops bounded
    // by them do nothing once the arrays are gone.
    m_arrayInputs = 0;
    m_arrayOutputs = 0;
}

void ZVBPluginAlgorithm::FreeScratch()
{
    m_scratch.reset();
    m_scratchOutputs.reset();
}

// Leaves a state in which Process still works without gains or meters. Scratch needs a new
// SetBlockSize with a positive size, the arrays a new Open or SetChannels.
void ZVBPluginAlgorithm::FailAllocation()
{
    FreeBuffers();
    m_blockSize = 0;
    m_inputGainActive.store(0, std::memory_order_relaxed);
    m_outputGainActive.store(0, std::memory_order_relaxed);
    m_gainStage.store(0, std::memory_order_relaxed);
}

// All or nothing: either all four arrays exist or none does. Success also puts every gain back to
// 1 and every peak to 0, so earlier gains must be set again.
bool ZVBPluginAlgorithm::AllocateArrays()
{
    ReleaseArrays();
    const size_t inputs = static_cast<size_t>(std::max(m_inputCount, 0));
    const size_t outputs = static_cast<size_t>(std::max(m_outputCount, 0));
    // With zero channels, new still returns a non-null pointer, so an effect without inputs is not
    // taken for a failed allocation.
    m_inputGains.reset(new (std::nothrow) Level[inputs]);
    m_outputGains.reset(new (std::nothrow) Level[outputs]);
    m_inputPeaks.reset(new (std::nothrow) Level[inputs]);
    m_outputPeaks.reset(new (std::nothrow) Level[outputs]);
    if (!m_inputGains || !m_outputGains || !m_inputPeaks || !m_outputPeaks)
    {
        ReleaseArrays();
        m_inputGainActive.store(0, std::memory_order_relaxed);
        m_outputGainActive.store(0, std::memory_order_relaxed);
        m_gainStage.store(0, std::memory_order_relaxed);
        return false;
    }
    for (size_t c = 0; c < inputs; ++c)
    {
        m_inputGains[c].store(1.0f, std::memory_order_relaxed);
        m_inputPeaks[c].store(0.0f, std::memory_order_relaxed);
    }
    for (size_t c = 0; c < outputs; ++c)
    {
        m_outputGains[c].store(1.0f, std::memory_order_relaxed);
        m_outputPeaks[c].store(0.0f, std::memory_order_relaxed);
    }
    m_arrayInputs = static_cast<int32_t>(inputs);
    m_arrayOutputs = static_cast<int32_t>(outputs);
    m_inputGainActive.store(0, std::memory_order_relaxed);
    m_outputGainActive.store(0, std::memory_order_relaxed);
    return true;
}

// Lays the channels end to end in one zeroed block: 512 frames and 2 outputs give 1024 floats,
// with channel 1 starting at 512. A zero size succeeds without scratch, so channels can be set
// before the block size is known.
bool ZVBPluginAlgorithm::MakeScratch(int32_t frames, int32_t outputs)
{
    FreeScratch();
    if (frames <= 0 || outputs <= 0)
        return true;
    const size_t total = static_cast<size_t>(frames) * static_cast<size_t>(outputs);
    m_scratch.reset(new (std::nothrow) float[total]());
    m_scratchOutputs.reset(new (std::nothrow) float*[static_cast<size_t>(outputs)]);
    if (!m_scratch || !m_scratchOutputs)
    {
        FreeScratch();
        return false;
    }
    for (int32_t c = 0; c < outputs; ++c)
        m_scratchOutputs[c] = m_scratch.get() + static_cast<size_t>(c) * static_cast<size_t>(frames);
    return true;
}

// With the gain stage off, the caller gets zeros for all n entries and the stored peaks stay. With
// it on, entries beyond the existing channels are left untouched.
void ZVBPluginAlgorithm::ReadAndResetPeaks(float* inputPeaks, int32_t inputCount, float* outputPeaks,
                                           int32_t outputCount)
{
    const bool stageOn = IsGainStageActive() != 0;
    const auto readSide = [stageOn](float* caller, int32_t n, Level* peaks, int32_t channels)
    {
        if (caller == nullptr || !peaks || n <= 0)
            return;
        if (!stageOn)
        {
            std::fill(caller, caller + n, 0.0f);
            return;
        }
        const int32_t count = std::min(n, channels);
        // Reading and clearing in one step keeps a peak that the audio thread raises in between
        // from being lost.
        for (int32_t c = 0; c < count; ++c)
            caller[c] = peaks[c].exchange(0.0f, std::memory_order_relaxed);
    };
    readSide(inputPeaks, inputCount, m_inputPeaks.get(), m_arrayInputs);
    readSide(outputPeaks, outputCount, m_outputPeaks.get(), m_arrayOutputs);
}

CommonResult ZVBPluginAlgorithm::Open()
{
    return AllocateArrays() ? kCommonOK : kZVBErrArrays;
}

// Process overwrites its outputs, so each piece is rendered into scratch and then added to the
// caller's buffers. With a block size of 512, 1200 frames run as 512, 512 and 176.
void ZVBPluginAlgorithm::ProcessAccumulating(float** inputs, float** outputs, int32_t frames)
{
    if (inputs == nullptr || outputs == nullptr || frames <= 0)
        return;
    if (!m_scratchOutputs || m_blockSize <= 0)
    {
        ZVBPassThroughChannels(inputs, m_inputCount, outputs, m_outputCount, frames, false);
        return;
    }
    float* in[kMaxChannels];
    float* out[kMaxChannels];
    const int32_t inputCount = m_inputCount;
    const int32_t outputCount = m_outputCount;
    for (int32_t done = 0; done < frames;)
    {
        const int32_t n = std::min(frames - done, m_blockSize);
        for (int32_t c = 0; c < inputCount; ++c)
            in[c] = inputs[c] != nullptr ? inputs[c] + done : nullptr;
        for (int32_t c = 0; c < outputCount; ++c)
            out[c] = outputs[c] != nullptr ? outputs[c] + done : nullptr;
        Process(in, m_scratchOutputs.get(), n);
        for (int32_t c = 0; c < outputCount; ++c)
        {
            if (out[c] == nullptr)
                continue;
            const float* scratch = m_scratchOutputs[c];
            for (int32_t i = 0; i < n; ++i)
                out[c][i] += scratch[i];
        }
        done += n;
    }
}

// Runs the processing for its side effects, such as input metering, with no output delivered. Each
// piece starts again at the beginning of the scratch, overwriting the one before.
void ZVBPluginAlgorithm::ProcessIntoScratch(float** inputs, int32_t frames)
{
    if (inputs == nullptr || !m_scratchOutputs || m_blockSize <= 0)
        return;
    float* in[kMaxChannels];
    const int32_t inputCount = m_inputCount;
    for (int32_t done = 0; done < frames;)
    {
        const int32_t n = std::min(frames - done, m_blockSize);
        for (int32_t c = 0; c < inputCount; ++c)
            in[c] = inputs[c] != nullptr ? inputs[c] + done : nullptr;
        Process(in, m_scratchOutputs.get(), n);
        done += n;
    }
}

void ZVBPluginAlgorithm::ClampEventOffsets(VstEvents* events)
{
    if (events == nullptr)
        return;
    // For a block size of 512, an offset of 600 becomes 511 and -3 becomes 0. With no block size
    // set, every offset becomes 0.
    const int32_t last = std::max(m_blockSize - 1, 0);
    platform::vst::VstEvent* const* list = platform::vst::EventsOf(events);
    for (int32_t i = 0; i < events->numEvents; ++i)
    {
        platform::vst::VstEvent* event = list[i];
        if (event != nullptr)
            event->deltaFrames = std::clamp(event->deltaFrames, 0, last);
    }
}

// Works in place, so input gains change the caller's input buffers. The gain comes first, hence
// peaks show the level after it.
void ZVBPluginAlgorithm::RunStage(float* const* buffers, int32_t channels, Level* gains, bool gainActive,
                                  Level* peaks, int32_t frames)
{
    const bool stageOn = IsGainStageActive() != 0;
    if ((!stageOn && !gainActive) || gains == nullptr || peaks == nullptr)
        return;
    for (int32_t c = 0; c < channels; ++c)
    {
        float* x = buffers[c];
        if (x == nullptr)
            continue;
        if (gainActive)
        {
            const float g = gains[c].load(std::memory_order_relaxed);
            for (int32_t i = 0; i < frames; ++i)
                x[i] *= g;
        }
        if (stageOn)
        {
            float peak = peaks[c].load(std::memory_order_relaxed);
            // The argument order matters: std::max returns its first argument when the comparison
            // fails, so a NaN sample leaves the peak unchanged.
            for (int32_t i = 0; i < frames; ++i)
                peak = std::max(peak, std::fabs(x[i]));
            // A concurrent read-out may have cleared it: only ever raise what is there now.
            float seen = peaks[c].load(std::memory_order_relaxed);
            // A failed exchange reloads seen, so the loop ends once the peak is stored or a value
            // at least as high is already there.
            while (peak > seen && !peaks[c].compare_exchange_weak(seen, peak, std::memory_order_relaxed))
            {
            }
        }
    }
    if (stageOn)
        m_metered.store(1, std::memory_order_relaxed);
}

void ZVBPluginAlgorithm::Process(float** inputs, float** outputs, int32_t frames)
{
    if (outputs == nullptr || frames <= 0)
        return;
    if (inputs != nullptr)
        RunStage(inputs, std::min(m_inputCount, m_arrayInputs), m_inputGains.get(),
                 m_inputGainActive.load(std::memory_order_relaxed) != 0, m_inputPeaks.get(), frames);
    // Only the outputs are checked one by one; ProcessAudio must therefore cope with a null entry
    // among the inputs.
    bool complete = inputs != nullptr;
    for (int32_t c = 0; c < m_outputCount && complete; ++c)
        complete = outputs[c] != nullptr;
    if (!complete)
    {
        // The input gain has already been applied in place, so it is heard here too, while output
        // gain and output metering are left out.
        ZVBPassThroughChannels(inputs, m_inputCount, outputs, m_outputCount, frames, true);
        return;
    }
    ProcessAudio(inputs, outputs, frames);
    RunStage(outputs, std::min(m_outputCount, m_arrayOutputs), m_outputGains.get(),
             m_outputGainActive.load(std::memory_order_relaxed) != 0, m_outputPeaks.get(), frames);
}

// Returns 1 on success. A size of zero or less is refused and keeps the old setup; one above
// kMaxBlockFrames is cut to it and still succeeds.
int32_t ZVBPluginAlgorithm::SetBlockSize(int32_t frames)
{
    if (frames <= 0)
        return 0;
    frames = std::min(frames, kMaxBlockFrames);
    m_blockSize = frames;
    if (!MakeScratch(frames, m_outputCount))
    {
        FailAllocation();
        return 0;
    }
    return 1;
}

void ZVBPluginAlgorithm::RegisterHandler(void* value, uint32_t flags)
{
    if (m_owner != nullptr)
        m_owner->RegisterHandler(value, flags);
}

// Counts out of range are refused before anything changes. After a failed allocation the new
// counts stay, but without buffers.
CommonResult ZVBPluginAlgorithm::SetChannels(int32_t inputs, int32_t outputs)
{
    if (inputs < 0 || outputs < 0 || inputs > kMaxChannels || outputs > kMaxChannels)
        return kZVBErrNotMade;
    m_inputCount = inputs;
    m_outputCount = outputs;
    if (!MakeScratch(m_blockSize, outputs) || !AllocateArrays())
    {
        FailAllocation();
        return kZVBErrNotMade;
    }
    return kCommonOK;
}

void ZVBPluginAlgorithm::SetGains(Level* gains, int32_t channels, std::atomic<int32_t>& active,
                                  const float* values, int32_t count, bool inDecibels)
{
    if (gains == nullptr || values == nullptr)
        return;
    const int32_t n = std::min(count, channels);
    for (int32_t c = 0; c < n; ++c)
    {
        // Decibels become a factor of 10^(dB/20): 20 dB gives 10, -20 dB gives 0.1, and minus
        // infinity gives 0, a mute. A NaN or infinite factor is skipped and the channel keeps its
        // old gain.
        const float g = inDecibels ? std::pow(10.0f, values[c] * 0.05f) : values[c];
        if (std::isfinite(g))
            gains[c].store(g, std::memory_order_relaxed);
    }
    // Looks at all channels, not just those written, since one beyond count may still hold another
    // gain. When all are exactly 1, the multiplication is switched off.
    int32_t any = 0;
    for (int32_t c = 0; c < channels; ++c)
        any |= gains[c].load(std::memory_order_relaxed) != 1.0f ? 1 : 0;
    active.store(any, std::memory_order_relaxed);
}

void ZVBPluginAlgorithm::SetInputGains(const float* gains, int32_t count, bool inDecibels)
{
    SetGains(m_inputGains.get(), m_arrayInputs, m_inputGainActive, gains, count, inDecibels);
}

void ZVBPluginAlgorithm::SetOutputGains(const float* gains, int32_t count, bool inDecibels)
{
    SetGains(m_outputGains.get(), m_arrayOutputs, m_outputGainActive, gains, count, inDecibels);
}

CommonResult ZVBPluginAlgorithm::OnMidiController(int32_t parameterID, const VstMidiEvent& event,
                                                  ZVBVstPreset* program)
{
    ZVBParameterBase* parameter = program != nullptr ? program->GetParameter(parameterID) : nullptr;
    if (parameter == nullptr)
        return kZVBErrMissing;
    // The low four bits hold the MIDI channel: 0xB3 becomes 0xB0.
    const unsigned char kind = event.midiData[0] & 0xF0;
    // Program change and channel pressure carry a single data byte.
    const unsigned char data = (kind == 0xC0 || kind == 0xD0) ? event.midiData[1] : event.midiData[2];
    // Capping at 127 keeps the result within 0..1 even for a byte with its top bit set; 64 gives
    // about 0.504.
    parameter->SetNormalized(static_cast<float>(std::min<unsigned>(data, 127u)) * (1.0f / 127.0f));
    // Called after the value is stored, so the handler can read the new one from the program.
    ParameterChanged(parameterID, program, 104);
    return kCommonOK;
}

int32_t ZVBPluginAlgorithm::SetSampleRate(float rate)
{
    m_sampleRate = rate;
    return 1;
}

void ZVBPluginAlgorithm::Resume()
{
    // Clearing comes before the release store, so a thread that sees the flag set through an
    // acquire load also sees the cleared peaks.
    ResetPeaks(true, true);
    m_active.store(1, std::memory_order_release);
}

void ZVBPluginAlgorithm::Suspend()
{
    // Only lowers the flag; it does not wait for a block still being processed.
    m_active.store(0, std::memory_order_release);
}

} // namespace ZVBLibrary
