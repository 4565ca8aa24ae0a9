#include "engine/blocks/FirConverters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

using vx::dsp::DecimatorMode;
using vx::dsp::FirDecimator;
using vx::dsp::FirInterpolator;

namespace
{

constexpr const char* kFail = "FIR: Memory allocation failed!";
// What an output buffer holds where a chunk kernel writes nothing.
constexpr double kUntouched = 1e300;

// One channel through a decimator, holding the last output on frames without one (as the block's
// output channel does); NaN before the first output.
std::vector<double> Decimate(FirDecimator& fir, const std::vector<double>& x)
{
    std::vector<double> y;
    double held = std::nan("");
    for (double v : x)
    {
        fir.Write(0, v);
        if (fir.OutputDue())
            held = fir.Compute(0);
        fir.Advance();
        y.push_back(held);
    }
    return y;
}

std::vector<double> Interpolate(FirInterpolator& fir, const std::vector<double>& x)
{
    std::vector<double> y;
    std::size_t n = 0;
    for (std::size_t frame = 0; frame < x.size() * static_cast<std::size_t>(fir.GetRate()); ++frame)
    {
        if (fir.TakesInput())
        {
            fir.StartInput();
            fir.Write(0, x[n++]);
        }
        y.push_back(fir.Compute(0));
        fir.Advance();
    }
    return y;
}

FirDecimator MakeDecimator(std::vector<double> taps, int32_t rate, double startPhase)
{
    FirDecimator fir(1);
    fir.SetCoefficients(taps.data(), static_cast<int32_t>(taps.size()), kFail);
    fir.SetRate(rate);
    fir.Reset(startPhase);
    return fir;
}

FirInterpolator MakeInterpolator(std::vector<double> taps, int32_t rate)
{
    FirInterpolator fir(1);
    fir.SetCoefficients(taps.data(), static_cast<int32_t>(taps.size()), kFail);
    fir.SetRate(rate, kFail);
    fir.Reset();
    return fir;
}

const std::vector<double> kRamp{1, 2, 3, 4, 5, 6, 7, 8};

} // namespace

TEST(FirConverters, RateOneWithUnitTapPassesThrough)
{
    FirDecimator down = MakeDecimator({1.0}, 1, 0.0);
    EXPECT_EQ(Decimate(down, kRamp), kRamp);
    FirInterpolator up = MakeInterpolator({1.0}, 1);
    EXPECT_EQ(Interpolate(up, kRamp), kRamp);
}

TEST(FirConverters, DecimatorStartPhaseChoosesTheOutputFrames)
{
    // Rate 2, taps (0.5, 0.5): 0.5 x[n] + 0.5 x[n-1] on frames 0, 2, 4, ... held over the next.
    FirDecimator even = MakeDecimator({0.5, 0.5}, 2, 0.0);
    EXPECT_EQ(Decimate(even, kRamp), (std::vector<double>{0.5, 0.5, 2.5, 2.5, 4.5, 4.5, 6.5, 6.5}));
    FirDecimator odd = MakeDecimator({0.5, 0.5}, 2, 1.0);
    const auto y = Decimate(odd, kRamp);
    EXPECT_TRUE(std::isnan(y[0]));
    EXPECT_EQ(std::vector<double>(y.begin() + 1, y.end()),
              (std::vector<double>{1.5, 1.5, 3.5, 3.5, 5.5, 5.5, 7.5}));
    // Start phases congruent modulo the rate give the same frames, whatever their sign or size.
    for (double start : {3.0, -1.0, 5.9, -7.2})
    {
        FirDecimator other = MakeDecimator({0.5, 0.5}, 2, start);
        const auto z = Decimate(other, kRamp);
        EXPECT_EQ(std::vector<double>(z.begin() + 1, z.end()), std::vector<double>(y.begin() + 1, y.end()))
            << start;
    }
    // Non-finite or absurd start phases are safe and count as some phase.
    for (double start : {std::nan(""), std::numeric_limits<double>::infinity(), 1e300, -1e300})
    {
        FirDecimator other = MakeDecimator({0.5, 0.5}, 3, start);
        EXPECT_GE(other.GetPhase(), -2);
        EXPECT_LE(other.GetPhase(), 2);
    }
}

