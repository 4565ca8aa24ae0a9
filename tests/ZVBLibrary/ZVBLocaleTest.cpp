// The framework's numbers read and print the same whatever locale the host sets:
// here a locale with a decimal comma, built for the test with localedef.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ZVBLibrary/ZVBString.h"
#include "ZVBLibrary/ZVBVexilFloat.h"

using namespace ZVBLibrary;

namespace
{

class DecimalCommaLocale : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zvblocale-XXXXXX").string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (::mkdtemp(name.data()) == nullptr)
            return;
        s_folder = name.data();
        const std::string command =
            "localedef -i de_DE -f UTF-8 '" + s_folder + "/de_DE.UTF-8' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            return;
        ::setenv("LOCPATH", s_folder.c_str(), 1);
    }
    static void TearDownTestSuite()
    {
        ::unsetenv("LOCPATH");
        std::error_code ignored;
        if (!s_folder.empty())
            std::filesystem::remove_all(s_folder, ignored);
    }
    void SetUp() override
    {
        if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
            GTEST_SKIP() << "no de_DE locale could be built";
        char probe[16];
        std::snprintf(probe, sizeof probe, "%.1f", 2.5);
        ASSERT_STREQ(probe, "2,5") << "the host's printf must see the decimal comma";
    }
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
    static std::string s_folder;
};

std::string DecimalCommaLocale::s_folder;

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
