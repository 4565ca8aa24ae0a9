#pragma once
// The item listeners of a control's assignment menu (keyboard shortcut, MIDI controller).
// Choosing an item hands its number (the listener's ID, 0..7) to the control that opened
// the menu; the unassign items show the current shortcut in their text when the menu opens.
// Main thread only.

#include "ZVBLibrary/gui/ZVBPopupItemListener.h"

namespace ZVBLibrary
{

class ZVBContextListener : public ZVBPopupItemListener
{
public:
    ZVBContextListener(ZVBPopupMenuItem* item, int32_t itemNumber, uint32_t data = 0)
        : ZVBPopupItemListener(item, itemNumber, data)
    {
    }
    // The control's OnContextMenuItem with the item number; 0 (also for a control that is
    // not a framework control).
    int32_t Execute(IZVBControl* control, ZVBDrawContext* context) override;
};

class ZVBKeyUnassignListener : public ZVBContextListener
{
public:
    using ZVBContextListener::ZVBContextListener;
    // "Unassign current shortcut", followed by " (<shortcut>)" when the control's parameter
    // has one; 0.
    int32_t UpdateItem(IZVBControl* control, ZVBDrawContext* context) override;

    static constexpr const char* kText = "Unassign current shortcut";
};

} // namespace ZVBLibrary
