#pragma once
// The reverb's plug-in: the framework's native plug-in with bypass support. Main thread,
// as ZVBAudioEffectX.

#include <cstdint>

#include "ZVBLibrary/ZVBNativePlugin.h"

namespace ZVBLibrary
{

class PluginTemplatePlugin : public ZVBNativePlugin
{
public:
    explicit PluginTemplatePlugin(platform::vst::VstHostCallback host) : ZVBNativePlugin(host) {}

    // The framework's initialisation, then bypass supported (flag 0x1000); a failure is
    // answered unchanged and sets nothing.
    CommonResult InitPlugin() override;
    // Every request goes to the framework's handler (the Audio Unit adaptor's handshake and
    // time requests among them).
    intptr_t vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt) override;
};

} // namespace ZVBLibrary