TEST(FirConverters, DecimatorMaxModeTakesTheLargestWeightedSample)
{
    FirDecimator fir = MakeDecimator({1.0, 1.0}, 1, 0.0);
    fir.SetMode(DecimatorMode::Max);
    EXPECT_EQ(Decimate(fir, {-3, 2, 1, -5, -4}), (std::vector<double>{0, 2, 2, 1, -4}));
    FirDecimator floor = MakeDecimator({1.0}, 1, 0.0);
    floor.SetMode(DecimatorMode::Max);
    EXPECT_EQ(Decimate(floor, {-1e12}), (std::vector<double>{-1e10}));
}

TEST(FirConverters, DecimatorResetClearsTheHistory)
{
    FirDecimator fir = MakeDecimator({0.5, 0.5}, 1, 0.0);
    Decimate(fir, {8.0, 8.0});
    fir.Reset(0.0);
    EXPECT_EQ(Decimate(fir, {2.0}), (std::vector<double>{1.0}));
}

TEST(FirConverters, DecimatorNewLengthMakesNewHistory)
{
    FirDecimator fir = MakeDecimator({0.5, 0.5}, 1, 0.0);
    Decimate(fir, {8.0, 8.0});
    const double same[] = {1.0, 1.0};
    fir.SetCoefficients(same, 2, kFail); // same length keeps the history
    EXPECT_EQ(Decimate(fir, {0.0}), (std::vector<double>{8.0}));
    const double three[] = {1.0, 1.0, 1.0};
    fir.SetCoefficients(three, 3, kFail);
    EXPECT_EQ(fir.GetTaps(), 3);
    EXPECT_EQ(Decimate(fir, {1.0}), (std::vector<double>{1.0}));
}

TEST(FirConverters, InterpolatorPhases)
{
    FirInterpolator hold = MakeInterpolator({1, 1}, 2);
    EXPECT_EQ(Interpolate(hold, {1, 2, 3}), (std::vector<double>{1, 1, 2, 2, 3, 3}));
    // (1, 0.5, 0.25, 0): even frames x[n] + 0.25 x[n-1], odd frames 0.5 x[n].
    FirInterpolator poly = MakeInterpolator({1, 0.5, 0.25, 0}, 2);
    EXPECT_EQ(Interpolate(poly, {4, 8}), (std::vector<double>{4, 2, 9, 4}));
}

TEST(FirConverters, InterpolatorPadsTapsWhenTheRateDoesNotDivideThem)
{
    // Three taps at rate 2: phase 1 reads h[1] and h[3], which counts as zero.
    FirInterpolator fir = MakeInterpolator({1, 0.5, 0.25}, 2);
    EXPECT_EQ(fir.GetTapsPerPhase(), 2);
    EXPECT_EQ(Interpolate(fir, {4, 8}), (std::vector<double>{4, 2, 9, 4}));
    // A rate above the tap count: one tap per phase, the missing phases silent.
    FirInterpolator wide = MakeInterpolator({1, 0.5}, 4);
    EXPECT_EQ(wide.GetTapsPerPhase(), 1);
    EXPECT_EQ(Interpolate(wide, {2}), (std::vector<double>{2, 1, 0, 0}));
}

TEST(FirConverters, InterpolatorRateChangeRestartsPhaseAndHistory)
{
    FirInterpolator fir = MakeInterpolator({1, 1, 1, 1}, 4);
    fir.StartInput();
    fir.Write(0, 5.0);
    fir.Advance();
    fir.Advance();
    fir.Advance(); // phase 3 of 4
    fir.SetRate(2, kFail);
    EXPECT_EQ(fir.GetPhase(), 0);
    EXPECT_EQ(fir.GetTapsPerPhase(), 2);
    EXPECT_EQ(Interpolate(fir, {1}), (std::vector<double>{1, 1}));
    // New taps rebuild the history too.
    const double taps[] = {2, 2};
    fir.SetCoefficients(taps, 2, kFail);
    EXPECT_EQ(fir.GetTapsPerPhase(), 1);
    EXPECT_EQ(Interpolate(fir, {3}), (std::vector<double>{6, 6}));
}

