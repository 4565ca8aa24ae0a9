#pragma once
// Listeners of a control's context menu. ZVBContextListener hands its command to the
// control's context-menu handler (assign or unassign a shortcut or a MIDI controller);
// ZVBKeyUnassignListener also names the shortcut that would go, as
// "Unassign current shortcut (Shift+F1)". Main thread only.

#include <cstdint>

#include "ZVBLibrary/gui/ZVBPopupItemListener.h"

namespace ZVBLibrary
{

class ZVBContextListener : public ZVBPopupItemListener
{
public:
    using ZVBPopupItemListener::ZVBPopupItemListener;

    int32_t UpdateItem(IZVBControl* control, ZVBDrawContext* context) override;
    // The control's OnContextMenuItem with the listener's ID; answers 0.
    int32_t Execute(IZVBControl* control, ZVBDrawContext* context) override;
};

class ZVBKeyUnassignListener : public ZVBContextListener
{
public:
    using ZVBContextListener::ZVBContextListener;

    int32_t UpdateItem(IZVBControl* control, ZVBDrawContext* context) override;
};

} // namespace ZVBLibrary
