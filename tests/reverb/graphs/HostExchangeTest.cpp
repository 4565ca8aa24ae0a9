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

// The forms a graph runs the exchange in: the baseline one and, on a processor with AVX2, the one
// of the AVX2 build (eight float frames a step).
std::vector<bool> Avx2Forms()
{
#if ZVB_HOST_EXCHANGE_AVX2
    if (__builtin_cpu_supports("avx2"))
        return {false, true};
#endif
    return {false};
}
using SampleTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(HostExchange, SampleTypes);

TYPED_TEST(HostExchange, EverySampleAsItsOneSampleForm)
{
    using Sample = TypeParam;
    const std::vector<Sample> ins = InputValues<Sample>();
    const std::vector<double> outs = OutputValues();
    const int n = static_cast<int>(ins.size());
    // Every value in every lane position of the four- and eight-frame steps, runs that leave a
    // remainder, and chunks on and off a 16-byte boundary (the one-sample offset).
    for (bool avx2 : Avx2Forms())
        for (int rotate = 0; rotate < n; ++rotate)
            for (int frames : {1, 3, 4, 5, 8, 9, 12, 13, n})
                for (int offset : {0, 1})
                {
                    std::vector<Sample> inL(n), inR(n), outL(n, Sample(7)), outR(n, Sample(7));
                    std::vector<double> chunkOutStorage(2 * n + 1), chunkIn(2 * n, 7.0);
                    double* const chunkOut = chunkOutStorage.data() + offset;
                    for (int j = 0; j < n; ++j)
                    {
                        inL[j] = ins[(j + rotate) % n];
                        inR[j] = ins[(j + 2 * rotate + 1) % n];
                        chunkOut[2 * j] = outs[(j + rotate) % n];
                        chunkOut[2 * j + 1] = outs[(j + 3 * rotate + 2) % n];
                    }
                    h6k::ExchangeFramesOn(avx2, inL.data(), inR.data(), outL.data(), outR.data(),
                                          chunkIn.data(), chunkOut, frames);
                    for (int j = 0; j < n; ++j)
                    {
                        const bool done = j < frames;
                        ASSERT_TRUE(SameBits(chunkIn[2 * j], done ? h6k::FromHost(inL[j]) : 7.0))
                            << avx2 << " " << rotate << " " << offset << " " << j;
                        ASSERT_TRUE(SameBits(chunkIn[2 * j + 1], done ? h6k::FromHost(inR[j]) : 7.0))
                            << avx2 << " " << rotate << " " << offset << " " << j;
                        ASSERT_TRUE(
                            SameBits(outL[j], done ? h6k::ToHost<Sample>(chunkOut[2 * j]) : Sample(7)))
                            << avx2 << " " << rotate << " " << offset << " " << j;
                        ASSERT_TRUE(
                            SameBits(outR[j], done ? h6k::ToHost<Sample>(chunkOut[2 * j + 1]) : Sample(7)))
                            << avx2 << " " << rotate << " " << offset << " " << j;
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

// The host passing one buffer pair both ways, crossed or not, and leaving channels out, over runs
// that every step width of the exchange meets: frame j carries j + 1 in, 10 (j + 1) out, negated
// on the right.
template <class Sample> void ExpectSharedBuffersAndMissingChannels(bool avx2)
{
    const auto channel = [](int frames, double scale)
    {
        std::vector<Sample> v;
        for (int j = 1; j <= frames; ++j)
            v.push_back(Sample(scale * j));
        return v;
    };
    const auto chunk = [](int frames, double scale, bool leftSilent = false)
    {
        std::vector<double> v;
        for (int j = 1; j <= frames; ++j)
        {
            v.push_back(leftSilent ? 0.0 : scale * j);
            v.push_back(-scale * j);
        }
        return v;
    };
    // One buffer pair both ways: each frame's input is taken before its output.
    std::vector<Sample> left = channel(13, 1), right = channel(13, -1);
    const std::vector<double> chunkOut = chunk(13, 10);
    std::vector<double> chunkIn(26);
    h6k::ExchangeFramesOn<Sample>(avx2, left.data(), right.data(), left.data(), right.data(), chunkIn.data(),
                                  chunkOut.data(), 13);
    EXPECT_EQ(chunkIn, chunk(13, 1));
    EXPECT_EQ(left, channel(13, 10));
    EXPECT_EQ(right, channel(13, -10));
    // ... also with the channels crossed (the left input buffer is the right output).
    std::vector<Sample> a = channel(11, 1), b = channel(11, -1);
    h6k::ExchangeFramesOn<Sample>(avx2, a.data(), b.data(), b.data(), a.data(), chunkIn.data(),
                                  chunkOut.data(), 11);
    EXPECT_EQ(std::vector<double>(chunkIn.begin(), chunkIn.begin() + 22), chunk(11, 1));
    EXPECT_EQ(b, channel(11, 10));
    EXPECT_EQ(a, channel(11, -10));
    // A missing input reads as silence, a missing output is skipped.
    std::vector<Sample> out(13, Sample(9));
    right = channel(13, -1);
    h6k::ExchangeFramesOn<Sample>(avx2, nullptr, right.data(), out.data(), nullptr, chunkIn.data(),
                                  chunkOut.data(), 13);
    EXPECT_EQ(chunkIn, chunk(13, 1, true));
    EXPECT_EQ(out, channel(13, 10));
}

TYPED_TEST(HostExchange, SharedBuffersAndMissingChannels)
{
    using Sample = TypeParam;
    for (bool avx2 : Avx2Forms())
    {
        SCOPED_TRACE(avx2 ? "AVX2 form" : "baseline form");
        ExpectSharedBuffersAndMissingChannels<Sample>(avx2);
    }
}

} // namespace
