// The reverb end to end through the algorithm manager at the four rates, each graph
// started from its mode table: latency and the dry path, the first early reflection and
// the one-chunk lag of the left wet output, reproducibility, the resamplers' response at
// 88.2 and 96 kHz, and the refusal of out-of-range inputs. The robustness sweeps over the
// reverb types are ModeTableDecayRobustnessTest and ModeTableRandomRobustnessTest.

#include "ModeTableReverbHarness.h"
#include "reverb/graphs/ModeTableEncoding.h"
#include "reverb/graphs/ModeTableResamplerTaps.h"
#include "tools/firdesign/FirResponse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <functional>
#include <limits>
#include <numbers>
#include <span>

namespace
{

using namespace zvb::modes::testing;
using zvb::modes::testing::Input;
using zvb::modes::testing::kInputs;

constexpr int kLatencyFrames = 64;
constexpr double kDryWeight = -0.9952681058964855; // OUT_SUM_L/_R "Matrix" element 3 of the tables

int FirstAbove(const std::vector<float>& x, double threshold, std::size_t from = 0)
{
    for (std::size_t i = from; i < x.size(); ++i)
        if (std::abs(x[i]) > threshold)
            return static_cast<int>(i);
    return -1;
}

class ReverbAtRate : public ::testing::TestWithParam<double>
{
};

TEST_P(ReverbAtRate, RunsFromItsModeAndStaysFinite)
{
    Reverb reverb(GetParam());
    const Stereo out = reverb.Run(Impulse(static_cast<std::size_t>(GetParam())),
                                  Impulse(static_cast<std::size_t>(GetParam())));
    double energy = 0.0;
    for (std::size_t i = 0; i < out.left.size(); ++i)
    {
        ASSERT_TRUE(std::isfinite(out.left[i]) && std::isfinite(out.right[i])) << i;
        energy +=
            static_cast<double>(out.left[i]) * out.left[i] + static_cast<double>(out.right[i]) * out.right[i];
    }
    EXPECT_GT(energy, 0.1);
    // The multitap delay sizes of the mode hold at the core rate.
    const double core = GetParam() < 80000.0 ? GetParam() : GetParam() / 2.0;
    EXPECT_DOUBLE_EQ(reverb.Parameter("FEED_DELAY_L", "MaxDelayTime") * core, 32767.0);
}

TEST_P(ReverbAtRate, TheCoefficientBlockSendsWhatTheTableHolds)
{
    // The records the coefficient block replaces were generated from its module: once the
    // sample rate is set, every receiving parameter holds exactly the table's value.
    Reverb reverb(GetParam());
    const int mode = static_cast<int>(
        std::find(zvb::modes::kModeHostRatesHz.begin(), zvb::modes::kModeHostRatesHz.end(), GetParam()) -
        zvb::modes::kModeHostRatesHz.begin());
    int checked = 0;
    for (std::size_t i = 0; i < zvb::modes::kRecords.size(); ++i)
    {
        const auto& r = zvb::modes::kRecords[i];
        const zvb::modes::Value& expected = zvb::modes::encoding::ValueOf(i, mode);
        if (expected.type != zvb::modes::Value::Type::Real)
            continue;
        const VXData* v = reverb.Manager()->GetParameter(r.block, r.parameter);
        ASSERT_NE(v, nullptr) << r.block << " " << r.parameter;
        ASSERT_EQ(v->GetElementCount(), expected.count) << r.block << " " << r.parameter;
        for (std::uint32_t e = 0; e < expected.count; ++e)
            EXPECT_EQ(v->GetRealAt(e), expected.Real(e)) << r.block << " " << r.parameter << "[" << e << "]";
        checked += r.values.fromCoefficients;
    }
    EXPECT_EQ(checked, 168);
    // 1023 samples at the core rate, as the tables store it.
    EXPECT_EQ(reverb.Parameter("DELAY1_L", "MaxDelayTime"), mode % 2 == 0 ? 0.02319727891156463 : 0.0213125);
}

TEST_P(ReverbAtRate, ApplyingTheModeTwiceEqualsApplyingItOnce)
{
    const auto input = Noise(16384, 5);
    Reverb once(GetParam());
    Reverb twice(GetParam(), {}, 2);
    const Stereo a = once.Run(input, input);
    const Stereo b = twice.Run(input, input);
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.right, b.right);
}

