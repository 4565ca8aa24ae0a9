/*
 * Tests the file stream, its throwing wrapper and the whole-file replacement on real files in a
 * temporary folder. A spec names the file and may carry the type to store; opening for writing
 * creates the file and records that type. Reads, seeks and size changes then share one position,
 * which stays between zero and the file's size. The replacement tests check that a failed write
 * leaves the old content and no temporary file behind.
 */
#include "common/CommonFile.h"
#include "common/CommonMemStream.h"
#include "platform/fs/FsPath.h"
#include "tests/support/TempFolder.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

using zvb::test::TempFolder;

// An empty type goes with mode 0 and leaves the name unchanged. A given type uses mode 1, which
// stores it without adding an extension.
CommonFileSpec SpecOf(const std::string& posix, CommonFourCC storeType = CommonFourCC())
{
    CommonString path(zvb::fs::PosixToColon(posix).c_str());
    return CommonFileSpec(path, storeType, storeType.IsEmpty() ? 0 : 1);
}

constexpr CommonResult kEndOfFile = CommonResultCode(0x8400FFD9u);
constexpr CommonResult kFileNotFound = CommonResultCode(0x8400FFD5u);

} // namespace

TEST(CommonFile, OpenModesAndClose)
{
    TempFolder tmp;
    zvb::test::WriteBytes(tmp.Sub("f"), "0123456789");
    CommonFileStreamWrapper file(SpecOf(tmp.Sub("f")));
    // A refused mode leaves the stream closed, which is why the Close after it fails.
    EXPECT_EQ(file.Open(4), kCommonErrBadOpenMode);
    EXPECT_EQ(file.GetFileStream()->GetOpenMode(), kCommonFileClosed);
    EXPECT_EQ(file.Close(), kCommonErrFileNotOpen);
    ASSERT_EQ(file.Open(kCommonFileRead), kCommonOK);
    EXPECT_EQ(file.GetFileStream()->GetOpenMode(), kCommonFileRead);
    EXPECT_EQ(file->GetSize(), 10);
    EXPECT_EQ(file->GetStreamKind(), kCommonStreamKindFork);
    EXPECT_EQ(file.Close(), kCommonOK);
    EXPECT_EQ(file.Close(), kCommonErrFileNotOpen);

    CommonFileStreamWrapper missing(SpecOf(tmp.Sub("missing")));
    // Opening for reading returns the error and must not create the file.
    EXPECT_EQ(missing.Open(kCommonFileRead), kFileNotFound);
    EXPECT_FALSE(std::filesystem::exists(tmp.Sub("missing")));
}

TEST(CommonFile, WritingCreatesTheFileWithItsType)
{
    TempFolder tmp;
    {
        CommonFileStreamWrapper file(SpecOf(tmp.Sub("Hall.zvb")));
        ASSERT_EQ(file.Open(kCommonFileWrite), kCommonOK);
        file.Write("abc", 3);
        EXPECT_EQ(file.Close(), kCommonOK);
    }
    EXPECT_EQ(zvb::test::ReadBytes(tmp.Sub("Hall.zvb")), "abc");
    // No type was given, so the one stored came from the extension.
    EXPECT_EQ(SpecOf(tmp.Sub("Hall.zvb")).GetFinderType(), CommonFourCC("ZVBp"));
    {
        // "prefs" has no extension, so the stored type can come only from the spec.
        CommonFileStreamWrapper file(SpecOf(tmp.Sub("prefs"), CommonFourCC("TEXT")));
        ASSERT_EQ(file.Open(kCommonFileReadWrite), kCommonOK);
        file.Close();
    }
    EXPECT_EQ(SpecOf(tmp.Sub("prefs")).GetFinderType(), CommonFourCC("TEXT"));

    // A missing parent folder makes Open throw, whereas a missing file opened for reading gives a
    // returned code.
    CommonFileStreamWrapper orphan(SpecOf(tmp.Sub("no-folder/x.zvb")));
    try
    {
        orphan.Open(kCommonFileWrite);
        ADD_FAILURE() << "no throw";
    }
    catch (CommonResult code)
    {
        EXPECT_EQ(code, kCommonErrInvalidFileSpec);
    }
    // A null spec leaves the stream without a path, and opening it for writing throws.
    CommonFileStreamWrapper unnamed(static_cast<const ICommonFileSpec*>(nullptr));
    EXPECT_THROW(unnamed.Open(kCommonFileWrite), CommonResult);
}

