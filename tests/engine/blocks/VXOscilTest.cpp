/*
 * Checks the oscillator block, whose output is offset + ampl * (wave + 1) / 2, with the wave
 * running from -1 to 1. The wave comes from a sine table of 1024 positions or from a table given
 * by the user, and is interpolated between entries. Frequency and sample rate set how far the
 * phase moves per frame, while a start phase, given as a fraction of the table, sets where each
 * output begins. The tests also drive the sync and frequency inputs, try refused parameters, and
 * compare the paired chunk step with two single ones.
 */
#include "engine/blocks/VXOscil.h"

#include "BlockTestKit.h"

#include <cmath>
#include <limits>

using namespace blocktest;

namespace
{
using OscRig = Rig<VXOscil_0in_2out>;
}

TEST(VXOscil, DefaultsAndRegistration)
{
    OscRig rig(0, 2);
    const auto& osc = rig.block->GetOscillator();
    EXPECT_EQ(osc.GetTableLength(), 1024);
    EXPECT_EQ(rig.block->NotReadyReason(), nullptr);
    EXPECT_EQ(rig.block->GetParmProperty("Freq", "Max")->GetRealValue(), 20000.0);
    EXPECT_EQ(rig.block->GetParmProperty("Freq", "Default")->GetRealValue(), 1000.0);
    EXPECT_EQ(*rig.block->GetParmProperty("Freq", "Scale")->GetFirstString(), "log");
    EXPECT_EQ(*rig.block->GetParmProperty("Freq", "Unit")->GetFirstString(), "Hz");
    EXPECT_EQ(rig.block->GetParmProperty("Waveform", "DataType")->GetRealValue(), 1.0);
    rig.Start();
    // Amplitude 1, offset 0, no frequency yet: a constant 0.5.
    EXPECT_EQ(rig.Run({}, 3)[1], (Signal{0.5, 0.5, 0.5}));
}

TEST(VXOscil, ModulatorOfTheReverb)
{
    const double ampl = -0.001179138321995465;
    const double offset = 0.10079365079365078;
    OscRig rig(0, 2, 44100.0);
    rig.block->SetDataParm("Ampl", Real({ampl, ampl}));
    rig.block->SetDataParm("Offset", Real({offset, offset}));
    rig.block->SetDataParmReal("Freq", 0.33645637904557685);
    rig.Start();
    // One period is about 131072 frames (44100 / 0.33646), so 140000 frames pass through both
    // extremes.
    const auto out = rig.Run({}, 140000);
    // The sine starts at 0, which the formula maps to half the amplitude.
    EXPECT_EQ(out[0][0], offset + ampl * 0.5);
    double lo = 1.0, hi = 0.0;
    for (double y : out[0])
    {
        lo = std::min(lo, y);
        hi = std::max(hi, y);
    }
    EXPECT_NEAR(lo, offset - std::fabs(ampl), 1e-9);
    // The amplitude is negative, so the wave's lowest point gives the offset itself as the
    // maximum, and its highest point gives the minimum, about 0.0996.
    EXPECT_NEAR(hi, offset, 1e-9);
    EXPECT_GE(lo, offset - std::fabs(ampl) - 1e-15);
}

TEST(VXOscil, StartPhasesAndTheirRestart)
{
    // Start phases wrap by whole turns: -0.75 and 1.25 both mean 0.25, the quarter turn where the
    // sine peaks.
    for (double start : {0.25, -0.75, 1.25})
    {
        OscRig rig(0, 2, 1024.0);
        rig.block->SetDataParm("Ampl", Real({2.0, 2.0}));
        rig.block->SetDataParm("Offset", Real({1.0, 1.0}));
        rig.block->SetDataParm("StartPhase", Real({start, 0.5}));
        rig.block->SetDataParmReal("Freq", 64.0); // 64 table positions per frame
        rig.Start();
        const auto out = rig.Run({}, 4);
        EXPECT_EQ(out[0][0], 2.0 + 1.0) << start; // the sine's maximum
        // Half a turn is the sine's zero crossing: 1 + 2 * 0.5 = 2. The tolerance is there because
        // a computed sine need not be exactly 0 at that point.
        EXPECT_NEAR(out[1][0], 1.0 + 1.0, 1e-15);
        // A new start phase restarts both phases, also mid-stream.
        rig.block->SetDataParm("StartPhase", Real({0.75, 0.25}));
        // Continue carries on with the running stream, so the jump comes from the new parameter
        // and not from a fresh start.
        const auto again = rig.Continue(1);
        EXPECT_NEAR(again[0][0], 1.0, 1e-15);
        EXPECT_EQ(again[1][0], 3.0);
    }
}

