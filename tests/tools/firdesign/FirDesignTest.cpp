// The committed resampler taps meet every target they were designed to; the response is
// computed from the taps themselves.
#include "reverb/graphs/ModeTableResamplerTaps.h"
#include "tools/firdesign/FirResponse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>

namespace {

using zvb::fir::FilterTargets;
using zvb::fir::GroupDelaySamples;
using zvb::fir::RelativeGainDb;

struct Case {
    const FilterTargets* targets;
    std::span<const double> taps;
};

class ResamplerTaps : public ::testing::TestWithParam<Case> {};

TEST_P(ResamplerTaps, LengthFixedTapsAndSum)
{
    const auto& [t, taps] = GetParam();
    ASSERT_EQ(taps.size(), t->tapCount);
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(taps[i], t->head[i]) << "tap " << i;
    EXPECT_EQ(taps.back(), 0.0);
    double sum = 0.0;
    for (double h : taps)
        sum += h;
    EXPECT_NEAR(sum, t->tapSum, 1e-12);
    // Not symmetric: most of the weight lies in the first taps.
    EXPECT_FALSE(std::equal(taps.begin(), taps.end(), taps.rbegin()));
}

TEST_P(ResamplerTaps, PassBandMinus3DbAndStopBand)
{
    const auto& [t, taps] = GetParam();
    const double fs = t->sampleRateHz;
    for (double f = 0.0; f <= t->passbandEdgeHz; f += 5.0)
        ASSERT_LE(std::abs(RelativeGainDb(taps, f, fs)), t->passbandRippleDb) << f << " Hz";

    double minus3Hz = 0.0;
    for (double f = t->passbandEdgeHz; f < t->stopbandEdgeHz; f += 1.0)
        if (RelativeGainDb(taps, f, fs) < -3.0) {
            minus3Hz = f;
            break;
        }
    EXPECT_NEAR(minus3Hz, t->minus3DbHz, 100.0);
    // Falls monotonically through the -3 dB region: no second crossing back above.
    for (double f = minus3Hz; f < t->stopbandEdgeHz; f += 10.0)
        ASSERT_LT(RelativeGainDb(taps, f, fs), -3.0) << f << " Hz";

    for (double f = t->stopbandEdgeHz; f <= fs / 2.0; f += 1.0)
        ASSERT_LE(RelativeGainDb(taps, f, fs), -t->stopbandAttenuationDb) << f << " Hz";
}

TEST_P(ResamplerTaps, LowGroupDelayAcrossThePassBand)
{
    const auto& [t, taps] = GetParam();
    // About 4 to 6 host samples over the band where the filter is flat; it rises
    // towards the edge, as any causal low-delay filter with this transition must.
    for (double f = 0.0; f <= 10000.0; f += 50.0) {
        const double delay = GroupDelaySamples(taps, f, t->sampleRateHz);
        ASSERT_GE(delay, 3.5) << f << " Hz";
        ASSERT_LE(delay, 6.5) << f << " Hz";
    }
    for (double f = 10000.0; f <= t->passbandEdgeHz; f += 50.0)
        ASSERT_LE(GroupDelaySamples(taps, f, t->sampleRateHz), 11.0) << f << " Hz";
}

INSTANTIATE_TEST_SUITE_P(BothRates, ResamplerTaps,
                         ::testing::Values(Case{&zvb::fir::kTargets88200, zvb::modes::kResamplerTaps88200},
                                           Case{&zvb::fir::kTargets96000, zvb::modes::kResamplerTaps96000}),
                         [](const auto& testInfo) { return std::to_string(static_cast<int>(testInfo.param.targets->sampleRateHz)); });

} // namespace
