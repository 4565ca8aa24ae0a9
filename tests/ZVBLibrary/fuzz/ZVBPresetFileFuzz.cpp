// Fuzz target of preset-file loading: the input is the file's content. A file that
// loads is saved again and must load again.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ZVBFuzzSupport.h"
#include "ZVBLibrary/ZVBPresetFile.h"
#include "platform/fs/FsPath.h"

using namespace ZVBLibrary;

namespace
{

// A folder of this process for the files, removed at exit.
class Folder
{
public:
    Folder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zvbfuzz-XXXXXX").string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (::mkdtemp(name.data()) != nullptr)
            m_path = name.data();
    }
    ~Folder()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

CommonFileSpec Spec(const std::string& posix)
{
    return CommonFileSpec(CommonString(zvb::fs::PosixToColon(posix).c_str()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Folder folder;
    ZVBFuzz::Require(!folder.Path().empty());
    const std::string input = folder.Path() + "/Input.zvb";
    FILE* out = std::fopen(input.c_str(), "wb");
    ZVBFuzz::Require(out != nullptr);
    if (size > 0)
        ZVBFuzz::Require(std::fwrite(data, 1, size, out) == size);
    std::fclose(out);

    ZVBVstPresetBank bank;
    ZVBFuzz::MakeBank(bank);
    ZVBChunkCodec codec(bank, ZVBTest::kQ5TR, 1);
    const CommonFileSpec root = Spec(folder.Path());
    const ZVBTest::BankState before = ZVBTest::Capture(bank);
    if (CommonFailed(LoadPresetFile(codec, Spec(input), root)))
    {
        ZVBFuzz::Require(ZVBTest::Capture(bank) == before);
        return 0;
    }
    const CommonFileSpec saved = Spec(folder.Path() + "/Saved.zvb");
    ZVBFuzz::Require(SavePresetFile(codec, saved, root) == 0);
    codec.SetCurrentProgram(3);
    ZVBFuzz::Require(LoadPresetFile(codec, saved, root) == 0);
    return 0;
}
