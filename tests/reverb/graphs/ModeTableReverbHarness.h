// A running reverb for the end-to-end tests: a manager driven the way the plug-in's
// bridge drives it (strategy 1, graph and mode by the rate, sample rate, inputs, stream).
#pragma once

#include "engine/VXAlgorithmManager.h"
#include "engine/VXData.h"
#include "reverb/graphs/AlgorithmRegistry.h"
#include "reverb/graphs/ModeTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>
#include "tests/support/TestSeed.h"

namespace zvb::modes::testing {

// Run gives both vectors the same length, and ExpectRobust relies on it when it indexes right by
// the size of left.
struct Stereo {
    std::vector<float> left;
    std::vector<float> right;
};

// The threshold lies between the base and the double rates, so 48000 takes "H6KAlgorithm44100" and
// 96000 takes "H6KAlgorithm88200": the number in the name stands for a pair of rates.
inline const char* GraphFor(double rate)
{
    return rate < 80000.0 ? "H6KAlgorithm44100" : "H6KAlgorithm88200";
}

// The cast to int keeps decimals out of the name: 44100.0 gives "Mode44100", where to_string on
// the double would append ".000000".
inline std::string ModeFor(double rate) { return "Mode" + std::to_string(static_cast<int>(rate)); }

// A manager as the plug-in makes it: the reverb graphs and the four modes, strategy 1.
inline VXAlgorithmManager* NewManager()
{
    // Graphs and modes are registered before SetAlgorithm and SetMode ask for them by name. This
    // runs for each new manager, so a test process repeats it.
    RegisterH6KAlgorithms();
    RegisterH6KModes();
    VXAlgorithmManager* manager = VXAlgorithmManager::Create();
    manager->SetParameterUpdateStrategy(1);
    return manager;
}

class Reverb {
public:
    explicit Reverb(double rate, const std::vector<std::pair<std::string, double>>& settings = {},
                    int modeApplications = 1)
        : m_rate(rate)
    {
        m_manager = NewManager();
        m_manager->SetAlgorithm(GraphFor(rate));
        // A second application lets a test compare the output with that of a single one; a count
        // of 0 would leave the mode unset.
        for (int i = 0; i < modeApplications; ++i)
            m_manager->SetMode(ModeFor(rate));
        m_manager->SetSampleRate(rate);
        // Applied before StartStreaming, so the first processed block already runs with these
        // values.
        for (const auto& [name, value] : settings)
            Set(name, value);
        m_manager->StartStreaming();
    }
    ~Reverb()
    {
        m_manager->StopStreaming();
        VXAlgorithmManager::Destroy(m_manager);
    }
    // The destructor destroys the manager, so a copy would destroy the same one twice.
    Reverb(const Reverb&) = delete;
    Reverb& operator=(const Reverb&) = delete;

    // Before streaming: at once; while streaming: queued for the audio thread.
    void Set(const std::string& name, double value) { m_manager->SetParameter("CoeffComput", name, new VXData(value)); }

    // Block and parameter must exist in the running graph, as the result is dereferenced at once;
    // a test that wants to check for null asks Manager() itself.
    double Parameter(const char* block, const char* parameter, std::uint32_t element = 0)
    {
        return m_manager->GetParameter(block, parameter)->GetRealAt(element);
    }

    void Process(float* inL, float* inR, float* outL, float* outR, int frames)
    {
        float* in[2] = {inL, inR};
        float* out[2] = {outL, outR};
        m_manager->Process(in, out, frames);
    }

    // The vectors come by value because Process takes non-const pointers. The length of left
    // drives the loop, so right must be at least as long, and blockFrames must be above 0 for the
    // loop to advance. The last block may be shorter: 44100 frames in blocks of 512 make 86 full
    // blocks and one of 68.
    Stereo Run(std::vector<float> left, std::vector<float> right, int blockFrames = 512)
    {
        Stereo out{std::vector<float>(left.size()), std::vector<float>(left.size())};
        for (std::size_t at = 0; at < left.size(); at += static_cast<std::size_t>(blockFrames)) {
            const int n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(blockFrames), left.size() - at));
            Process(left.data() + at, right.data() + at, out.left.data() + at, out.right.data() + at, n);
        }
        return out;
    }

    double Rate() const { return m_rate; }
    // The Reverb keeps ownership, so the pointer must not be destroyed by the caller or used after
    // the Reverb is gone.
    VXAlgorithmManager* Manager() { return m_manager; }