TEST(CommonFile, WriteModeKeepsTheRestUntilTheSizeIsSet)
{
    TempFolder tmp;
    zvb::test::WriteBytes(tmp.Sub("f"), "0123456789");
    CommonFileStreamWrapper file(SpecOf(tmp.Sub("f")));
    ASSERT_EQ(file.Open(kCommonFileWrite), kCommonOK);
    // Opening for writing does not truncate: two bytes are overwritten and the other eight stay.
    file.Write("ab", 2);
    file.Close();
    EXPECT_EQ(zvb::test::ReadBytes(tmp.Sub("f")), "ab23456789");
    ASSERT_EQ(file.Open(kCommonFileWrite), kCommonOK);
    // Emptying the file first is what prevents "xy23456789".
    EXPECT_EQ(file->SetSize(0), kCommonOK);
    file.Write("xy", 2);
    file.Close();
    EXPECT_EQ(zvb::test::ReadBytes(tmp.Sub("f")), "xy");
}

TEST(CommonFile, PositionsSeeksAndShortReads)
{
    TempFolder tmp;
    zvb::test::WriteBytes(tmp.Sub("f"), std::string(100, 'z') + "tail");
    CommonFileStreamWrapper file(SpecOf(tmp.Sub("f")));
    ASSERT_EQ(file.Open(kCommonFileReadWrite), kCommonOK);
    EXPECT_EQ(file->Seek(0, kCommonSeekFromEnd), kCommonOK);
    EXPECT_EQ(file->GetPosition(), 104);
    // An offset from the end is subtracted, 104 - 10 = 94, while one from the current position is
    // added, 94 - 4 = 90.
    EXPECT_EQ(file->Seek(10, kCommonSeekFromEnd), kCommonOK);
    EXPECT_EQ(file->GetPosition(), 94);
    EXPECT_EQ(file->Seek(-4, kCommonSeekFromCurrent), kCommonOK);
    EXPECT_EQ(file->GetPosition(), 90);
    EXPECT_EQ(file->Seek(100, kCommonSeekFromStart), kCommonOK);
    char buffer[16] = {};
    // The count goes in as the size wanted and comes out as the size read. Four bytes remain after
    // position 100, so the call reports the end of the file and still delivers them.
    uint32_t count = 8;
    EXPECT_EQ(file->Read(buffer, &count), kEndOfFile);
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(std::string(buffer, 4), "tail");
    // A target past the end stops at 104 and reports it. A negative target is a failure.
    EXPECT_EQ(file->SetPosition(200), kEndOfFile);
    EXPECT_EQ(file->GetPosition(), 104);
    EXPECT_LT(file->SetPosition(-1), 0);
    // Offsets at the ends of the 64-bit range clamp instead of overflowing the target.
    file->SetPosition(5);
    // 5 plus the largest offset would overflow. Subtracting the smallest one from the end would
    // too, so both stop at the file's end, whereas adding it to the current position lands below
    // zero and fails.
    EXPECT_EQ(file->Seek(std::numeric_limits<int64_t>::max(), kCommonSeekFromCurrent), kEndOfFile);
    EXPECT_EQ(file->GetPosition(), 104);
    EXPECT_EQ(file->Seek(std::numeric_limits<int64_t>::min(), kCommonSeekFromEnd), kEndOfFile);
    EXPECT_EQ(file->GetPosition(), 104);
    EXPECT_LT(file->Seek(std::numeric_limits<int64_t>::min(), kCommonSeekFromCurrent), 0);
    // The wrapper throws the short read.
    file->SetPosition(102);
    try
    {
        file.Read(buffer, 4);
        ADD_FAILURE() << "no throw";
    }
    catch (CommonResult code)
    {
        EXPECT_EQ(code, kEndOfFile);
    }
    // Shrinking the file pulls the position back from the old end to the new one.
    EXPECT_EQ(file->SetSize(50), kCommonOK);
    EXPECT_EQ(file->GetPosition(), 50);
    EXPECT_EQ(file->GetSize(), 50);
    file.Close();
}

