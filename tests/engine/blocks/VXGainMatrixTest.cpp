#include "engine/blocks/VXGainMatrix.h"

#include "BlockTestKit.h"

#include <cmath>
#include <memory>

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
