/*
 * Turns X keysyms into editor keys and Unicode characters and compares the results with fixed
 * expectations, passing keysyms and modifier states as plain numbers, so no display connection is
 * opened. MapKey fills a KeyEvent and tells by its return value whether the key means anything to
 * the editor, while CharacterOfKeysym gives a character or 0. Chosen rows pin exact results, and a
 * sweep over all 16-bit keysyms checks the general rules that the rows can't cover. The tests
 * share the mask constants but no changing state, so their order doesn't matter.
 */
#include "platform/gui/x11/X11KeyMap.h"

#include <gtest/gtest.h>

#include <set>

#include <X11/X.h>
#include <X11/keysym.h>

using namespace platform::gui;
using platform::gui::x11::MapKey;

namespace
{

constexpr uint32_t xShift = ShiftMask;
constexpr uint32_t xLock = LockMask;
constexpr uint32_t xCtrl = ControlMask;
// X has no fixed masks for Alt, Num Lock or Super. The tests take Mod1, Mod2 and Mod4 for them, so
// a change of roles in MapKey has to be made here too.
constexpr uint32_t xAlt = Mod1Mask;
constexpr uint32_t xNumLock = Mod2Mask;
constexpr uint32_t xSuper = Mod4Mask;

// The first two fields go into MapKey, the other three are what must come out. In each row either
// character or virtualKey is 0.
struct Case
{
    uint32_t keysym;
    uint32_t state;
    int32_t character;
    int32_t virtualKey;
    int32_t modifiers;
};

} // namespace

TEST(X11KeyMap, KeysymsBecomeTheEditorsKeys)
{
    // Modifiers that the editor doesn't know leave no trace: XK_KP_7 with Num Lock expects 31 and
    // modifiers 0, the same as XK_KP_Home without it.
    const Case cases[] = {
        {XK_Escape, 0, 0, 6, 0},
        {XK_a, xShift, 'A', 0, MouseButtons::kShift},
        {XK_a, 0, 'a', 0, 0},
        {XK_a, xLock, 'a', 0, 0}, // Caps Lock is no Shift
        {XK_1, xShift, '1', 0, MouseButtons::kShift},
        // Latin-1 letters above 127 keep their case (no toupper on a signed byte).
        {XK_eacute, xShift, 0xe9, 0, MouseButtons::kShift},
        {XK_ydiaeresis, xShift, 0xff, 0, MouseButtons::kShift},
        {XK_space, 0, 0, 7, 0},
        {XK_BackSpace, 0, 0, 1, 0},
        {XK_Return, 0, 0, 4, 0},
        {XK_KP_Enter, 0, 0, 19, 0},
        {XK_F12, 0, 0, 51, 0},
        {XK_KP_Equal, 0, 0, 57, 0},
        // The keypad without Num Lock: its navigation symbols are its digits.
        {XK_KP_Home, 0, 0, 31, 0},
        {XK_KP_Insert, xNumLock, 0, 24, 0},
        {XK_KP_7, xNumLock, 0, 31, 0},
        {XK_KP_Delete, 0, 0, 38, 0},
        // Lone modifier keys, and the modifier roles: Ctrl in the Command role, Super in
        // the Control role.
        {XK_Shift_L, 0, 0, 54, 0},
        {XK_Control_R, 0, 0, 55, 0},
        {XK_Alt_L, 0, 0, 56, 0},
        {XK_q, xCtrl, 'q', 0, kControl},
        {XK_q, xSuper, 'q', 0, kApple},
        {XK_Tab, xAlt | xShift, 0, 2, kAlt | MouseButtons::kShift},
    };
    for (const Case& c : cases)
    {
        KeyEvent key;
        ASSERT_TRUE(MapKey(c.keysym, c.state, key)) << std::hex << c.keysym;
        EXPECT_EQ(key.character, c.character) << std::hex << c.keysym;
        EXPECT_EQ(key.virtualKey, c.virtualKey) << std::hex << c.keysym;
        EXPECT_EQ(key.modifiers, c.modifiers) << std::hex << c.keysym;
    }
}

