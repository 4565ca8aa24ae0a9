// tools/check-deps.sh over small trees of its own: it passes includes the table allows and
// fails, naming the file, on one it does not, on a relative path out of the folder, on a
// folder of code without a row and on a table row whose folder is missing.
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

constexpr const char* kReadme = "# Tree\n\n### Dependencies\n| folder | may include |\n| --- | --- |\n"
                                "| `engine` | `platform/os` |\n"
                                "| `ZVBLibrary` | `common`, `engine/VXAlgorithmInterface.h` |\n\n"
                                "### Next\n| `common` | `ZVBLibrary` |\n";

struct Case
{
    const char* what;
    const char* file;     // below the tree
    const char* contents; // of that file
    int status;           // of the check
    const char* printed;  // a part of what it prints, "" for nothing in particular
};

class CheckDeps : public ::testing::TestWithParam<Case>
{
};

TEST_P(CheckDeps, JudgesTheIncludes)
{
    const Case& c = GetParam();
    TempFolder tree;
    for (const char* folder : {"engine", "ZVBLibrary", "common"})
        std::filesystem::create_directories(tree.Sub(folder));
    WriteBytes(tree.Sub("README.md"), kReadme);
    WriteBytes(tree.Sub("engine/Fine.h"),
               "#include \"engine/Other.h\"\n#include \"Own.h\"\n#include <vector>\n"
               "#include \"platform/os/PlatformClock.h\"\n");
    WriteBytes(tree.Sub("ZVBLibrary/Fine.cpp"), "#include \"common/CommonString.h\"\n"
                                                "#include \"engine/VXAlgorithmInterface.h\"\n");
    if (c.file[0] != '\0')
    {
        std::filesystem::create_directories(std::filesystem::path(tree.Sub(c.file)).parent_path());
        WriteBytes(tree.Sub(c.file), c.contents);
    }
    const std::string errors = tree.Sub("errors.txt");
    EXPECT_EQ(RunShell(std::string(CHECK_DEPS_PATH) + " '" + tree.Path() + "' >/dev/null 2>'" + errors + "'"),
              c.status)
        << ReadBytes(errors);
    EXPECT_NE(ReadBytes(errors).find(c.printed), std::string::npos) << ReadBytes(errors);
}

const Case kCases[] = {
    {"AllowedIncludesPass", "", "", 0, ""},
    {"AFolderNotInTheRow", "engine/Bad.cpp", "#include \"ZVBLibrary/ZVBGuard.h\"\n", 1,
     "engine/Bad.cpp includes ZVBLibrary/ZVBGuard.h"},
    {"AnotherFileOfAnAllowedOne", "ZVBLibrary/Bad.h", "  #  include <engine/VXAlgorithmManager.h>\n", 1,
     "ZVBLibrary/Bad.h includes engine/VXAlgorithmManager.h"},
    {"ASubfolderIsNotItsParent", "ZVBLibrary/Bad.h", "#include \"common/registry/KVRegistry.h\"\n", 1,
     "common/registry/KVRegistry.h"},
    {"ARelativePathOut", "engine/Bad.h", "#include \"engine/../ZVBLibrary/ZVBGuard.h\"\n", 1, "relative"},
    // The row below the table's end does not count: common has no row, and its code fails.
    {"AFolderOfCodeWithoutARow", "common/Free.h", "#include \"reverb/graphs/Anything.h\"\n", 1,
     "common holds code but has no row"},
    {"ASubfolderWithoutARow", "engine/blocks/Any.h", "#include \"engine/Other.h\"\n", 1,
     "engine/blocks holds code but has no row"},
};

INSTANTIATE_TEST_SUITE_P(Trees, CheckDeps, ::testing::ValuesIn(kCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.what); });

TEST(CheckDepsTable, AFolderOfTheTableMissingFromTheTreeFails)
{
    TempFolder tree;
    std::filesystem::create_directories(tree.Sub("engine"));
    WriteBytes(tree.Sub("README.md"), kReadme);
    EXPECT_EQ(RunShell(std::string(CHECK_DEPS_PATH) + " '" + tree.Path() + "' >/dev/null 2>&1"), 1);
}

} // namespace
