/*
 * Checks AlgoBase through small concrete blocks: construction, audio connections, output holding
 * and data parameters. Inputs are not copied; Connect makes each input frame point into the
 * source's output buffer, where the channels are interleaved, so rates have to be set before
 * connecting. Outputs may be written at a few frames of a chunk, and HoldOutputsToChunkEnd then
 * carries the last value on. Setting a parameter runs its handler, unless that handler depends on
 * another one, such as the sample-rate handler, that has not run yet. Refusals are compared by the
 * message that Text returns.
 */
#include "engine/AlgoBase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <thread>

#include "EngineTestBlocks.h"
#include "engine/VXErrorTexts.h"
#include "tests/support/CommaLocale.h"

using enginetest::GlideBlock;
using enginetest::Make;
using enginetest::PlainBlock;
using enginetest::Text;

namespace
{
// A block whose handlers record their runs, with the registration forms blocks use.
class FormsBlock : public AlgoBase
{
public:
    // Registers five parameters, each in a different form. Plain has no handler, Whole binds the
    // VXData object instead of its array, and Rated has a handler but no bound pointer. Reals and
    // Rated both wait for the sample rate, one through SampleRateHandler() and the other by naming
    // the overridden method.
    FormsBlock() : AlgoBase(0, 2, 0, 2, "Forms, version 2026-01-01.")
    {
        RegisterDataParmArray("Reals", &m_pReals, VX_HANDLER(FormsBlock, OnReals));
        RegisterDataParmStringArray("Texts", &m_pTexts, VX_HANDLER(FormsBlock, OnTexts));
        RegisterDataParmArrayNoHandler("Plain", &m_pPlain);
        RegisterDataParmBound("Whole", &m_pWhole, VX_HANDLER(FormsBlock, OnWhole));
        RegisterDataParm("Rated", VX_HANDLER(FormsBlock, OnRated));
        AddHandlerDependency(VX_HANDLER(FormsBlock, OnReals), SampleRateHandler());
        AddHandlerDependency(VX_HANDLER(FormsBlock, OnRated), VX_HANDLER(FormsBlock, SampleRateChanged));
    }
    const char* NotReadyReason() override { return nullptr; }
    void SampleRateChanged(DataParmEntry*, VXData* value) override { log.push_back("rate"); }
    void OnReals(DataParmEntry*, VXData*) { log.push_back("reals"); }
    // Reads through m_pTexts, so the log also proves that the bound pointer is set before the
    // handler runs.
    void OnTexts(DataParmEntry*, VXData*) { log.push_back("texts:" + m_pTexts[0]); }
    void OnWhole(DataParmEntry*, VXData*) { log.push_back("whole"); }
    void OnRated(DataParmEntry*, VXData*) { log.push_back("rated"); }

    std::vector<std::string> log;
    double* m_pReals = nullptr;
    std::string* m_pTexts = nullptr;
    double* m_pPlain = nullptr;
    VXData* m_pWhole = nullptr;
};
} // namespace

TEST(AlgoBaseTest, ChannelLimitsAndConstructionParameters)
{
    // These values are picked up by blocks constructed afterwards on this thread. Two inputs and
    // two outputs do not fit limits of 1 to 1.
    AlgoBase::SetConstructionParameters(2, 2, 32);
    EXPECT_STREQ(Text([] { PlainBlock b(1, 1, 1, 1); }), "Number of input/output channels out of range.");
    AlgoBase::SetConstructionParameters(1, 1, 0);
    EXPECT_STREQ(Text([] { PlainBlock b; }), "The block size must be a number of frames from 1 to 65536.");
    AlgoBase::SetConstructionParameters(1, 1, 1 << 30);
    EXPECT_STREQ(Text([] { PlainBlock b; }), "The block size must be a number of frames from 1 to 65536.");
    // The parameters belong to the thread; a thread that never set them has -1.
    const char* text = nullptr;
    // The block size was never set on that thread either, yet the channel message comes out, so
    // the channels are checked first.
    std::thread([&] { text = Text([] { PlainBlock b; }); }).join();
    EXPECT_STREQ(text, "Number of input/output channels out of range.");
}

