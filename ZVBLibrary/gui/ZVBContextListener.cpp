#include "ZVBLibrary/gui/ZVBContextListener.h"

#include <string>

#include "ZVBLibrary/ZVBParameter.h"
#include "ZVBLibrary/gui/ZVBControl.h"
#include "ZVBLibrary/gui/ZVBPopupMenu.h"

namespace ZVBLibrary
{

int32_t ZVBContextListener::UpdateItem(IZVBControl*, ZVBDrawContext*)
{
    return 0;
}

int32_t ZVBContextListener::Execute(IZVBControl* control, ZVBDrawContext*)
{
    if (auto* owner = dynamic_cast<ZVBControl*>(control))
        owner->OnContextMenuItem(m_id);
    return 0;
}

int32_t ZVBKeyUnassignListener::UpdateItem(IZVBControl* control, ZVBDrawContext*)
{
    std::string text = "Unassign current shortcut";
    ZVBParameterBase* parameter = control != nullptr ? control->GetParameter(-1) : nullptr;
    if (parameter != nullptr)
    {
        char shortcut[256];
        parameter->GetKeyAssignText(shortcut, sizeof(shortcut));
        if (shortcut[0] != '\0')
            text += std::string(" (") + shortcut + ")";
    }
    if (m_item != nullptr)
        m_item->SetName(text.c_str()); // cut at 255 bytes
    return 0;
}

} // namespace ZVBLibrary