TEST(X11KeyMap, KeysWithoutVirtualKeyOrLatin1CharacterAreIgnored)
{
    // The element type is spelled out because 0u and the int keysym macros mixed in one braced
    // list have no common type to deduce. 0x1f and 0x7f lie just outside printable ASCII.
    for (const uint32_t keysym : std::initializer_list<uint32_t>{0u, XK_Insert, XK_Super_L, XK_Caps_Lock,
                                                                 XK_F13, XK_EuroSign, 0x1f, 0x7f})
    {
        KeyEvent key;
        // A marker: when MapKey refuses a key, the character in the caller's event must stay as it
        // was.
        key.character = 99;
        EXPECT_FALSE(MapKey(keysym, 0, key)) << std::hex << keysym;
        EXPECT_EQ(key.character, 99);
    }
}

TEST(X11KeyMap, EveryKeysymWithEveryModifierGivesOnlyTableKeys)
{
    // The codes 3, 8, 17, 20, 21, 36 and 53 are left out, so the sweep fails if MapKey gives one
    // of them.
    const std::set<int32_t> table = {1,  2,  4,  5,  6,  7,  9,  10, 11, 12, 13, 14, 15, 16, 18, 19, 22,
                                     23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 37, 38, 39, 40,
                                     41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 57, 54, 55, 56};
    const uint32_t masks[] = {0, xShift, xLock, xCtrl, xAlt, xNumLock, xSuper, 0xffff};
    std::set<int32_t> seen;
    // The counter is wider than 16 bits; a uint16_t would wrap from 0xffff to 0 and the loop would
    // not end.
    for (uint32_t keysym = 0; keysym <= 0xffff; ++keysym)
    {
        for (const uint32_t state : masks)
        {
            KeyEvent key;
            if (!MapKey(keysym, state, key))
                continue;
            if (key.virtualKey != 0)
            {
                ASSERT_TRUE(table.count(key.virtualKey) == 1) << std::hex << keysym;
                ASSERT_EQ(key.character, 0) << std::hex << keysym;
                seen.insert(key.virtualKey);
            }
            else
            {
                // These two ranges leave out the control codes, 0x00 to 0x1f and 0x7f to 0x9f.
                ASSERT_TRUE((key.character >= 0x20 && key.character <= 0x7e) ||
                            (key.character >= 0xa0 && key.character <= 0xff))
                    << std::hex << keysym;
            }
            ASSERT_EQ(key.modifiers & ~(MouseButtons::kShift | kControl | kAlt | kApple), 0);
        }
    }
    EXPECT_EQ(seen, table); // every key of the table is reachable
}

TEST(X11KeyMap, KeysymsTypeTheirUnicodeCharacters)
{
    // A character of 0 means that the key types nothing. Unicode keysyms are 0x01000000 plus the
    // code point, so 0x010020b9 gives U+20B9, while 0x01110000 would give 0x110000, one past the
    // last code point.
    const struct
    {
        uint32_t keysym;
        char32_t character;
    } cases[] = {
        {XK_a, U'a'},
        {XK_eacute, U'\u00e9'},
        {XK_Cyrillic_zhe, U'\u0436'}, // named keysyms outside Latin-1 come from the table
        {XK_Greek_omega, U'\u03c9'},
        {XK_EuroSign, U'\u20ac'},
        {XK_hebrew_aleph, U'\u05d0'},
        {XK_kana_A, U'\u30a2'},
        {0x010020b9u, U'\u20b9'}, // a Unicode keysym carries its code point
        {0x0101f3b9u, U'\U0001f3b9'},
        {XK_Return, 0},
        {XK_Shift_L, 0},
        {XK_F1, 0},
        {XK_KP_1, 0},
        {0u, 0},
        {0x01110000u, 0}, // beyond Unicode
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::gui::x11::CharacterOfKeysym(c.keysym), c.character) << std::hex << c.keysym;
}
