// The committed coefficient values of the mode tables are what the coefficient module gives.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/Shell.h"

TEST(CoefficientValues, AreWhatModetableGenGives)
{
    EXPECT_EQ(zvb::test::RunShell(std::string(MODETABLE_GEN_PATH) + " --check '" + VALUES_PATH + "'"), 0)
        << "run modetable-gen " << VALUES_PATH;
}
