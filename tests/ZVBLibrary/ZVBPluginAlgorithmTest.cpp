/*
 * Drives an algorithm's block processing through a small subclass that only halves its input, so
 * any other change in the buffers comes from the base class: gains, peaks, pass-through, slicing
 * and summing. The subclass counts its calls and keeps the last parameter notice, which lets a
 * test tell how a block was cut or whether processing was skipped. Tests that process audio first
 * open the algorithm and give it a block size. The remaining ones check limits, event offsets and
 * the way MIDI data bytes become parameter values.
 */
#include "ZVBLibrary/ZVBPluginAlgorithm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "ZVBLibrary/ZVBPreset.h"

#include "ZVBAudioBuffers.h"

using namespace ZVBLibrary;
using platform::vst::VstEvent;
using platform::vst::VstEvents;
using platform::vst::VstMidiEvent;

namespace
{

// Halves its input; records what reaches it.
class HalvingAlgorithm : public ZVBPluginAlgorithm
{
public:
    HalvingAlgorithm(int32_t inputs, int32_t outputs) : ZVBPluginAlgorithm(nullptr, 44100.0f, inputs, outputs)
    {
    }
    int32_t ParameterChanged(int32_t parameterID, ZVBVstPreset* program, int32_t extra) override
    {
        // The start values -2 and -1 differ from what the MIDI test expects (4 and 104), so a
        // notice that never arrives shows up as a failure.
        lastID = parameterID;
        lastExtra = extra;
        return 1;
    }
    void ProcessAudio(float** inputs, float** outputs, int32_t frames) override
    {
        // Counts calls, not frames: 40 frames at a block size of 16 give 3.
        ++processed;
        // An output without an input of its own takes channel 0, so the index stays in range when
        // there are more outputs than inputs.
        for (int32_t c = 0; c < GetNumOutputs(); ++c)
            for (int32_t i = 0; i < frames; ++i)
                outputs[c][i] = 0.5f * inputs[c < GetNumInputs() ? c : 0][i];
    }
    float GetParameterFloat(int32_t) override { return 0.0f; }

