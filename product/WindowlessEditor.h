#pragma once
// An editor without a window, which the creator makes until the product's own editor is
// built: it attaches itself to the effect, answers the host that it has no view and does
// nothing else. Main thread.

#include "ZVBLibrary/IZVBEditor.h"
#include "platform/vst/VstEditorBase.h"

namespace ZVBLibrary
{

class ZVBAudioEffectX;

class WindowlessEditor final : public IZVBEditor, public platform::vst::VstEditorBase
{
public:
    explicit WindowlessEditor(ZVBAudioEffectX* effect);

    platform::vst::VstEditorBase* GetVstEditor() override { return this; }
    CommonResult SetupEditor() override { return kCommonOK; }
    void OnProgramChanged() override {}
    CommonResult OnChannelsChanged(int32_t inputs, int32_t outputs) override { return kCommonOK; }
    void setParameter(int32_t index, float value) override {}
    void postUpdate() override {}
    bool onWheel(float distance) override { return false; }
    int32_t QueryHook() override { return 0; }
    int32_t GetMidiLearnParameter() override { return -1; }
    void OnMidiLearnEvent(int32_t status, int32_t controller) override {}
};

} // namespace ZVBLibrary
