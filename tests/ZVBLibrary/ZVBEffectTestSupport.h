/*
 * Operates a plug-in through its AEffect record, with the opcodes and function pointers a host
 * uses, and supplies stereo sample buffers for it. HostedEffect loads the effect when constructed;
 * Start opens and configures it and has to come before audio, Stop suspends it, and the destructor
 * closes it. StereoBlock owns the samples and hands out the channel pointer arrays that processing
 * calls take.
 */
#pragma once
// Drives an effect of the test product through its record as a host does, and the audio
// buffers a host hands it.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "ZVBTestProduct.h"
#include "platform/vst/VstInterface.h"
#include "tests/support/TestSeed.h"

namespace ZVBTest
{

using platform::vst::AEffect;

// One loaded effect, closed (and so deleted) at the end.
class HostedEffect
{
public:
    HostedEffect() : m_effect(ZVBTestProduct::LoadEffect()) {}
    ~HostedEffect()
    {
        if (m_effect != nullptr)
            Dispatch(platform::vst::effClose);
    }
    // A copy would hold the same record, and both destructors would send effClose to it.
    HostedEffect(const HostedEffect&) = delete;
    HostedEffect& operator=(const HostedEffect&) = delete;

    // May be null if loading failed. The destructor allows for that, but Dispatch and the
    // parameter calls dereference the pointer, so a test should check it first.
    AEffect* Record() const { return m_effect; }
    ZVBTestProduct::Plugin& Effect() const { return *ZVBTestProduct::EffectOf(m_effect); }
    ZVBTestProduct::Editor& Editor() const { return *ZVBTestProduct::EditorOf(m_effect); }
    ZVBTestProduct::Algorithm* Algorithm() const { return ZVBTestProduct::AlgorithmOf(m_effect); }

    intptr_t Dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f) const
    {
        return m_effect->dispatcher(m_effect, opcode, index, value, ptr, opt);
    }

    // Open, rate, block size, start: what every host does before audio.
    void Start(float rate = 44100.0f, int32_t blockSize = 512) const
    {
        // Comes before effOpen, so the graphs are already registered when the effect opens.
        ZVBTestProduct::RegisterGraphs();
        Dispatch(platform::vst::effOpen);
        Configure(rate, blockSize);
    }
    // Usable alone after Stop to change the settings. The rate travels in the float argument and
    // the block size in value; switching on comes last, so the effect resumes with both already
    // set.
    void Configure(float rate, int32_t blockSize) const
    {
        Dispatch(platform::vst::effSetSampleRate, 0, 0, nullptr, rate);
        Dispatch(platform::vst::effSetBlockSize, 0, blockSize);
        Dispatch(platform::vst::effMainsChanged, 0, 1);
    }
    void Stop() const { Dispatch(platform::vst::effMainsChanged, 0, 0); }
    // The bytes of a getChunk; empty when it failed.
    std::vector<unsigned char> ChunkBytes(bool isPreset) const
    {
        void* data = nullptr;
        // Index 1 asks for the current program and 0 for the whole bank; the effect stores the
        // address of its own buffer in data.
        const intptr_t size = Dispatch(platform::vst::effGetChunk, isPreset ? 1 : 0, 0, &data);
        if (size <= 0 || data == nullptr)
            return {};
        const auto* bytes = static_cast<const unsigned char*>(data);
        // Copies the bytes because the buffer belongs to the effect, and a later call may change
        // or release it.
        return std::vector<unsigned char>(bytes, bytes + size);
    }
    void SetParameter(int32_t index, float value) const { m_effect->setParameter(m_effect, index, value); }
    float GetParameter(int32_t index) const { return m_effect->getParameter(m_effect, index); }

private:
    AEffect* m_effect;
};

// Two channels of frames each, in and out.
struct StereoBlock
{
    explicit StereoBlock(int32_t frames) : left(frames), right(frames), outLeft(frames), outRight(frames) {}
    float* in[2] = {nullptr, nullptr};
    float* out[2] = {nullptr, nullptr};
    std::vector<float> left, right, outLeft, outRight;

    float** Inputs()
    {
        // Set again on each call, so the pointers are right even after the block was copied or a
        // vector resized.
        in[0] = left.data();
        in[1] = right.data();
        return in;
    }
    float** Outputs()
    {
        out[0] = outLeft.data();
        out[1] = outRight.data();
        return out;
    }
    void FillNoise(std::mt19937& random)
    {
        // Left and right draw alternately from one generator, so the same seed and frame count
        // repeat the same signal.
        std::uniform_real_distribution<float> sample(-0.5f, 0.5f);
        for (size_t i = 0; i < left.size(); ++i)
        {
            left[i] = sample(random);
            right[i] = sample(random);
        }
    }
    // Filling with a known value before processing lets a test tell whether the effect replaced,
    // added to or left the samples.
    void FillOutputs(float value)
    {
        std::fill(outLeft.begin(), outLeft.end(), value);
        std::fill(outRight.begin(), outRight.end(), value);
    }
    bool OutputsFinite() const
    {
        for (size_t i = 0; i < outLeft.size(); ++i)
            if (!std::isfinite(outLeft[i]) || !std::isfinite(outRight[i]))
                return false;
        return true;
    }
};

} // namespace ZVBTest
