// The process entries of both graphs, float and double, driven through the manager.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "H6KTestRig.h"
#include "tests/support/TestSeed.h"

namespace
{

// One graph, rate and sample type. The four cases run each graph once through the float entry and
// once through the double entry, each at a different rate.
struct EntryCase
{
    const char* graph;
    double sampleRate;
    bool doubleEntry;
};

// The rate is left out of the name, which works because a graph and entry pair occurs once in the
// list. GoogleTest rejects duplicate names, so a second rate for the same pair would need the rate
// added here.
std::string CaseName(const ::testing::TestParamInfo<EntryCase>& info)
{
    return std::string(info.param.graph) + (info.param.doubleEntry ? "Double" : "Float");
}

using Signal = std::vector<std::vector<double>>;

class H6KProcess : public ::testing::TestWithParam<EntryCase>
{
protected:
    // The last of the three output weights is the dry path and the first the early reflections:
    // {0, 0, 1} gives the delayed input alone. The default mixes all three, so that a change in
    // any part shows up in the output.
    H6KRigOptions Options(std::vector<double> outSum = {0.3, 0.3, 0.8}) const
    {
        H6KRigOptions o;
        o.graph = GetParam().graph;
        o.sampleRate = GetParam().sampleRate;
        o.outSum = std::move(outSum);
        return o;
    }
    bool Double() const { return GetParam().doubleEntry; }

    // Two rigs fed from the same seed get the same input, which the exact comparisons between them
    // rely on.
    static unsigned Seed() { return zvb::test::TestSeed(20081); }
    static constexpr int kFrames = 1500;
};

// Demands equality to the last bit, not closeness. It walks the length of a, so b must be at least
// as long. A failed ASSERT leaves only this helper; the calling test goes on.
void ExpectSame(const Signal& a, const Signal& b, const char* what)
{
    for (int c = 0; c < 2; ++c)
        for (size_t n = 0; n < a[c].size(); ++n)
            ASSERT_EQ(a[c][n], b[c][n]) << what << ": channel " << c << " sample " << n;
}

// How many schedule runs the graph has made since the stream started: "MemoryIO" plays out
// the input chunk of the last run, whose last frame of test input n + 1 is 32 x runs.
int RunsSoFar(H6KTestRig& rig)
{
    AlgoBase& io = rig.Block("MemoryIO");
    // Samples are interleaved, so index 62 is the left sample of frame 31, the last of a chunk.
    // After three runs it holds 96, and 96 / 32 = 3.
    return static_cast<int>(io.GetOutputBuffer()[2 * 31] / 32.0);
}

} // namespace

TEST_P(H6KProcess, FirstChunkIsSilentAndTheDryPathLagsBy64)
{
    H6KTestRig rig(Options({0.0, 0.0, 1.0}));
    Signal impulse(2, std::vector<double>(256, 0.0));
    impulse[0][0] = 1.0;
    // Opposite signs on the two sides reveal swapped or mixed channels, which equal impulses would
    // hide.
    impulse[1][0] = -1.0;
    const Signal out = rig.Run(impulse, Double(), {256});
    for (int n = 0; n < 32; ++n)
    {
        EXPECT_EQ(out[0][n], 0.0) << n;
        EXPECT_EQ(out[1][n], 0.0) << n;
    }
    // Only the injected noise (below 1e-6) before the impulse arrives.
    for (int n = 32; n < 64; ++n)
        EXPECT_LT(std::fabs(out[0][n]), 1e-6) << n;
    // The impulse of frame 0 comes out at 64, two chunks of 32 later. The tolerance leaves room
    // for the injected noise.
    EXPECT_NEAR(out[0][64], 1.0, 1e-5);
    EXPECT_NEAR(out[1][64], -1.0, 1e-5);
}