private:
    double m_rate;
    VXAlgorithmManager* m_manager = nullptr;
};

// Needs at least one frame, since the first sample is written unconditionally.
inline std::vector<float> Impulse(std::size_t frames)
{
    std::vector<float> x(frames, 0.0f);
    x[0] = 1.0f;
    return x;
}

// The same seed repeats the same samples with the same standard library; the algorithm of
// normal_distribution is left to the library. At the default rms the clamp to full scale acts only
// beyond four standard deviations.
inline std::vector<float> Noise(std::size_t frames, std::uint32_t seed, double rms = 0.25)
{
    std::mt19937 rng(seed);
    std::normal_distribution<double> gauss(0.0, rms);
    std::vector<float> x(frames);
    for (float& v : x)
        v = static_cast<float>(std::clamp(gauss(rng), -1.0, 1.0));
    return x;
}

using zvb::test::TestSeed;

// The coefficient block's inputs with their ranges.
struct Input {
    const char* name;
    double min;
    double max;
};
// RandomSettings draws one number per entry in this order, so adding or moving an entry changes
// the settings that a seed gives. The limits must be exact, because ReverbInputs expects a refusal
// at 1.0 beyond either end.
inline constexpr Input kInputs[] = {
    {"inLevel", -240, 0}, {"byPass", 0, 1},     {"killWet", 0, 1},   {"killDry", 0, 1},    {"outLevel", -240, 120},
    {"decay", 1, 290},    {"preDelay", 0, 100}, {"diffuse", -50, 50}, {"loColor", -50, 50}, {"hiColor", -50, 50},
    {"hiFactor", -25, 25}, {"modRate", -25, 25}, {"modDepth", -25, 25}, {"early", -49, 0},   {"reverb", -49, 0},
    {"dry", -49, 0},      {"revType", 0, 13},
};


// 10 s of noise, then 10 s of silence: finite, bounded, and no subnormal number in the
// silent tail (the noise injection keeps the recursions out of that range).
inline void ExpectRobust(Reverb& reverb, const std::string& what, std::uint32_t seed)
{
    // Index of the first silent frame, 441000 at 44100 Hz; the resize below fills everything from
    // here on with zeros.
    const std::size_t half = static_cast<std::size_t>(reverb.Rate() * 10.0);
    std::vector<float> left = Noise(half, seed);
    std::vector<float> right = Noise(half, seed + 1);
    left.resize(2 * half, 0.0f);
    right.resize(2 * half, 0.0f);
    const Stereo out = reverb.Run(left, right);
    float peak = 0.0f;
    for (std::size_t i = 0; i < out.left.size(); ++i) {
        for (float y : {out.left[i], out.right[i]}) {
            // A failing ASSERT leaves only this function, which must therefore return void; the
            // calling test goes on.
            ASSERT_TRUE(std::isfinite(y)) << what << " sample " << i;
            peak = std::max(peak, std::abs(y));
            // Only the tail is checked for subnormals. An exact zero passes; a nonzero value below
            // the smallest normal float, about 1.18e-38, fails.
            if (i >= half) {
                ASSERT_FALSE(y != 0.0f && std::abs(y) < std::numeric_limits<float>::min())
                    << what << " subnormal at " << i;
            }
        }
    }
    std::printf("%s: peak %.3g\n", what.c_str(), static_cast<double>(peak));
    // The limit is about 36 dB above full scale, so it catches a network that builds up, not
    // ordinary loud output.
    EXPECT_LT(peak, 64.0f) << what;
}

} // namespace zvb::modes::testing
