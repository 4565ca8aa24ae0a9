/*
 * Carries a choice in the assignment menu to the control that opened it, and refreshes the
 * unassign texts.
 */
#include "ZVBLibrary/gui/ZVBContextListener.h"

#include <string>

#include "ZVBLibrary/ZVBParameter.h"
#include "ZVBLibrary/gui/ZVBControl.h"
#include "ZVBLibrary/gui/ZVBPopupMenu.h"

namespace ZVBLibrary
{

int32_t ZVBContextListener::Execute(IZVBControl* control, ZVBDrawContext*)
{
    if (auto* owner = dynamic_cast<ZVBControl*>(control))
        owner->OnContextMenuItem(GetID());
    return 0;
}

int32_t ZVBKeyUnassignListener::UpdateItem(IZVBControl* control, ZVBDrawContext*)
{
    // Starts from the fixed text at each opening, so an earlier shortcut's suffix is never added
    // to. Without a parameter, the plain text is set.
    std::string text = kText;
    ZVBParameterBase* parameter = control != nullptr ? control->GetParameter(-1) : nullptr;
    if (parameter != nullptr)
    {
        char shortcut[256];
        parameter->GetKeyAssignText(shortcut, sizeof(shortcut));
        if (shortcut[0] != '\0')
            text += std::string(" (") + shortcut + ")";
    }
    if (ZVBPopupMenuItem* item = GetItem())
        item->SetName(text.c_str());
    return 0;
}

} // namespace ZVBLibrary
