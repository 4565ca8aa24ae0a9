#include "engine/blocks/TableOscillator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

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

namespace
{

struct RenderCase
{
    const char* name;
    int32_t tableLength; // 0: the sine table
    double sampleRate, freqHz;
    double startA, startB; // start phases of the two outputs, in cycles
};

// Slow modulators that stay between two table points over a chunk, or cross the wrap; increments
// far below, just below and at half the table length, above it, and beyond the length
// itself; start phases just below a whole cycle; short tables whose last point interpolates back to
// the first.
const RenderCase kRenderCases[] = {
    {"slow sine", 0, 44100.0, 0.33645637904557685, 0.0, 0.25},
    {"slow sine across the wrap", 0, 44100.0, 0.33645637904557685, 0.99999, 0.999995},
    {"just below half", 0, 44100.0, 22050.0 - 1e-9, 0.999999999999, 0.5},
    {"half the table", 0, 1024.0, 512.0, 0.1, 0.9},
    {"above half", 0, 44100.0, 30000.0, 0.0, 0.75},
    {"beyond the rate", 0, 44100.0, 3 * 44100.0 + 7.5, 0.3, 0.6},
    {"two points", 2, 48000.0, 12000.0, 0.0, 0.5},
    {"three points", 3, 48000.0, 1234.5, 0.2, 0.7},
};

TableOscillator CaseOscillator(const RenderCase& c, double amplitudeB, double offsetB)
{
    TableOscillator osc;
    osc.Create(2, kFail);
    if (c.tableLength == 0)
        osc.SetSineTable(kFail);
    else
    {
        std::vector<double> table(static_cast<std::size_t>(c.tableLength));
        for (int32_t i = 0; i < c.tableLength; ++i)
            table[static_cast<std::size_t>(i)] = std::cos(1.3 * i) * (i % 2 ? -1.0 : 1.0);
        osc.SetTable(table.data(), c.tableLength, kFail);
    }
    osc.SetAmplitude(0, -0.001179138321995465);
    osc.SetOffset(0, 0.10079365079365078);
    osc.SetAmplitude(1, amplitudeB);
    osc.SetOffset(1, offsetB);
    osc.SetStartPhase(0, c.startA);
    osc.SetStartPhase(1, c.startB);
    osc.InitPhases();
    osc.SetSampleRate(c.sampleRate);
    osc.SetFrequency(c.freqHz);
    return osc;
}

// Output and Advance frame by frame, the reference for the chunk forms.
std::vector<double> FrameByFrame(TableOscillator& osc, int32_t frames)
{
    std::vector<double> out;
    for (int32_t f = 0; f < frames; ++f)
    {
        out.push_back(osc.Output(0));
        out.push_back(osc.Output(1));
        osc.Advance();
    }
    return out;
}

} // namespace

TEST(TableOscillator, RenderIsFrameByFrameBitForBit)
{
    // Chunks of 1, an odd count, a whole run and more than one run of the kernel.
    for (const RenderCase& c : kRenderCases)
        for (int32_t frames : {1, 7, 32, 77})
        {
            TableOscillator ref = CaseOscillator(c, 2.0, -1.0);
            TableOscillator osc = CaseOscillator(c, 2.0, -1.0);
            for (int chunk = 0; chunk < 5; ++chunk)
            {
                const std::vector<double> want = FrameByFrame(ref, frames);
                std::vector<double> got(want.size());
                osc.Render(got.data(), frames);
                ASSERT_EQ(got, want) << c.name << ", " << frames << " frames, chunk " << chunk;
                ASSERT_EQ(osc.GetPhase(0), ref.GetPhase(0)) << c.name;
                ASSERT_EQ(osc.GetPhase(1), ref.GetPhase(1)) << c.name;
            }
        }
}

namespace
{

using PairRender = void (*)(TableOscillator&, double*, TableOscillator&, double*, int32_t);

void RenderTwoLanes(TableOscillator& a, double* outA, TableOscillator& b, double* outB, int32_t frames)
{
    TableOscillator::RenderPair<2>(a, outA, b, outB, frames);
}

// Built for AVX2, as the graphs' AVX2 schedule builds the four-lane kernel.
__attribute__((target("avx2"), flatten)) void
RenderFourLanes(TableOscillator& a, double* outA, TableOscillator& b, double* outB, int32_t frames)
{
    TableOscillator::RenderPair<4>(a, outA, b, outB, frames);
}

void ExpectPairIsTwoRenders(PairRender renderPair)
{
    // Every case beside every other: different increments, table lengths and wrap forms in the
    // two oscillators; whole, odd and longer-than-a-run chunks.
    for (const RenderCase& a : kRenderCases)
        for (const RenderCase& b : kRenderCases)
        {
            TableOscillator refA = CaseOscillator(a, 2.0, -1.0), refB = CaseOscillator(b, 0.5, 0.25);
            TableOscillator oscA = CaseOscillator(a, 2.0, -1.0), oscB = CaseOscillator(b, 0.5, 0.25);
            for (int32_t frames : {32, 5, 70, 1, 16})
            {
                const std::vector<double> wantA = FrameByFrame(refA, frames);
                const std::vector<double> wantB = FrameByFrame(refB, frames);
                std::vector<double> gotA(wantA.size()), gotB(wantB.size());
                renderPair(oscA, gotA.data(), oscB, gotB.data(), frames);
                ASSERT_EQ(gotA, wantA) << a.name << " beside " << b.name << ", " << frames;
                ASSERT_EQ(gotB, wantB) << b.name << " beside " << a.name << ", " << frames;
            }
            for (int32_t i = 0; i < 2; ++i)
            {
                EXPECT_EQ(oscA.GetPhase(i), refA.GetPhase(i));
                EXPECT_EQ(oscB.GetPhase(i), refB.GetPhase(i));
            }
        }
}

} // namespace

TEST(TableOscillator, RenderPairIsTwoRendersBitForBit)
{
    ExpectPairIsTwoRenders(RenderTwoLanes);
}

TEST(TableOscillator, FourLaneRenderPairIsTwoRendersBitForBit)
{
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "no AVX2 on this processor";
    ExpectPairIsTwoRenders(RenderFourLanes);
}