TEST_P(H6KProcess, CallLengthsDoNotChangeTheOutput)
{
    const Signal input = H6KTestSignal(kFrames, Seed());
    H6KTestRig whole(Options()), sevens(Options()), mixed(Options());
    const Signal reference = whole.Run(input, Double(), {kFrames});
    // 7 does not divide 32, so chunk ends fall inside calls: the first one lies in the fifth call,
    // which covers samples 28 to 34.
    ExpectSame(sevens.Run(input, Double(), {7}), reference, "calls of 7");
    // The list repeats until the input is used up, so the empty call also comes up in the middle
    // of the stream.
    ExpectSame(mixed.Run(input, Double(), {1, 31, 0, 64, 5, 200, 3}), reference, "mixed calls");
    H6KTestRig twos(Options());
    ExpectSame(twos.Run(input, Double(), {2}), reference, "calls of 2");
    // A host block longer than a hundred chunks, not a whole number of them.
    const Signal longInput = H6KTestSignal(4097 + 35, Seed());
    // 4097 is 128 chunks and one sample, so the call of 35 starts one sample into a chunk.
    H6KTestRig longCalls(Options()), chunkCalls(Options());
    ExpectSame(longCalls.Run(longInput, Double(), {4097, 35}), chunkCalls.Run(longInput, Double(), {32}),
               "a call of 4097");
    // Rules out that the comparisons above passed only because every output was silent.
    double energy = 0.0;
    for (double s : reference[0])
        energy += s * s;
    EXPECT_GT(energy, 1.0);
}

TEST_P(H6KProcess, ScheduleRunsOnEvery32ndSample)
{
    H6KTestRig rig(Options());
    Signal ramp(2, std::vector<double>(7, 0.0));
    int processed = 0;
    for (int call = 0; call < 40; ++call)
    {
        // The ramp goes on across calls, so each sample's value is its position counted from 1.
        // That is what lets RunsSoFar turn a sample back into a count.
        for (int n = 0; n < 7; ++n)
            ramp[0][n] = ramp[1][n] = processed + n + 1;
        rig.Run(ramp, Double(), {7});
        processed += 7;
        // Integer division counts the full chunks: after 5 calls 35 / 32 = 1, and after all 40
        // calls 280 / 32 = 8.
        EXPECT_EQ(RunsSoFar(rig), processed / 32) << "after " << processed << " samples";
    }
    // A call that ends at position 31 runs the schedule on its last sample.
    H6KTestRig exact(Options());
    Signal chunk(2, std::vector<double>(32, 0.0));
    for (int n = 0; n < 32; ++n)
        chunk[0][n] = chunk[1][n] = n + 1;
    Signal first = chunk;
    first[0].resize(25);
    first[1].resize(25);
    // 25 samples leave the chunk 7 short, so no run is due yet; the next call supplies exactly
    // those 7.
    exact.Run(first, Double(), {25});
    EXPECT_EQ(RunsSoFar(exact), 0);
    Signal rest(2);
    rest[0].assign(chunk[0].begin() + 25, chunk[0].end());
    rest[1].assign(chunk[1].begin() + 25, chunk[1].end());
    exact.Run(rest, Double(), {7});
    EXPECT_EQ(RunsSoFar(exact), 1);
}

TEST_P(H6KProcess, EmptyOrNegativeCallsChangeNothing)
{
    const Signal input = H6KTestSignal(300, Seed());
    H6KTestRig reference(Options()), probed(Options());
    const Signal expected = reference.Run(input, Double(), {300});

    // One sample per channel, with a value the graph would not leave there by chance. Any write
    // made for a count of 0 or below would replace it.
    float sentinelF[2] = {7.0f, 7.0f};
    double sentinelD[2] = {7.0, 7.0};
    float* outF[2] = {&sentinelF[0], &sentinelF[1]};
    double* outD[2] = {&sentinelD[0], &sentinelD[1]};
    for (int frames : {0, -1, -32})
    {
        // The index is compared with its value before the call, while the full run at the end
        // catches changes in any other state.
        const int before = probed.Graph().m_nFrameIndex;
        if (Double())
            probed.Manager().ProcessDouble(outD, outD, frames);
        else
            probed.Manager().Process(outF, outF, frames);
        EXPECT_EQ(probed.Graph().m_nFrameIndex, before);
    }
    EXPECT_EQ(sentinelF[0], 7.0f);
    EXPECT_EQ(sentinelD[1], 7.0);
    ExpectSame(probed.Run(input, Double(), {300}), expected, "after empty calls");
}

