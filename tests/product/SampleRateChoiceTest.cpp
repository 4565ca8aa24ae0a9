/*
 * Checks which graph and mode ChooseSampleRate picks for a rate in hertz, and that it returns null
 * for rates it does not support.
 */
#include "product/SampleRateChoice.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

using namespace ZVBLibrary;

TEST(SampleRateChoice, FourRatesEachWithTheirGraphAndMode)
{
    const struct
    {
        double rateHz;
        const char* graph;
        const char* mode;
    } cases[] = {
        {44100, "H6KAlgorithm44100", "Mode44100"},   {48000, "H6KAlgorithm44100", "Mode48000"},
        {88200, "H6KAlgorithm88200", "Mode88200"},   {96000, "H6KAlgorithm88200", "Mode96000"},
        {44100.9, "H6KAlgorithm44100", "Mode44100"}, {96000.999, "H6KAlgorithm88200", "Mode96000"},
    };
    for (const auto& c : cases)
    {
        const SampleRateChoice* choice = ChooseSampleRate(c.rateHz);
        ASSERT_NE(choice, nullptr) << c.rateHz;
        EXPECT_EQ(std::string(choice->graph), c.graph) << c.rateHz;
        EXPECT_EQ(std::string(choice->mode), c.mode) << c.rateHz;
    }
}

TEST(SampleRateChoice, EveryOtherRateIsUnsupported)
{
    const double inf = std::numeric_limits<double>::infinity();
    // 44099.99 must not be rounded up to 44100. NaN, the infinities and 1e12 do not fit a 32-bit
    // integer.
    for (double rate : {std::numeric_limits<double>::quiet_NaN(), inf, -inf, 0.0, -1.0, -44100.0, 1e12,
                        4.4e15, 32000.0, 44099.99, 176400.0, 192000.0, 22050.0})
        EXPECT_EQ(ChooseSampleRate(rate), nullptr) << rate;
}