TEST(AlgoBaseTest, NewBlockDefaults)
{
    std::unique_ptr<PlainBlock> b(Make<PlainBlock>(2, 3, 32));
    EXPECT_EQ(b->GetState(), AlgoBase::kNew);
    EXPECT_EQ(b->GetSampleRate(), -1.0);
    EXPECT_EQ(b->GetExecutionRate(), 1.0);
    EXPECT_EQ(b->GetBlockId(), -1);
    EXPECT_EQ(b->GetName(), "");
    EXPECT_EQ(b->GetTypeName(), "");
    EXPECT_EQ(b->GetFramesPerCall(), 32);
    for (int f = 0; f < 32; ++f)
    {
        b->SetCurrentFrame(f);
        // Unconnected inputs can be read in each frame and give 0.0; outputs start at 0.0 too.
        EXPECT_EQ(b->GetInputSample(1), 0.0);
        EXPECT_EQ(b->GetOutputSample(2), 0.0);
    }
    EXPECT_FALSE(b->IsInfrastructureReady());
    // The id alone is not enough. The block becomes ready once the sample rate follows, even with
    // both inputs unconnected.
    b->SetBlockId(4);
    EXPECT_FALSE(b->IsInfrastructureReady());
    b->SetSampleRate(44100.0);
    EXPECT_TRUE(b->IsInfrastructureReady());

    std::unique_ptr<PlainBlock> empty(Make<PlainBlock>(0, 0, 32));
    empty->SetBlockId(1);
    empty->SetSampleRate(48000.0);
    EXPECT_TRUE(empty->IsInfrastructureReady());
}

TEST(AlgoBaseTest, ExecutionRatesAndFramesPerCall)
{
    const struct
    {
        double rate;
        int blockSize;
        int frames;
    } cases[] = {{0.5, 32, 32}, {2.0, 32, 64}, {1.5, 3, 5}, {1.0, 32, 32}};
    // Frames are block size times rate, but not fewer than the block size: 0.5 * 32 is 16, yet the
    // call keeps 32. A fraction goes up, so 1.5 * 3 = 4.5 gives 5.
    for (const auto& c : cases)
    {
        std::unique_ptr<PlainBlock> b(Make<PlainBlock>(1, 1, c.blockSize));
        b->SetExecutionRate(c.rate);
        EXPECT_EQ(b->GetFramesPerCall(), c.frames) << c.rate;
    }
    std::unique_ptr<PlainBlock> b(Make<PlainBlock>(1, 1, 32));
    // Besides zero, negative and non-finite rates, 1e9 is refused: with 32 frames it would ask for
    // 3.2e10, more than an int holds.
    for (double bad : {0.0, -1.0, double(NAN), double(INFINITY), 1e9})
        EXPECT_STREQ(Text([&] { b->SetExecutionRate(bad); }), "Invalid execution-rate.") << bad;
}

TEST(AlgoBaseTest, ExecutionRateIsFixedOnceConnected)
{
    std::unique_ptr<PlainBlock> src(Make<PlainBlock>(0, 2, 32));
    std::unique_ptr<PlainBlock> dst(Make<PlainBlock>(2, 2, 32));
    std::unique_ptr<PlainBlock> lone(Make<PlainBlock>(0, 2, 32));
    // Connect is called on the receiver. The first list names source channels and the second the
    // receiver's inputs, both counted from 1.
    dst->Connect(src.get(), {1}, {1});
    EXPECT_STREQ(Text([&] { dst->SetExecutionRate(0.5); }),
                 "Cannot set the execution-rate after making audio-connection(s).");
    // A block that feeds others keeps its rate too: their input pointers point into it.
    EXPECT_STREQ(Text([&] { src->SetExecutionRate(2.0); }),
                 "Cannot set the execution-rate after making audio-connection(s).");
    // Never connected, so its rate can still change: 2 * 32 = 64.
    lone->SetExecutionRate(2.0);
    EXPECT_EQ(lone->GetFramesPerCall(), 64);
}