TEST_P(H6KProcess, InPlaceBuffersGiveTheSameOutput)
{
    const Signal input = H6KTestSignal(kFrames, Seed());
    H6KTestRig separate(Options()), inPlace(Options());
    // The same call length as the in-place loop below, so sharing the buffers is the only
    // difference between the two runs.
    const Signal expected = separate.Run(input, Double(), {100});

    Signal buffer = input;
    std::vector<std::vector<float>> bufferF(2);
    for (int c = 0; c < 2; ++c)
        bufferF[c].assign(input[c].begin(), input[c].end());
    // kFrames is a multiple of 100, so these 15 calls cover the buffer exactly and need no shorter
    // last one.
    for (int n = 0; n < kFrames; n += 100)
    {
        if (Double())
        {
            double* io[2] = {buffer[0].data() + n, buffer[1].data() + n};
            inPlace.Manager().ProcessDouble(io, io, 100);
        }
        else
        {
            float* io[2] = {bufferF[0].data() + n, bufferF[1].data() + n};
            inPlace.Manager().Process(io, io, 100);
        }
    }
    // Widening float to double is exact, so the comparison still covers each bit of the float
    // output.
    if (!Double())
        for (int c = 0; c < 2; ++c)
            buffer[c].assign(bufferF[c].begin(), bufferF[c].end());
    ExpectSame(buffer, expected, "in place");
}

TEST_P(H6KProcess, NullChannelsAreSilentInputAndSkippedOutput)
{
    const int frames = 400;
    Signal input = H6KTestSignal(frames, Seed());
    Signal rightSilent = input;
    // A null right input must sound like this: the same left signal with zeros on the right.
    std::fill(rightSilent[1].begin(), rightSilent[1].end(), 0.0);
    H6KTestRig reference(Options());
    const Signal expected = reference.Run(rightSilent, Double(), {frames});

    H6KTestRig rig(Options());
    // The output starts at 9.0, so samples that are never written cannot pass for a result.
    std::vector<float> inF(input[0].begin(), input[0].end()), outF(frames, 9.0f);
    std::vector<double> inD = input[0], outD(frames, 9.0);
    Signal got(2, std::vector<double>(frames));
    // Left input only, right output only.
    if (Double())
    {
        double* in[2] = {inD.data(), nullptr};
        double* out[2] = {nullptr, outD.data()};
        rig.Manager().ProcessDouble(in, out, frames);
    }
    else
    {
        float* in[2] = {inF.data(), nullptr};
        float* out[2] = {nullptr, outF.data()};
        rig.Manager().Process(in, out, frames);
    }
    for (int n = 0; n < frames; ++n)
        ASSERT_EQ(Double() ? outD[n] : static_cast<double>(outF[n]), expected[1][n]) << n;
    // The input buffer must not be written, even though the left output is null. The float case
    // compares with the rounded value, since that is what was stored.
    EXPECT_EQ(Double() ? inD[0] : static_cast<double>(inF[0]),
              Double() ? input[0][0] : static_cast<double>(static_cast<float>(input[0][0])));

    // Null channel arrays: silence in, nothing written, the graph still advances.
    const int before = rig.Graph().m_nFrameIndex;
    if (Double())
        rig.Manager().ProcessDouble(nullptr, nullptr, 16);
    else
        rig.Manager().Process(nullptr, nullptr, 16);
    // The index runs from -32 up to -1 and wraps when a chunk is full. After 400 frames it is -16;
    // 16 more complete the chunk, and (-16 + 32 + 16) % 32 - 32 = -32.
    EXPECT_EQ(rig.Graph().m_nFrameIndex, (before + 32 + 16) % 32 - 32);
}

TEST_P(H6KProcess, AFailingQueuedChangeLeavesTheBufferProcessed)
{
    const Signal input = H6KTestSignal(600, Seed());
    H6KTestRig reference(Options()), rig(Options());
    const Signal expected = reference.Run(input, Double(), {600});

    // Queued while streaming; the drain at sample 0 fails on it. The change behind it waits
    // for the next drain.
    rig.Set("NoSuchBlock", "GainDb", 1.0);
    // 0 dB is what the rig has already set, so applying this later does not alter the output and
    // the run can still be compared with the reference.
    rig.Set("WET_GAIN", "GainDb", 0.0);
    EXPECT_EQ(rig.Manager().GetCommandRing().IsEmpty(), false);
    ExpectSame(rig.Run(input, Double(), {600}), expected, "after a failed drain");
    // 600 frames include several drain points, so the change held back by the failure has been
    // taken as well.
    EXPECT_TRUE(rig.Manager().GetCommandRing().IsEmpty());

    // The graph is one of two template instances, so exactly one of these casts succeeds and the
    // other pointer is null.
    auto* graph = dynamic_cast<H6KGraph<h6k::k44100>*>(&rig.Graph());
    auto* high = dynamic_cast<H6KGraph<h6k::k88200>*>(&rig.Graph());
    std::string text;
    const bool kept = graph ? graph->TakeQueueError(text) : high->TakeQueueError(text);
    EXPECT_TRUE(kept);
    EXPECT_EQ(text, "The specified block (NoSuchBlock) does not exist.");
    // Taking the error also clears it, so a second call has nothing to report.
    EXPECT_FALSE(graph ? graph->TakeQueueError(text) : high->TakeQueueError(text));
}