    int32_t processed = 0;
    int32_t lastID = -2;
    int32_t lastExtra = -1;
};

using ZVBTest::Buffers;

HalvingAlgorithm& Opened(HalvingAlgorithm& algorithm, int32_t blockSize = 64)
{
    // The two calls report success differently: Open gives 0, SetBlockSize gives 1.
    EXPECT_EQ(algorithm.Open(), 0);
    EXPECT_EQ(algorithm.SetBlockSize(blockSize), 1);
    return algorithm;
}

TEST(PluginAlgorithm, WithoutGainStageAndUnityGainsInputsStayAndNoPeakMoves)
{
    HalvingAlgorithm algorithm(2, 2);
    Opened(algorithm);
    Buffers in(2, 64, 0.8f), out(2, 64, 0.0f);
    algorithm.Process(in.Get(), out.Get(), 64);
    // Exact comparison works because halving a float only lowers its exponent: 0.8f becomes
    // exactly 0.4f.
    EXPECT_EQ(in.data[0], std::vector<float>(64, 0.8f));
    EXPECT_EQ(out.data[1], std::vector<float>(64, 0.4f));
    EXPECT_EQ(algorithm.WasInputMetered(), 0);
    // Starting at 9 proves that the call writes the zeros itself.
    float peaks[2] = {9.0f, 9.0f};
    algorithm.ReadAndResetPeaks(peaks, 2, nullptr, 0);
    EXPECT_EQ(peaks[0], 0.0f) << "with the stage off the caller gets zeros";
}

TEST(PluginAlgorithm, GainsInDecibelsScaleInPlaceAndPeaksAreMagnitudes)
{
    HalvingAlgorithm algorithm(2, 2);
    Opened(algorithm);
    const float zero[2] = {0.0f, 0.0f};
    // 0 dB is a factor of 10^(0/20) = 1, so the buffer must stay bit for bit the same.
    algorithm.SetInputGains(zero, 2, true);
    Buffers in(2, 64, 0.25f), out(2, 64, 0.0f);
    algorithm.Process(in.Get(), out.Get(), 64);
    EXPECT_EQ(in.data[0][0], 0.25f) << "0 dB leaves the input alone";

    // 6 dB is a factor of 10^(6/20) = 10^0.3, about 1.995, for channel 0 only; channel 1 stays at
    // factor 1.
    const float gains[2] = {6.0f, 0.0f};
    algorithm.SetInputGains(gains, 2, true);
    algorithm.SetGainStageActive(1);
    // One negative sample with the largest magnitude of the channel: the peak must come out as
    // +0.998 (0.5 times 1.995), not as the 0.499 of the other samples.
    in.data[0][10] = -0.5f;
    algorithm.Process(in.Get(), out.Get(), 64);
    // The gain is written into the caller's input buffer, so a second Process on the same buffer
    // would scale it again.
    EXPECT_NEAR(in.data[0][0], 0.25f * std::pow(10.0f, 0.3f), 1e-6f);
    EXPECT_EQ(in.data[1][0], 0.25f);
    EXPECT_EQ(algorithm.WasInputMetered(), 1);

    float inPeaks[2] = {};
    float outPeaks[2] = {};
    algorithm.ReadAndResetPeaks(inPeaks, 2, outPeaks, 2);
    EXPECT_NEAR(inPeaks[0], 0.5f * std::pow(10.0f, 0.3f), 1e-6f);
    EXPECT_EQ(inPeaks[1], 0.25f);
    // The output peak is half the input peak, since it is taken after ProcessAudio has halved the
    // scaled block.
    EXPECT_NEAR(outPeaks[0], 0.25f * std::pow(10.0f, 0.3f), 1e-6f);
    // The first read reset the peaks and no block ran in between, so this one finds zero.
    algorithm.ReadAndResetPeaks(inPeaks, 2, outPeaks, 2);
    EXPECT_EQ(inPeaks[0], 0.0f);

    const float bad[1] = {std::numeric_limits<float>::quiet_NaN()};
    algorithm.SetOutputGains(bad, 1, false);
    algorithm.Process(in.Get(), out.Get(), 64);
    EXPECT_TRUE(std::isfinite(out.data[0][0])) << "a NaN gain keeps the old one";
}

// A missing output still leaves every other output with a signal: the input, by the
// pass-through rule, while the processing is skipped.
TEST(PluginAlgorithm, NullOutputWritesTheOthersByThePassThroughRule)
{
    HalvingAlgorithm algorithm(1, 3);
    Opened(algorithm);
    // NaN compares unequal to everything, so an output that nobody writes fails the checks below.
    Buffers in(1, 32, 0.3f), out(3, 32, std::numeric_limits<float>::quiet_NaN());
    out.pointers[1] = nullptr;
    algorithm.Process(in.Get(), out.Get(), 32);
    // ProcessAudio indexes each output without a null check, so it must not be called here. The
    // outputs then hold 0.3, the plain input, and not the halved 0.15.
    EXPECT_EQ(algorithm.processed, 0);
    EXPECT_EQ(out.data[0], std::vector<float>(32, 0.3f));
    EXPECT_EQ(out.data[2], std::vector<float>(32, 0.3f)) << "later outputs take the last input";
}

TEST(PluginAlgorithm, PassThroughRuleTable)
{
    struct Case
    {
        int32_t inputs;
        bool nullFirstInput;
        // True overwrites the output, false adds to it: 10 + 1 = 11 and 10 + 2 = 12.
        bool replacing;
        float expected[2];
    };
    // Inputs hold 1 (channel 0) and 2 (channel 1); outputs start at 10.
    const Case cases[] = {
        {2, false, true, {1.0f, 2.0f}},    {1, false, true, {1.0f, 1.0f}},   {2, true, true, {0.0f, 0.0f}},
        {2, false, false, {11.0f, 12.0f}}, {2, true, false, {10.0f, 10.0f}}, {0, false, true, {0.0f, 0.0f}},
    };
    // With one input, the second output repeats it. A null first input silences both outputs when
    // replacing, although channel 1 still holds 2, and leaves both at 10 when adding. No inputs at
    // all give zeros.
    for (const Case& c : cases)
    {
        Buffers in(2, 8, 0.0f), out(2, 8, 10.0f);
        std::fill(in.data[0].begin(), in.data[0].end(), 1.0f);
        std::fill(in.data[1].begin(), in.data[1].end(), 2.0f);
        if (c.nullFirstInput)
            in.pointers[0] = nullptr;
        // The buffers have two channels in each case; c.inputs alone decides how many of them
        // count as inputs.
        ZVBPassThroughChannels(in.Get(), c.inputs, out.Get(), 2, 8, c.replacing);
        EXPECT_EQ(out.data[0][7], c.expected[0]) << c.inputs << c.nullFirstInput << c.replacing;
        EXPECT_EQ(out.data[1][7], c.expected[1]) << c.inputs << c.nullFirstInput << c.replacing;
    }
}

TEST(PluginAlgorithm, AccumulatingAddsTheProcessedBlockInSlicesOfTheBlockSize)
{
    HalvingAlgorithm algorithm(2, 2);
    Opened(algorithm, 16);
    Buffers in(2, 40, 1.0f), out(2, 40, 1.0f);
    // The 40 frames run as 16 + 16 + 8, and each output sample becomes 1 + 0.5 * 1 = 1.5.
    algorithm.ProcessAccumulating(in.Get(), out.Get(), 40);
    EXPECT_EQ(out.data[0], std::vector<float>(40, 1.5f));
    EXPECT_EQ(algorithm.processed, 3);
}

TEST(PluginAlgorithm, BlockSizesAndChannelCountsOutsideTheLimitsAreRefused)
{
    HalvingAlgorithm algorithm(2, 2);
    Opened(algorithm, 64);
    EXPECT_EQ(algorithm.SetBlockSize(0), 0);
    EXPECT_EQ(algorithm.SetBlockSize(-64), 0);
    // A refused size leaves the last accepted one in force.
    EXPECT_EQ(algorithm.GetBlockSize(), 64);
    EXPECT_EQ(algorithm.SetChannels(-1, 2), CommonResultCode(0x80160001u));
    EXPECT_EQ(algorithm.SetChannels(2, ZVBPluginAlgorithm::kMaxChannels + 1), CommonResultCode(0x80160001u));
    // Neither refused call changed a count, not even through the half of the pair that was valid.
    // Success is 0 here, unlike SetBlockSize.
    EXPECT_EQ(algorithm.GetNumOutputs(), 2);
    EXPECT_EQ(algorithm.SetChannels(1, 2), 0);
    EXPECT_EQ(algorithm.GetNumInputs(), 1);
}

TEST(PluginAlgorithm, AHugeBlockSizeIsTakenAsTheLargestAndLongerCallsRunInSlices)
{
    HalvingAlgorithm algorithm(2, 2);
    // The size is accepted, as Opened checks for a result of 1, but stored as the limit.
    Opened(algorithm, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(algorithm.GetBlockSize(), ZVBPluginAlgorithm::kMaxBlockFrames);
    // Five frames over the limit force a second slice of 5, hence two calls of ProcessAudio.
    const int32_t frames = ZVBPluginAlgorithm::kMaxBlockFrames + 5;
    Buffers in(2, frames, 1.0f), out(2, frames, 1.0f);
    algorithm.ProcessAccumulating(in.Get(), out.Get(), frames);
    EXPECT_EQ(out.data[1], std::vector<float>(frames, 1.5f));
    EXPECT_EQ(algorithm.processed, 2);
}

TEST(PluginAlgorithm, EventOffsetsAreClampedIntoTheBlock)
{
    HalvingAlgorithm algorithm(2, 2);
    Opened(algorithm, 64);
    VstEvent events[3] = {};
    events[0].deltaFrames = 10;
    events[1].deltaFrames = 500;
    events[2].deltaFrames = -3;
    // Has the layout that the cast to VstEvents below relies on: count, reserved word, then the
    // pointers, here with room for three.
    struct
    {
        int32_t numEvents;
        intptr_t reserved;
        VstEvent* events[3];
    } list = {3, 0, {&events[0], &events[1], &events[2]}};
    algorithm.ClampEventOffsets(reinterpret_cast<VstEvents*>(&list));
    EXPECT_EQ(events[0].deltaFrames, 10);
    // In a block of 64 the valid offsets run from 0 to 63, so 500 becomes 63 and -3 becomes 0.
    EXPECT_EQ(events[1].deltaFrames, 63);
    EXPECT_EQ(events[2].deltaFrames, 0);
}

// Controller values reach the parameter from the data byte that carries them: the second
// for controllers and notes, the first for program change and channel pressure.
TEST(PluginAlgorithm, MidiControllerTakesTheDataByteTheMessageCarries)
{
    struct Case
    {
        unsigned char status;
        unsigned char data1;
        unsigned char data2;
        float normalized;
    };
    // The low four bits of the status are the MIDI channel and must not matter (0xB3, 0xD5). The
    // row {0xC0, 0, 127} fails if the second data byte is read for a program change, and 200,
    // above the 7-bit range, must end at 1.0.
    const Case cases[] = {{0xB0, 7, 127, 1.0f}, {0xB3, 7, 0, 0.0f},   {0x90, 60, 127, 1.0f},
                          {0xC0, 127, 0, 1.0f}, {0xD5, 127, 0, 1.0f}, {0xC0, 0, 127, 0.0f},
                          {0xB0, 1, 200, 1.0f}};
    for (const Case& c : cases)
    {
        ZVBVstPreset program;
        // The default of 0.5 matches no expected result, so a message that sets nothing is
        // noticed.
        program.AddParameter(new ZVBStdParameter<float>(4, 0.5f, 0.0f, 1.0f, "P", "", "%.2f", "%.2f", 0, 69));
        HalvingAlgorithm algorithm(2, 2);
        VstMidiEvent event = {};
        event.type = platform::vst::kVstMidiType;
        event.midiData[0] = c.status;
        event.midiData[1] = c.data1;
        event.midiData[2] = c.data2;
        EXPECT_EQ(algorithm.OnMidiController(4, event, &program), 0);
        EXPECT_FLOAT_EQ(program.GetParameter(4)->GetNormalized(), c.normalized) << int(c.status);
        EXPECT_EQ(algorithm.lastID, 4);
        EXPECT_EQ(algorithm.lastExtra, 104);
    }
    HalvingAlgorithm algorithm(2, 2);
    VstMidiEvent event = {};
    ZVBVstPreset program;
    // This program has no parameter 4; that and a null program give the same code.
    EXPECT_EQ(algorithm.OnMidiController(4, event, &program), CommonResultCode(0x80000003u));
    EXPECT_EQ(algorithm.OnMidiController(4, event, nullptr), CommonResultCode(0x80000003u));
}

TEST(PluginAlgorithm, ResumeClearsPeaksAndMarksActive)
{
    HalvingAlgorithm algorithm(2, 2);
    Opened(algorithm);
    algorithm.SetGainStageActive(1);
    Buffers in(2, 64, 0.7f), out(2, 64, 0.0f);
    algorithm.Process(in.Get(), out.Get(), 64);
    algorithm.Resume();
    EXPECT_EQ(algorithm.IsActive(), 1);
    float peaks[2] = {1.0f, 1.0f};
    // The gain stage is still on, so the zeros come from Resume and not from the rule for a stage
    // that is off.
    algorithm.ReadAndResetPeaks(peaks, 2, nullptr, 0);
    EXPECT_EQ(peaks[0], 0.0f);
    algorithm.Suspend();
    EXPECT_EQ(algorithm.IsActive(), 0);
}

} // namespace