INSTANTIATE_TEST_SUITE_P(FourRates, ReverbAtRate, ::testing::Values(44100.0, 48000.0, 88200.0, 96000.0),
                         [](const auto& testInfo)
                         { return std::to_string(static_cast<int>(testInfo.param)); });

class ReverbAtBaseRate : public ::testing::TestWithParam<double>
{
};

TEST_P(ReverbAtBaseRate, WithTheWetPathOffOnlyTheDryPathRemains64SamplesLate)
{
    Reverb reverb(GetParam(), {{"killWet", 1.0}});
    const Stereo out = reverb.Run(Impulse(8192), Impulse(8192));
    for (const auto* channel : {&out.left, &out.right})
    {
        EXPECT_NEAR((*channel)[kLatencyFrames], kDryWeight, 1e-5);
        for (std::size_t i = 0; i < channel->size(); ++i)
        {
            if (i == kLatencyFrames)
                continue;
            ASSERT_LT(std::abs((*channel)[i]), 1e-5) << "sample " << i; // the injected noise floor
        }
    }
}

TEST_P(ReverbAtBaseRate, DryImpulseArrives64SamplesLateAlsoWithTheWetPath)
{
    Reverb reverb(GetParam());
    const Stereo out = reverb.Run(Impulse(4096), Impulse(4096));
    EXPECT_EQ(FirstAbove(out.left, 1e-3), kLatencyFrames);
    EXPECT_EQ(FirstAbove(out.right, 1e-3), kLatencyFrames);
    EXPECT_NEAR(out.left[kLatencyFrames], kDryWeight, 1e-5);
}

TEST_P(ReverbAtBaseRate, FirstEarlyReflectionAndTheLeftWetLag)
{
    Reverb reverb(GetParam(), {{"killDry", 1.0}});
    // The first reflection is the input chain's short feed-delay tap (it includes the
    // pre-delay), into the early sums.
    const double rate = GetParam();
    const int tapLeft =
        static_cast<int>(std::lround(reverb.Parameter("FEED_DELAY_VALUES_L", "Chan2") * rate));
    const int tapRight =
        static_cast<int>(std::lround(reverb.Parameter("FEED_DELAY_VALUES_R", "Chan2") * rate));
    const Stereo out = reverb.Run(Impulse(8192), Impulse(8192));
    EXPECT_EQ(FirstAbove(out.right, 1e-4), kLatencyFrames + tapRight);
    // "OUT_SUM_L" runs before "WET_GAIN", so the left wet signal leaves one chunk later.
    EXPECT_EQ(FirstAbove(out.left, 1e-4), kLatencyFrames + 32 + tapLeft);
}

