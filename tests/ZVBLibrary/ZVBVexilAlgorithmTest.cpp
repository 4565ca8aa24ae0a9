// The bridge over the real engine and reverb graphs.

#include "ZVBLibrary/ZVBVexilAlgorithm.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "ZVBAudioBuffers.h"
#include "ZVBLibrary/ZVBVexilFloat.h"
#include "ZVBTestProduct.h"
#include "engine/VXAlgorithmManager.h"

using namespace ZVBLibrary;

namespace
{

// Ready-to-use bridge: after construction it is open, has a block size of 256 and has no graph
// selected yet. Tests select a graph themselves, then call Resume if they need streaming.
class Bridge : public ZVBVexilAlgorithm
{
public:
    Bridge(int32_t inputs = 2, int32_t outputs = 2)
        : ZVBVexilAlgorithm(Registered(), 44100.0f, inputs, outputs)
    {
        // Non-fatal checks, because the fatal gtest assertions cannot be used in a constructor.
        EXPECT_EQ(Open(), 0);
        EXPECT_EQ(SetBlockSize(256), 1);
        SetParameterUpdateStrategy(1);
    }
    int32_t ParameterChanged(int32_t, ZVBVstPreset*, int32_t) override { return 1; }
    // The graphs are known before the manager is made; the bridge has no owner effect.
    static ZVBAudioEffectX* Registered()
    {
        // Runs while the base constructor's arguments are evaluated, when no part of the object
        // exists yet; hence a static function. Its null result is passed on as the owner.
        ZVBTestProduct::RegisterGraphs();
        return nullptr;
    }
    // The cast is unchecked and relies on the bridge's manager being a VXAlgorithmManager. This
    // asks the engine itself, while IsActive gives the bridge's own view; the two differ while the
    // bridge is locked.
    bool IsStreaming() const { return static_cast<VXAlgorithmManager*>(GetManager())->IsStreaming(); }
};

using ZVBTest::Buffers;

// Gives each frame its own value, frame 10 being 0.01, so that a shifted or repeated block cannot
// compare equal to the input.
std::vector<float> Ramp(int32_t frames)
{
    std::vector<float> ramp(frames);
    for (int32_t i = 0; i < frames; ++i)
        ramp[i] = 0.001f * static_cast<float>(i);
    return ramp;
}

TEST(VexilAlgorithm, SelectingTheFirstNamesLoadsTheFirstGraph)
{
    Bridge bridge;
    EXPECT_EQ(bridge.GetAlgorithmName(), "none");
    EXPECT_EQ(bridge.SelectAlgorithm(0, 0), 0);
    EXPECT_EQ(bridge.GetAlgorithmName(), "H6KAlgorithm44100");
    EXPECT_FALSE(bridge.IsLocked());
    EXPECT_EQ(bridge.SelectAlgorithm(0, 99), kCommonErrOutOfRange);
    // The loaded graph with another mode name changes nothing, even a mode that does not exist.
    EXPECT_EQ(bridge.SetAlgorithm("H6KAlgorithm44100", "NoSuchMode"), 0);
    EXPECT_FALSE(bridge.IsLocked());
}

// A refused graph or mode is answered, and the bridge passes audio through until a change
// succeeds.
TEST(VexilAlgorithm, RefusedChangesAreAnsweredAndPassAudioThrough)
{
    Bridge bridge(1, 2);
    ASSERT_EQ(bridge.SelectAlgorithm(0, 0), 0);
    bridge.Resume();
    ASSERT_TRUE(bridge.IsStreaming());

    // A failed mode change leaves the bridge locked, and the lock is what makes ProcessAudio copy
    // input to output below.
    EXPECT_EQ(bridge.SetMode("NoSuchMode"), CommonResultCode(0x80000001u));
    EXPECT_TRUE(bridge.IsLocked());
    // The outputs start at 9, a value the ramp never reaches, so a channel left unwritten fails
    // the comparison.
    Buffers in(1, 64, 0.0f), out(2, 64, 9.0f);
    const std::vector<float> ramp = Ramp(64);
    std::copy(ramp.begin(), ramp.end(), in.data[0].begin());
    bridge.ProcessAudio(in.Get(), out.Get(), 64);
    EXPECT_EQ(out.data[0], in.data[0]);
    EXPECT_EQ(out.data[1], in.data[0]) << "one input feeds both outputs";
    EXPECT_EQ(bridge.SetMode("Mode48000"), 0);
    EXPECT_FALSE(bridge.IsLocked());
    // Streaming is back without another Resume: the bridge remembers that it was active and
    // restarts the engine when a change succeeds.
    EXPECT_TRUE(bridge.IsStreaming());

    EXPECT_EQ(bridge.SetAlgorithm("NoSuchGraph", "Mode44100"), CommonResultCode(0x80000001u));
    // A failed graph change also loses the graph that was loaded, so recovery needs a full
    // SetAlgorithm and not just a mode.
    EXPECT_EQ(bridge.GetAlgorithmName(), "none");
    EXPECT_TRUE(bridge.IsLocked());
    EXPECT_EQ(bridge.SetAlgorithm("H6KAlgorithm88200", "Mode88200"), 0);
    EXPECT_FALSE(bridge.IsLocked());
    EXPECT_TRUE(bridge.IsStreaming());
}

TEST(VexilAlgorithm, ResumeWhileLockedStartsWithTheUnlock)
{
    Bridge bridge;
    ASSERT_EQ(bridge.SelectAlgorithm(0, 0), 0);
    bridge.Lock();
    // Resume under a lock only records the wish to run: IsActive turns 1 at once, but the engine
    // starts with Unlock.
    bridge.Resume();
    EXPECT_EQ(bridge.IsActive(), 1);
    EXPECT_FALSE(bridge.IsStreaming());
    bridge.Unlock();
    EXPECT_TRUE(bridge.IsStreaming());
    bridge.Suspend();
    EXPECT_FALSE(bridge.IsStreaming());
    EXPECT_EQ(bridge.IsActive(), 0);
}

TEST(VexilAlgorithm, OnlyDspBoundParametersAreSentAndNotWhileLocked)
{
    Bridge bridge;
    ASSERT_EQ(bridge.SelectAlgorithm(0, 0), 0);
    // This parameter names no block in the graph, so there is nowhere to send it: the send answers
    // false and the update 0.
    ZVBStdParameter<float> plain(0, 1.0f, 0.0f, 2.0f, "Plain", "", "%.1f", "%.1f", 0, 69);
    ZVBVexilFloat decay(1, 100.0f, 7.0f, 290.0f, "Decay", "ms", "%.1f", "%.1f", 0, 69, "CoeffComput", "decay",
                        "lin", 1.0f, 1.0f);
    EXPECT_FALSE(bridge.SendParameterValue(&plain, 1.0));
    EXPECT_EQ(bridge.UpdateParameter(&plain), 0);
    EXPECT_TRUE(bridge.SendParameterValue(&decay, 120.0));
    EXPECT_EQ(bridge.UpdateParameter(&decay), 1);
    // Bound like decay, but to a block name the graph does not have, so the lookup in the engine
    // fails.
    ZVBVexilFloat unknown(2, 1.0f, 0.0f, 2.0f, "X", "", "%.1f", "%.1f", 0, 69, "NoBlock", "x", "lin", 1.0f,
                          1.0f);
    EXPECT_FALSE(bridge.SendParameterValue(&unknown, 1.0)) << "what the engine throws stays in the bridge";
    bridge.Lock();
    EXPECT_FALSE(bridge.SendParameterValue(&decay, 130.0)) << "held while locked";
    bridge.Unlock();
}

// Layouts the graph does not take still write every output.
TEST(VexilAlgorithm, OtherChannelLayoutsPassThrough)
{
    Bridge bridge(3, 3);
    ASSERT_EQ(bridge.SelectAlgorithm(0, 0), 0);
    bridge.Resume();
    // NaN compares unequal even to itself, so any sample the bridge fails to write makes the
    // comparison below fail.
    Buffers in(3, 64, 0.25f), out(3, 64, std::numeric_limits<float>::quiet_NaN());
    bridge.ProcessAudio(in.Get(), out.Get(), 64);
    for (int32_t c = 0; c < 3; ++c)
        EXPECT_EQ(out.data[c], in.data[c]) << c;
}

TEST(VexilAlgorithm, SampleRatesTheEngineRefusesLeaveTheStoredRate)
{
    Bridge bridge;
    ASSERT_EQ(bridge.SelectAlgorithm(0, 0), 0);
    // Accepted because the bridge has not been resumed yet. The three refused calls that follow
    // must leave this 48000 in place, whether the rate itself is bad or only the moment.
    EXPECT_EQ(bridge.SetSampleRate(48000.0f), 1);
    EXPECT_EQ(bridge.GetSampleRate(), 48000.0f);
    EXPECT_EQ(bridge.SetSampleRate(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(bridge.SetSampleRate(-1.0f), 0);
    bridge.Resume();
    EXPECT_EQ(bridge.SetSampleRate(96000.0f), 0) << "the engine refuses a rate while streaming";
    EXPECT_EQ(bridge.GetSampleRate(), 48000.0f);
    EXPECT_EQ(bridge.GetParameterFloat(0), -1.0f) << "no owner, no program";
    EXPECT_EQ(bridge.GetParameterInt(0), -1);
}

} // namespace