TEST(VXOscil, WavetableTriangleAndSine)
{
    OscRig rig(0, 1, 8.0);
    rig.block->SetDataParm("Wavetable", Real({1.0, -1.0}));
    rig.block->SetDataParmText("Waveform", "WaveTable");
    rig.block->SetDataParmReal("Freq", 2.0); // 2 / 8 Hz: half a table position per frame
    EXPECT_EQ(rig.block->GetOscillator().GetTableLength(), 2);
    rig.Start();
    // The entries 1 and -1 map to 1 and 0. Positions 0, 0.5, 1 and 1.5 give 1, 0.5, 0 and 0.5; the
    // last one interpolates from the final entry back to the first.
    EXPECT_EQ(rig.Run({}, 6)[0], (Signal{1.0, 0.5, 0.0, 0.5, 1.0, 0.5}));
    // Back to the sine: the table values are ignored and the increment follows the new length.
    rig.block->SetDataParmText("Waveform", "Sine");
    EXPECT_EQ(rig.block->GetOscillator().GetTableLength(), 1024);
    // 2 Hz at a rate of 8 is a quarter turn per frame, which is 256 of 1024 positions.
    EXPECT_EQ(rig.block->GetOscillator().GetIncrement(), 256.0);
}

TEST(VXOscil, SyncAndFrequencyInputs)
{
    // With two input channels, the first is the sync and the second the frequency.
    Rig<VXOscil_0in_2out> rig(2, 1, 4.0);
    rig.block->SetDataParm("Wavetable", Real({0.0, 1.0, 0.0, -1.0}));
    rig.block->SetDataParmText("Waveform", "WaveTable");
    rig.Start();
    // Frequency input 1 Hz (magnitude of -1): one table position per frame; a rise of the sync
    // input at frame 3 restarts the phase.
    const auto out = rig.Run({{0, 0, 0, 1, 1, 1}, {-1, -1, -1, -1, -1, -1}}, 6);
    // Frames 0 to 2 read the entries 0, 1, 0. Without the restart, frame 3 would read -1 and give
    // 0.0 instead of 0.5.
    EXPECT_EQ(out[0], (Signal{0.5, 1.0, 0.5, 0.5, 1.0, 0.5}));
    // Frequencies at and far above the rate wrap and keep the output finite.
    const double inf = std::numeric_limits<double>::infinity();
    // 4 Hz equals the rate, a whole table per frame, and 12 Hz is three. Infinity and NaN must not
    // stay in the phase either, since the final frame is checked too.
    const auto fast = rig.Run({{}, {4.0, 12.0, 1e15, inf, std::nan(""), 4.0}}, 6);
    for (double y : fast[0])
        EXPECT_TRUE(std::isfinite(y));
}

