#pragma once
// What the plug-in's VST entry does for the framework's test product, with the host callback
// it is given: the adaptor's tests and their plug-in library make the effect through it.

#include "ZVBTestProduct.h"

#include "ZVBLibrary/ZVBGuard.h"

#include <memory>

namespace ZVBAUTest
{

namespace vst = platform::vst;

inline vst::AEffect* ProductEntry(vst::VstHostCallback host)
{
    ZVBTestProduct::UseConfiguration();
    ZVBTestProduct::RegisterGraphs();
    if (host(nullptr, vst::audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    std::unique_ptr<ZVBLibrary::IZVBCreator> creator(ZVBLibrary::CreatePluginCreator());
    ZVBLibrary::ZVBNativePlugin* effect = nullptr;
    ZVBLibrary::IZVBEditor* editor = nullptr;
    const CommonResult result = ZVBLibrary::ZVBGuarded(
        [&]() -> CommonResult
        {
            effect = creator ? creator->CreatePlugin(host, nullptr) : nullptr;
            if (!effect)
                return kCommonErrNoMemory;
            if (const CommonResult initialised = effect->InitPlugin(); CommonFailed(initialised))
                return initialised;
            editor = creator->CreateEditor(effect, nullptr);
            return editor ? editor->SetupEditor() : kCommonErrNoMemory;
        });
    if (CommonFailed(result))
    {
        if (effect)
        {
            effect->AttachEditor(nullptr);
            delete effect;
        }
        delete editor;
        return nullptr;
    }
    return effect->getAeffect();
}

} // namespace ZVBAUTest
