#include "product/PluginTemplateCreatorVST.h"

#include <mutex>

#include "product/PluginTemplateAlgorithm.h"
#include "product/PluginTemplateConfig.h"
#include "product/PluginTemplatePlugin.h"
#include "product/WindowlessEditor.h"
#include "reverb/graphs/AlgorithmRegistry.h"
#include "reverb/graphs/ModeTables.h"

namespace ZVBLibrary
{

ZVBNativePlugin* PluginTemplateCreatorVST::CreatePlugin(platform::vst::VstHostCallback host, void* reserved)
{
    return new PluginTemplatePlugin(host);
}

IZVBEditor* PluginTemplateCreatorVST::CreateEditor(ZVBAudioEffectX* effect, void* reserved)
{
    return effect != nullptr ? new WindowlessEditor(effect) : nullptr;
}

ZVBPluginAlgorithm* PluginTemplateCreatorVST::CreateAlgorithm(ZVBAudioEffectX* effect, float sampleRate,
                                                              int32_t inputs, int32_t outputs)
{
    return new PluginTemplateAlgorithm(effect, sampleRate, inputs, outputs);
}

IZVBCreator* CreatePluginCreator()
{
    // The framework asks for a creator before it makes anything, so this is where the
    // configuration and the graphs are made known; managers made later find them.
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       InstallPluginTemplateConfiguration();
                       RegisterH6KAlgorithms();
                       RegisterH6KModes();
                   });
    return new PluginTemplateCreatorVST;
}

} // namespace ZVBLibrary
