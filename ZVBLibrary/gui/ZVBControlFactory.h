#pragma once
// The last step of every control factory: registration with the editor. Main thread only.

#include "ZVBLibrary/gui/ZVBVstEditor.h"

namespace ZVBLibrary
{

// Adds control to the editor; a refused control is deleted and null answered. Without
// typed entry the control's text entry is switched off after registration.
template <class Control>
Control* ZVBRegisterControl(ZVBVstEditor* editor, Control* control, bool textEntry = true)
{
    if (editor->AddControl(control) == 0)
    {
        delete control;
        return nullptr;
    }
    if (!textEntry)
        control->SetTextEntryEnabled(false);
    return control;
}

} // namespace ZVBLibrary
