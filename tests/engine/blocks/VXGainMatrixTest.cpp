#include "engine/blocks/VXGainMatrix.h"

#include "BlockTestKit.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using namespace blocktest;

TEST(VXGainMatrix, MixesThreeInputsIntoOne)
{
    Rig<VXGainMatrix_3in_1out> rig(3, 1);
    rig.Start();
    EXPECT_EQ(rig.Run({{1.0}, {2.0}, {4.0}}, 1)[0][0], 0.0); // silent before any matrix
    for (VXData* matrix : {Real({0.5, 0.25, 1}), Shaped({1, 3}, {0.5, 0.25, 1})})
    {
        rig.block->SetDataParm("Matrix", matrix);
        EXPECT_EQ(rig.Run({{1.0}, {2.0}, {4.0}}, 1)[0][0], 0.5 * 1 + 0.25 * 2 + 4.0);
    }
}

TEST(VXGainMatrix, TwoByTwoElementOrder)
{
    Rig<VXGainMatrix_2in_1out> rig(2, 2);
    EXPECT_STREQ(Text(
                     [&] {
                         rig.block->SetDataParm("Matrix", Real({1, 2, 3, 4}));
                     }),
                 "A 2D matrix is expected.");
    // In order: input 0 -> output 0, input 0 -> output 1, input 1 -> output 0, input 1 -> output 1.
    rig.block->SetDataParm("Matrix", Shaped({2, 2}, {1, 2, 3, 4}));
    EXPECT_EQ(rig.block->GetGainGlider(1, 0).GetValue(), 2.0);
    rig.Start();
    const auto out = rig.Run({{10.0}, {100.0}}, 1);
    EXPECT_EQ(out[0][0], 1 * 10.0 + 3 * 100.0);
    EXPECT_EQ(out[1][0], 2 * 10.0 + 4 * 100.0);
}

TEST(VXGainMatrix, RefusedMatricesLeaveEveryGain)
{
    Rig<VXGainMatrix_3in_1out> rig(3, 1);
    rig.block->SetDataParm("Matrix", Real({1, 1, 1}));
    struct Case
    {
        VXData* value;
        const char* text;
    };
    for (const Case& c :
         {Case{Shaped({3, 1}, {}), "The Matrix does not have the right dimension or number of elements."},
          Case{Real({1, 2, 3, 4}), "The Matrix does not have the right number of elements."},
          Case{Shaped({1, 3, 1}, {}), "Matrix must be a matrix (or a vector, for mono input/output)."},
          Case{Texts({"1", "2", "3"}), "Data type mismatch."},
          Case{Real({1, std::nan(""), 1}), VXGainMatrixBase::kNotFinite}})
        EXPECT_STREQ(Text([&] { rig.block->SetDataParm("Matrix", c.value); }), c.text);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(rig.block->GetGainGlider(0, i).GetValue(), 1.0);
}

TEST(VXGainMatrix, OneGliderSettingGlidesTheWholeMatrix)
{
    Rig<VXGainMatrix_2in_1out> rig(2, 1, 800.0);
    EXPECT_TRUE(rig.block->HasDataParm("GLD_GainMatrixGlider"));
    rig.block->SetGlider(VXGainMatrixBase::kGliderName, 1, 0.08, 1e-6); // 8 steps
    rig.block->SetDataParm("Matrix", Real({1.0, -1.0}));
    EXPECT_EQ(rig.gliders.GetActiveCount(), 2);
    rig.Start();
    const auto out = rig.Run({Signal(96, 1.0), Signal(96, 0.5)}, 96);
    EXPECT_EQ(out[0][32], 0.625 - 0.625 * 0.5);
    EXPECT_EQ(out[0][64], 0.5);
}

