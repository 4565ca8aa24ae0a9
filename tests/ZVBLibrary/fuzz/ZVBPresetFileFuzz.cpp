// Fuzz target of preset-file loading: the input is the file's content. A file that
// loads is saved again and must load again.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "ZVBFuzzSupport.h"
#include "ZVBLibrary/ZVBPresetFile.h"
#include "platform/fs/FsPath.h"
#include "tests/support/TempFolder.h"

using namespace ZVBLibrary;

namespace
{

CommonFileSpec FileAt(const std::string& posix)
{
    return CommonFileSpec(CommonString(zvb::fs::PosixToColon(posix).c_str()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static zvb::test::TempFolder folder; // removed at exit
    ZVBFuzz::Require(!folder.Path().empty());
    const std::string input = folder.Path() + "/Input.zvb";
    // The same path serves the whole run; "wb" truncates it, so no bytes of a longer earlier input
    // stay behind.
    FILE* out = std::fopen(input.c_str(), "wb");
    ZVBFuzz::Require(out != nullptr);
    if (size > 0)
        ZVBFuzz::Require(std::fwrite(data, 1, size, out) == size);
    std::fclose(out);

    // Bank and codec are built anew for each input, so values loaded from one input cannot affect
    // the next.
    ZVBVstPresetBank bank;
    ZVBFuzz::MakeBank(bank);
    ZVBChunkCodec codec(bank, ZVBTest::kQ5TR, 1);
    const CommonFileSpec root = FileAt(folder.Path());
    // Taken before the load, because a refused file must leave the bank exactly as it was.
    const ZVBTest::BankState before = ZVBTest::Capture(bank);
    if (CommonFailed(LoadPresetFile(codec, FileAt(input), root)))
    {
        ZVBFuzz::Require(ZVBTest::Capture(bank) == before);
        return 0;
    }
    const CommonFileSpec saved = FileAt(folder.Path() + "/Saved.zvb");
    ZVBFuzz::Require(SavePresetFile(codec, saved, root) == 0);
    // Index 3 is the last of the four programs; moving there keeps the reload from relying on the
    // program that was current at the save.
    codec.SetCurrentProgram(3);
    ZVBFuzz::Require(LoadPresetFile(codec, saved, root) == 0);
    return 0;
}
