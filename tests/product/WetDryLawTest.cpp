/*
 * Checks ApplyWetDryLaw, which turns a mix and a kill-dry value into a wet and a dry level. The
 * tests pin its curve at known mix points, then the kill-dry threshold, then its answers to
 * non-finite and out-of-range input. Levels are compared either raw, on 0..1, or in dB through
 * LevelDb.
 */
#include "product/WetDryLaw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ZVBLibrary;

namespace
{

// A normalised level on the range -49..0 dB.
double LevelDb(float normalized)
{
    return -49.0 + 49.0 * static_cast<double>(normalized);
}

} // namespace

TEST(WetDryLaw, MixGivesLogarithmicWetAndDryLevels)
{
    // The values fit log10(1 + 9x), with x the mix for wet and 1 - mix for dry. At 10 % wet is
    // log10(1.9) = 0.27875, so -49 + 49 * 0.27875 = -35.341 dB.
    const struct
    {
        float mixPercent;
        double wetDb, dryDb;
    } cases[] = {
        {0, -49, 0},
        {10, -35.3411, -2.00697},
        {20, -27.0893, -4.22312},
        {50, -12.7222, -12.7222},
        {80, -4.22312, -27.0893},
        {100, 0, -49},
    };
    for (const auto& c : cases)
    {
        const WetDryLevels levels = ApplyWetDryLaw(c.mixPercent / 100.0f, 0.0f);
        EXPECT_NEAR(LevelDb(levels.wet), c.wetDb, 1e-3) << c.mixPercent;
        EXPECT_NEAR(LevelDb(levels.dry), c.dryDb, 1e-3) << c.mixPercent;
    }
}

TEST(WetDryLaw, KillDryAboveHalfMutesTheDryPathWhateverTheMix)
{
    for (float mix : {0.0f, 0.2f, 0.5f, 1.0f})
    {
        const WetDryLevels on = ApplyWetDryLaw(mix, 1.0f);
        EXPECT_EQ(on.wet, 1.0f);
        EXPECT_EQ(on.dry, 0.0f);
        const WetDryLevels justAbove = ApplyWetDryLaw(mix, 0.51f);
        EXPECT_EQ(justAbove.dry, 0.0f);
        // Exactly 0.5 is not yet above half: wet must match a kill of 0.
        const WetDryLevels half = ApplyWetDryLaw(mix, 0.5f);
        EXPECT_EQ(half.wet, ApplyWetDryLaw(mix, 0.0f).wet);
    }
}

TEST(WetDryLaw, BadInputStillGivesFiniteLevelsInRange)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 1e-45f rounds to the smallest positive subnormal float.
    const float inputs[] = {nan, inf, -inf, -3.0f, 7.0f, 1e-45f};
    for (float mix : inputs)
        for (float kill : inputs)
        {
            const WetDryLevels levels = ApplyWetDryLaw(mix, kill);
            EXPECT_TRUE(std::isfinite(levels.wet) && levels.wet >= 0.0f && levels.wet <= 1.0f)
                << mix << " " << kill;
            EXPECT_TRUE(std::isfinite(levels.dry) && levels.dry >= 0.0f && levels.dry <= 1.0f)
                << mix << " " << kill;
        }
    // Out of range is clamped.
    EXPECT_EQ(ApplyWetDryLaw(7.0f, 0.0f).wet, 1.0f);
    EXPECT_EQ(ApplyWetDryLaw(-3.0f, 0.0f).dry, 1.0f);
}