TEST(VXGainMatrix, PairStepIsTheTwoSingleSteps)
{
    // Left and right with gains of their own, gliding over the chunks.
    std::unique_ptr<Rig<VXGainMatrix_3in_1out>> rigs[4];
    for (int k = 0; k < 4; ++k)
    {
        rigs[k] = std::make_unique<Rig<VXGainMatrix_3in_1out>>(3, 1);
        rigs[k]->block->SetGlider(VXGainMatrixBase::kGliderName, 1, 0.002, 1e-9);
        rigs[k]->Start();
        rigs[k]->block->SetDataParm("Matrix",
                                    k % 2 == 0 ? Real({0.5, -0.25, 1.0}) : Real({-0.75, 0.125, 0.3}));
        Signals s(3);
        for (int n = 0; n < 6 * 32; ++n)
            for (int c = 0; c < 3; ++c)
                s[static_cast<std::size_t>(c)].push_back(std::sin(0.21 * n + c + k % 2));
        rigs[k]->source->signal = s;
    }
    Rig<VXGainMatrix_3in_1out>* pair[2] = {rigs[0].get(), rigs[1].get()};
    Rig<VXGainMatrix_3in_1out>* single[2] = {rigs[2].get(), rigs[3].get()};
    ExpectPairStepMatchesSingleSteps(pair, single, 6, 32);
}

namespace
{

// Each input fed from channel 1 of a source of its own with `spacing` outputs, so that its samples
// lie that far apart; the blocks run at `rate` times the sources' rate. Three blocks alike: one
// stepped frame by frame, one by chunks of pairs, one by chunks of quads; their outputs must agree
// to the bit. The gains change between chunks; each chunk steps the frames of its entry in
// `chunkFrames` (by default four chunks of the frames a schedule run steps).
template <class T>
void ExpectChunkStepsMatchFrameSteps(std::vector<int> spacing, double rate, std::vector<double> gains,
                                     std::vector<int> chunkFrames = {})
{
    SCOPED_TRACE(testing::Message() << spacing.size() << " inputs, first spaced " << spacing[0] << ", rate "
                                    << rate);
    const int inputs = static_cast<int>(spacing.size());
    std::vector<std::unique_ptr<TestSource>> sources;
    for (int i = 0; i < inputs; ++i)
    {
        AlgoBase::SetConstructionParameters(0, spacing[static_cast<std::size_t>(i)], 32);
        sources.push_back(std::make_unique<TestSource>());
        sources.back()->SetBlockId(10 + i);
        Signal s;
        for (int n = 0; n < 4 * 32; ++n)
            s.push_back(n % 11 == 0 ? -0.0 : std::sin(0.37 * n + i));
        sources.back()->signal = {s};
    }
    std::unique_ptr<T> blocks[3];
    for (auto& b : blocks)
    {
        b = Make<T>(inputs, 1);
        b->SetExecutionRate(rate);
        for (int i = 0; i < inputs; ++i)
            b->Connect(sources[static_cast<std::size_t>(i)].get(), {1}, {i + 1});
    }
    // The frames a schedule run steps: those of the sources' chunk at the block's rate.
    const int runFrames = static_cast<int>(32 * rate);
    for (int i = 0; i < inputs; ++i)
        ASSERT_NE(blocks[1]->GetInputRun(i, runFrames).base, nullptr) << "input " << i << " forms no run";
    if (chunkFrames.empty())
        chunkFrames.assign(4, runFrames);
    for (int chunk = 0; chunk < static_cast<int>(chunkFrames.size()); ++chunk)
    {
        const int frames = chunkFrames[static_cast<std::size_t>(chunk)];
        for (auto& b : blocks)
        {
            auto* matrix = new VXData(std::vector<uint32_t>{static_cast<uint32_t>(inputs)}, VXData::REAL);
            for (uint32_t k = 0; k < gains.size(); ++k)
            {
                const double g = gains[k] - 0.375 * chunk;
                matrix->SetRealAt(&g, k);
            }
            b->SetDataParm("Matrix", matrix);
        }
        for (auto& source : sources)
            for (int f = 0; f < 32; ++f)
            {
                source->SetCurrentFrame(f);
                source->Step();
            }
        for (int f = 0; f < frames; ++f)
        {
            blocks[0]->SetCurrentFrame(f);
            blocks[0]->Step();
        }
        blocks[1]->template StepChunkWide<2>(frames);
        blocks[2]->template StepChunkWide<4>(frames);
        for (int k = 1; k < 3; ++k)
            ASSERT_EQ(0, std::memcmp(blocks[0]->GetOutputBuffer(), blocks[k]->GetOutputBuffer(),
                                     static_cast<std::size_t>(frames) * sizeof(double)))
                << "chunk " << chunk << " of " << frames << " frames" << (k == 1 ? ", pairs" : ", quads");
    }
}

} // namespace