TEST(CommonFile, InterfacesAndCopying)
{
    TempFolder tmp;
    ICommonStream* stream = nullptr;
    // Create gives one reference and QueryInterface a second one to the same object. Both must be
    // released, and the last Release answers 0.
    ASSERT_EQ(CommonFileStream::Create(&stream, SpecOf(tmp.Sub("copy"))), kCommonOK);
    void* face = nullptr;
    ASSERT_EQ(stream->QueryInterface(IID_ICommonFile, &face), kCommonOK);
    auto* file = static_cast<ICommonFile*>(face);
    EXPECT_EQ(file->Open(kCommonFileReadWrite), kCommonOK);
    CommonFileSpec fileSpec;
    EXPECT_EQ(file->GetFileSpec(&fileSpec), kCommonOK);
    EXPECT_EQ(fileSpec.GetPosixPath(), tmp.Sub("copy"));
    EXPECT_EQ(file->SetFileSpec(nullptr), kCommonErrNoMemory);

    CommonMemStreamWrapper memory(true, 2048);
    memory.Write("0123456789", 10);
    // Copies from source offset 2 to target offset 0, and -1 means everything up to the end: 8 of
    // the 10 bytes. The source is left positioned at its end.
    EXPECT_EQ(stream->CopyFrom(memory.Get(), 2, 0, -1), kCommonOK);
    EXPECT_EQ(stream->GetSize(), 8);
    EXPECT_EQ(memory->GetPosition(), 10);
    EXPECT_EQ(file->Close(), kCommonOK);
    EXPECT_EQ(zvb::test::ReadBytes(tmp.Sub("copy")), "23456789");
    file->Release();
    EXPECT_EQ(stream->Release(), 0u);
}

namespace
{

// Runs the replacement in a child process whose files may not grow past limitBytes (a limit
// that holds for root too); answers the child's result code.
CommonResult ReplaceUnderSizeLimit(const CommonFileSpec& target, const std::string& bytes, rlim_t limitBytes)
{
    // The size limit applies to a whole process, so it is set in a child and the test program
    // keeps its own.
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails with EFBIG instead
        const rlimit limit{limitBytes, limitBytes};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // The child leaves through _exit, so it neither returns into the test runner nor runs its
        // exit handlers.
        const CommonResult result = ReplaceFileContent(
            target, bytes.data(), static_cast<uint32_t>(bytes.size()), CommonFourCC("ZVBp"));
        ::_exit(CommonFailed(result) ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // The exit status carries just success or failure. Every failure, a child killed by a signal
    // included, becomes kCommonErrNoMemory, so callers should test for failure and not for a
    // particular code.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? kCommonOK : kCommonErrNoMemory;
}

} // namespace

TEST(CommonFile, ReplaceFileContentSwapsTheWholeFileAndLeavesNoTail)
{
    TempFolder tmp;
    zvb::test::WriteBytes(tmp.Sub("Hall.zvb"), std::string(100, 'o'));
    const CommonFileSpec target = SpecOf(tmp.Sub("Hall.zvb"));
    // The new content is 97 bytes shorter than the old, so overwriting in place would leave a
    // tail.
    ASSERT_EQ(ReplaceFileContent(target, "new", 3, CommonFourCC("ZVBp")), kCommonOK);
    EXPECT_EQ(zvb::test::ReadBytes(tmp.Sub("Hall.zvb")), "new");
    EXPECT_EQ(SpecOf(tmp.Sub("Hall.zvb")).GetFinderType(), CommonFourCC("ZVBp"));
    // A name of 255 bytes still finds room for its temporary neighbour.
    const std::string longName(251, 'n');
    ASSERT_EQ(ReplaceFileContent(SpecOf(tmp.Sub(longName + ".zvb")), "x", 1, CommonFourCC("ZVBp")),
              kCommonOK);
    // Two entries, the two targets, mean that no temporary file stayed behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.Path()), {}), 2);
    // No folder to put it in: a failure, and nothing made.
    EXPECT_TRUE(
        CommonFailed(ReplaceFileContent(SpecOf(tmp.Sub("gone/x.zvb")), "x", 1, CommonFourCC("ZVBp"))));
    EXPECT_FALSE(std::filesystem::exists(tmp.Sub("gone")));
}

TEST(CommonFile, AReplacementThatCannotBeWrittenLeavesTheOldFileWhole)
{
    TempFolder tmp;
    const std::string old(64, 'o');
    zvb::test::WriteBytes(tmp.Sub("Hall.zvb"), old);
    const CommonFileSpec target = SpecOf(tmp.Sub("Hall.zvb"));
    // 4096 bytes cannot fit under a limit of 1024, so the write fails partway and the old 64 bytes
    // must still be there.
    EXPECT_TRUE(CommonFailed(ReplaceUnderSizeLimit(target, std::string(4096, 'n'), 1024)));
    EXPECT_EQ(zvb::test::ReadBytes(tmp.Sub("Hall.zvb")), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.Path()), {}), 1) << "temporary file left";
    // Under the limit the same child succeeds, so the failure above is the limit's.
    EXPECT_EQ(ReplaceUnderSizeLimit(target, "short", 1024), kCommonOK);
    EXPECT_EQ(zvb::test::ReadBytes(tmp.Sub("Hall.zvb")), "short");
}
