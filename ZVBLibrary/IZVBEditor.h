#pragma once
// What the effect asks of its editor. The framework's editor implements it beside the
// editor base the host reaches (platform::vst::VstEditorBase); the effect keeps both
// through AttachEditor and calls the editor only through this interface. Main thread,
// except GetMidiLearnParameter and OnMidiLearnEvent, which come with MIDI events.

#include <cstdint>

#include "common/CommonResult.h"

namespace platform::vst
{
class VstEditorBase;
}

namespace ZVBLibrary
{

class IZVBEditor
{
public:
    virtual ~IZVBEditor() = default;

    // The editor as the host sees it; the effect base owns and deletes it.
    virtual platform::vst::VstEditorBase* GetVstEditor() = 0;
    // Run once after construction; a negative answer fails the load.
    virtual CommonResult SetupEditor() = 0;
    // After a program switch, rename, chunk load or display update.
    virtual void OnProgramChanged() = 0;
    // After the channel set-up changed; a negative answer fails the start.
    virtual CommonResult OnChannelsChanged(int32_t inputs, int32_t outputs) = 0;
    // A parameter changed by the host (index, normalised value); postUpdate asks for a redraw.
    virtual void setParameter(int32_t index, float value) = 0;
    virtual void postUpdate() = 0;
    // The host's wheel request; true when the editor used it.
    virtual bool onWheel(float distance) = 0;
    virtual int32_t QueryHook() = 0;
    // The parameter ID being learned, -1 when none.
    virtual int32_t GetMidiLearnParameter() = 0;
    // A controller the effect has just stored for the learning parameter (never one it
    // skipped), to be shown in the MIDI panel.
    virtual void OnMidiLearnEvent(int32_t status, int32_t controller) = 0;
};

} // namespace ZVBLibrary
