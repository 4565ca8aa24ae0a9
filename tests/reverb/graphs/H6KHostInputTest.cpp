// Host input that is not a number: a NaN or an infinity in the host's buffers enters the
// graph as 0.0, so the reverb, dry and wet, goes on as if the host had sent silence there.

#include "ModeTableReverbHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

using namespace zvb::modes::testing;

class HostInput : public ::testing::TestWithParam<double>
{
};

TEST_P(HostInput, NonFiniteSamplesEnterAsSilence)
{
    const double rate = GetParam();
    const std::size_t frames = static_cast<std::size_t>(rate); // one second
    const std::size_t at = frames / 4;
    const std::vector<float> left = Noise(frames, TestSeed(20261219u));
    const std::vector<float> right = Noise(frames, TestSeed(20261219u) + 1);

    std::vector<float> badLeft = left, badRight = right, quietLeft = left, quietRight = right;
    badLeft[at] = std::numeric_limits<float>::quiet_NaN();
    badRight[at] = std::numeric_limits<float>::infinity();
    badLeft[at + 1000] = -std::numeric_limits<float>::infinity();
    quietLeft[at] = quietRight[at] = quietLeft[at + 1000] = 0.0f;

    Reverb bad(rate), quiet(rate);
    const Stereo got = bad.Run(badLeft, badRight, 441);
    const Stereo want = quiet.Run(quietLeft, quietRight, 441);

    // Identical to the run with silence in their place: the feedback network holds no NaN.
    for (std::size_t i = 0; i < frames; ++i)
    {
        ASSERT_EQ(got.left[i], want.left[i]) << "left, frame " << i;
        ASSERT_EQ(got.right[i], want.right[i]) << "right, frame " << i;
    }
    // ... and the output after them is sound, not the silence of a poisoned graph.
    double energy = 0.0;
    for (std::size_t i = frames / 2; i < frames; ++i)
        energy += double(got.left[i]) * got.left[i] + double(got.right[i]) * got.right[i];
    EXPECT_GT(energy, 1.0);
}

INSTANTIATE_TEST_SUITE_P(FourRates, HostInput, ::testing::Values(44100.0, 48000.0, 88200.0, 96000.0),
                         [](const auto& testInfo) { return std::to_string(static_cast<int>(testInfo.param)); });

} // namespace
