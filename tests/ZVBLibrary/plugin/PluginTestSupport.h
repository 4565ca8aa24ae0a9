#pragma once
// Helpers for tests that drive the test plug-in through its .so as a host does: a session
// (preferences in fresh temporary XDG folders, the plug-in loaded, opened, given a rate and
// a block size and resumed), stereo signals and a render loop over block partitions.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ZVBLibrary/ZVBEntry.h"
#include "ZVBTestProduct.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestSeed.h"
#include "tools/vst-host/VstHost.h"

namespace zvb::plugintest
{

using platform::vst::AEffect;
using zvb::vsthost::HostIdentity;
using zvb::vsthost::VstHost;

struct Stereo
{
    std::vector<float> left, right;
    size_t Frames() const { return left.size(); }
    bool operator==(const Stereo& other) const = default;
};

// White noise from a seed, -12 dBFS-ish, different on the two channels.
inline Stereo Noise(size_t frames, uint32_t seed = 1)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> sample(-0.25f, 0.25f);
    Stereo s;
    s.left.resize(frames);
    s.right.resize(frames);
    for (size_t i = 0; i < frames; ++i)
    {
        s.left[i] = sample(random);
        s.right[i] = sample(random);
    }
    return s;
}

inline Stereo Impulse(size_t frames)
{
    Stereo s{std::vector<float>(frames, 0.0f), std::vector<float>(frames, 0.0f)};
    s.left[0] = s.right[0] = 1.0f;
    return s;
}

// Block sizes from 1 to most, drawn from the seed.
inline std::vector<int32_t> RandomPartition(uint32_t seed, int32_t most)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int32_t> size(1, most);
    std::vector<int32_t> sizes(64);
    for (auto& s : sizes)
        s = size(random);
    return sizes;
}

// Renders input through the effect in blocks of the sizes given, taken in turn.
inline Stereo Render(VstHost& host, const Stereo& input, const std::vector<int32_t>& sizes)
{
    Stereo output{std::vector<float>(input.Frames(), -7.0f), std::vector<float>(input.Frames(), -7.0f)};
    Stereo scratch = input; // the effect may write into its inputs (gain stage)
    size_t at = 0;
    for (size_t k = 0; at < input.Frames(); ++k)
    {
        const int32_t n = static_cast<int32_t>(
            std::min<size_t>(static_cast<size_t>(sizes[k % sizes.size()]), input.Frames() - at));
        float* in[2] = {scratch.left.data() + at, scratch.right.data() + at};
        float* out[2] = {output.left.data() + at, output.right.data() + at};
        host.ProcessReplacing(in, out, n);
        at += static_cast<size_t>(n);
    }
    return output;
}

inline bool AllFinite(const Stereo& s)
{
    for (const auto* channel : {&s.left, &s.right})
        for (float x : *channel)
            if (!std::isfinite(x))
                return false;
    return true;
}

// Sum of squares from frame from on.
inline double Energy(const Stereo& s, size_t from = 0)
{
    double sum = 0.0;
    for (size_t i = from; i < s.Frames(); ++i)
        sum += double(s.left[i]) * s.left[i] + double(s.right[i]) * s.right[i];
    return sum;
}

inline std::unique_ptr<VstHost> LoadPlugin(const HostIdentity& identity = HostIdentity{})
{
    std::string error;
    auto host = VstHost::Load(TEST_PLUGIN_PATH, identity, error);
    EXPECT_NE(host, nullptr) << error;
    return host;
}

// The test product linked into the test, entered through VSTPluginMain as a host does.
inline std::unique_ptr<VstHost> StartLinked(const HostIdentity& identity = HostIdentity{})
{
    ZVBTestProduct::UseConfiguration();
    std::string error;
    auto host = VstHost::Start(&VSTPluginMain, identity, error);
    EXPECT_NE(host, nullptr) << error;
    return host;
}

inline ZVBTestProduct::Plugin& EffectOf(VstHost& host)
{
    return *dynamic_cast<ZVBTestProduct::Plugin*>(platform::vst::VstEffectBase::FromRecord(host.Effect()));
}

// Opens the effect, sets the rate and block size and resumes.
inline void Start(VstHost& host, float rateHz = 44100.0f, int32_t blockFrames = 8192)
{
    host.Open();
    host.SetSampleRate(rateHz);
    host.SetBlockSize(blockFrames);
    host.Resume();
}

// A test whose preferences live in fresh temporary folders.
class PluginTest : public ::testing::Test
{
protected:
    std::string PreferencesFile() const { return m_sandbox.UserPrefs() + "/KVPluginRegistry"; }
    // The file's bytes, or "<none>".
    std::string PreferencesBytes() const
    {
        std::ifstream in(PreferencesFile(), std::ios::binary);
        return in ? std::string(std::istreambuf_iterator<char>(in), {}) : "<none>";
    }

    zvb::test::XdgSandbox m_sandbox;
};

} // namespace zvb::plugintest
