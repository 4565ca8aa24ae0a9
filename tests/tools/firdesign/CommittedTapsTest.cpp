// The committed resampler taps are what the designer gives.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/Shell.h"

TEST(CommittedTaps, AreWhatFirdesignGives)
{
    EXPECT_EQ(zvb::test::RunShell(std::string(FIRDESIGN_PATH) + " --check '" + TAPS_PATH + "'"), 0)
        << "run firdesign " << TAPS_PATH;
}
