#pragma once
// What the editor asks of the preset handling of one open editor (the preset folders, the
// file menu and the tool-bar with its A/B memory and undo history). The editor owns the
// handling; the handling's tool-bar controls belong to the editor's frame. Main thread.

#include <cstdint>

#include "common/CommonResult.h"

namespace platform::gui
{
class ViewContainer;
}

namespace ZVBLibrary
{

class ZVBVstEditor;
struct ZVBPresetLayout;
struct ZVBToolbarInfo;

class IZVBPresetHandling
{
public:
    virtual ~IZVBPresetHandling() = default;

    // Makes the tool-bar controls in the editor, whose frame exists by then; 0, or a negative
    // code (a control that cannot be made may also be thrown as long).
    virtual CommonResult CreateToolbarControls(ZVBVstEditor* editor) = 0;
    // Forgets the tool-bar controls: the frame that owned them is gone (the editor closed,
    // or its GUI failed to open or to rebuild).
    virtual CommonResult ClearLayout() = 0;
    // Redraws the tool-bar controls of the mask (1 A/B, 2 Mem, 4 previous, 8 next, 16 file
    // button, 32 name field, 64 Undo, 128 Redo) into the container, or the editor's frame.
    virtual void RedrawToolbarControls(uint32_t mask, platform::gui::ViewContainer* container) = 0;
    // Every value change that comes from a control, after the effect has it (also for an ID
    // with no parameter).
    virtual void OnToolbarParameter(int32_t parameterId, float normalised) = 0;
    // The end of each edit gesture on an existing parameter.
    virtual void OnParameterEdited(int32_t parameterId) = 0;
    // A program change, a rename, a chunk load, a display update or the editor's opening;
    // UpdateToolbar runs before RescanPresetFolders.
    virtual void UpdateToolbar() = 0;
    virtual void RescanPresetFolders() = 0;
};

} // namespace ZVBLibrary