TEST(FirConverters, InterpolatorResetClearsHistory)
{
    FirInterpolator fir = MakeInterpolator({1, 0, 1, 0}, 2);
    Interpolate(fir, {7});
    fir.Reset();
    EXPECT_EQ(Interpolate(fir, {1}), (std::vector<double>{1, 0}));
}

namespace
{

// Two channels of input, frame k channel c at x[2k + c], zero before frame 0.
double At(const std::vector<double>& x, long k, int c)
{
    return k < 0 ? 0.0 : x[static_cast<std::size_t>(2 * k + c)];
}

std::vector<double> TwoChannelNoise(std::size_t frames, unsigned seed)
{
    std::vector<double> x(2 * frames);
    uint32_t s = seed;
    for (double& v : x)
    {
        s = s * 1664525u + 1013904223u;
        v = static_cast<double>(s >> 8) / 8388608.0 - 1.0;
    }
    return x;
}

// The two-channel chunk kernels at the baseline build's width, and at the AVX2 build's, built for
// AVX2 as the graphs' AVX2 schedule builds them. The decimator's chunk is chosen as the block
// chooses it: the pass of a one-tap, rate-1 filter, or the windows.
struct ChunkKernels
{
    int32_t (*down)(FirDecimator&, const vx::dsp::PairInput&, int32_t, double*);
    void (*up)(FirInterpolator&, const vx::dsp::PairInput&, int32_t, double*);
};

template <int Lanes>
int32_t RunDown(FirDecimator& fir, const vx::dsp::PairInput& in, int32_t frames, double* out)
{
    if (!fir.PassesEveryFrame())
        return fir.RunPairChunk<Lanes>(in, frames, out);
    fir.RunPassChunk<Lanes>(in, frames, out);
    return frames;
}
template <int Lanes>
void RunUp(FirInterpolator& fir, const vx::dsp::PairInput& in, int32_t frames, double* out)
{
    fir.RunPairChunk<Lanes>(in, frames, out);
}
__attribute__((target("avx2"), flatten)) int32_t RunDownAvx2(FirDecimator& fir, const vx::dsp::PairInput& in,
                                                             int32_t frames, double* out)
{
    return RunDown<4>(fir, in, frames, out);
}
__attribute__((target("avx2"), flatten)) void RunUpAvx2(FirInterpolator& fir, const vx::dsp::PairInput& in,
                                                        int32_t frames, double* out)
{
    fir.RunPairChunk<4>(in, frames, out);
}

void ExpectPlainConvolution(ChunkKernels kernels);

} // namespace

// The converters' histories against the plain convolution over the whole input since the stream
// start, bit for bit: the frame-by-frame operations and the chunk kernels, at the chunk sizes the
// graphs use and the largest the kernels take, with histories shorter than a chunk, as long as
// the graphs' resampling filters, and longer; the decimator's chunk kernel writes its due frames
// only, its taps change once on the history kept, and a Reset in the middle starts over from
// silence.
TEST(FirConverters, HistoriesAreThePlainConvolutionBitForBit)
{
    ExpectPlainConvolution({RunDown<2>, RunUp<2>});
}

TEST(FirConverters, FourLaneChunkKernelsAreThePlainConvolutionBitForBit)
{
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "no AVX2 on this processor";
    ExpectPlainConvolution({RunDownAvx2, RunUpAvx2});
}

