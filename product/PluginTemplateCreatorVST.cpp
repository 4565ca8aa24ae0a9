#include "product/PluginTemplateCreatorVST.h"

#include <mutex>

#include "product/PluginTemplateAlgorithm.h"
#include "product/PluginTemplateConfig.h"
#include "product/PluginTemplateEditor.h"
#include "product/PluginTemplatePlugin.h"
#include "reverb/graphs/AlgorithmRegistry.h"
#include "reverb/graphs/ModeTables.h"
#include "tools/artwork-gen/Artwork.h"

namespace ZVBLibrary
{

ZVBNativePlugin* PluginTemplateCreatorVST::CreatePlugin(platform::vst::VstHostCallback host, void* reserved)
{
    return new PluginTemplatePlugin(host);
}

IZVBEditor* PluginTemplateCreatorVST::CreateEditor(ZVBAudioEffectX* effect, void* reserved)
{
    return effect != nullptr ? new PluginTemplateEditor(effect) : nullptr;
}

ZVBPluginAlgorithm* PluginTemplateCreatorVST::CreateAlgorithm(ZVBAudioEffectX* effect, float sampleRate,
                                                              int32_t inputs, int32_t outputs)
{
    return new PluginTemplateAlgorithm(effect, sampleRate, inputs, outputs);
}

IZVBCreator* CreatePluginCreator()
{
    // The framework asks for a creator before it makes anything, so this is where the
    // configuration, the graphs and the editor's pictures (drawn at build time and linked
    // in) are made known; managers and editors made later find them.
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       InstallPluginTemplateConfiguration();
                       RegisterH6KAlgorithms();
                       RegisterH6KModes();
                       artwork::RegisterProductArtwork();
                   });
    return new PluginTemplateCreatorVST;
}

} // namespace ZVBLibrary