TEST(VXOscil, RefusedValues)
{
    OscRig rig(0, 2, 1000.0);
    struct Case
    {
        const char* parm;
        VXData* value;
        const char* text;
    };
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    // Ampl, Offset and StartPhase take one finite value per output, here two. A wrong count, a
    // wrong type and a value that is not finite are tried, and StartPhase has a single message for
    // them.
    const std::vector<Case> cases{
        {"Ampl", Real({1.0}), VXOscil_0in_2out::kBadAmpl},
        {"Ampl", Texts({"a", "b"}), VXOscil_0in_2out::kBadAmpl},
        {"Ampl", Real({1.0, nan}), VXOscil_0in_2out::kAmplNotFinite},
        {"Offset", Real({1.0, 2.0, 3.0}), VXOscil_0in_2out::kBadOffset},
        {"Offset", Real({inf, 2.0}), VXOscil_0in_2out::kOffsetNotFinite},
        {"StartPhase", Real({0.1}), VXOscil_0in_2out::kBadStartPhase},
        {"StartPhase", Real({0.1, nan}), VXOscil_0in_2out::kBadStartPhase},
        {"StartPhase", Real({inf, 0.0}), VXOscil_0in_2out::kBadStartPhase},
        {"Freq", Real({nan}), VXOscil_0in_2out::kFreqNotFinite},
        {"Freq", Real({20001.0}), "Data above parameter maximum."},
        {"Freq", Real({-1.0}), "Data below parameter minimum."},
        {"Waveform", Texts({"Square"}), VXOscil_0in_2out::kUnknownWaveform},
        {"Waveform", Real({1.0}), "Data type mismatch."},
        {"Wavetable", Texts({"x"}), VXOscil_0in_2out::kBadWavetable},
        {"Wavetable", new VXData(std::vector<double>{}), VXOscil_0in_2out::kBadWavetable},
        {"Wavetable", Real({0.0, nan}), VXOscil_0in_2out::kBadWavetable},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(Text([&] { rig.block->SetDataParm(c.parm, c.value); }), c.text) << c.parm;
    // An empty table is refused also when chosen.
    EXPECT_EQ(rig.block->GetOscillator().GetTableLength(), 1024);
    rig.block->SetDataParmText("Waveform", "WaveTable");
    EXPECT_EQ(rig.block->GetOscillator().GetTableLength(), 2); // the default table (0, 0)
    rig.Start();
    const auto out = rig.Run({}, 64);
    // A zero table gives 0 + 1 * (0 + 1) / 2, so this also shows that the refused Ampl and Offset
    // left their defaults of 1 and 0 in place.
    for (double y : out[0])
        EXPECT_EQ(y, 0.5);
}

TEST(VXOscil, StepChunkPairIsTwoChunkSteps)
{
    // Two modulators with their own frequencies, amplitudes, offsets, start phases and tables.
    auto setUp = [](OscRig& a, OscRig& b)
    {
        a.block->SetDataParm("Ampl", Real({-0.001179138321995465, 0.002}));
        a.block->SetDataParm("Offset", Real({0.10079365079365078, 0.05}));
        a.block->SetDataParm("StartPhase", Real({0.0, 0.25}));
        a.block->SetDataParmReal("Freq", 0.33645637904557685);
        b.block->SetDataParm("Wavetable", Real({0.0, 1.0, 0.5, -1.0, -0.25}));
        b.block->SetDataParmText("Waveform", "WaveTable");
        b.block->SetDataParm("StartPhase", Real({0.9, 0.4}));
        b.block->SetDataParmReal("Freq", 8000.0);
        a.Start();
        b.Start();
    };
    // The two references are stepped alone and the other two together, from identical settings.
    OscRig refA(0, 2), refB(0, 2), pairA(0, 2), pairB(0, 2);
    setUp(refA, refB);
    setUp(pairA, pairB);
    for (int chunk = 0; chunk < 40; ++chunk)
    {
        refA.block->StepChunk(32);
        refB.block->StepChunk(32);
        VXOscil_0in_2out::StepChunkPair(*pairA.block, *pairB.block, 32);
        // 32 frames of two channels make 64 values. They must be exactly equal, and since the
        // phases carry over 40 chunks, a small drift would surface later.
        for (int k = 0; k < 64; ++k)
        {
            ASSERT_EQ(pairA.block->GetOutputBuffer()[k], refA.block->GetOutputBuffer()[k])
                << chunk << ":" << k;
            ASSERT_EQ(pairB.block->GetOutputBuffer()[k], refB.block->GetOutputBuffer()[k])
                << chunk << ":" << k;
        }
        ASSERT_EQ(pairA.block->GetCurrentFrame(), refA.block->GetCurrentFrame());
        ASSERT_EQ(pairB.block->GetCurrentFrame(), refB.block->GetCurrentFrame());
    }
}