namespace
{

void ExpectPlainConvolution(ChunkKernels kernels)
{
    constexpr int kFrames = 520, kRetapAt = 150, kResetAt = 300;
    for (int32_t n : {1, 2, 3, 5, 46, 56, 150})
        for (int32_t rate : {1, 2, 3})
            for (int chunk : {1, 7, 16, 32, 64})
            {
                SCOPED_TRACE(testing::Message() << n << " taps, rate " << rate << ", chunks of " << chunk);
                const std::vector<double> h = [&]
                {
                    std::vector<double> t = TwoChannelNoise(static_cast<std::size_t>(n), 7u + n);
                    t.resize(static_cast<std::size_t>(n));
                    return t;
                }();
                const std::vector<double> x = TwoChannelNoise(kFrames, 11u * n + rate);
                std::vector<double> planar[2];
                for (std::size_t k = 0; k < x.size(); ++k)
                    planar[k % 2].push_back(x[k]);
                // New taps of the same length in the middle of the stream, on the history so far.
                const std::vector<double> retapped = [&]
                {
                    std::vector<double> t = TwoChannelNoise(static_cast<std::size_t>(n), 5u + n);
                    t.resize(static_cast<std::size_t>(n));
                    return t;
                }();

                // Frames first .. first + frames - 1 of x, one per frame, taken by turns from a
                // two-channel block's outputs, from two one-channel blocks and through per-frame
                // pointers.
                const auto inputFrom =
                    [&](long first, int frames, int turn, std::vector<const double*>& pointers)
                {
                    vx::dsp::PairInput in;
                    switch (turn % 3)
                    {
                    case 0:
                        in.base[0] = x.data() + 2 * first;
                        in.base[1] = x.data() + 2 * first + 1;
                        in.stride[0] = in.stride[1] = 2;
                        break;
                    case 1:
                        in.base[0] = planar[0].data() + first;
                        in.base[1] = planar[1].data() + first;
                        in.stride[0] = in.stride[1] = 1;
                        break;
                    default:
                        for (int f = 0; f < 2 * frames; ++f)
                            pointers.push_back(x.data() + 2 * first + f);
                        in.pointers = pointers.data();
                    }
                    return in;
                };

                // Start phases above the rate leave a negative phase to count up from.
                for (auto [mode, startPhase] :
                     {std::pair{DecimatorMode::Normal, 1.0}, std::pair{DecimatorMode::Max, 1.0},
                      std::pair{DecimatorMode::Normal, 5.0}})
                {
                    std::vector<double> taps = h;
                    FirDecimator fir(2);
                    fir.SetCoefficients(taps.data(), n, kFail);
                    fir.SetRate(rate);
                    fir.SetMode(mode);
                    fir.Reset(startPhase);
                    int32_t phase = fir.GetPhase();
                    long since = 0; // frames since the stream start
                    for (int f0 = 0; f0 < kFrames; f0 += chunk)
                    {
                        if (f0 >= kResetAt && f0 - chunk < kResetAt)
                        {
                            fir.Reset(startPhase);
                            phase = fir.GetPhase();
                            since = 0;
                        }
                        if (f0 >= kRetapAt && f0 - chunk < kRetapAt)
                        {
                            taps = retapped;
                            fir.SetCoefficients(taps.data(), n, kFail);
                        }
                        const int frames = std::min(chunk, kFrames - f0);
                        const long first = f0 - since; // input frame of the stream start
                        // The reference: each due frame's window over the input since the start.
                        std::vector<double> want;
                        for (int f = 0; f < frames; ++f, ++since)
                        {
                            if (phase == 0)
                                for (int c = 0; c < 2; ++c)
                                {
                                    double y = mode == DecimatorMode::Normal ? 0.0 : -1e10;
                                    for (int32_t j = 0; j < n; ++j)
                                    {
                                        const long k = f0 + f - j;
                                        const double v = taps[static_cast<std::size_t>(j)] *
                                                         (k < first ? 0.0 : At(x, k, c));
                                        y = mode == DecimatorMode::Normal ? y + v : (y > v ? y : v);
                                    }
                                    want.push_back(y);
                                }
                            phase = phase + 1 >= rate ? 0 : phase + 1;
                        }
                        std::vector<double> got;
                        if (fir.CanRunPairChunk(frames) && chunk > 1)
                        {
                            std::vector<const double*> pointers;
                            const vx::dsp::PairInput in = inputFrom(f0, frames, f0 / chunk, pointers);
                            // Frames that are not due stay as they were.
                            std::vector<double> out(2 * static_cast<std::size_t>(frames), kUntouched);
                            const int32_t firstDue = fir.FramesToNextOutput();
                            const int32_t count = kernels.down(fir, in, frames, out.data());
                            for (int f = 0; f < frames; ++f)
                                if (f >= firstDue && (f - firstDue) % rate == 0)
                                {
                                    got.push_back(out[2 * static_cast<std::size_t>(f)]);
                                    got.push_back(out[2 * static_cast<std::size_t>(f) + 1]);
                                }
                                else
                                {
                                    ASSERT_EQ(out[2 * static_cast<std::size_t>(f)], kUntouched)
                                        << "frame " << f0 + f;
                                    ASSERT_EQ(out[2 * static_cast<std::size_t>(f) + 1], kUntouched)
                                        << "frame " << f0 + f;
                                }
                            ASSERT_EQ(2 * static_cast<std::size_t>(count), got.size());
                        }
                        else
                            for (int f = 0; f < frames; ++f)
                            {
                                fir.Write(0, At(x, f0 + f, 0));
                                fir.Write(1, At(x, f0 + f, 1));
                                if (fir.OutputDue())
                                {
                                    got.push_back(fir.Compute(0));
                                    got.push_back(fir.Compute(1));
                                }
                                fir.Advance();
                            }
                        ASSERT_EQ(got, want) << "decimator, mode " << static_cast<int>(mode)
                                             << ", start phase " << startPhase << ", frame " << f0;
                    }
                }

                FirInterpolator up(2);
                up.SetCoefficients(h.data(), n, kFail);
                up.SetRate(rate, kFail);
                up.Reset();
                const int32_t m = up.GetTapsPerPhase();
                long taken = 0; // inputs taken since the stream start
                long startInput = 0;
                int32_t phase = 0;
                for (int o0 = 0; o0 < kFrames; o0 += chunk)
                {
                    if (o0 >= kResetAt && o0 - chunk < kResetAt)
                    {
                        up.Reset();
                        startInput += taken;
                        taken = 0;
                        phase = 0;
                    }
                    const int frames = std::min(chunk, kFrames - o0);
                    const long firstInput = startInput + taken; // the input this chunk reads first
                    std::vector<double> want;
                    for (int f = 0; f < frames; ++f)
                    {
                        if (phase == 0)
                            ++taken;
                        const long newest = startInput + taken - 1;
                        for (int c = 0; c < 2; ++c)
                        {
                            double y = 0.0;
                            for (int32_t t = 0; t < m; ++t)
                            {
                                const std::size_t k = static_cast<std::size_t>(phase + t * rate);
                                const double tap = k < h.size() ? h[k] : 0.0;
                                const long i = newest - t;
                                y = y + tap * (i < startInput ? 0.0 : At(x, i, c));
                            }
                            want.push_back(y);
                        }
                        phase = phase + 1 >= rate ? 0 : phase + 1;
                    }
                    std::vector<double> got(2 * static_cast<std::size_t>(frames));
                    if (up.CanRunPairChunk(frames) && chunk > 1 && rate == 1)
                    {
                        // One input a frame: the input forms the decimator's chunks take.
                        std::vector<const double*> pointers;
                        kernels.up(up, inputFrom(firstInput, frames, o0 / chunk, pointers), frames,
                                   got.data());
                    }
                    else if (up.CanRunPairChunk(frames) && chunk > 1)
                    {
                        // Output frame f reads the input of its phase-0 frame, as a block at
                        // R times its source's rate does: through the per-frame pointers.
                        std::vector<const double*> pointers(2 * static_cast<std::size_t>(frames));
                        long next = firstInput;
                        int32_t p = up.GetPhase();
                        for (int f = 0; f < frames; ++f)
                        {
                            const long i = p == 0 ? next++ : next - 1;
                            pointers[2 * f] = x.data() + 2 * (i < 0 ? 0 : i);
                            pointers[2 * f + 1] = pointers[2 * f] + 1;
                            p = p + 1 >= rate ? 0 : p + 1;
                        }
                        vx::dsp::PairInput in;
                        in.pointers = pointers.data();
                        kernels.up(up, in, frames, got.data());
                    }
                    else
                    {
                        long next = firstInput;
                        for (int f = 0; f < frames; ++f)
                        {
                            if (up.TakesInput())
                            {
                                up.StartInput();
                                up.Write(0, At(x, next, 0));
                                up.Write(1, At(x, next, 1));
                                ++next;
                            }
                            got[2 * f] = up.Compute(0);
                            got[2 * f + 1] = up.Compute(1);
                            up.Advance();
                        }
                    }
                    ASSERT_EQ(got, want) << "interpolator, frame " << o0;
                }
            }
}

} // namespace