TEST_P(H6KProcess, QueuedChangesApplyEvery128Samples)
{
    H6KTestRig rig(Options());
    Signal one(2, std::vector<double>(1, 0.0));
    // Passes the drain at sample 0 while the ring is still empty, so the change queued next has to
    // wait for the one at sample 128.
    rig.Run(one, Double(), {1});
    rig.Set("WET_GAIN", "GainDb", -6.0);
    for (int sample = 1; sample < 130; ++sample)
    {
        // Read before the sample is processed. The drain happens while sample 128 is handled, so
        // the old gain is still seen before 128 and the new one first before 129.
        const double gain = rig.Manager().GetParameter("WET_GAIN", "GainDb")->GetRealValue();
        EXPECT_EQ(gain, sample <= 128 ? 0.0 : -6.0) << "before sample " << sample;
        rig.Run(one, Double(), {1});
    }
}

TEST_P(H6KProcess, AQueuedChangeLandsOnTheSameFramesForEveryCallLength)
{
    // Queued after 300 frames, the change waits for the drain at frame 384, inside a chunk that
    // the long calls exchange in one go and the short ones frame by frame; its glide follows.
    const Signal input = H6KTestSignal(kFrames, Seed());
    // Plays the first 300 frames, queues the change if asked, then plays the rest on the same rig.
    // Run starts its list of call lengths again for the second part, and its last call in the
    // first part is cut to end exactly at frame 300.
    const auto run = [&](const std::vector<int>& calls, bool change)
    {
        H6KTestRig rig(Options());
        Signal first(2), rest(2);
        for (int c = 0; c < 2; ++c)
        {
            first[c].assign(input[c].begin(), input[c].begin() + 300);
            rest[c].assign(input[c].begin() + 300, input[c].end());
        }
        Signal out = rig.Run(first, Double(), calls);
        if (change)
            rig.Set("WET_GAIN", "GainDb", -6.0);
        const Signal after = rig.Run(rest, Double(), calls);
        for (int c = 0; c < 2; ++c)
            out[c].insert(out[c].end(), after[c].begin(), after[c].end());
        return out;
    };
    const Signal reference = run({kFrames}, true);
    ExpectSame(run({7}, true), reference, "calls of 7");
    ExpectSame(run({1, 31, 0, 64, 5, 200, 3}, true), reference, "mixed calls");
    ExpectSame(run({1}, true), reference, "calls of 1");
    // The same input without the change shows where the change begins to act: both runs must agree
    // up to frame 383 and differ somewhere after it.
    const Signal unchanged = run({kFrames}, false);
    bool differs = false;
    for (int n = 0; n < kFrames; ++n)
    {
        ASSERT_TRUE(n >= 384 || reference[0][n] == unchanged[0][n]) << "changed before its drain at " << n;
        differs = differs || reference[0][n] != unchanged[0][n];
    }
    EXPECT_TRUE(differs);
}

TEST_P(H6KProcess, ARestartBeginsLikeAFreshStart)
{
    // A steady input up to the stop, so that every chunk handed on carries audio.
    H6KTestRig restarted(Options()), fresh(Options());
    // 1000 frames are 31 chunks and 8 samples, so the stop falls in a partly filled chunk, which
    // the restart must not carry over.
    restarted.Run(Signal(2, std::vector<double>(1000, 0.3)), Double(), {1000});
    restarted.Manager().StopStreaming();
    restarted.Manager().StartStreaming();
    // With silent input, any audio left in the delays or buffers would stand out against the fresh
    // rig. The injected noise must begin again in the same way too, or the exact comparison fails.
    const Signal silence(2, std::vector<double>(4000, 0.0));
    ExpectSame(restarted.Run(silence, Double(), {4000}), fresh.Run(silence, Double(), {4000}),
               "after a restart");
}

TEST_P(H6KProcess, WithoutQueueingTheRingIsNeverDrained)
{
    H6KRigOptions options = Options();
    options.strategy = 2;
    H6KTestRig rig(options);
    EXPECT_FALSE(rig.Graph().m_bQueueCommands);
    // Put into the ring directly, because with this strategy the graph does not queue commands.
    // The record must still be there after 300 frames, a span that passes the drain points at 0,
    // 128 and 256.
    rig.Manager().GetCommandRing().push_back(
        VXCommandRecord{VXCommandRecord::kSetMode, "NoSuchMode", nullptr});
    rig.Run(H6KTestSignal(300, Seed()), Double(), {300});
    EXPECT_FALSE(rig.Manager().GetCommandRing().IsEmpty());
}

