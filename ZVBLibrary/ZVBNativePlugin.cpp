/*
 * Opens the effect and then gives it a processing object made by the product's creator. The base
 * opening runs first, and its failure ends the work before a creator is asked for.
 */
#include "ZVBLibrary/ZVBNativePlugin.h"

#include <memory>

#include "ZVBLibrary/IZVBCreator.h"
#include "ZVBLibrary/ZVBEmbeddedConfig.h"
#include "ZVBLibrary/ZVBGuard.h"
#include "ZVBLibrary/ZVBPluginAlgorithm.h"
#include "ZVBLibrary/ZVBResultCodes.h"

namespace ZVBLibrary
{

CommonResult ZVBNativePlugin::OpenPlugin()
{
    // Lives outside the guarded body, so an object left over after a failure or an exception can
    // still have its buffers freed.
    std::unique_ptr<ZVBPluginAlgorithm> made;
    const CommonResult result = ZVBGuarded(
        [&]() -> CommonResult
        {
            const CommonResult opened = ZVBAudioEffectX::OpenPlugin();
            if (CommonFailed(opened))
                return opened;
            std::unique_ptr<IZVBCreator> creator(CreatePluginCreator());
            if (!creator)
                return kZVBErrMissing;
            int32_t inputs = 2;
            int32_t outputs = 2;
            GetEmbeddedConfigInt("defaultInputChannels", &inputs);
            GetEmbeddedConfigInt("defaultOutputChannels", &outputs);
            made.reset(creator->CreateAlgorithm(this, 44100.0f, inputs, outputs));
            if (!made)
                return kCommonOK;
            const CommonResult algorithmOpened = made->Open();
            if (CommonFailed(algorithmOpened))
                return algorithmOpened;
            // Ownership is given up only once the effect has accepted the object; a refused one
            // stays in made.
            if (CommonSucceeded(SetAlgorithm(made.get())))
                made.release();
            return kCommonOK;
        });
    if (made)
        made->FreeBuffers();
    return result;
}

} // namespace ZVBLibrary
