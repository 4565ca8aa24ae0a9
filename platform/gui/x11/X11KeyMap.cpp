/*
 * Translates X11 keysyms two ways, into the toolkit's key events and into Unicode characters,
 * using fixed tables and number ranges. For a key event the kKeys table is asked first, and a
 * keysym it lacks falls back on its Latin-1 value. Character lookup ignores kKeys: it reads the
 * code out of the keysym's own number where it can and searches a sorted list for the rest.
 * Nothing is remembered between calls.
 */
#include "platform/gui/x11/X11KeyMap.h"

#include <X11/keysym.h>
#include <algorithm>
#include <iterator>

#include "platform/gui/GuiModifierRoles.h"

namespace platform::gui::x11
{

namespace
{

struct KeysymCharacter
{
    uint32_t keysym;
    uint32_t character;
};

// Sorted by keysym.
constexpr KeysymCharacter kKeysymCharacters[] = {
#include "X11KeysymCharacters.inc"
};

struct KeyPair
{
    uint32_t keysym;
    int32_t virtualKey;
};

// clang-format off
constexpr KeyPair kKeys[] = {
    {XK_BackSpace, 1}, {XK_Tab, 2}, {XK_Return, 4}, {XK_Pause, 5}, {XK_Escape, 6},
    {XK_space, 7}, {XK_End, 9}, {XK_Home, 10},
    {XK_Left, 11}, {XK_Up, 12}, {XK_Right, 13}, {XK_Down, 14},
    {XK_Prior, 15}, {XK_Next, 16}, {XK_Print, 18}, {XK_KP_Enter, 19},
    {XK_Delete, 22}, {XK_Help, 23},
    {XK_KP_0, 24}, {XK_KP_1, 25}, {XK_KP_2, 26}, {XK_KP_3, 27}, {XK_KP_4, 28},
    {XK_KP_5, 29}, {XK_KP_6, 30}, {XK_KP_7, 31}, {XK_KP_8, 32}, {XK_KP_9, 33},
    // The keypad's navigation symbols (its digits without Num Lock) are its digit keys.
    {XK_KP_Insert, 24}, {XK_KP_End, 25}, {XK_KP_Down, 26}, {XK_KP_Next, 27}, {XK_KP_Left, 28},
    {XK_KP_Begin, 29}, {XK_KP_Right, 30}, {XK_KP_Home, 31}, {XK_KP_Up, 32}, {XK_KP_Prior, 33},
    {XK_KP_Multiply, 34}, {XK_KP_Add, 35}, {XK_KP_Subtract, 37}, {XK_KP_Decimal, 38},
    {XK_KP_Delete, 38}, {XK_KP_Divide, 39},
    {XK_F1, 40}, {XK_F2, 41}, {XK_F3, 42}, {XK_F4, 43}, {XK_F5, 44}, {XK_F6, 45},
    {XK_F7, 46}, {XK_F8, 47}, {XK_F9, 48}, {XK_F10, 49}, {XK_F11, 50}, {XK_F12, 51},
    {XK_Num_Lock, 52}, {XK_KP_Equal, 57},
    {XK_Shift_L, kKeyShift}, {XK_Shift_R, kKeyShift},
    {XK_Control_L, kKeyControl}, {XK_Control_R, kKeyControl},
    {XK_Alt_L, kKeyAlt}, {XK_Alt_R, kKeyAlt},
};
// clang-format on

bool IsLatin1(uint32_t keysym)
{
    return (keysym >= 0x20 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff);
}

} // namespace

int32_t VirtualKeyOf(uint32_t keysym)
{
    // A plain scan, so kKeys may stand in any order. Several keysyms can share a number: XK_KP_1
    // and XK_KP_End both give 25.
    for (const KeyPair& pair : kKeys)
        if (pair.keysym == keysym)
            return pair.virtualKey;
    return 0;
}

bool MapKey(uint32_t keysym, uint32_t state, KeyEvent& key)
{
    const int32_t virtualKey = VirtualKeyOf(keysym);
    if (virtualKey == 0 && !IsLatin1(keysym))
        return false;
    // Must stay below the early return, which promises the caller an untouched key.
    key = KeyEvent();
    key.virtualKey = virtualKey;
    key.modifiers = MouseModifiersFromX11(state);
    // The table wins over Latin-1: XK_space gives virtual key 7 and no character.
    if (virtualKey == 0)
    {
        // Only ASCII letters change case: Latin-1's upper half has letters without an
        // upper-case form in the same range.
        int32_t character = static_cast<int32_t>(keysym);
        // With Shift, 'a' (0x61) becomes 'A' (0x41), while 0xe9 stays as it is.
        if ((state & kX11ShiftMask) != 0 && character >= 'a' && character <= 'z')
            character -= 'a' - 'A';
        key.character = character;
    }
    return true;
}

char32_t CharacterOfKeysym(uint32_t keysym)
{
    if ((keysym >= 0x20 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff))
        return keysym;
    // 0x010020ac gives 0x20ac; the upper bound corresponds to the last code point, 0x10ffff.
    if (keysym >= 0x01000100 && keysym <= 0x0110ffff)
        return keysym - 0x01000000;
    // The binary search relies on the table's order and may land on a larger neighbour or the end,
    // hence the equality test before use.
    const auto* found =
        std::lower_bound(std::begin(kKeysymCharacters), std::end(kKeysymCharacters), keysym,
                         [](const KeysymCharacter& pair, uint32_t wanted) { return pair.keysym < wanted; });
    return found != std::end(kKeysymCharacters) && found->keysym == keysym ? found->character : 0;
}

} // namespace platform::gui::x11