TEST(VXGainMatrix, ChunkStepsReadSpacedAndContiguousInputsAlike)
{
    ExpectChunkStepsMatchFrameSteps<VXGainMatrix_2in_1out>({3, 1}, 1.0, {0.5, -0.75});
    ExpectChunkStepsMatchFrameSteps<VXGainMatrix_2in_1out>({1, 2}, 1.0, {-1.0, 0.3});
    ExpectChunkStepsMatchFrameSteps<VXGainMatrix_2in_1out>({1, 1}, 1.0, {0.0, 1.0});
    ExpectChunkStepsMatchFrameSteps<VXGainMatrix_3in_1out>({3, 1, 1}, 1.0, {0.25, -0.5, 0.125});
    ExpectChunkStepsMatchFrameSteps<VXGainMatrix_3in_1out>({4, 4, 2}, 1.0, {0.7, 0.7, -0.2});
    ExpectChunkStepsMatchFrameSteps<VXGainMatrix_3in_1out>({4, 4, 4}, 1.0, {0.7, -0.7, 0.2});
    ExpectChunkStepsMatchFrameSteps<VXGainMatrix_3in_1out>({2, 3, 4}, 1.0, {-0.3, 0.6, 0.9});
}

TEST(VXGainMatrix, HalfRateBlockReadsItsFramesAsARun)
{
    // Half the sources' rate: the call holds 32 frames, of which a schedule run steps 16; only
    // those lie evenly spaced, and the chunk step reads them so.
    ExpectChunkStepsMatchFrameSteps<VXGainMatrix_3in_1out>({4, 4, 2}, 0.5, {0.7, 0.7, -0.2});
    ExpectChunkStepsMatchFrameSteps<VXGainMatrix_2in_1out>({1, 3}, 0.5, {-0.4, 0.9});
}

TEST(VXGainMatrix, ChunkStepsFollowTheFrameCountFromChunkToChunk)
{
    // Chunks shorter than the call, ending in one, two or three frames past a quad, and (at half
    // rate) longer than the run the inputs form: the blocks' frames 16 on read no source frame.
    const std::vector<int> lengths = {32, 31, 30, 29, 3, 2, 1, 32};
    ExpectChunkStepsMatchFrameSteps<VXGainMatrix_2in_1out>({3, 1}, 1.0, {0.3, -0.6}, lengths);
    ExpectChunkStepsMatchFrameSteps<VXGainMatrix_2in_1out>({2, 2}, 1.0, {0.3, -0.6}, lengths);
    ExpectChunkStepsMatchFrameSteps<VXGainMatrix_3in_1out>({3, 1, 1}, 1.0, {0.25, -0.5, 0.125}, lengths);
    ExpectChunkStepsMatchFrameSteps<VXGainMatrix_3in_1out>({4, 4, 2}, 1.0, {0.7, 0.7, -0.2}, lengths);
    ExpectChunkStepsMatchFrameSteps<VXGainMatrix_3in_1out>({4, 4, 4}, 1.0, {0.7, -0.7, 0.2}, lengths);
    ExpectChunkStepsMatchFrameSteps<VXGainMatrix_3in_1out>({2, 3, 4}, 1.0, {-0.3, 0.6, 0.9}, lengths);
    ExpectChunkStepsMatchFrameSteps<VXGainMatrix_3in_1out>({1, 2, 1}, 1.0, {-0.3, 0.6, 0.9}, lengths);
    ExpectChunkStepsMatchFrameSteps<VXGainMatrix_3in_1out>({4, 4, 2}, 0.5, {0.7, 0.7, -0.2},
                                                           {16, 32, 15, 16, 32, 13});
}

