// The framework's numbers read and print the same whatever locale the host sets:
// here a locale with a decimal comma, built for the test with localedef.

#include <gtest/gtest.h>

#include "ZVBLibrary/ZVBString.h"
#include "ZVBLibrary/ZVBVexilFloat.h"
#include "tests/support/CommaLocale.h"

using namespace ZVBLibrary;

namespace
{

class DecimalCommaLocale : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_locale.Active()) << m_locale.Why(); }

    zvb::test::CommaLocale m_locale;
};

} // namespace

TEST_F(DecimalCommaLocale, StringsAndParametersKeepThePoint)
{
    ZVBString s;
    s.Format("%.2f", 2.5);
    EXPECT_STREQ(s.GetText(), "2.50");

    ZVBStdParameter<float> p(0, 12.5f, 0, 100, "Pre Delay", "ms", "%.1f", "%.1f", 0, 0);
    char text[kVstMaxParamStrLen];
    p.GetDisplay(text, sizeof text);
    EXPECT_STREQ(text, "12.5");
    p.GetDisplayWithUnit(text, sizeof text, 7.25f);
    EXPECT_STREQ(text, "7.2ms");
    EXPECT_EQ(p.SetFromText("33.5"), 1);
    EXPECT_FLOAT_EQ(p.GetValue(), 33.5f);

    const ZVBDisplayPair curve[] = {{0, 0}, {10, 1}};
    ZVBVexilFloat scaled(0, 0, 0, 100, "Decay", "s", "%.1f", "%.1f", 0, 0, "CoeffComput", "decay", "lin", 1,
                         1);
    scaled.SetScaler(new ZVBDisplayPWLScaler(0, 100, 2, curve));
    EXPECT_EQ(scaled.SetFromText("2.5"), 1);
    EXPECT_FLOAT_EQ(scaled.GetValue(), 25.0f);
    scaled.GetDisplay(text, sizeof text);
    EXPECT_STREQ(text, "2.5");
}
