// The host exchange against its one-sample forms, bit for bit, for the values the checks exist
// for: NaN and infinities in, and out of range, denormal and NaN results out.
#include "reverb/graphs/HostExchange.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace
{

template <class Sample> std::vector<Sample> InputValues()
{
    using L = std::numeric_limits<Sample>;
    return {Sample(0.25),       Sample(-0.0),         L::quiet_NaN(), -L::quiet_NaN(), L::infinity(),
            -L::infinity(),     L::denorm_min(),      -L::min(),      L::max(),        Sample(-1.5),
            L::signaling_NaN(), L::min() / Sample(2), Sample(1e-3),   Sample(3.0)};
}

std::vector<double> OutputValues()
{
    using D = std::numeric_limits<double>;
    using F = std::numeric_limits<float>;
    return {0.5,
            -0.0,
            D::quiet_NaN(),
            D::infinity(),
            -D::infinity(),
            1e300,                         // beyond float: infinity there
            double(F::min()),              // the smallest normal float
            double(F::min()) * 0.9999999,  // a denormal float, a normal double
            double(F::denorm_min()) * 0.4, // rounds to float zero
            D::denorm_min(),
            -D::min(),
            D::min(),
            -0.75,
            double(F::max()) * 1.0000001}; // rounds to the largest float or beyond
}

template <class T> bool SameBits(T a, T b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

template <class Sample> class HostExchange : public ::testing::Test
{
};
using SampleTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(HostExchange, SampleTypes);

TYPED_TEST(HostExchange, EverySampleAsItsOneSampleForm)
{
    using Sample = TypeParam;
    const std::vector<Sample> ins = InputValues<Sample>();
    const std::vector<double> outs = OutputValues();
    const int n = static_cast<int>(ins.size());
    // Every value in every lane position of the four-frame steps, and runs that leave a remainder.
    for (int rotate = 0; rotate < n; ++rotate)
        for (int frames : {1, 3, 4, 5, 8, 13, n})
        {
            std::vector<Sample> inL(n), inR(n), outL(n, Sample(7)), outR(n, Sample(7));
            std::vector<double> chunkOut(2 * n), chunkIn(2 * n, 7.0);
            for (int j = 0; j < n; ++j)
            {
                inL[j] = ins[(j + rotate) % n];
                inR[j] = ins[(j + 2 * rotate + 1) % n];
                chunkOut[2 * j] = outs[(j + rotate) % n];
                chunkOut[2 * j + 1] = outs[(j + 3 * rotate + 2) % n];
            }
            h6k::ExchangeFrames(inL.data(), inR.data(), outL.data(), outR.data(), chunkIn.data(),
                                chunkOut.data(), frames);
            for (int j = 0; j < n; ++j)
            {
                const bool done = j < frames;
                ASSERT_TRUE(SameBits(chunkIn[2 * j], done ? h6k::FromHost(inL[j]) : 7.0))
                    << rotate << " " << j;
                ASSERT_TRUE(SameBits(chunkIn[2 * j + 1], done ? h6k::FromHost(inR[j]) : 7.0))
                    << rotate << " " << j;
                ASSERT_TRUE(SameBits(outL[j], done ? h6k::ToHost<Sample>(chunkOut[2 * j]) : Sample(7)))
                    << rotate << " " << j;
                ASSERT_TRUE(SameBits(outR[j], done ? h6k::ToHost<Sample>(chunkOut[2 * j + 1]) : Sample(7)))
                    << rotate << " " << j;
            }
        }
}

TYPED_TEST(HostExchange, OneSampleForms)
{
    using Sample = TypeParam;
    using L = std::numeric_limits<Sample>;
    EXPECT_EQ(h6k::FromHost(L::quiet_NaN()), 0.0);
    EXPECT_EQ(h6k::FromHost(-L::infinity()), 0.0);
    EXPECT_EQ(h6k::FromHost(L::denorm_min()), double(L::denorm_min()));
    EXPECT_TRUE(SameBits(h6k::ToHost<Sample>(double(L::denorm_min())), Sample(0)));
    EXPECT_TRUE(SameBits(h6k::ToHost<Sample>(-0.0), Sample(0)));
    EXPECT_EQ(h6k::ToHost<Sample>(double(L::min())), L::min());
    EXPECT_EQ(h6k::ToHost<Sample>(std::numeric_limits<double>::infinity()), Sample(0));
}

TYPED_TEST(HostExchange, SharedBuffersAndMissingChannels)
{
    using Sample = TypeParam;
    // The host passes one buffer pair both ways: each frame's input is taken before its output.
    std::vector<Sample> left = {1, 2, 3, 4, 5, 6}, right = {-1, -2, -3, -4, -5, -6};
    std::vector<double> chunkOut = {10, -10, 20, -20, 30, -30, 40, -40, 50, -50, 60, -60}, chunkIn(12);
    h6k::ExchangeFrames<Sample>(left.data(), right.data(), left.data(), right.data(), chunkIn.data(),
                                chunkOut.data(), 6);
    EXPECT_EQ(chunkIn, (std::vector<double>{1, -1, 2, -2, 3, -3, 4, -4, 5, -5, 6, -6}));
    EXPECT_EQ(left, (std::vector<Sample>{10, 20, 30, 40, 50, 60}));
    EXPECT_EQ(right, (std::vector<Sample>{-10, -20, -30, -40, -50, -60}));
    // ... also with the channels crossed (the left input buffer is the right output).
    std::vector<Sample> a = {1, 2, 3, 4, 5}, b = {-1, -2, -3, -4, -5};
    h6k::ExchangeFrames<Sample>(a.data(), b.data(), b.data(), a.data(), chunkIn.data(), chunkOut.data(), 5);
    EXPECT_EQ(std::vector<double>(chunkIn.begin(), chunkIn.begin() + 10),
              (std::vector<double>{1, -1, 2, -2, 3, -3, 4, -4, 5, -5}));
    EXPECT_EQ(b, (std::vector<Sample>{10, 20, 30, 40, 50}));
    EXPECT_EQ(a, (std::vector<Sample>{-10, -20, -30, -40, -50}));
    // A missing input reads as silence, a missing output is skipped.
    std::vector<Sample> out(6, Sample(9));
    h6k::ExchangeFrames<Sample>(nullptr, right.data(), out.data(), nullptr, chunkIn.data(), chunkOut.data(),
                                6);
    EXPECT_EQ(chunkIn, (std::vector<double>{0, -10, 0, -20, 0, -30, 0, -40, 0, -50, 0, -60}));
    EXPECT_EQ(out, (std::vector<Sample>{10, 20, 30, 40, 50, 60}));
}

} // namespace
