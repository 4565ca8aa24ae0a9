#pragma once
// The reverb's creator: the framework makes the plug-in, its editor and its processing
// object through it. CreatePluginCreator (IZVBCreator.h) answers a new one; it also makes
// the configuration text the framework reads and registers the reverb graphs and modes
// with the engine, once per process. Main thread.

#include "ZVBLibrary/IZVBCreator.h"

namespace ZVBLibrary
{

class PluginTemplateCreatorVST final : public IZVBCreator
{
public:
    ZVBNativePlugin* CreatePlugin(platform::vst::VstHostCallback host, void* reserved) override;
    IZVBEditor* CreateEditor(ZVBAudioEffectX* effect, void* reserved) override;
    ZVBPluginAlgorithm* CreateAlgorithm(ZVBAudioEffectX* effect, float sampleRate, int32_t inputs,
                                        int32_t outputs) override;
};

} // namespace ZVBLibrary
