#include "ZVBLibrary/ZVBPresetFile.h"

#include "ZVBLibrary/ZVBGuard.h"
#include "common/CommonFile.h"

namespace ZVBLibrary
{
namespace
{

constexpr char kSeparator = ':';

} // namespace

ZVBString RelativePresetPath(const CommonFileSpec& file, const CommonFileSpec& root)
{
    const ZVBString full(file.GetFullPath().GetCString());
    ZVBString prefix(root.GetFullPath().GetCString());
    // A root given with its trailing separator matches as one without.
    while (prefix.GetLength() > 0 && prefix.GetText()[prefix.GetLength() - 1] == kSeparator)
        prefix.Delete(prefix.GetLength() - 1, 1);
    const int32_t n = prefix.GetLength();
    if (n == 0 || full.GetLength() <= n || full.GetText()[n] != kSeparator ||
        full.CompareNoCaseN(prefix, n) != 0)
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
            CommonFileStreamWrapper stream(file);
            const CommonResult opened = stream.Open(kCommonFileWrite);
            if (CommonFailed(opened))
                return opened;
            CommonResult result = stream->SetSize(0);
            if (CommonSucceeded(result))
                result = stream->SetPosition(0);
            if (CommonSucceeded(result))
                result = codec.WritePresetContent(stream.Get(), codec.GetCurrentProgram(), kZVBModeProgram);
            const CommonResult closed = stream.Close();
            return CommonFailed(result) ? result : (CommonFailed(closed) ? closed : kCommonOK);
        });
}

} // namespace ZVBLibrary
