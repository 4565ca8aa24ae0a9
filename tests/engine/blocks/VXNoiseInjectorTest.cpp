#include "engine/blocks/VXNoiseInjector.h"

#include "BlockTestKit.h"

#include <cmath>

using namespace blocktest;

namespace
{
const Signal kFirstNoise{-0.49735093116760254, 0.43420612812042236, -0.3218097686767578, 0.17172563076019287};
}

TEST(VXNoiseInjector, FirstValuesAfterReset)
{
    Rig<VXNoiseInjector_2in_2out> mono(1, 1);
    mono.block->SetDataParmReal("NoiseGain", 1.0);
    mono.block->SetDataParmReal("NoiseOffs", 0.0);
    mono.Start();
    EXPECT_EQ(mono.Run({}, 4)[0], kFirstNoise);
    // Every stream start repeats the sequence.
    mono.Start();
    EXPECT_EQ(mono.Run({}, 1)[0][0], kFirstNoise[0]);

    // Two channels draw successive values: the first frame gets the first two.
    Rig<VXNoiseInjector_2in_2out> stereo(2, 2);
    stereo.block->SetDataParmReal("NoiseGain", 1.0);
    stereo.block->SetDataParmReal("NoiseOffs", 0.0);
    stereo.Start();
    const auto out = stereo.Run({}, 2);
    EXPECT_EQ(out[0], (Signal{kFirstNoise[0], kFirstNoise[2]}));
    EXPECT_EQ(out[1], (Signal{kFirstNoise[1], kFirstNoise[3]}));
}

TEST(VXNoiseInjector, ReverbSettingsStayCloseToTheInput)
{
    Rig<VXNoiseInjector_2in_2out> rig(2, 2);
    rig.block->SetDataParmReal("NoiseGain", 1e-07);
    rig.block->SetDataParmReal("NoiseOffs", 6e-08);
    rig.Start();
    Signals in(2);
    for (int f = 0; f < 4096; ++f)
    {
        in[0].push_back(std::sin(f * 0.01));
        in[1].push_back(0.0);
    }
    const auto out = rig.Run(in, 4096);
    for (int c = 0; c < 2; ++c)
        for (std::size_t f = 0; f < 4096; ++f)
            ASSERT_LE(std::fabs(out[c][f] - (in[c][f] + 6e-08)), 5e-08 + 1e-17) << c << " " << f;
}

TEST(VXNoiseInjector, ParametersAndTheirLimits)
{
    Rig<VXNoiseInjector_2in_2out> rig(2, 2);
    for (const char* name : {"NoiseGain", "NoiseOffs"})
    {
        EXPECT_EQ(rig.block->GetParmProperty(name, "Min")->GetRealValue(), -1000.0);
        EXPECT_EQ(rig.block->GetParmProperty(name, "Max")->GetRealValue(), 1000.0);
        EXPECT_EQ(*rig.block->GetParmProperty(name, "Scale")->GetFirstString(), "lin");
        EXPECT_FALSE(rig.block->HasParmProperty(name, "Unit"));
        EXPECT_STREQ(Text([&] { rig.block->SetDataParmReal(name, 1001.0); }),
                     "Data above parameter maximum.");
        EXPECT_STREQ(Text([&] { rig.block->SetDataParmReal(name, std::nan("")); }),
                     VXNoiseInjector_2in_2out::kNotFinite);
    }
    rig.block->SetDataParmReal("NoiseOffs", 0.5);
    EXPECT_EQ(rig.block->GetNoiseOffset(), 0.5);
    EXPECT_EQ(rig.block->GetNoiseGain(), 0.0);
    EXPECT_STREQ(Text([] { Make<VXNoiseInjector_2in_2out>(2, 1); }),
                 "The number of input and output channels must be the same.");
}
