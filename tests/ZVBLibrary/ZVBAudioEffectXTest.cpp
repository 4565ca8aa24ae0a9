// The effect driven through its record as a host drives it: the test product's effect over
// the real reverb graphs.

#include "ZVBLibrary/ZVBAudioEffectX.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "ZVBEffectTestSupport.h"
#include "ZVBLibrary/ZVBPluginAlgorithm.h"

using namespace ZVBLibrary;
using namespace platform::vst;
using ZVBTest::HostedEffect;
using ZVBTest::StereoBlock;

namespace
{

using Bytes = std::vector<unsigned char>;

// Fixture for tests that drive an effect through its AEffect record and dispatcher. The product
// options and the host description are shared by all tests, so they are put back to their defaults
// both before and after each one. A test that needs other settings changes them first and
// constructs its HostedEffect afterwards. The helpers cover chunk transfer, running two effects on
// equal input, and checking that audio comes out unaltered.
class EffectTest : public ::testing::Test
{
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset()
    {
        ZVBTestProduct::GetOptions() = ZVBTestProduct::Options{};
        ZVBTestProduct::Host& host = ZVBTestProduct::GetHost();
        host.vendor = "Test Vendor";
        host.product = "Test Host";
        host.version = 1;
        host.connectedInputs = -1;
        host.connectedOutputs = -1;
    }

