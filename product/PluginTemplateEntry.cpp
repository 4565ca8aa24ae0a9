// The product's side of the entry: the second exported entry name, and the framework's
// bank hook over the bank source's own function.
#include "ZVBLibrary/ZVBEntry.h"
#include "ZVBLibrary/ZVBResultCodes.h"
#include "product/DefaultChunk.h"

// The entry under the name hosts on the Mac look for besides VSTPluginMain.
extern "C" __attribute__((visibility("default"))) platform::vst::AEffect*
main_macho(platform::vst::VstHostCallback host)
{
    return VSTPluginMain(host);
}

namespace ZVBLibrary
{

CommonResult SendDefaultBankChunk(ZVBAudioEffectX* effect)
{
    if (effect == nullptr)
        return kZVBErrMissing;
    ::SendDefaultBankChunk(effect);
    return kCommonOK;
}

} // namespace ZVBLibrary
