#include "engine/blocks/TableOscillator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using vx::dsp::TableOscillator;

namespace
{

constexpr const char* kFail = "Oscil: Memory allocation failed!";

TableOscillator SineOscillator(int32_t outputs)
{
    TableOscillator osc;
    osc.Create(outputs, kFail);
    osc.SetSineTable(kFail);
    return osc;
}

} // namespace

TEST(TableOscillator, SineTableAndDefaults)
{
    TableOscillator osc = SineOscillator(2);
    ASSERT_EQ(osc.GetTableLength(), 1024);
    EXPECT_EQ(osc.GetTable()[0], 0.0);
    EXPECT_EQ(osc.GetTable()[256], std::sin(6.283185307179586 * 256 / 1024));
    // Amplitude 1, offset 0, phase 0: (0 * 0.5 + 0.5) * 1 + 0.
    EXPECT_EQ(osc.Output(0), 0.5);
    EXPECT_EQ(osc.Output(1), 0.5);
}

TEST(TableOscillator, StartPhaseQuarterStartsAtTheMaximum)
{
    for (double start : {0.25, -0.75, 1.25, 7.25, -100.75, 1e6 + 0.25})
    {
        TableOscillator osc = SineOscillator(1);
        osc.SetAmplitude(0, 2.0);
        osc.SetOffset(0, 0.5);
        osc.SetStartPhase(0, start);
        osc.InitPhases();
        EXPECT_EQ(osc.GetPhase(0), 256.0) << start;
        EXPECT_EQ(osc.Output(0), 2.0 + 0.5) << start;
    }
}

TEST(TableOscillator, FoldingIsTheSameWithLoopOrFmod)
{
    // Beyond the loop's range fmod is used; both are exact, so the result equals a plain loop.
    for (double p : {63.3, 64.7, 65.1, -63.9, -64.1, -65.3, 1000.123, -1000.123, 12345.678})
    {
        double loop = p;
        while (loop < 0.0)
            loop += 1.0;
        while (loop >= 1.0)
            loop -= 1.0;
        EXPECT_EQ(TableOscillator::FoldCycles(p), loop) << p;
    }
    EXPECT_EQ(TableOscillator::FoldCycles(std::nan("")), 0.0);
    EXPECT_EQ(TableOscillator::FoldCycles(std::numeric_limits<double>::infinity()), 0.0);
    const double far = TableOscillator::FoldCycles(-1e300);
    EXPECT_TRUE(far >= 0.0 && far < 1.0);
}

TEST(TableOscillator, LowFrequencyModulatorStaysBetweenItsBounds)
{
    // The 44.1 kHz delay modulator: a small negative amplitude around an offset of about 0.1 s.
    const double ampl = -0.001179138321995465;
    const double offset = 0.10079365079365078;
    TableOscillator osc = SineOscillator(2);
    for (int i = 0; i < 2; ++i)
    {
        osc.SetAmplitude(i, ampl);
        osc.SetOffset(i, offset);
    }
    osc.SetSampleRate(44100.0);
    osc.SetFrequency(0.33645637904557685);
    EXPECT_EQ(osc.Output(0), offset + ampl * 0.5);
    double lo = 1.0, hi = 0.0;
    for (int f = 0; f < 140000; ++f)
    {
        const double y = osc.Output(0);
        lo = std::min(lo, y);
        hi = std::max(hi, y);
        osc.Advance();
    }
    EXPECT_GE(lo, offset - std::fabs(ampl) - 1e-15);
    EXPECT_LE(hi, offset + 1e-15);
    EXPECT_NEAR(lo, offset - std::fabs(ampl), 1e-9);
    EXPECT_NEAR(hi, offset, 1e-9);
}

TEST(TableOscillator, WavetableInterpolatesAndWraps)
{
    TableOscillator osc;
    osc.Create(1, kFail);
    const double table[] = {1.0, -1.0};
    osc.SetTable(table, 2, kFail);
    osc.SetSampleRate(48000.0);
    osc.SetFrequency(12000.0); // 2 / 48000 positions per hertz: increment 0.5
    ASSERT_EQ(osc.GetIncrement(), 0.5);
    // Triangle between the two points: w = 1, 0, -1, 0, 1, ... -> output 1, 0.5, 0, 0.5, 1.
    const double expected[] = {1.0, 0.5, 0.0, 0.5, 1.0, 0.5};
    for (double e : expected)
    {
        EXPECT_EQ(osc.Output(0), e);
        osc.Advance();
    }
}

TEST(TableOscillator, PhasesWrapAtAndAboveTheSampleRate)
{
    TableOscillator osc = SineOscillator(1);
    // At the rate, three times the rate and far above it the phase stays inside the table.
    for (double freq : {44100.0, 3 * 44100.0 + 11025.0, 1e12})
    {
        osc.SetFrequencyInput(0.0);
        osc.InitPhases();
        osc.SetSampleRate(44100.0);
        osc.SetFrequency(freq);
        for (int f = 0; f < 100; ++f)
        {
            osc.Advance();
            ASSERT_GE(osc.GetPhase(0), 0.0);
            ASSERT_LT(osc.GetPhase(0), 1024.0) << freq;
        }
    }
    // 3.25 times the rate moves a quarter cycle per frame (a rate of 1024 Hz keeps it exact).
    osc.InitPhases();
    osc.SetSampleRate(1024.0);
    osc.SetFrequency(3.25 * 1024.0);
    osc.Advance();
    EXPECT_EQ(osc.GetPhase(0), 256.0);
    // A non-finite frequency input stops the phase instead of poisoning it.
    osc.SetFrequencyInput(std::numeric_limits<double>::infinity());
    osc.Advance();
    EXPECT_EQ(osc.GetPhase(0), 256.0);
    osc.SetFrequencyInput(-256.0); // magnitude used
    EXPECT_EQ(osc.GetIncrement(), 256.0);
}
