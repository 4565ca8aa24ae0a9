/*
 * Delays every channel by the same whole number of samples, each through a ring of its own. The
 * ring store owns the buffers, while m_pRings points to them only when a delay of at least one
 * sample is in effect. A null m_pRings makes the block copy input to output and leaves Reset
 * nothing to do.
 */
#include "engine/blocks/VXDelay.h"

#include "engine/blocks/BlockTexts.h"
#include "engine/blocks/DspSupport.h"

using namespace vx::blocks;

VXDelay_1in_1out::VXDelay_1in_1out() : AlgoBase(1, 1024, 1, 1024, kVersion), m_nChannels(GetNumInputs())
{
    // One channel count serves as the stride of both input and output and as the number of rings,
    // so the two sides must agree.
    if (GetNumInputs() != GetNumOutputs())
        throw kChannelsDiffer;
    RegisterDataParmArray("DelayTime", &m_pDelayTime, VX_HANDLER(VXDelay_1in_1out, SetDelayTime));
    SetParmPropertyReal("DelayTime", "Min", 0.0);
    AddHandlerDependency(VX_HANDLER(VXDelay_1in_1out, SetDelayTime), SampleRateHandler());
}

VXDelay_1in_1out::~VXDelay_1in_1out() = default;

const char* VXDelay_1in_1out::NotReadyReason()
{
    return GetDataParm("DelayTime") == nullptr ? kNotSet : nullptr;
}

void VXDelay_1in_1out::Reset()
{
    if (m_pRings)
        for (int32_t c = 0; c < m_nChannels; ++c)
            m_pRings[c].Reset();
}

void VXDelay_1in_1out::StepChannelPointers(int32_t c, int frames) noexcept
{
    const double* const* in = GetInputPointers();
    double* const out = GetOutputData();
    const int32_t channels = m_nChannels;
    // Channels are interleaved: with two of them, channel 1 uses entries 1, 3, 5 and so on.
    if (m_pRings)
        m_pRings[c].ExchangeChunk(in + c, channels, out + c, channels, frames);
    else
        for (int32_t f = 0; f < frames; ++f)
            out[f * channels + c] = *in[f * channels + c];
}

void VXDelay_1in_1out::SetDelayTime(DataParmEntry*, VXData* value)
{
    if (value->GetElementCount() < 1)
        throw kBadDelayTime;
    // Truncated toward zero: the delay is never longer than the time asked for.
    const double n = GetSampleRate() * m_pDelayTime[0];
    if (!vx::dsp::InRange(n, -vx::dsp::kMaxSamples, vx::dsp::kMaxSamples))
        throw kBadDelayTime;
    const int32_t samples = vx::dsp::TruncToInt(n);
    // At 48000 Hz, 0.00001 s is 0.48 samples and truncates to 0, so the input passes straight
    // through; negative times within range end here too.
    if (samples < 1)
    {
        // Only the pointer is cleared; the store keeps its rings for a later delay.
        m_pRings = nullptr;
        return;
    }
    // Room for every ring is made before any changes, so a failure keeps the delay as it was.
    MakeRings();
    for (int32_t c = 0; c < m_nChannels; ++c)
        m_pRingStore[c].Reserve(samples);
    for (int32_t c = 0; c < m_nChannels; ++c)
        m_pRingStore[c].ResizeCleared(samples, 0.0);
    // Set last, so if making room throws while no delay is in effect, the block goes on copying
    // its input.
    m_pRings = m_pRingStore.get();
}

void VXDelay_1in_1out::ReserveDelayTime(double seconds)
{
    const double n = GetSampleRate() * seconds;
    if (!vx::dsp::InRange(n, 1.0, vx::dsp::kMaxSamples))
        return;
    // Fills the store without setting m_pRings, so reserving does not switch a delay on.
    MakeRings();
    for (int32_t c = 0; c < m_nChannels; ++c)
        m_pRingStore[c].Reserve(vx::dsp::TruncToInt(n));
}

void VXDelay_1in_1out::MakeRings()
{
    // Created once and then kept, so m_pRings stays valid across later calls.
    if (!m_pRingStore)
        m_pRingStore = vx::dsp::AllocateArray<vx::dsp::CircularBuffer>(
            static_cast<std::size_t>(m_nChannels), vx::dsp::CircularBuffer::kAllocationFailed);
}
