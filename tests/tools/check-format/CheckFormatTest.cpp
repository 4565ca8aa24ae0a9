// tools/check-format.sh over a small checkout of its own: it fails naming a tracked file that
// is not formatted, ignores untracked files, and after --fix passes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/Shell.h"
#include "tests/support/TempFolder.h"

namespace
{

using zvb::test::ReadBytes;
using zvb::test::RunShell;
using zvb::test::TempFolder;
using zvb::test::WriteBytes;

// The steps build on each other: the first check must fail and leave Bad.cpp alone, --fix then
// rewrites it, and the last check passes only because of that.
TEST(CheckFormat, FailsOnATrackedUnformattedFileUntilFixed)
{
    TempFolder tree;
    // The style file is copied into the tree so that the formatter finds this one and not another
    // by looking through the parent folders.
    std::filesystem::copy_file(CLANG_FORMAT_STYLE, tree.Sub(".clang-format"));
    WriteBytes(tree.Sub("Good.h"), "#pragma once\n\nint Twice(int x);\n");
    WriteBytes(tree.Sub("Bad.cpp"), "int Twice(int x){return 2*x;}\n");
    WriteBytes(tree.Sub("Untracked.cpp"), "int  Half(int x){return x/2;}\n");
    const std::string in = "cd '" + tree.Path() + "' && ";
    // Adding to the index is enough to make a file tracked, so no commit or user name is needed.
    // Untracked.cpp is left out on purpose.
    ASSERT_EQ(RunShell(in + "git init -q . && git add .clang-format Good.h Bad.cpp"), 0);

    const std::string errors = tree.Sub("errors.txt");
    EXPECT_EQ(RunShell(std::string(CHECK_FORMAT_PATH) + " '" + tree.Path() + "' 2>'" + errors + "' >/dev/null"), 1);
    EXPECT_NE(ReadBytes(errors).find("check-format: Bad.cpp is not formatted"), std::string::npos)
        << ReadBytes(errors);
    EXPECT_EQ(ReadBytes(errors).find("Good.h"), std::string::npos);
    EXPECT_EQ(ReadBytes(errors).find("Untracked.cpp"), std::string::npos);

    EXPECT_EQ(RunShell(std::string(CHECK_FORMAT_PATH) + " --fix '" + tree.Path() + "'"), 0);
    EXPECT_EQ(ReadBytes(tree.Sub("Bad.cpp")), "int Twice(int x)\n{\n    return 2 * x;\n}\n");
    // The double space must survive: --fix leaves untracked files byte for byte as they were.
    EXPECT_EQ(ReadBytes(tree.Sub("Untracked.cpp")), "int  Half(int x){return x/2;}\n");
    EXPECT_EQ(RunShell(std::string(CHECK_FORMAT_PATH) + " '" + tree.Path() + "' >/dev/null"), 0);
}

} // namespace
