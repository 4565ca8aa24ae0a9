// Audio through the reverb plug-in and its real graphs, as a host drives it: an impulse at
// every supported rate, and pass-through at the rates it does not run at.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ZVBLibrary/ZVBAudioEffectX.h"
#include "product/CreateParameters.h"
#include "tests/support/TempFolder.h"
#include "tools/vst-host/VstHost.h"

#include "ZVBLibrary/ZVBEntry.h"

using namespace ZVBLibrary;
using namespace platform::vst;
using zvb::vsthost::VstHost;

namespace
{

constexpr int32_t kBlock = 256;

struct Stereo
{
    std::vector<float> left, right;
};

class ReverbAudio : public ::testing::Test
{
protected:
    void Start(float rateHz)
    {
        std::string error;
        m_host = VstHost::Start(&VSTPluginMain, zvb::vsthost::HostIdentity{}, error);
        ASSERT_NE(m_host, nullptr) << error;
        ASSERT_EQ(m_host->Open(), 0);
        m_host->SetSampleRate(rateHz);
        m_host->SetBlockSize(kBlock);
        // The dry path at 0 dB, the reverb at -35 dB: "Kill Dry" off, mix 10.
        m_host->SetParameter(kParamKillDry, 0.0f);
        m_host->SetParameter(kParamWetDryMix, 0.1f);
        m_host->Resume();
    }
    Stereo Render(const Stereo& input)
    {
        Stereo out{std::vector<float>(input.left.size()), std::vector<float>(input.left.size())};
        for (size_t at = 0; at < input.left.size(); at += kBlock)
        {
            const auto n = static_cast<int32_t>(std::min<size_t>(kBlock, input.left.size() - at));
            float* in[2] = {const_cast<float*>(input.left.data() + at),
                            const_cast<float*>(input.right.data() + at)};
            float* o[2] = {out.left.data() + at, out.right.data() + at};
            m_host->ProcessReplacing(in, o, n);
        }
        return out;
    }
    static Stereo Impulse(size_t frames)
    {
        Stereo s{std::vector<float>(frames), std::vector<float>(frames)};
        s.left[0] = s.right[0] = 1.0f;
        return s;
    }
    bool Halted() const
    {
        return (static_cast<ZVBAudioEffectX*>(VstEffectBase::FromRecord(m_host->Effect()))->GetStatus() &
                kZVBFlagHalted) != 0;
    }

    zvb::test::XdgSandbox m_sandbox; // the preferences the effect reads and writes
    std::unique_ptr<VstHost> m_host;
};

} // namespace

TEST_F(ReverbAudio, AnImpulseGivesTheDryPathAfter64FramesAndATailAtEveryRate)
{
    for (float rate : {44100.0f, 48000.0f, 88200.0f, 96000.0f})
    {
        SCOPED_TRACE(rate);
        Start(rate);
        EXPECT_FALSE(Halted());
        const Stereo out = Render(Impulse(static_cast<size_t>(rate))); // one second
        for (const std::vector<float>* channel : {&out.left, &out.right})
        {
            const std::vector<float>& c = *channel;
            for (float x : c)
                ASSERT_TRUE(std::isfinite(x));
            // Before the dry impulse only the graph's noise floor.
            for (size_t i = 0; i < 64; ++i)
                EXPECT_LT(std::fabs(c[i]), 1e-5f) << i;
            // At 44.1 and 48 kHz the dry impulse comes out whole at frame 64; at 88.2 and
            // 96 kHz the half-rate core's resampling filters spread it over the frames after.
            if (rate < 88200.0f)
            {
                EXPECT_GT(std::fabs(c[64]), 0.8f);
            }
            double dry = 0.0;
            for (size_t i = 64; i < 200; ++i)
                dry += static_cast<double>(c[i]) * c[i];
            EXPECT_GT(dry, 0.2);
            double tail = 0.0; // after 100 ms
            for (size_t i = static_cast<size_t>(rate / 10); i < c.size(); ++i)
                tail += static_cast<double>(c[i]) * c[i];
            EXPECT_GT(tail, 1e-5);
        }
        m_host.reset();
    }
}

TEST_F(ReverbAudio, RatesItDoesNotRunAtPassAudioThroughUnchanged)
{
    const float inf = std::numeric_limits<float>::infinity();
    for (float rate :
         {32000.0f, 22050.0f, std::numeric_limits<float>::quiet_NaN(), inf, -inf, 0.0f, -1.0f, 1e12f})
    {
        SCOPED_TRACE(rate);
        Start(rate);
        Stereo input{std::vector<float>(2000), std::vector<float>(2000)};
        for (size_t i = 0; i < input.left.size(); ++i)
        {
            input.left[i] = std::sin(0.01f * static_cast<float>(i));
            input.right[i] = 0.5f - static_cast<float>(i % 7) / 7.0f;
        }
        const Stereo out = Render(input);
        EXPECT_EQ(out.left, input.left);
        EXPECT_EQ(out.right, input.right);
        EXPECT_TRUE(Halted());
        m_host.reset();
    }
    // Back from a rate that is no number to the rate it ran at before: it runs again.
    Start(44100.0f);
    m_host->Suspend();
    m_host->SetSampleRate(std::numeric_limits<float>::quiet_NaN());
    m_host->Resume();
    EXPECT_TRUE(Halted());
    m_host->Suspend();
    m_host->SetSampleRate(44100.0f);
    m_host->Resume();
    EXPECT_FALSE(Halted());
    EXPECT_GT(std::fabs(Render(Impulse(1000)).left[64]), 0.5f);
    m_host.reset();
    // 44100.9 counts as 44100: processed, not passed through.
    Start(44100.9f);
    EXPECT_FALSE(Halted());
    const Stereo out = Render(Impulse(1000));
    EXPECT_LT(std::fabs(out.left[0]), 1e-5f);
    EXPECT_GT(std::fabs(out.left[64]), 0.5f);
}
