// A minimal plug-in entry for the product's tests: the host's version, the product's
// creator, the plug-in and its initialisation, the editor; the effect record.
#include "ZVBLibrary/IZVBCreator.h"
#include "ZVBLibrary/ZVBNativePlugin.h"

extern "C" platform::vst::AEffect* VSTPluginMain(platform::vst::VstHostCallback host)
{
    using namespace ZVBLibrary;
    if (host == nullptr || host(nullptr, platform::vst::audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    IZVBCreator* creator = CreatePluginCreator();
    ZVBNativePlugin* plugin = creator->CreatePlugin(host, nullptr);
    plugin->InitPlugin();
    creator->CreateEditor(plugin, nullptr);
    delete creator;
    return plugin->getAeffect();
}