TEST(VXGainMatrix, PairReadingTheSameInputsSwappedIsTheTwoFrameSteps)
{
    // Left reads sources A and B, right reads B and A; right's second input is connected only
    // after the first chunk, and both matrices change between chunks. Per side, one block stepped
    // frame by frame and two by pair steps of pairs and of quads must agree to the bit, over chunks
    // of 32 frames and ending one, two or three frames past a quad.
    for (const std::vector<int>& spacing : {std::vector<int>{2, 2}, {1, 3}, {3, 1}, {2, 3}, {1, 1}})
    {
        SCOPED_TRACE(testing::Message() << "spaced " << spacing[0] << ", " << spacing[1]);
        std::unique_ptr<TestSource> sources[2];
        for (int i = 0; i < 2; ++i)
        {
            AlgoBase::SetConstructionParameters(0, spacing[static_cast<std::size_t>(i)], 32);
            sources[i] = std::make_unique<TestSource>();
            sources[i]->SetBlockId(10 + i);
            Signal s;
            for (int n = 0; n < 4 * 32; ++n)
                s.push_back(n % 13 == 0 ? -0.0 : std::sin(0.29 * n + 2 * i));
            sources[i]->signal = {s};
        }
        std::unique_ptr<VXGainMatrix_2in_1out> blocks[2][3]; // [side][frame steps, pairs, quads]
        for (int side = 0; side < 2; ++side)
            for (auto& b : blocks[side])
            {
                b = Make<VXGainMatrix_2in_1out>(2, 1);
                b->Connect(sources[side].get(), {1}, {1});
                if (side == 0)
                    b->Connect(sources[1].get(), {1}, {2});
            }
        for (int chunk = 0; chunk < 5; ++chunk)
        {
            const int frames = 32 - (chunk == 0 ? 0 : 4 - chunk); // 32, 29, 30, 31, 32
            if (chunk == 1)
                for (auto& b : blocks[1])
                    b->Connect(sources[0].get(), {1}, {2});
            for (int side = 0; side < 2; ++side)
                for (auto& b : blocks[side])
                    b->SetDataParm("Matrix",
                                   side == 0 ? Real({0.5 * chunk, -0.75}) : Real({-1.0, 0.3 + chunk}));
            for (auto& source : sources)
                for (int f = 0; f < 32; ++f)
                {
                    source->SetCurrentFrame(f);
                    source->Step();
                }
            for (int side = 0; side < 2; ++side)
                for (int f = 0; f < frames; ++f)
                {
                    blocks[side][0]->SetCurrentFrame(f);
                    blocks[side][0]->Step();
                }
            VXGainMatrixBase::StepChunkPair<2>(*blocks[0][1], *blocks[1][1], frames);
            VXGainMatrixBase::StepChunkPair<4>(*blocks[0][2], *blocks[1][2], frames);
            for (int side = 0; side < 2; ++side)
                for (int k = 1; k < 3; ++k)
                    ASSERT_EQ(0, std::memcmp(blocks[side][0]->GetOutputBuffer(),
                                             blocks[side][k]->GetOutputBuffer(),
                                             static_cast<std::size_t>(frames) * sizeof(double)))
                        << "chunk " << chunk << ", side " << side << (k == 1 ? ", pairs" : ", quads");
        }
    }
}
