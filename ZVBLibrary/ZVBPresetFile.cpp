#include "ZVBLibrary/ZVBPresetFile.h"

#include "ZVBLibrary/ZVBGuard.h"
#include "common/CommonFile.h"
#include "common/CommonMemStream.h"

#include <cstdint>

namespace ZVBLibrary
{
namespace
{

constexpr char kSeparator = ':';
constexpr CommonFourCC kPresetFileType("ZVBp");
constexpr uint32_t kContentGrowth = 16384;

} // namespace

namespace
{

// The length of root's full path without its trailing separators when the file lies below
// it, else 0.
int32_t PrefixLength(const ZVBString& full, const CommonFileSpec& root)
{
    ZVBString prefix(root.GetFullPath().GetCString());
    // A root given with its trailing separator matches as one without.
    while (prefix.GetLength() > 0 && prefix.GetText()[prefix.GetLength() - 1] == kSeparator)
        prefix.Delete(prefix.GetLength() - 1, 1);
    const int32_t n = prefix.GetLength();
    if (n == 0 || full.GetLength() <= n || full.GetText()[n] != kSeparator ||
        full.CompareNoCaseN(prefix, n) != 0)
        return 0;
    return n;
}

} // namespace

bool PresetPathLiesIn(const CommonFileSpec& file, const CommonFileSpec& root)
{
    return PrefixLength(ZVBString(file.GetFullPath().GetCString()), root) > 0;
}

ZVBString RelativePresetPath(const CommonFileSpec& file, const CommonFileSpec& root)
{
    const ZVBString full(file.GetFullPath().GetCString());
    const int32_t n = PrefixLength(full, root);
    if (n == 0)
        return full;
    ZVBString relative;
    relative.Mid(full, n, full.GetLength() - n);
    return relative;
}

CommonResult LoadPresetFile(ZVBChunkCodec& codec, const CommonFileSpec& file, const CommonFileSpec& root)
{
    return ZVBGuarded(
        [&]() -> CommonResult
        {
            CommonFileStreamWrapper stream(file);
            const ZVBString relative = RelativePresetPath(file, root);
            const CommonResult opened = stream.Open(kCommonFileRead);
            if (CommonFailed(opened))
                return opened;
            const CommonResult read =
                codec.ReadPresetContent(stream.Get(), codec.GetCurrentProgram(), kZVBModePresetFile);
            stream.Close();
            if (CommonFailed(read))
                return read;
            ZVBVstPreset* program = codec.GetBank().GetProgram(codec.GetCurrentProgram());
            if (program == nullptr)
                return kCommonErrNoMemory;
            program->SetFilePath(relative.GetText());
            return kCommonOK;
        });
}

CommonResult SavePresetFile(ZVBChunkCodec& codec, const CommonFileSpec& file, const CommonFileSpec& root)
{
    return ZVBGuarded(
        [&]() -> CommonResult
        {
            ZVBVstPreset* program = codec.GetBank().GetProgram(codec.GetCurrentProgram());
            if (program == nullptr)
                return kCommonErrNoMemory;
            program->SetFilePath(RelativePresetPath(file, root).GetText());
            // The content is made in memory and replaces the file in one step, so a write
            // that fails (a full disk, a size limit) leaves the old preset whole and no
            // tail of a longer old file behind.
            CommonMemStreamWrapper content(true, kContentGrowth);
            CommonResult result =
                codec.WritePresetContent(content.Get(), codec.GetCurrentProgram(), kZVBModeProgram);
            if (CommonFailed(result))
                return result;
            const int64_t size = content->GetPosition();
            if (size < 0 || size > static_cast<int64_t>(UINT32_MAX))
                return kCommonErrNoMemory;
            return ReplaceFileContent(file, content.GetBuffer(), static_cast<uint32_t>(size),
                                      kPresetFileType);
        });
}

} // namespace ZVBLibrary
