// Fuzz target of SysEx dump reading: the input is a dump file's content, read message by
// message as the conversion does. Every message start found must be read to an end, and
// every name must become one harmless file-name component.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "ZVBFuzzSupport.h"
#include "ZVBLibrary/presets/ZVBSysExPreset.h"
#include "common/CommonMemStream.h"

using namespace ZVBLibrary;

namespace
{

void RequireSafe(const std::string& name, size_t reserved)
{
    ZVBFuzz::Require(!name.empty() && name.size() + reserved <= 255);
    ZVBFuzz::Require(name[0] != '.');
    for (const char c : name)
    {
        const auto byte = static_cast<unsigned char>(c);
        ZVBFuzz::Require(byte >= 0x20 && byte < 0x7F && std::strchr(":|/\\?^", c) == nullptr);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CommonMemStreamWrapper stream(true, 16384);
    if (size > 0)
        stream.Write(data, static_cast<uint32_t>(size));
    stream->SetPosition(0);
    ZVBSysExPreset preset;
    int64_t last = -1;
    for (int64_t at = ZVBFindNextSysExMessage(*stream.Get()); at >= 0;
         at = ZVBFindNextSysExMessage(*stream.Get()))
    {
        ZVBFuzz::Require(at > last && at < static_cast<int64_t>(size) - 1);
        last = at;
        const CommonResult result = preset.ReadMessage(*stream.Get());
        ZVBFuzz::Require(stream->GetPosition() > at);
        if (CommonFailed(result))
        {
            ZVBFuzz::Require(preset.GetHeader()[7] == 0);
            continue;
        }
        preset.MatchesModel(5);
        preset.GetPresetNumber();
        const std::string name = preset.GetName();
        ZVBFuzz::Require(name.size() <= ZVBSysExPreset::kDataSizeF);
        RequireSafe(ZVBSysExSafeName(name, 6), 6);
    }
    // The output base's last part.
    RequireSafe(ZVBSysExSafeName(std::string(reinterpret_cast<const char*>(data), size), 3), 3);
    return 0;
}
