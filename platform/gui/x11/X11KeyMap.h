#pragma once
// Keys of the X11 window as the toolkit's key events. The keysym is the key's symbol
// without modifiers (XLookupKeysym with index 0), so a key means the same whatever the
// Shift and Num Lock states; one table gives the editor's virtual keys, the keypad's
// navigation symbols taking the numbers of its digits, and the lone modifier keys Shift,
// Control and Alt (so an assignment view can show them). Any other key gives its
// Latin-1 character, an ASCII letter upper-cased while Shift is held; keys with neither
// are not mapped. Modifier bits follow the role table (platform/gui/GuiModifierRoles.h).

#include <cstdint>

#include "platform/gui/GuiWindow.h"

namespace platform::gui::x11
{

// The editor's numbers for the lone modifier keys.
inline constexpr int32_t kKeyShift = 54;
inline constexpr int32_t kKeyControl = 55;
inline constexpr int32_t kKeyAlt = 56;

// The virtual key of a keysym, 0 for none.
int32_t VirtualKeyOf(uint32_t keysym);

// The key event of a keysym with the X11 modifier state; false (key untouched) for a key
// with neither a virtual key nor a Latin-1 character.
bool MapKey(uint32_t keysym, uint32_t state, KeyEvent& key);

// The Unicode character a keysym types: Latin-1 and Unicode keysyms (0x01000100 and up)
// carry theirs, the other named keysyms take theirs from Xlib's keysymdef.h; 0 for keysyms
// without one (function keys, modifiers, NoSymbol).
char32_t CharacterOfKeysym(uint32_t keysym);

} // namespace platform::gui::x11