TEST(AlgoBaseTest, ConnectRefusals)
{
    std::unique_ptr<PlainBlock> src(Make<PlainBlock>(0, 2, 32));
    std::unique_ptr<PlainBlock> other(Make<PlainBlock>(0, 2, 32));
    std::unique_ptr<PlainBlock> dst(Make<PlainBlock>(3, 1, 32));
    EXPECT_STREQ(Text(
                     [&] {
                         dst->Connect(src.get(), {1, 2}, {1});
                     }),
                 "nSourceChans must be equal to nDestinationChans.");
    EXPECT_EQ(dst->GetState(), AlgoBase::kConnected); // a refused first connection still counts
    // Channels count from 1, so 0 is out of range just as 3 is for a two-channel source. The last
    // case names input 2 twice in one call, so its second pair clashes with its first although
    // input 2 was free before.
    const struct
    {
        std::vector<int> s, d;
        const char* text;
    } cases[] = {{{3}, {1}, "Source channel out of range."},
                 {{0}, {1}, "Source channel out of range."},
                 {{1}, {4}, "Destination channel out of range."},
                 {{1, 2}, {2, 2}, "The specified destination is already connected (at least one channel)."}};
    for (const auto& c : cases)
        EXPECT_STREQ(Text([&] { dst->Connect(src.get(), c.s, c.d); }), c.text);
    EXPECT_STREQ(Text([&] { dst->Connect(nullptr, {1}, {1}); }), "An AlgoBase pointer must be provided.");
    // After this, repeating the same pair is reported as an existing connection, while another
    // source for the same input is reported as a destination already taken.
    dst->Connect(src.get(), {1}, {1});
    EXPECT_STREQ(Text([&] { dst->Connect(src.get(), {1}, {1}); }),
                 "The specified connection already exists (at least one channel).");
    EXPECT_STREQ(Text([&] { dst->Connect(other.get(), {1}, {1}); }),
                 "The specified destination is already connected (at least one channel).");
    // Refused pairs made nothing: input 2 is still free.
    EXPECT_EQ(dst->GetInputConnection(1), nullptr);
    dst->Connect(src.get(), {2, 1}, {2, 3});
    // Index 2 is input 3, which the call paired with source channel 1. Inputs are looked up from
    // zero, but sourceChannel keeps the number counted from one.
    EXPECT_EQ(dst->GetInputConnection(2)->sourceChannel, 1);
}

TEST(AlgoBaseTest, RateConversionOfConnections)
{
    // Recovers the source frame from the address. Dividing by the number of outputs drops the
    // channel: an offset of 5 in a two-channel buffer is frame 2.
    auto sourceFrameRead = [](AlgoBase& src, AlgoBase& dst, int frame) {
        return static_cast<int>((dst.GetInputPointer(frame, 0) - src.GetOutputBuffer()) /
                                src.GetNumOutputs());
    };
    {
        std::unique_ptr<PlainBlock> src(Make<PlainBlock>(0, 2, 32));
        std::unique_ptr<PlainBlock> dst(Make<PlainBlock>(1, 1, 32));
        dst->SetExecutionRate(0.5);
        dst->Connect(src.get(), {2}, {1});
        // At half the source's rate each frame steps over two source frames, so 16 frames use up
        // the source's 32.
        for (int f = 0; f < 16; ++f)
            EXPECT_EQ(sourceFrameRead(*src, *dst, f), 2 * f);
        // Channel 2 is the second sample of frame 0, hence the offset of 1.
        EXPECT_EQ(dst->GetInputPointer(0, 0), src->GetOutputBuffer() + 1);
    }
    {
        std::unique_ptr<PlainBlock> src(Make<PlainBlock>(0, 1, 32));
        std::unique_ptr<PlainBlock> dst(Make<PlainBlock>(1, 1, 32));
        src->SetExecutionRate(0.5);
        dst->Connect(src.get(), {1}, {1});
        // The source runs at half the rate, so each of its frames is read twice: 0 0 1 1 2 2.
        for (int f = 0; f < 32; ++f)
            EXPECT_EQ(sourceFrameRead(*src, *dst, f), f / 2);
    }
    {
        // Ratio 1/3: p reaches 1.9999999999999998 at frame 6; the 1e-9 lifts it to 2.
        std::unique_ptr<PlainBlock> src(Make<PlainBlock>(0, 1, 32));
        std::unique_ptr<PlainBlock> dst(Make<PlainBlock>(1, 1, 32));
        dst->SetExecutionRate(3.0);
        dst->Connect(src.get(), {1}, {1});
        EXPECT_EQ(sourceFrameRead(*src, *dst, 6), 2);
        // Frames beyond the source's buffer keep reading the zero sample.
        EXPECT_EQ(*dst->GetInputPointer(95, 0), 0.0);
    }
}

