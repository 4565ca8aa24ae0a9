#pragma once
// An X11 key press or release as a view's keyboard event. The key goes through the X11
// backend's one key map (platform/gui/x11/X11KeyMap.h), so the view sees the same keys the
// editor sees in its own X11 window; its virtual key then takes the view's key number
// (UiTypes.h), and its modifiers follow the role table (platform/gui/GuiModifierRoles.h):
// X Control in the Command role, Super in the Control role.

#include <cstdint>

#include "platform/ui/UiTypes.h"

namespace platform::ui::x11
{

// The view's key number of the editor's virtual key, kKeyCodeNone for a key without one.
uint32_t KeyCodeOfVirtualKey(int32_t virtualKey);

// The view's modifier bits (kCmdKey, kShiftKey, kOptionKey, kControlKey) of an X11 state.
uint32_t ModifiersFromX11(uint32_t state);

// The raw key down (press) or up (release) of a keysym (XLookupKeysym, index 0) with the
// event's X11 state: key number, character and modifiers. False, event untouched, for a key
// the key map does not know and for a lone modifier key (a host reports those as modifier
// changes, never as keys).
bool KeyEventFromX11(uint32_t keysym, uint32_t state, bool press, Event& event);

} // namespace platform::ui::x11
