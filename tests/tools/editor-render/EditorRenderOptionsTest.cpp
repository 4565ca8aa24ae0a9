// The render tool's numbers are refused, with its usage, when they lie outside what it converts
// them to; no picture is drawn.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/Shell.h"
#include "tests/support/TempFolder.h"

TEST(EditorRenderOptions, NumbersBeyondWhatTheyBecomeAreRefused)
{
    zvb::test::TempFolder folder;
    const std::string png = folder.Path() + "/editor.png";
    for (const char* options : {"--program 1e30", "--program 2147483648", "--program -1", "--rate 1e30",
                                "--rate 3e9", "--rate 0.5", "--idles 1e30"})
    {
        EXPECT_EQ(
            zvb::test::RunShell(std::string(EDITOR_RENDER_PATH) + " " + options + " " + png + " 2>/dev/null"),
            2)
            << options;
        EXPECT_FALSE(std::filesystem::exists(png)) << options;
        std::filesystem::remove(png);
    }
}
