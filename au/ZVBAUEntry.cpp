// The plug-in library's Audio Unit component entry. The VST entry it wraps is the plug-in's
// own VSTPluginMain, linked into the same library.
#include "au/ZVBAU.h"

extern "C" platform::vst::AEffect* VSTPluginMain(platform::vst::VstHostCallback host);

namespace
{

class PluginAU final : public zvbau::ZVBAU
{
public:
    explicit PluginAU(platform::au::ComponentInstance* instance) : zvbau::ZVBAU(instance, VSTPluginMain) {}
};

} // namespace

extern "C" __attribute__((visibility("default"))) platform::au::OSStatus
ZVBAUEntry(platform::au::ComponentInstance* instance, int32_t selector)
{
    return platform::au::ComponentEntryFor<PluginAU>(instance, selector);
}