TEST_P(H6KProcess, LeftWetSignalLeavesOneChunkAfterTheRight)
{
    // Early reflections only, the same on both sides: the feed delay's second tap straight
    // through a transparent high-cut filter.
    H6KRigOptions options = Options({1.0, 0.0, 0.0});
    // The changes below must take effect before the first sample; on a running stream they would
    // wait in the ring.
    options.start = false;
    H6KTestRig rig(options);
    for (const char* side : {"_L", "_R"})
    {
        rig.Set(std::string("EARLY_SUM") + side, "Matrix", std::vector<double>{1.0, 0.0, 0.0});
        for (const char* c : {"C1", "lpin", "lpfb", "lpout", "hpin", "hpfb"})
            rig.Set(std::string("HiCut") + side, c, 0.0);
        rig.Set(std::string("HiCut") + side, "C0", 1.0);
        rig.Set(std::string("HiCut") + side, "dir", 1.0);
        // A fixed time, so its length in frames depends on the rate: 100 at 44100 but about 109 at
        // 48000. That is why the arrival is searched for below, not assumed.
        rig.Set(std::string("FEED_DELAY_VALUES") + side, "Chan2", 100.0 / 44100.0);
    }
    rig.Manager().StartStreaming();
    Signal impulse(2, std::vector<double>(1024, 0.0));
    impulse[0][0] = impulse[1][0] = 1.0;
    const Signal out = rig.Run(impulse, Double(), {1024});
    int firstRight = -1;
    for (int n = 0; n < 1024 && firstRight < 0; ++n)
        if (std::fabs(out[1][n]) > 1e-3)
            firstRight = n;
    // The upper bound keeps the last comparison inside the signal: at most 823 + 149 + 32 = 1004,
    // below 1024.
    ASSERT_GT(firstRight, 64);
    ASSERT_LT(firstRight, 1024 - 200);
    // While the first 32 right samples sound, the left must still be quiet apart from the noise.
    for (int n = 0; n < 32; ++n)
        EXPECT_LT(std::fabs(out[0][firstRight + n]), 1e-5) << n;
    // Starts one chunk early, so the onset itself is compared too, and shows that the left is the
    // right shifted by 32 frames.
    for (int n = firstRight - 32; n < firstRight + 150; ++n)
        EXPECT_NEAR(out[0][n + 32], out[1][n], 1e-5) << n;
}

TEST_P(H6KProcess, HostGetsNoNanInfinityOrDenormal)
{
    H6KTestRig rig(Options());
    auto& io = static_cast<VXMemoryStream_2in_2out&>(rig.Block("MemoryIO"));
    double* chunk = io.GetOutputChunk();
    // Written straight into the interleaved chunk that the next frames are played from: elements 0
    // and 1 are frame 0, left and right. Only three frames are run, so no schedule run replaces
    // them first.
    chunk[0] = std::nan("");
    chunk[1] = 1e-310;
    chunk[2] = HUGE_VAL;
    chunk[3] = Double() ? 1e-300 : 1e-40; // denormal as a float only
    chunk[4] = 0.25;
    Signal zeros(2, std::vector<double>(3, 0.0));
    const Signal out = rig.Run(zeros, Double(), {3});
    EXPECT_EQ(out[0][0], 0.0);
    EXPECT_EQ(out[1][0], 0.0);
    EXPECT_EQ(out[0][1], 0.0);
    // 1e-300 is a normal double and must pass unchanged, while 1e-40 lies below the smallest
    // normal float, about 1.2e-38, and must become 0.
    EXPECT_EQ(out[1][1], Double() ? 1e-300 : 0.0);
    EXPECT_EQ(out[0][2], 0.25);
}

INSTANTIATE_TEST_SUITE_P(BothGraphsBothEntries, H6KProcess,
                         ::testing::Values(EntryCase{"H6KAlgorithm44100", 44100.0, false},
                                           EntryCase{"H6KAlgorithm44100", 48000.0, true},
                                           EntryCase{"H6KAlgorithm88200", 88200.0, false},
                                           EntryCase{"H6KAlgorithm88200", 96000.0, true}),
                         CaseName);
