/*
 * Extends the framework's initialisation by one step and leaves vendor requests to the base class.
 */
#include "product/PluginTemplatePlugin.h"

namespace ZVBLibrary
{

CommonResult PluginTemplatePlugin::InitPlugin()
{
    const CommonResult result = ZVBNativePlugin::InitPlugin();
    if (CommonFailed(result))
        return result;
    // Comes after the check, so bypass is set only on an initialised base.
    SetBypassSupported(true);
    return kCommonOK;
}

intptr_t PluginTemplatePlugin::vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt)
{
    return ZVBNativePlugin::vendorSpecific(index, value, ptr, opt);
}

} // namespace ZVBLibrary
