#include "ZVBLibrary/ZVBEntry.h"

#include <memory>

#include "ZVBLibrary/IZVBCreator.h"
#include "ZVBLibrary/IZVBEditor.h"
#include "ZVBLibrary/ZVBGuard.h"
#include "ZVBLibrary/ZVBNativePlugin.h"
#include "ZVBLibrary/ZVBResultCodes.h"

using namespace ZVBLibrary;

extern "C" __attribute__((visibility("default"))) platform::vst::AEffect*
VSTPluginMain(platform::vst::VstHostCallback host)
{
    if (host == nullptr)
        return nullptr;
    ZVBNativePlugin* effect = nullptr;
    IZVBEditor* editor = nullptr;
    const CommonResult result = ZVBGuarded(
        [&]() -> CommonResult
        {
            if (host(nullptr, platform::vst::audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
                return kZVBErrHostVersion;
            std::unique_ptr<IZVBCreator> creator(CreatePluginCreator());
            if (!creator)
                return kZVBErrMissing;
            effect = creator->CreatePlugin(host, nullptr);
            if (effect == nullptr)
                return kZVBErrMissing;
            CommonResult step = effect->InitPlugin();
            if (CommonFailed(step))
                return step;
            editor = creator->CreateEditor(effect, nullptr);
            if (editor == nullptr)
                return kZVBErrMissing;
            step = editor->SetupEditor();
            return CommonFailed(step) ? step : kCommonOK;
        });
    if (CommonSucceeded(result))
        return effect->getAeffect();
    // The effect would delete an attached editor: detach it, so that each goes once. The
    // editor goes first, as it may still speak to its effect while it is taken down.
    if (effect != nullptr)
        effect->AttachEditor(nullptr);
    delete editor;
    delete effect;
    return nullptr;
}
