#include "engine/blocks/VXReverbFilter.h"

#include "BlockTestKit.h"

#include <cmath>
#include <map>

using namespace blocktest;

namespace
{

void SetAll(AlgoBase& block, const std::map<std::string, double>& nonZero)
{
    for (const char* name : VXReverbFilter_1in_1out::kNames)
    {
        const auto it = nonZero.find(name);
        block.SetDataParmReal(name, it == nonZero.end() ? 0.0 : it->second);
    }
}

} // namespace

TEST(VXReverbFilter, DirectPathAndLowpassSection)
{
    Rig<VXReverbFilter_1in_1out> rig(1, 1);
    SetAll(*rig.block, {{"C0", 1.0}, {"dir", 1.0}});
    rig.Start();
    EXPECT_EQ(rig.Run({{0.5, -1.0, 2.0}}, 3)[0], (Signal{0.5, -1.0, 2.0}));

    SetAll(*rig.block, {{"C0", 1.0}, {"lpin", 1.0}, {"lpfb", 0.5}, {"lpout", 1.0}});
    rig.Start();
    EXPECT_EQ(rig.Run(rig.Impulse(1), 4)[0], (Signal{1.0, 0.5, 0.25, 0.125}));
}

TEST(VXReverbFilter, ReadyOnlyWithAllEight)
{
    Rig<VXReverbFilter_1in_1out> rig(1, 1);
    for (int k = 0; k < 7; ++k)
    {
        rig.block->SetDataParmReal(VXReverbFilter_1in_1out::kNames[k], 1.0);
        EXPECT_STREQ(rig.block->NotReadyReason(), "The coefficients have not been set.");
    }
    rig.block->SetDataParmReal("dir", 1.0);
    EXPECT_EQ(rig.block->NotReadyReason(), nullptr);
    EXPECT_EQ(rig.block->GetFilter().GetCoefficient(vx::dsp::DampingFilter::LpOut), 1.0);
}

TEST(VXReverbFilter, RefusedCoefficientsKeepTheOldOnes)
{
    Rig<VXReverbFilter_1in_1out> rig(1, 1);
    SetAll(*rig.block, {{"C0", 1.0}, {"lpin", 0.25}});
    EXPECT_STREQ(Text(
                     [&] {
                         rig.block->SetDataParm("lpin", Real({1.0, 2.0}));
                     }),
                 "Parameter must be a scalar.");
    EXPECT_STREQ(Text([&] { rig.block->SetDataParmReal("lpin", std::nan("")); }),
                 "Parameter must be a finite number.");
    EXPECT_STREQ(Text([&] { rig.block->SetDataParm("lpin", Texts({"1"})); }), "Data type mismatch.");
    EXPECT_EQ(rig.block->GetFilter().GetCoefficient(vx::dsp::DampingFilter::LpIn), 0.25);
    rig.block->SetDataParmReal("hpfb", 0.75);
    EXPECT_EQ(rig.block->GetFilter().GetCoefficient(vx::dsp::DampingFilter::HpFb), 0.75);
    EXPECT_EQ(rig.block->GetFilter().GetCoefficient(vx::dsp::DampingFilter::LpIn), 0.25);
}