// A one-tap converter at rate 1 passes its chunks through without keeping their inputs, its tap
// reading only the frame just taken. A longer filter set while streaming then reads silence before
// its first frame: neither those chunks' inputs nor what the history held from a lap of the ring
// frame by frame before them.
TEST(FirConverters, LongerFilterAfterOneTapChunksStartsFromSilence)
{
    const double one[] = {0.5}, three[] = {1.0, 1.0, 1.0};
    const std::vector<double> twos(2 * 8, 2.0), ones(2 * 4, 1.0);
    const std::vector<double> want{1, 1, 2, 2, 3, 3, 3, 3};
    const auto interleaved = [](const std::vector<double>& x)
    {
        vx::dsp::PairInput in;
        in.base[0] = x.data();
        in.base[1] = x.data() + 1;
        in.stride[0] = in.stride[1] = 2;
        return in;
    };
    std::vector<ChunkKernels> kernelSets{{RunDown<2>, RunUp<2>}};
    if (__builtin_cpu_supports("avx2"))
        kernelSets.push_back({RunDownAvx2, RunUpAvx2});
    for (const ChunkKernels& kernels : kernelSets)
    {
        std::vector<double> out(16);
        FirDecimator down(2);
        down.SetCoefficients(one, 1, kFail);
        down.SetRate(1);
        down.Reset(0.0);
        for (int f = 0; f < 2 * vx::dsp::kRingSpare; ++f)
        {
            down.Write(0, 8.0);
            down.Write(1, 8.0);
            down.Advance();
        }
        EXPECT_EQ(kernels.down(down, interleaved(twos), 8, out.data()), 8);
        EXPECT_EQ(out, std::vector<double>(16, 1.0));
        down.SetCoefficients(three, 3, kFail);
        EXPECT_EQ(kernels.down(down, interleaved(ones), 4, out.data()), 4);
        EXPECT_EQ(std::vector<double>(out.begin(), out.begin() + 8), want) << "decimator";

        FirInterpolator up(2);
        up.SetCoefficients(one, 1, kFail);
        up.SetRate(1, kFail);
        up.Reset();
        for (int f = 0; f < 2 * vx::dsp::kRingSpare; ++f)
        {
            up.StartInput();
            up.Write(0, 8.0);
            up.Write(1, 8.0);
            up.Advance();
        }
        kernels.up(up, interleaved(twos), 8, out.data());
        EXPECT_EQ(out, std::vector<double>(16, 1.0));
        up.SetCoefficients(three, 3, kFail);
        kernels.up(up, interleaved(ones), 4, out.data());
        EXPECT_EQ(std::vector<double>(out.begin(), out.begin() + 8), want) << "interpolator";
    }
}
