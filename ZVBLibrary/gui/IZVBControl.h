#pragma once
// The four operations of a framework control that menu item listeners and the value-entry
// item use. Every framework control implements them; tests implement them over a program.
//
// Main thread only.

#include "platform/gui/DialogServices.h"
#include "platform/gui/GuiGeometry.h"

#include <cstdint>

namespace ZVBLibrary
{

class ZVBDrawContext;
class ZVBParameterBase;

// The pointer-sized handle of a window (see platform/gui/DialogServices.h); 0 for none.
using ZVBWindowRef = platform::gui::DialogWindow;

// Rectangles and points are in frame coordinates, which are the window's: containers do
// not translate.
using ZVBViewRect = platform::gui::Rect;
using ZVBMenuPoint = platform::gui::Point;

class IZVBControl
{
public:
    // The parameter with this ID in the effect's current program, or with the control's tag
    // for a negative index; null when there is none.
    virtual ZVBParameterBase* GetParameter(int32_t index) = 0;
    // Reports a change of the parameter with the tag made without the toolkit control (a
    // reset, a typed entry, a menu choice) to the effect and the host.
    virtual void ValueChanged(ZVBDrawContext* context, int32_t tag) = 0;
    // The window of the editor's frame; 0 without an editor.
    virtual ZVBWindowRef GetWindow() = 0;
    // The rectangle the control's toolkit view reports for itself; false when it has none.
    virtual bool GetViewRect(ZVBViewRect* rect) = 0;

protected:
    ~IZVBControl() = default;
};

} // namespace ZVBLibrary
