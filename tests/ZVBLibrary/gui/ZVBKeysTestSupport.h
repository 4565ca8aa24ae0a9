#pragma once
// A loaded test-product effect whose editor is the framework's own key and MIDI-learn
// handling (KeysEditor: one knob on "Decay", the assignment panels offered), and the
// headless window the host gives it.

#include <string>
#include <vector>

#include "ZVBLibrary/gui/ZVBKeyAssignView.h"
#include "tests/ZVBLibrary/gui/ZVBEditorTestSupport.h"

namespace ZVBTest
{

inline constexpr ZVBLibrary::ZVBAssignLayout kPanel{20, 200, 260, 110, 0x202830, 0xE0E0E0, 0, 3, 0};

class KeysEditor : public ZVBLibrary::ZVBVstEditor
{
public:
    using ZVBVstEditor::ZVBVstEditor;

    CommonResult CreateGUI(int32_t inputs, int32_t outputs) override
    {
        const CommonResult result = ZVBVstEditor::CreateGUI(inputs, outputs);
        knob = ZVBLibrary::ZVBAnimKnob::Create(this, kKnobAt.x, kKnobAt.y, ZVBTestProduct::kDecay, kStripId,
                                               artwork::kKnobFrames, 0.0f, 360.0f, 0, 0, 0);
        return result;
    }

    ZVBLibrary::ZVBAnimKnob* knob = nullptr;
};

class KeysHost
{
public:
    KeysHost() : window(300, 450)
    {
        artwork::RegisterTestArtwork();
        UseHeadlessWindows();
        ZVBTestProduct::Plugin& effect = hosted.Effect();
        platform::vst::VstEditorBase* old = effect.getEditor();
        editor = new KeysEditor(&effect, kBackgroundId); // attaches itself; the effect deletes it
        delete old;
        editor->SetKeyAssignLayout(&kPanel);
        editor->SetMidiLearnLayout(&kPanel);
    }

    ZVBLibrary::ZVBVstPreset* Program() const { return hosted.Effect().GetCurrentProgram(); }
    ZVBLibrary::ZVBParameterBase* Parameter(int32_t id) const { return Program()->GetParameter(id); }
    intptr_t Open() { return hosted.Dispatch(platform::vst::effEditOpen, 0, 0, &window); }
    void Idle() const { hosted.Dispatch(platform::vst::effEditIdle); }
    void Close() const { hosted.Dispatch(platform::vst::effEditClose); }

    HeadlessWindow window;
    HostedEffect hosted;
    KeysEditor* editor = nullptr;
};

} // namespace ZVBTest