TEST(AlgoBaseTest, InputRunsOverTheCallAndOverItsFirstFrames)
{
    // Input 1 from channel 2 of a two-channel source; input 2 stays unconnected until the end.
    // leading: the frames from 0 on that lie evenly spaced (the call holds 32 in every case).
    const struct
    {
        const char* name;
        double sourceRate, destinationRate;
        int leading;
        // Counted in doubles, not frames. The source has two interleaved channels, so the next
        // frame is 2 further and the one after it 4; a stride of 0 repeats a single sample.
        std::ptrdiff_t stride;
        int hold; // each source frame read by `hold` frames in a row (0: not held)
    } cases[] = {
        {"same rate", 1.0, 1.0, 32, 2, 0},
        {"half the source's rate", 1.0, 0.5, 16, 4, 0},
        {"twice the source's rate", 0.5, 1.0, 2, 0, 2},
        // Groups of three, the last of two frames.
        {"three times the source's rate", 1.0 / 3.0, 1.0, 3, 0, 3},
        // Source frames 0 0 1 2 2 3 4 ...: held in the first two frames only.
        {"one and a half times the source's rate", 2.0 / 3.0, 1.0, 2, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<PlainBlock> src(Make<PlainBlock>(0, 2, 32));
        std::unique_ptr<PlainBlock> other(Make<PlainBlock>(0, 1, 32));
        std::unique_ptr<PlainBlock> dst(Make<PlainBlock>(2, 1, 32));
        src->SetExecutionRate(c.sourceRate);
        other->SetExecutionRate(c.sourceRate);
        dst->SetExecutionRate(c.destinationRate);
        // The loops below run over 32 frames. Rates of 1.0 and less do not shrink the call, so
        // this holds in each case.
        ASSERT_EQ(dst->GetFramesPerCall(), 32);
        dst->Connect(src.get(), {2}, {1});
        const double* const first = src->GetOutputBuffer() + 1;

        // The base is null unless all 32 frames are evenly spaced. The stride is filled in even
        // then and describes the leading frames.
        const AlgoBase::InputRun whole = dst->GetInputRun(0);
        EXPECT_EQ(whole.base, c.leading == 32 ? first : nullptr);
        EXPECT_EQ(whole.stride, c.stride);
        const AlgoBase::InputRun lead = dst->GetInputRun(0, c.leading);
        EXPECT_EQ(lead.base, first);
        EXPECT_EQ(lead.stride, c.stride);
        for (int f = 0; f < c.leading; ++f)
            EXPECT_EQ(lead.base + f * lead.stride, dst->GetInputPointer(f, 0)) << "frame " << f;
        // One frame more than leading has to fail. At half the rate, for example, frame 16 would
        // need source frame 32, one past the source's last; at the same rate the request goes past
        // the call itself.
        EXPECT_EQ(dst->GetInputRun(0, c.leading + 1).base, nullptr);
        const AlgoBase::HeldRun held = dst->GetInputHeldRun(0);
        EXPECT_EQ(held.base, c.hold > 0 ? first : nullptr);
        if (c.hold > 0)
        {
            EXPECT_EQ(held.hold, c.hold);
            // Frame f belongs to group f / hold, and groups lie held.stride apart. With a hold of
            // 3, frames 30 and 31 form group 10, the short one at the end.
            for (int f = 0; f < 32; ++f)
                EXPECT_EQ(held.base + (f / held.hold) * held.stride, dst->GetInputPointer(f, 0))
                    << "frame " << f;
        }

        // Unconnected: the zero sample held over the whole call.
        for (const AlgoBase::InputRun run : {dst->GetInputRun(1), dst->GetInputRun(1, 32)})
        {
            ASSERT_NE(run.base, nullptr);
            EXPECT_EQ(*run.base, 0.0);
            EXPECT_EQ(run.stride, 0);
        }
        // An unconnected input has a usable run of stride 0 but no held run, so a caller that
        // looks only at the held run would miss it.
        EXPECT_EQ(dst->GetInputHeldRun(1).base, nullptr);
        // Connecting the other input leaves this one's runs as they were.
        dst->Connect(other.get(), {1}, {2});
        EXPECT_EQ(dst->GetInputRun(1, c.leading).base, other->GetOutputBuffer());
        EXPECT_EQ(dst->GetInputRun(0).base, whole.base);
        EXPECT_EQ(dst->GetInputRun(0, c.leading).base, first);
        EXPECT_EQ(dst->GetInputRun(0, c.leading + 1).base, nullptr);
        EXPECT_EQ(dst->GetInputHeldRun(0).base, held.base);
        // This source has a single channel, so its samples start at the beginning of the buffer,
        // without the offset of 1 used for src.
        EXPECT_EQ(dst->GetInputHeldRun(1).base, c.hold > 0 ? other->GetOutputBuffer() : nullptr);
    }
}

TEST(AlgoBaseTest, SparseOutputsAreHeldToTheChunkEnd)
{
    std::unique_ptr<PlainBlock> b(Make<PlainBlock>(0, 1, 32));
    const double* out = b->GetOutputBuffer();
    b->SetCurrentFrame(2);
    b->PutOutputSample(0, 1.0);
    b->SetCurrentFrame(5);
    // The write at frame 5 first fills frames 3 and 4 with the earlier 1.0. The hold after it
    // carries 2.0 on to frame 31.
    b->PutOutputSample(0, 2.0);
    b->HoldOutputsToChunkEnd();
    EXPECT_EQ(out[1], 0.0);
    EXPECT_EQ(out[3], 1.0);
    EXPECT_EQ(out[4], 1.0);
    for (int f = 5; f < 32; ++f)
        EXPECT_EQ(out[f], 2.0);
    // A new chunk begins in the same buffer. The write at frame 1 first gives frame 0 the 2.0 held
    // from the chunk before.
    b->SetCurrentFrame(1);
    b->PutOutputSample(0, 3.0);
    EXPECT_EQ(out[0], 2.0);
    EXPECT_EQ(out[1], 3.0);
    // A write at the same frame in a later chunk fills the whole chunk first.
    b->HoldOutputsToChunkEnd();
    b->SetCurrentFrame(31);
    b->PutOutputSample(0, 4.0);
    EXPECT_EQ(out[0], 3.0);
    EXPECT_EQ(out[31], 4.0);
}

TEST(AlgoBaseTest, AChunkWithoutWritesHoldsTheLastValueInEveryFrame)
{
    // Frames before a chunk's last write hold earlier values; in the next chunk, if it brings no
    // write, the whole chunk reads as the held value, channel by channel.
    std::unique_ptr<PlainBlock> b(Make<PlainBlock>(0, 3, 32));
    const double* out = b->GetOutputBuffer();
    // The three channels are interleaved, so channel c of frame f lies at 3 * f + c.
    const auto expectChannel = [&](int c, double value, const char* when)
    {
        for (int f = 0; f < 32; ++f)
            ASSERT_EQ(out[3 * f + c], value) << when << ", channel " << c << ", frame " << f;
    };
    b->SetCurrentFrame(0);
    b->PutOutputSample(0, 1.0);
    b->PutOutputSample(1, 1.0);
    b->PutOutputSample(2, 1.0);
    b->HoldOutputsToChunkEnd();
    // Chunk 2: channel 0 changes at frame 10, channel 1 at the last frame, channel 2 stays.
    b->SetCurrentFrame(10);
    b->PutOutputSample(0, 2.0);
    b->SetCurrentFrame(31);
    b->PutOutputSample(1, 3.0);
    b->HoldOutputsToChunkEnd();
    // Frame 9 lies just before the write at 10, and frame 30 just before the one at 31, so both
    // still carry the 1.0 of chunk 1.
    EXPECT_EQ(out[3 * 9], 1.0);
    EXPECT_EQ(out[3 * 30 + 1], 1.0);
    // Chunk 3: no write to channels 0 and 1; channel 2 changes at frame 5.
    b->SetCurrentFrame(5);
    b->PutOutputSample(2, 4.0);
    b->HoldOutputsToChunkEnd();
    // Chunk 2 left 1.0 in frames 0 to 9 of channel 0 and in frames 0 to 30 of channel 1. The hold
    // has to replace those as well; leaving the buffer alone would replay the old step.
    expectChannel(0, 2.0, "chunk 3");
    expectChannel(1, 3.0, "chunk 3");
    EXPECT_EQ(out[3 * 4 + 2], 1.0);
    // Chunk 4: no write at all.
    b->HoldOutputsToChunkEnd();
    expectChannel(0, 2.0, "chunk 4");
    expectChannel(1, 3.0, "chunk 4");
    expectChannel(2, 4.0, "chunk 4");
    // Chunk 5: a write early in the chunk, after frames were left stale, fills what lies before it.
    b->SetCurrentFrame(20);
    b->PutOutputSample(0, 5.0);
    b->HoldOutputsToChunkEnd();
    // Frames 0 to 19 of channel 0 still hold 2.0 at this point, so the write at frame 3 has to
    // bring frames 0 to 2 up to 5.0 first.
    b->SetCurrentFrame(3);
    b->PutOutputSample(0, 6.0);
    b->HoldOutputsToChunkEnd();
    for (int f = 0; f < 3; ++f)
        EXPECT_EQ(out[3 * f], 5.0) << f;
    for (int f = 3; f < 32; ++f)
        EXPECT_EQ(out[3 * f], 6.0) << f;
}

TEST(AlgoBaseTest, NotedWritesAreHeldAndChunksWithoutWritesKeepTheirValues)
{
    // Two channels: a writer fills channel 0 itself and notes its last write; channel 1 is
    // written through PutOutputSample in the chunks after.
    std::unique_ptr<PlainBlock> b(Make<PlainBlock>(0, 2, 32));
    double* out = b->GetOutputData();
    for (int f = 0; f <= 10; ++f)
        out[2 * f] = 5.0;
    // The loop wrote straight into the buffer, past PutOutputSample. The note tells the hold that
    // the last value of channel 0 lies at frame 10, so that frames 11 to 31 get filled.
    b->NoteOutputWritten(0, 10);
    b->HoldOutputsToChunkEnd();
    for (int f = 11; f < 32; ++f)
        ASSERT_EQ(out[2 * f], 5.0) << f;
    b->SetCurrentFrame(4);
    b->PutOutputSample(1, -1.0);
    b->HoldOutputsToChunkEnd();
    for (int f = 4; f < 32; ++f)
        ASSERT_EQ(out[2 * f + 1], -1.0) << f;
    // A chunk without writes: every frame keeps its value, also one a restart set directly.
    b->SetCurrentFrame(31);
    // SetOutputSample changes the current frame and does not count as a write to be held, so frame
    // 30 keeps -1.0 beside the 0.0 in frame 31.
    b->SetOutputSample(1, 0.0);
    b->HoldOutputsToChunkEnd();
    EXPECT_EQ(out[2 * 31 + 1], 0.0);
    EXPECT_EQ(out[2 * 30 + 1], -1.0);
    // The next write holds the value the last frame has now, wrapping from the chunk end.
    b->SetCurrentFrame(3);
    b->PutOutputSample(1, 2.0);
    EXPECT_EQ(out[2 * 0 + 1], 0.0);
    EXPECT_EQ(out[2 * 2 + 1], 0.0);
    b->HoldOutputsToChunkEnd();
    for (int f = 3; f < 32; ++f)
        ASSERT_EQ(out[2 * f + 1], 2.0) << f;
    // Channel 0 has had no write since its note and keeps 5.0 through the later chunks, whatever
    // happens to channel 1.
    EXPECT_EQ(out[2 * 31], 5.0);
}

TEST(AlgoBaseTest, PropertiesFromNumbersAndTexts)
{
    std::unique_ptr<FormsBlock> b(Make<FormsBlock>(0, 0, 32));
    // NAN stands for a number that is not given and an empty text for a text that is not given;
    // neither creates a property. Only Max and Unit come into being.
    b->SetDataParmProperties("Reals", NAN, 1.0, NAN, "", "dB");
    EXPECT_FALSE(b->HasParmProperty("Reals", "Min"));
    EXPECT_TRUE(b->HasParmProperty("Reals", "Max"));
    EXPECT_FALSE(b->HasParmProperty("Reals", "Default"));
    EXPECT_FALSE(b->HasParmProperty("Reals", "Scale"));
    EXPECT_EQ(b->GetParmProperty("Reals", "Unit")->GetStringAt(0), "dB");
}

TEST(AlgoBaseTest, RegistrationForms)
{
    std::unique_ptr<FormsBlock> b(Make<FormsBlock>(0, 0, 32));
    // The form of registration fixes the type: Reals takes numbers and Texts takes strings, and a
    // value of the other type is refused.
    EXPECT_STREQ(Text([&] { b->SetDataParm("Reals", new VXData("x")); }), "Data type mismatch.");
    EXPECT_STREQ(Text([&] { b->SetDataParmReal("Texts", 1.0); }), "Data type mismatch.");
    EXPECT_STREQ(Text(
                     [&]
                     {
                         b->SetDataParmReal("Whole", 1.0);
                         b->RegisterDataParm("Whole", VX_HANDLER(FormsBlock, OnWhole));
                     }),
                 "A data-parameter of name 'Whole' has already been registered.");
    // The bound pointer is the very object the block stores under the name, and the refused second
    // registration leaves that binding in place.
    EXPECT_EQ(b->m_pWhole, b->GetDataParm("Whole"));

    // A registered parameter is pending until it gets its first value. Setting it ends that state
    // even where there is no handler to run.
    EXPECT_TRUE(b->IsDataParmPending("Plain"));
    b->SetDataParmReal("Plain", 3.0);
    EXPECT_FALSE(b->IsDataParmPending("Plain"));
    EXPECT_EQ(b->m_pPlain[0], 3.0);

    b->SetDataParmText("Texts", "hello");
    EXPECT_EQ(b->log.back(), "texts:hello");

    // Both dependency forms hold their handlers back until "$SampleRate" has run.
    b->log.clear();
    b->SetDataParmReal("Reals", 1.0);
    b->SetDataParmReal("Rated", 1.0);
    // Both values are stored but neither handler has run. Setting the sample rate below runs the
    // rate handler first and then the two that waited for it.
    EXPECT_TRUE(b->log.empty());
    b->SetSampleRate(44100.0);
    EXPECT_EQ(b->log, (std::vector<std::string>{"rate", "reals", "rated"}));
    // The same rate again runs the rate handler and its dependent inputs once more.
    b->log.clear();
    b->SetSampleRate(44100.0);
    // Rated waited for the first sample rate just as Reals did, but a repeated rate does not run
    // it again.
    EXPECT_EQ(b->log, (std::vector<std::string>{"rate", "reals"}));
    for (double bad : {0.0, -1.0, double(NAN), double(INFINITY)})
        EXPECT_STREQ(Text([&] { b->SetSampleRate(bad); }), "Invalid sample-rate.");
    // The refused rates left the earlier one in place.
    EXPECT_EQ(b->GetSampleRate(), 44100.0);
}

TEST(AlgoBaseTest, GliderParameter)
{
    // Declared before the block, which is given its address, so that it is destroyed after the
    // block.
    GliderManager manager;
    manager.SetIntervals(8, 1000);
    std::unique_ptr<GlideBlock> b(Make<GlideBlock>(0, 1, 32));
    b->SetGliderManager(&manager);
    EXPECT_TRUE(b->HasDataParm("GLD_Gain"));
    EXPECT_EQ(b->GetParmProperty("GLD_Gain", "UpdateOrder")->GetRealValue(), 10001.0);
    // Two strings, the glider type and its time. The threshold is left out, and the glider then
    // has 1e-6.
    auto two = new VXData(std::vector<uint32_t>{2}, VXData::STRING);
    two->AppendString("Linear");
    two->AppendString("0.1");
    b->SetDataParm("GLD_Gain", two);
    EXPECT_EQ(b->gain.GetType(), Glider::STEP); // waits for the sample rate
    b->SetSampleRate(44100.0);
    EXPECT_EQ(b->gain.GetType(), Glider::LINEAR);
    EXPECT_EQ(b->gain.GetTime(), 0.1);
    EXPECT_EQ(b->gain.GetThreshold(), 1e-6);

    // Two entries were accepted above although the message speaks of three. Four are too many, and
    // a number is refused with the same message.
    auto four = new VXData(std::vector<uint32_t>{4}, VXData::STRING);
    EXPECT_STREQ(Text([&] { b->SetDataParm("GLD_Gain", four); }), "Must be of data-type string, length 3.");
    EXPECT_STREQ(Text([&] { b->SetDataParmReal("GLD_Gain", 1.0); }),
                 "Must be of data-type string, length 3.");
    // Negative, non-finite and empty times are refused. The loop checks only that some message
    // comes back, not which one.
    for (const char* time : {"-1", "nan", "inf", ""})
    {
        auto bad = new VXData(std::vector<uint32_t>{2}, VXData::STRING);
        bad->AppendString("Linear");
        bad->AppendString(time);
        EXPECT_NE(Text([&] { b->SetDataParm("GLD_Gain", bad); }), nullptr) << time;
    }
    auto unknown = new VXData(std::vector<uint32_t>{2}, VXData::STRING);
    // Type names are case-sensitive: Linear was accepted above, linear is unknown.
    unknown->AppendString("linear");
    unknown->AppendString("0.1");
    EXPECT_STREQ(Text([&] { b->SetDataParm("GLD_Gain", unknown); }), "Unknown glider type.");

    // SetGlider also writes the parameter, under GLD_ plus the glider's name, with type, time and
    // threshold as three strings. The glider and the parameter thus agree after a change from
    // code.
    b->SetGlider("Gain", Glider::EXP2, 0.1, 1e-6);
    const VXData* written = b->GetDataParm("GLD_Gain");
    EXPECT_EQ(written->GetStringAt(0), "Exp2");
    EXPECT_EQ(written->GetStringAt(1), "0.1");
    EXPECT_EQ(written->GetStringAt(2), "1e-06");
    EXPECT_EQ(b->gain.GetType(), Glider::EXP2);
    EXPECT_STREQ(Text([&] { b->SetGlider("Gain", 7, 0.1, 1e-6); }), "Unknown glider type.");
}

TEST(AlgoBaseTest, FormattedTextsAreBoundedAndPerThread)
{
    const std::string longName(5000, 'x');
    const char* first = VXFormatText("The specified block (%s) does not exist.", longName.c_str());
    // The 5000 characters are cut to 4095, which with the terminator makes 4096 bytes.
    EXPECT_EQ(std::strlen(first), 4095u);
    const char* second = VXFormatText("%s", "second");
    // A thread has more than one buffer, so the first text survives the call that formats the
    // second, and a caller can hold two texts at once.
    EXPECT_EQ(std::strncmp(first, "The specified block (xxx", 24), 0); // the other buffer
    const char* fromThread = nullptr;
    std::string seen;
    std::thread(
        [&]
        {
            fromThread = VXFormatText("%s", "thread");
            // Copied while the thread still runs, because its buffer goes away with it. Afterwards
            // only the address in fromThread is compared, never the text behind it.
            seen = fromThread;
        })
        .join();
    EXPECT_NE(fromThread, first);
    EXPECT_NE(fromThread, second);
    EXPECT_EQ(seen, "thread");
    EXPECT_STREQ(second, "second");
}

TEST(AlgoBaseTest, ConnectParmNeedsTheReceiverParameter)
{
    std::unique_ptr<PlainBlock> tx(Make<PlainBlock>(0, 0, 32));
    std::unique_ptr<FormsBlock> rx(Make<FormsBlock>(0, 0, 32));
    tx->RegisterTransmitterParm("Out");
    EXPECT_STREQ(Text([&] { tx->ConnectParm(rx.get(), "Out", "Missing"); }),
                 "The destination data-parameter does not exist.");
    // The refusal left no half-made connection: Out still has a connection list, and it is empty.
    EXPECT_TRUE(tx->GetTransmitterParms().GetConnections("Out")->empty());
    tx->ConnectParm(rx.get(), "Out", "Plain");
    // The value is delivered before this call returns, so the receiver's bound array can be read
    // on the next line.
    tx->TransmitParmReal("Out", 0.5);
    EXPECT_EQ(rx->m_pPlain[0], 0.5);
}

TEST(AlgoBaseTest, NumberTexts)
{
    // Numbers come out with the fewest digits that read back as the same double, so 0.1 stays 0.1.
    // Very small and very large values change to an exponent of at least two digits.
    EXPECT_EQ(AlgoBase::RealToString(0.1), "0.1");
    EXPECT_EQ(AlgoBase::RealToString(1e-6), "1e-06");
    EXPECT_EQ(AlgoBase::RealToString(1.0), "1");
    EXPECT_EQ(AlgoBase::RealToString(1e16), "1e+16");
    EXPECT_EQ(AlgoBase::RealToString(123456.5), "123456.5");
    const struct
    {
        // Parsing skips leading blanks, stops at the first foreign character and also takes hex
        // and inf: 0x1p3 is 1 * 2^3 = 8. Text without a number reads as 0 instead of failing;
        // overflow gives HUGE_VAL and underflow a zero.
        const char* text;
        double value;
    } cases[] = {{"1e-006", 1e-6}, {"0.1", 0.1},     {"  -2.5xyz", -2.5}, {"+3", 3.0},
                 {"abc", 0.0},     {"+-1", 0.0},     {"1e999", HUGE_VAL}, {"-1e-999", -0.0},
                 {"0x1p3", 8.0},   {"-0x10", -16.0}, {"0x", 0.0},         {"inf", HUGE_VAL}};
    for (const auto& c : cases)
        EXPECT_EQ(AlgoBase::StringToReal(c.text), c.value) << c.text;
    // Empty or blank text throws, unlike abc above, which reads as 0.
    EXPECT_STREQ(Text([] { AlgoBase::StringToReal(""); }), "The text does not hold a number.");
    EXPECT_STREQ(Text([] { AlgoBase::StringToReal(" \t"); }), "The text does not hold a number.");
}

TEST(AlgoBaseTest, NumberTextsIgnoreADecimalCommaLocale)
{
    zvb::test::CommaLocale comma;
    // Stops the test if the locale could not be set, because with a decimal point in force the two
    // checks below would prove nothing.
    ASSERT_TRUE(comma.Active()) << comma.Why();
    EXPECT_EQ(AlgoBase::RealToString(0.1), "0.1");
    EXPECT_EQ(AlgoBase::StringToReal("0.25"), 0.25);
}