    static Bytes Chunk(const HostedEffect& effect, bool isPreset) { return effect.ChunkBytes(isPreset); }
    // The bytes come by value, so the effect works on a copy and the caller's vector can be sent
    // or compared again. Index 1 means a single program, 0 the whole bank.
    static intptr_t SetChunk(const HostedEffect& effect, Bytes bytes, bool isPreset)
    {
        return effect.Dispatch(effSetChunk, isPreset ? 1 : 0, static_cast<intptr_t>(bytes.size()),
                               bytes.data());
    }
    // Processes the same noise through both effects, block by block.
    static void Twin(const HostedEffect& a, const HostedEffect& b, int32_t frames, int32_t blocks,
                     std::mt19937& random, std::vector<float>* outA, std::vector<float>* outB,
                     bool replacing = true)
    {
        // Each effect gets a block of its own, so neither can see or overwrite the other's
        // buffers. The left outputs are appended to outA and outB; callers that compare in stages
        // must clear them in between.
        StereoBlock blockA(frames);
        StereoBlock blockB(frames);
        for (int32_t k = 0; k < blocks; ++k)
        {
            blockA.FillNoise(random);
            blockB.left = blockA.left;
            blockB.right = blockA.right;
            // The accumulating entry adds to what the outputs already hold, so both sides have to
            // start from the same zeros.
            blockA.FillOutputs(0.0f);
            blockB.FillOutputs(0.0f);
            if (replacing)
            {
                a.Record()->processReplacing(a.Record(), blockA.Inputs(), blockA.Outputs(), frames);
                b.Record()->processReplacing(b.Record(), blockB.Inputs(), blockB.Outputs(), frames);
            }
            else
            {
                a.Record()->process(a.Record(), blockA.Inputs(), blockA.Outputs(), frames);
                b.Record()->process(b.Record(), blockB.Inputs(), blockB.Outputs(), frames);
            }
            outA->insert(outA->end(), blockA.outLeft.begin(), blockA.outLeft.end());
            outB->insert(outB->end(), blockB.outLeft.begin(), blockB.outLeft.end());
        }
    }
    // Output equals input on both channels for one block of noise.
    static bool PassesThrough(const HostedEffect& effect, std::mt19937& random, int32_t frames = 256)
    {
        StereoBlock block(frames);
        block.FillNoise(random);
        // NaN equals nothing, not even itself, so a sample the effect fails to write makes the
        // comparison below fail.
        block.FillOutputs(std::numeric_limits<float>::quiet_NaN());
        effect.Record()->processReplacing(effect.Record(), block.Inputs(), block.Outputs(), frames);
        // The comparison is exact: passing through allows no gain and no rounding.
        return block.outLeft == block.left && block.outRight == block.right;
    }
};

TEST_F(EffectTest, RecordShowsTheProductWithTheStartingRateAndBlockSize)
{
    HostedEffect effect;
    ASSERT_NE(effect.Record(), nullptr);
    // These values are read before Start, so they are what a host sees right after construction.
    const AEffect& record = *effect.Record();
    EXPECT_EQ(record.magic, kEffectMagic);
    EXPECT_EQ(record.uniqueID, ZVBTestProduct::kUniqueID);
    EXPECT_EQ(record.numPrograms, ZVBTestProduct::kPrograms);
    EXPECT_EQ(record.numParams, ZVBTestProduct::kAutomatable);
    EXPECT_EQ(record.numInputs, 2);
    EXPECT_EQ(record.numOutputs, 2);
    EXPECT_EQ(record.version, 1007);
    // The graph's one-chunk delay is deliberately not reported.
    EXPECT_EQ(record.initialDelay, 0);
    // Masked to the four expected flags, so further flags in the record do not fail the test.
    EXPECT_EQ(record.flags &
                  (effFlagsHasEditor | effFlagsCanReplacing | effFlagsProgramChunks | effFlagsCanMono),
              effFlagsHasEditor | effFlagsCanReplacing | effFlagsProgramChunks | effFlagsCanMono);
    // The cast to the base is needed because a base subobject can lie at another address than the
    // whole object, and the record's untyped pointer is compared by address.
    EXPECT_EQ(record.object, static_cast<VstEffectBase*>(&effect.Effect()));
    EXPECT_EQ(effect.Effect().getSampleRate(), 44100.0f);
    EXPECT_EQ(effect.Effect().getBlockSize(), 1024);
    EXPECT_TRUE(effect.Effect().TestFlag(kZVBFlagProgramsAreChunks | kZVBFlagBypassSupported));
}

TEST_F(EffectTest, RendersAFiniteReverbTailThroughTheLifecycle)
{
    HostedEffect effect;
    effect.Start(44100.0f, 512);
    ASSERT_NE(effect.Algorithm(), nullptr);
    EXPECT_TRUE(effect.Effect().TestFlag(kZVBFlagRunning | kZVBFlagOpened));
    EXPECT_EQ(effect.Algorithm()->GetAlgorithmName(), "H6KAlgorithm44100");

    double tailEnergy = 0.0;
    bool first = true;
    // Uneven lengths, from a single frame up to the full block size of 512, make the reverb carry
    // its state across block borders. Together they give 1429 frames, enough for the impulse to
    // come out.
    for (const int32_t frames : {1, 7, 64, 512, 333, 512})
    {
        StereoBlock block(frames);
        // The impulse fills the whole first block, which is one frame long; later blocks add no
        // impulse.
        if (first)
            block.left[0] = block.right[0] = 1.0f;
        first = false;
        effect.Record()->processReplacing(effect.Record(), block.Inputs(), block.Outputs(), frames);
        ASSERT_TRUE(block.OutputsFinite()) << frames;
        // Squares are summed so that positive and negative samples cannot cancel out.
        for (float x : block.outLeft)
            tailEnergy += static_cast<double>(x) * x;
    }
    EXPECT_GT(tailEnergy, 0.0);

    float inputPeaks[2] = {};
    float outputPeaks[2] = {};
    // The impulse was in the first of six blocks and still shows here, so a peak is held across
    // blocks until it is read. The second read, with no block in between, finds the input peak
    // back at 0.
    effect.Effect().GetMeterLevels(inputPeaks, 2, outputPeaks, 2);
    EXPECT_EQ(inputPeaks[0], 1.0f);
    EXPECT_GT(outputPeaks[0], 0.0f);
    effect.Effect().GetMeterLevels(inputPeaks, 2, outputPeaks, 2);
    EXPECT_EQ(inputPeaks[0], 0.0f) << "peaks are read by exchange with 0";

    effect.Stop();
    EXPECT_FALSE(effect.Effect().TestFlag(kZVBFlagRunning));
    std::mt19937 random(zvb::test::TestSeed(20261219u));
    EXPECT_TRUE(PassesThrough(effect, random)) << "a stopped effect passes audio through";
    // Switching the mains on again after a stop has to bring the same effect back to running.
    effect.Dispatch(effMainsChanged, 0, 1);
    EXPECT_TRUE(effect.Effect().TestFlag(kZVBFlagRunning));
}

// A block longer than the block size is processed whole, in slices of the processing
// object's size, and sounds as it would with a larger block size.
TEST_F(EffectTest, BlocksLongerThanTheBlockSizeAreProcessedWhole)
{
    std::mt19937 random(zvb::test::TestSeed(20261219u));
    HostedEffect small;
    HostedEffect large;
    small.Start(44100.0f, 512);
    large.Start(44100.0f, 2048);
    std::vector<float> outSmall, outLarge;
    // For the small effect each block of 2048 frames means four slices of 512. Exact equality
    // shows that no state is lost or repeated at the slice borders.
    Twin(small, large, 2048, 4, random, &outSmall, &outLarge);
    EXPECT_EQ(outSmall, outLarge);
    // The recorded number is the host's full frame count, not the length of a slice.
    EXPECT_EQ(small.Effect().GetLargestOversizedCount(), 2048);
}

// A host that raises the block size while running and then sends the larger blocks to the
// accumulating entry stays inside the processing object's scratch outputs.
TEST_F(EffectTest, BlockSizeRaisedWhileRunningKeepsTheScratchOutputsInBounds)
{
    std::mt19937 random(zvb::test::TestSeed(20261219u));
    HostedEffect raised;
    HostedEffect steady;
    raised.Start(44100.0f, 256);
    steady.Start(44100.0f, 1024);
    // Sent after Start, so the effect is already running with its processing object made for 256
    // frames.
    raised.Dispatch(effSetBlockSize, 0, 1024);
    std::vector<float> outRaised, outSteady;
    // The last argument selects the accumulating entry, process, instead of processReplacing.
    Twin(raised, steady, 1024, 3, random, &outRaised, &outSteady, false);
    EXPECT_EQ(outRaised, outSteady);
    // The new block size does not reach the running processing object: it stays at 256, so a block
    // of 1024 frames has to go through in four parts.
    EXPECT_EQ(raised.Algorithm()->GetBlockSize(), 256);
}

// Two effects get the same input throughout and one of them is bypassed for a while. If its reverb
// stood still during that time, the two would differ once bypass ends.
TEST_F(EffectTest, BypassOutputsTheInputWhileTheReverbRunsOn)
{
    std::mt19937 random(zvb::test::TestSeed(20261219u));
    HostedEffect bypassed;
    HostedEffect heard;
    bypassed.Start();
    heard.Start();
    std::vector<float> a, b;
    Twin(bypassed, heard, 512, 2, random, &a, &b);
    // The twins must agree before the bypass, or a later difference would say nothing about it.
    ASSERT_EQ(a, b);

    EXPECT_EQ(bypassed.Dispatch(effSetBypass, 0, 1), 1);
    EXPECT_TRUE(bypassed.Effect().TestFlag(kZVBFlagBypassed));
    for (int32_t k = 0; k < 3; ++k)
    {
        StereoBlock block(512);
        block.FillNoise(random);
        // Copied after the noise is filled in, so the effect that is not bypassed hears the same 3
        // x 512 frames and its state moves on in step.
        StereoBlock same = block;
        bypassed.Record()->processReplacing(bypassed.Record(), block.Inputs(), block.Outputs(), 512);
        heard.Record()->processReplacing(heard.Record(), same.Inputs(), same.Outputs(), 512);
        EXPECT_EQ(block.outLeft, block.left);
        EXPECT_EQ(block.outRight, block.right);
    }

    EXPECT_EQ(bypassed.Dispatch(effSetBypass, 0, 0), 1);
    // Twin appends, so the earlier output is dropped and only blocks after the bypass are
    // compared.
    a.clear();
    b.clear();
    Twin(bypassed, heard, 512, 2, random, &a, &b);
    EXPECT_EQ(a, b) << "the reverb's state went on while bypassed";
}

TEST_F(EffectTest, BypassBeforeTheProductDeclaredSupportIsRefused)
{
    // Set before the effect is constructed; TearDown restores the default for the next test.
    ZVBTestProduct::GetOptions().bypassSupported = false;
    HostedEffect effect;
    // Here 0 is the refusal; an accepted bypass request answers 1, for switching on as well as
    // off.
    EXPECT_EQ(effect.Dispatch(effSetBypass, 0, 1), 0);
    EXPECT_FALSE(effect.Effect().TestFlag(kZVBFlagBypassed));
}

TEST_F(EffectTest, EveryOutputIsWrittenWhenTheHostLeavesOneOut)
{
    std::mt19937 random(zvb::test::TestSeed(20261219u));
    HostedEffect effect;
    effect.Start();
    StereoBlock block(256);
    block.FillNoise(random);
    block.FillOutputs(std::numeric_limits<float>::quiet_NaN());
    // With the right output missing, the left one is expected to carry the plain input instead of
    // reverb. The NaN fill proves that it was really written.
    float* outputs[2] = {block.outLeft.data(), nullptr};
    effect.Record()->processReplacing(effect.Record(), block.Inputs(), outputs, 256);
    EXPECT_EQ(block.outLeft, block.left);
}

TEST_F(EffectTest, NullBuffersOrEmptyBlocksProcessNothing)
{
    HostedEffect effect;
    effect.Start();
    StereoBlock block(64);
    // The value 2.0 marks untouched samples: a missing output array, a frame count of 0 and a
    // negative count must all leave it in place.
    block.FillOutputs(2.0f);
    effect.Record()->processReplacing(effect.Record(), block.Inputs(), nullptr, 64);
    effect.Record()->processReplacing(effect.Record(), block.Inputs(), block.Outputs(), 0);
    effect.Record()->processReplacing(effect.Record(), block.Inputs(), block.Outputs(), -5);
    EXPECT_EQ(block.outLeft, std::vector<float>(64, 2.0f));
    // Missing inputs are a different case from the three above: the outputs are written, with
    // zeros, so the host does not play stale data.
    effect.Record()->processReplacing(effect.Record(), nullptr, block.Outputs(), 64);
    EXPECT_EQ(block.outLeft, std::vector<float>(64, 0.0f)) << "without inputs the outputs are silent";
}

TEST_F(EffectTest, ProgramChosenBeforeOpeningStaysCurrent)
{
    HostedEffect effect;
    // Sent before Start, so opening the effect must not put the selection back to another program.
    effect.Dispatch(effSetProgram, 0, 2);
    effect.Start();
    EXPECT_EQ(effect.Dispatch(effGetProgram), 2);
    // Pointers are compared: the current program is the bank's own object, not a copy of it.
    EXPECT_EQ(effect.Effect().GetCurrentProgram(), effect.Effect().GetBank()->GetProgram(2));
}

TEST_F(EffectTest, FailedChannelSetUpFailsTheStart)
{
    std::mt19937 random(zvb::test::TestSeed(20261219u));
    // The channel set-up is made to answer with an error code, and the options have to hold it
    // before the effect starts.
    ZVBTestProduct::GetOptions().channelsAnswer = CommonResultCode(0x80160001u);
    ZVBTestProduct::GetHost().connectedOutputs = 1;
    HostedEffect effect;
    effect.Start();
    // The editor hears of the channel change once even though the start then fails.
    EXPECT_EQ(effect.Editor().channelChanges.load(), 1);
    EXPECT_FALSE(effect.Effect().TestFlag(kZVBFlagRunning));
    // A failed start must not silence the track: audio still goes through unchanged.
    EXPECT_TRUE(PassesThrough(effect, random));
}

TEST_F(EffectTest, StartWhileRunningChangesNothing)
{
    HostedEffect effect;
    effect.Start(44100.0f, 512);
    // The first start may already have reported a channel change, so its count serves as the
    // baseline.
    const int32_t changes = effect.Editor().channelChanges.load();
    // The new size makes a repeated start visible: if the second mains-on ran the set-up again,
    // the applied block size would turn from 512 into 256.
    effect.Dispatch(effSetBlockSize, 0, 256);
    effect.Dispatch(effMainsChanged, 0, 1);
    EXPECT_EQ(effect.Effect().GetAppliedBlockSize(), 512);
    EXPECT_EQ(effect.Editor().channelChanges.load(), changes);
}

TEST_F(EffectTest, SampleRatePicksGraphAndModeOrHalts)
{
    struct Case
    {
        float rate;
        const char* graph;
        bool halted;
    };
    // A rate picks both a graph and a mode. 44100.9 shows that a fraction of a hertz does not stop
    // a rate from finding its mode, while 32000 matches no mode: the effect still gets the 44100
    // graph but is halted.
    const Case cases[] = {{44100.0f, "H6KAlgorithm44100", false}, {48000.0f, "H6KAlgorithm44100", false},
                          {88200.0f, "H6KAlgorithm88200", false}, {96000.0f, "H6KAlgorithm88200", false},
                          {44100.9f, "H6KAlgorithm44100", false}, {32000.0f, "H6KAlgorithm44100", true}};
    std::mt19937 random(zvb::test::TestSeed(20261219u));
    for (const Case& c : cases)
    {
        HostedEffect effect;
        effect.Start(c.rate, 512);
        EXPECT_EQ(effect.Algorithm()->GetAlgorithmName(), c.graph) << c.rate;
        EXPECT_EQ(effect.Effect().TestFlag(kZVBFlagHalted), c.halted ? 1 : 0) << c.rate;
        // A halted effect must remain usable in the host's signal path, passing its input on.
        if (c.halted)
        {
            EXPECT_TRUE(PassesThrough(effect, random)) << c.rate;
        }
    }
}

// Zero, negative, NaN and infinite rates are refused more strictly than an unsupported rate such
// as 32000: besides the halted flag, the running flag is checked to be clear.
TEST_F(EffectTest, RatesThatAreNoRatesFailTheStart)
{
    std::mt19937 random(zvb::test::TestSeed(20261219u));
    for (const float rate :
         {0.0f, -44100.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    {
        HostedEffect effect;
        effect.Start(rate, 512);
        EXPECT_FALSE(effect.Effect().TestFlag(kZVBFlagRunning)) << rate;
        EXPECT_TRUE(effect.Effect().TestFlag(kZVBFlagHalted)) << rate; // the editor shows it
        EXPECT_TRUE(PassesThrough(effect, random)) << rate;
    }
}

TEST_F(EffectTest, ParametersReachTheProcessingAndTheEditor)
{
    HostedEffect effect;
    effect.Start();
    ZVBTestProduct::Algorithm& algorithm = *effect.Algorithm();
    // Starting may already have sent parameters, so sends are counted from here.
    const int32_t sends = algorithm.GetSendCount(ZVBTestProduct::kDecay);
    effect.SetParameter(ZVBTestProduct::kDecay, 0.25f);
    EXPECT_FLOAT_EQ(effect.GetParameter(ZVBTestProduct::kDecay), 0.25f);
    // This parameter goes out at once, without waiting for a block, and exactly once per change.
    // The pre-delay in the next test waits for one.
    EXPECT_EQ(algorithm.GetSendCount(ZVBTestProduct::kDecay), sends + 1);
    EXPECT_EQ(effect.Editor().parameterUpdates.load(), 1);
    EXPECT_EQ(effect.Editor().postUpdates.load(), 1);

    effect.SetParameter(ZVBTestProduct::kDecay, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(effect.GetParameter(ZVBTestProduct::kDecay), 0.25f) << "NaN keeps the old value";
    // Indices beyond the host's parameters never reach a parameter.
    effect.SetParameter(ZVBTestProduct::kWet, 1.0f);
    effect.SetParameter(-1, 1.0f);
    EXPECT_EQ(effect.GetParameter(ZVBTestProduct::kWet), 0.0f);
    // Still 1 after the NaN and the two indices out of range: refused changes do not reach the
    // editor either.
    EXPECT_EQ(effect.Editor().parameterUpdates.load(), 1);
}

// A deferred parameter is marked pending when it is set and sent by the next process call, which
// then clears the mark. While the effect is halted, the mark has to stay.
TEST_F(EffectTest, PendingParametersGoOutWithTheNextBlockUnlessHalted)
{
    HostedEffect effect;
    effect.Start();
    ZVBTestProduct::Algorithm& algorithm = *effect.Algorithm();
    ZVBParameterBase* preDelay = effect.Effect().GetCurrentProgram()->GetParameter(ZVBTestProduct::kPreDelay);
    const int32_t sends = algorithm.GetSendCount(ZVBTestProduct::kPreDelay);
    effect.SetParameter(ZVBTestProduct::kPreDelay, 0.5f);
    EXPECT_EQ(preDelay->IsPending(), 1);
    // Still the old count: setting the value alone sends nothing.
    EXPECT_EQ(algorithm.GetSendCount(ZVBTestProduct::kPreDelay), sends);
    StereoBlock block(64);
    effect.Record()->processReplacing(effect.Record(), block.Inputs(), block.Outputs(), 64);
    EXPECT_EQ(preDelay->IsPending(), 0);
    EXPECT_EQ(algorithm.GetSendCount(ZVBTestProduct::kPreDelay), sends + 1);

    // The rate is changed while the effect is stopped, and 32000 is used because it has no mode
    // and so leads to a halt.
    effect.Stop();
    effect.Configure(32000.0f, 512);
    ASSERT_TRUE(effect.Effect().TestFlag(kZVBFlagHalted));
    preDelay->SetPending(1);
    effect.Record()->processReplacing(effect.Record(), block.Inputs(), block.Outputs(), 64);
    // If the halted block cleared the mark without sending, the change would be lost.
    EXPECT_EQ(preDelay->IsPending(), 1);
}

TEST_F(EffectTest, ProgramChangeCarriesGlobalsAndTellsTheEditor)
{
    HostedEffect effect;
    effect.Start();
    ZVBVstPresetBank& bank = *effect.Effect().GetBank();
    // The value is set in program 0 and looked for in program 3: a global parameter follows the
    // user across a program change instead of keeping each program's own value.
    bank.GetProgram(0)->GetParameter(ZVBTestProduct::kLink)->SetValue(1.0f);
    effect.Dispatch(effSetProgram, 0, 3);
    EXPECT_EQ(effect.Dispatch(effGetProgram), 3);
    EXPECT_EQ(bank.GetProgram(3)->GetParameter(ZVBTestProduct::kLink)->GetValue(), 1.0f);
    EXPECT_EQ(effect.Editor().programChanges.load(), 1);
    // The low 32 bits of this value are 1, a valid program. Cutting it to 32 bits before the range
    // check would switch to program 1 instead of refusing it.
    effect.Dispatch(effSetProgram, 0, intptr_t{1} + (intptr_t{1} << 32));
    EXPECT_EQ(effect.Dispatch(effGetProgram), 3) << "the whole 64-bit value is checked";
}

TEST_F(EffectTest, ChunkHandedBackIsReadWhereItLies)
{
    HostedEffect effect;
    effect.Start();
    effect.SetParameter(ZVBTestProduct::kColor, 0.75f);
    void* data = nullptr;
    const intptr_t size = effect.Dispatch(effGetChunk, 0, 0, &data);
    ASSERT_GT(size, 0);
    // A separate copy is needed for the comparison below, because data points to memory owned by
    // the effect.
    const Bytes copy(static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
    // Moves the value away from 0.75, so that the chunk visibly has to restore it.
    effect.SetParameter(ZVBTestProduct::kColor, 0.1f);
    const int32_t changes = effect.Editor().programChanges.load();

    // The source is the very buffer the effect handed out. Rebuilding or freeing that buffer
    // before the chunk is read would destroy the input.
    EXPECT_EQ(effect.Dispatch(effSetChunk, 0, size, data), size);
    EXPECT_FLOAT_EQ(effect.GetParameter(ZVBTestProduct::kColor), 0.75f);
    EXPECT_EQ(Bytes(static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size), copy);
    EXPECT_EQ(effect.Editor().programChanges.load(), changes + 1);
    // This is the version effGetChunk writes, remembered from the chunk just read.
    EXPECT_EQ(effect.Effect().GetLastChunkVersion(), 0x100u);
}

TEST_F(EffectTest, RefusedChunksChangeNothing)
{
    HostedEffect effect;
    effect.Start();
    const Bytes good = Chunk(effect, false);
    // The edits below touch bytes up to index 28 and cut 3 bytes off the end, so the chunk has to
    // be long enough for them.
    ASSERT_GT(good.size(), 40u);
    // Changed after the good chunk was taken, so the bad chunks derived from it carry another
    // decay than the effect now has. One that was wrongly applied would show up in the comparison
    // with before.
    effect.SetParameter(ZVBTestProduct::kDecay, 0.9f);
    const Bytes before = Chunk(effect, false);

    // Writes the version into bytes 4 to 7, highest byte first: 0x19A becomes 00 00 01 9A.
    const auto withVersion = [&](uint32_t version)
    {
        Bytes b = good;
        b[4] = static_cast<unsigned char>(version >> 24);
        b[5] = static_cast<unsigned char>(version >> 16);
        b[6] = static_cast<unsigned char>(version >> 8);
        b[7] = static_cast<unsigned char>(version);
        return b;
    };
    Bytes foreign = good;
    foreign[28] ^= 0x20; // the bank record's unique ID
    // The versions lie just outside the accepted range: 0x100 and 0x199 are read, 0xFF and 0x19A
    // are not. The last two cases are cut short, one near the end and one after 11 bytes.
    const Bytes cases[] = {withVersion(0xFF), withVersion(0x19A), foreign,
                           Bytes(good.begin(), good.end() - 3), Bytes(good.begin(), good.begin() + 11)};
    for (const Bytes& bad : cases)
    {
        EXPECT_EQ(SetChunk(effect, bad, false), 0) << bad.size();
        // Checked after every case, since a chunk refused halfway through must not leave some
        // parameters already changed.
        EXPECT_EQ(Chunk(effect, false), before);
    }
    Bytes bytes = good;
    EXPECT_EQ(effect.Dispatch(effSetChunk, 0, 0, bytes.data()), 0);
    EXPECT_EQ(effect.Dispatch(effSetChunk, 0, -1, bytes.data()), 0);
    // 2 to the power of 31 is one more than a signed 32-bit size can hold, so it has to be refused
    // before any narrowing.
    EXPECT_EQ(effect.Dispatch(effSetChunk, 0, intptr_t{1} << 31, bytes.data()), 0);
    EXPECT_EQ(effect.Dispatch(effSetChunk, 0, static_cast<intptr_t>(bytes.size()), nullptr), 0);
    EXPECT_EQ(effect.Dispatch(effGetChunk, 0, 0, nullptr), 0);
    EXPECT_EQ(Chunk(effect, false), before);

    // The highest accepted version, with otherwise good bytes: success answers with the number of
    // bytes, where a refusal answers 0.
    EXPECT_EQ(SetChunk(effect, withVersion(0x199), false), static_cast<intptr_t>(good.size()));
    EXPECT_EQ(effect.Effect().GetLastChunkVersion(), 0x199u);
}

TEST_F(EffectTest, SingleProgramChunkFillsTheCurrentProgram)
{
    HostedEffect effect;
    effect.Start();
    effect.Dispatch(effSetProgram, 0, 3);
    effect.SetParameter(ZVBTestProduct::kColor, 0.2f);
    const Bytes preset = Chunk(effect, true);
    // Taken from program 3 and loaded while program 1 is current: the values land in program 1,
    // and the selection does not jump back to 3.
    effect.Dispatch(effSetProgram, 0, 1);
    EXPECT_EQ(SetChunk(effect, preset, true), static_cast<intptr_t>(preset.size()));
    EXPECT_FLOAT_EQ(effect.GetParameter(ZVBTestProduct::kColor), 0.2f);
    EXPECT_EQ(effect.Dispatch(effGetProgram), 1);
}

TEST_F(EffectTest, BankChunkMatchesTheBankItCameFrom)
{
    HostedEffect effect;
    effect.Start();
    const Bytes bank = Chunk(effect, false);
    const int32_t size = static_cast<int32_t>(bank.size());
    ZVBAudioEffectX& fx = effect.Effect();
    // The last two arguments are an include and an exclude mask over parameter flags. All bits
    // included and none excluded compares everything.
    EXPECT_EQ(fx.ChunkMatchesBank(bank.data(), size, ~0u, 0), 1);

    // Written directly into the program, so the bank now differs from the chunk in this one
    // parameter. The calls below show which masks notice it.
    fx.GetBank()->GetProgram(1)->GetParameter(ZVBTestProduct::kColor)->SetValue(12.0f);
    EXPECT_EQ(fx.ChunkMatchesBank(bank.data(), size, ~0u, 0), 0);
    EXPECT_EQ(fx.ChunkMatchesBank(bank.data(), size, kZVBParamGlobal, 0), 1) << "include mask missed";
    EXPECT_EQ(fx.ChunkMatchesBank(bank.data(), size, ~0u, kZVBParamAutomatable), 1) << "exclude mask met";

    // A chunk one byte short gives an error code, while 30 bytes or a null pointer give 0. Callers
    // should compare with 1, because the error code is not zero either.
    EXPECT_EQ(fx.ChunkMatchesBank(bank.data(), size - 1, kZVBParamGlobal, 0), CommonResultCode(0x80000015u));
    EXPECT_EQ(fx.ChunkMatchesBank(bank.data(), 30, ~0u, 0), 0);
    EXPECT_EQ(fx.ChunkMatchesBank(nullptr, size, ~0u, 0), 0);
    const Bytes preset = Chunk(effect, true);
    void* handedOut = nullptr;
    // Fetched after the preset, so no further effGetChunk comes between handing out this buffer
    // and checking it again at the end.
    const intptr_t handedSize = effect.Dispatch(effGetChunk, 0, 0, &handedOut);
    const Bytes handed(static_cast<unsigned char*>(handedOut),
                       static_cast<unsigned char*>(handedOut) + handedSize);
    EXPECT_EQ(fx.ChunkMatchesBank(preset.data(), static_cast<int32_t>(preset.size()), ~0u, 0), 0)
        << "a program is no bank";
    EXPECT_EQ(
        Bytes(static_cast<unsigned char*>(handedOut), static_cast<unsigned char*>(handedOut) + handedSize),
        handed)
        << "comparing leaves the bytes getChunk handed out alone";
}

// The host code depends on vendor, product and version together. A known product name from an
// unknown vendor gives 0, and so does an unknown product from a known vendor.
TEST_F(EffectTest, HostIsDetectedFromItsNames)
{
    struct Case
    {
        const char* vendor;
        const char* product;
        int32_t version;
        int32_t code;
    };
    // Longer names such as the second row's product and the third row's vendor still match. The
    // rows with 3999, 4999 and 5000 sit at the edges of version ranges: 4999 gives 0x110, and 5000
    // already gives 0x120.
    const Case cases[] = {{"Steinberg", "Cubase", 6500, 0x310},
                          {"Steinberg", "Cubase SX", 5999, 0x300},
                          {"Steinberg Media", "Cubase", 7000, 0x320},
                          {"Steinberg", "WaveLab", 3999, 0x100},
                          {"Steinberg", "WaveLab", 4999, 0x110},
                          {"Steinberg", "WaveLab", 5000, 0x120},
                          {"Steinberg", "Nuendo", 1, 0x200},
                          {"Steinberg", "Other", 1, 0},
                          {"Ableton", "Live", 8, 0x700},
                          {"Ableton", "Other", 8, 0},
                          {"Someone", "Live", 8, 0}};
    for (const Case& c : cases)
    {
        // Filled in before the effect is made; the code is read without a Start, so detection does
        // not depend on one.
        ZVBTestProduct::GetHost().vendor = c.vendor;
        ZVBTestProduct::GetHost().product = c.product;
        ZVBTestProduct::GetHost().version = c.version;
        HostedEffect effect;
        EXPECT_EQ(effect.Effect().GetHostCode(), c.code) << c.vendor << " " << c.product << " " << c.version;
    }
}

TEST_F(EffectTest, AttachingTwiceKeepsTheFirstProcessingObject)
{
    HostedEffect effect;
    effect.Start();
    ZVBPluginAlgorithm* first = effect.Algorithm();
    // Declared after the effect it points to, so it is destroyed first.
    ZVBTestProduct::Algorithm second(&effect.Effect(), 44100.0f, 2, 2);
    // Attaching a second object and attaching null answer with different codes, and neither
    // replaces the object already in place.
    EXPECT_EQ(effect.Effect().SetAlgorithm(&second), CommonResultCode(0x80160008u));
    EXPECT_EQ(effect.Effect().SetAlgorithm(nullptr), CommonResultCode(0x80000003u));
    EXPECT_EQ(effect.Algorithm(), first);
}

TEST_F(EffectTest, WithoutAProcessingObjectAudioPassesThrough)
{
    // Without a processing object the effect still opens and runs; the missing object is no reason
    // to fail the start.
    ZVBTestProduct::GetOptions().noAlgorithm = true;
    std::mt19937 random(zvb::test::TestSeed(20261219u));
    HostedEffect effect;
    effect.Start();
    EXPECT_EQ(effect.Algorithm(), nullptr);
    EXPECT_TRUE(effect.Effect().TestFlag(kZVBFlagOpened | kZVBFlagRunning));
    EXPECT_TRUE(PassesThrough(effect, random));
    // Releasing when nothing is attached is reported as an error, with the same code that
    // attaching null gives.
    EXPECT_EQ(effect.Effect().ReleaseAlgorithm(), CommonResultCode(0x80000003u));
}

} // namespace
