/*
 * Checks how the stream block swaps frames with outside chunk buffers, using interleaved left and
 * right samples. Samples placed in the input chunk come out of the block's outputs step by step,
 * while the graph's samples land in the output chunk. ChunkSize fixes where both wrap, so it has
 * to be settled before the start. Blocks with inputs or outputs alone are stepped as well.
 */
#include "engine/blocks/VXMemoryStream.h"

#include "BlockTestKit.h"

#include <cmath>

using namespace blocktest;

TEST(VXMemoryStream, ChunksWrapEveryChunkSizeFrames)
{
    Rig<VXMemoryStream_2in_2out> rig(2, 2);
    EXPECT_EQ(rig.block->GetChunkSize(), 1);
    rig.block->SetDataParmReal("ChunkSize", 4.0);
    rig.Start();
    double* in = rig.block->GetInputChunk();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(in[i], 0.0);
    // Host frames 0..3 in the input chunk, left then right.
    for (int f = 0; f < 4; ++f)
    {
        in[2 * f] = 10.0 + f;
        in[2 * f + 1] = 20.0 + f;
    }
    // The rig steps whole 32-frame calls; run the block's own steps here instead.
    Signals graph{{1, 2, 3, 4, 5}, {-1, -2, -3, -4, -5}};
    rig.source->signal = graph;
    Signal left, right;
    for (int f = 0; f < 5; ++f)
    {
        // The source steps first, so the block reads this frame's samples and not those of the
        // frame before.
        rig.source->SetCurrentFrame(f);
        rig.source->Step();
        rig.block->SetCurrentFrame(f);
        rig.block->Step();
        left.push_back(rig.block->GetOutputSample(0));
        right.push_back(rig.block->GetOutputSample(1));
    }
    // Steps 1..4 play out frames 0..3; step 5 starts again at frame 0.
    EXPECT_EQ(left, (Signal{10, 11, 12, 13, 10}));
    EXPECT_EQ(right, (Signal{20, 21, 22, 23, 20}));
    const double* out = rig.block->GetOutputChunk();
    // Step 5 wrapped to slot 0 and replaced (1, -1) with (5, -5); slots 1 to 3 still hold steps 2
    // to 4.
    EXPECT_EQ(Signal(out, out + 8), (Signal{5, -5, 2, -2, 3, -3, 4, -4}));
    // The counter goes up when a step begins a chunk: five steps at size 4 begin chunks at steps 1
    // and 5.
    EXPECT_EQ(rig.block->GetFrameCounter(), 2);
}

TEST(VXMemoryStream, ChunkSizeRules)
{
    Rig<VXMemoryStream_2in_2out> rig(2, 2);
    EXPECT_EQ(rig.block->GetParmProperty("ChunkSize", "UpdateOrder")->GetRealValue(), -1.0);
    // The fraction is cut off, not rounded, so 32.9 gives 32.
    rig.block->SetDataParmReal("ChunkSize", 32.9);
    EXPECT_EQ(rig.block->GetChunkSize(), 32);
    const char* kBad = "ChunkSize must be a positive integer.";
    for (double bad : {0.5, -1.0, std::nan(""), 1e9})
        EXPECT_STREQ(Text([&] { rig.block->SetDataParmReal("ChunkSize", bad); }), kBad) << bad;
    EXPECT_STREQ(Text([&] { rig.block->SetDataParm("ChunkSize", Texts({"32"})); }), "Data type mismatch.");
    rig.Start();
    // Even the value already held is refused between Start and Stop.
    EXPECT_STREQ(Text([&] { rig.block->SetDataParmReal("ChunkSize", 32.0); }),
                 "ChunkSize cannot be changed while processing.");
    EXPECT_EQ(rig.block->GetChunkSize(), 32);
    rig.Stop();
    rig.block->SetDataParmReal("ChunkSize", 16.0);
    EXPECT_EQ(rig.block->GetChunkSize(), 16);
}

TEST(VXMemoryStream, OneSidedBlocksStillCount)
{
    auto sink = Make<VXMemoryStream_2in_2out>(0, 2);
    sink->SetDataParmReal("ChunkSize", 3.0);
    sink->Reset();
    for (int f = 0; f < 4; ++f)
    {
        sink->SetCurrentFrame(f);
        sink->Step();
    }
    EXPECT_EQ(sink->GetFrameCounter(), 2);
    auto source = Make<VXMemoryStream_2in_2out>(2, 0);
    source->SetDataParmReal("ChunkSize", 3.0);
    source->Reset();
    for (int f = 0; f < 3; ++f)
    {
        source->SetCurrentFrame(f);
        source->Step();
    }
    // Three steps at size 3 fill one chunk exactly; the count reaches 2 on a fourth step, as for
    // the sink above.
    EXPECT_EQ(source->GetFrameCounter(), 1);
}