TEST_P(ReverbAtBaseRate, TwoFreshRunsAreBitIdentical)
{
    const auto input = Noise(static_cast<std::size_t>(GetParam()), 11);
    Stereo runs[2];
    for (Stereo& run : runs)
    {
        Reverb reverb(GetParam(), {{"decay", 200.0}, {"revType", 5.0}});
        run = reverb.Run(input, input, 333);
    }
    ASSERT_EQ(runs[0].left.size(), runs[1].left.size());
    EXPECT_EQ(std::memcmp(runs[0].left.data(), runs[1].left.data(), runs[0].left.size() * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(runs[0].right.data(), runs[1].right.data(), runs[0].right.size() * sizeof(float)),
              0);
}

INSTANTIATE_TEST_SUITE_P(BaseRates, ReverbAtBaseRate, ::testing::Values(44100.0, 48000.0),
                         [](const auto& testInfo)
                         { return std::to_string(static_cast<int>(testInfo.param)); });

// Gain of the left output for a steady sine at freqHz (least-squares fit over the last half).
double SineGain(double rate, double freqHz)
{
    Reverb reverb(rate, {{"killWet", 1.0}});
    const std::size_t frames = static_cast<std::size_t>(rate / 4);
    std::vector<float> x(frames);
    for (std::size_t n = 0; n < frames; ++n)
        x[n] = static_cast<float>(0.5 *
                                  std::sin(2.0 * std::numbers::pi * freqHz * static_cast<double>(n) / rate));
    const Stereo out = reverb.Run(x, x);
    std::complex<double> fit = 0.0;
    for (std::size_t n = frames / 2; n < frames; ++n)
        fit += static_cast<double>(out.left[n]) *
               std::polar(1.0, -2.0 * std::numbers::pi * freqHz * static_cast<double>(n) / rate);
    return 2.0 * std::abs(fit) / static_cast<double>(frames - frames / 2) / 0.5;
}

struct HighRateCase
{
    double rate;
    std::span<const double> taps;
};

class ReverbAtHighRate : public ::testing::TestWithParam<HighRateCase>
{
};

TEST_P(ReverbAtHighRate, DryResponseFollowsTheResamplerTaps)
{
    // Decimation then interpolation by the same taps h: the baseband gain of the pair is
    // |H(f)|^2 / 2, times the dry weight.
    const double rate = GetParam().rate;
    const std::span<const double> taps = GetParam().taps; // not bindings: clang 14 cannot capture those
    auto predicted = [&](double f)
    { return std::abs(kDryWeight) * std::norm(zvb::fir::Response(taps, f, rate)) / 2.0; };
    for (double f : {100.0, 1000.0, 5000.0, 10000.0, 15000.0})
    {
        const double measuredDb = 20.0 * std::log10(SineGain(rate, f));
        EXPECT_NEAR(measuredDb, 20.0 * std::log10(predicted(f)), 0.05) << f << " Hz";
    }
    // The pair's -3 dB point, from the taps.
    double minus3 = 0.0;
    for (double f = 10000.0; f < rate / 4.0; f += 1.0)
        if (20.0 * std::log10(predicted(f) / predicted(0.0)) < -3.0)
        {
            minus3 = f;
            break;
        }
    ASSERT_GT(minus3, 15000.0);
    EXPECT_NEAR(20.0 * std::log10(SineGain(rate, minus3) / SineGain(rate, 100.0)), -3.0, 0.1)
        << minus3 << " Hz";
}

INSTANTIATE_TEST_SUITE_P(HighRates, ReverbAtHighRate,
                         ::testing::Values(HighRateCase{88200.0, zvb::modes::kResamplerTaps88200},
                                           HighRateCase{96000.0, zvb::modes::kResamplerTaps96000}),
                         [](const auto& testInfo)
                         { return std::to_string(static_cast<int>(testInfo.param.rate)); });

std::string ThrownText(const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (const char* text)
    {
        return text;
    }
    return "";
}

TEST(ReverbInputs, OutOfRangeValuesAreRefusedAndNaNIsTakenAsTheMinimum)
{
    VXAlgorithmManager* manager = NewManager();
    manager->SetAlgorithm("H6KAlgorithm44100");
    manager->SetMode("Mode44100");
    manager->SetSampleRate(44100.0);
    for (const Input& in : kInputs)
    {
        EXPECT_EQ(
            ThrownText([&] { manager->SetParameter("CoeffComput", in.name, new VXData(in.max + 1.0)); }),
            "Data above parameter maximum.")
            << in.name;
        EXPECT_EQ(
            ThrownText([&] { manager->SetParameter("CoeffComput", in.name, new VXData(in.min - 1.0)); }),
            "Data below parameter minimum.")
            << in.name;
        EXPECT_EQ(ThrownText(
                      [&] {
                          manager->SetParameter("CoeffComput", in.name,
                                                new VXData(std::numeric_limits<double>::quiet_NaN()));
                      }),
                  "")
            << in.name;
    }
    VXAlgorithmManager::Destroy(manager);

    // Every input NaN at once still gives a finite output.
    std::vector<std::pair<std::string, double>> nan;
    for (const Input& in : kInputs)
        nan.emplace_back(in.name, std::numeric_limits<double>::quiet_NaN());
    Reverb reverb(44100.0, nan);
    const Stereo out = reverb.Run(Noise(44100, 3), Noise(44100, 4));
    for (std::size_t i = 0; i < out.left.size(); ++i)
        ASSERT_TRUE(std::isfinite(out.left[i]) && std::isfinite(out.right[i])) << i;
}

} // namespace
