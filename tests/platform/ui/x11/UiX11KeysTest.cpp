/*
 * Feeds X keysyms and modifier states to KeyEventFromX11 and checks the keyboard event it fills
 * in. A table covers presses, a second test pairs a release with its press, and a third covers
 * keysyms that yield no event. The bool result tells whether the event was filled, so a caller
 * must look at it before using the event.
 */
#include "platform/ui/x11/UiX11Keys.h"

#include <gtest/gtest.h>

#include <X11/X.h>
#include <X11/keysym.h>

namespace ui = platform::ui;
using platform::ui::x11::KeyEventFromX11;

namespace
{

// Expected where the view has no number for a key. The press still gives an event, as F1 does with
// neither a code nor a character.
constexpr uint32_t kNoKey = ui::kKeyCodeNone;

// One table row: keysym and state go in, and the other three fields are what the event must hold.
struct Case
{
    uint32_t keysym;
    uint32_t state;
    uint32_t keyCode;
    uint32_t character;
    uint32_t modifiers;
};

} // namespace

TEST(UiX11Keys, PressesBecomeRawKeyDownsInTheViewsNumbers)
{
    // The letter rows pass the lowercase keysym, so a capital comes from ShiftMask: a with Shift
    // gives A, while Lock alone leaves it small. The accented letter keeps 0xe9 even under Shift.
    const Case cases[] = {
        {XK_Left, 0, ui::kKeyCodeLeftArrow, 0, 0},
        {XK_Right, 0, ui::kKeyCodeRightArrow, 0, 0},
        {XK_Down, 0, ui::kKeyCodeDownArrow, 0, 0},
        {XK_Up, 0, ui::kKeyCodeUpArrow, 0, 0},
        {XK_BackSpace, 0, ui::kKeyCodeDelete, 0, 0}, // the host's Delete is the key left of Return
        {XK_Escape, 0, ui::kKeyCodeEscape, 0, 0},
        // The keypad's navigation symbols are its digit keys, which the view has no number for.
        {XK_KP_Left, 0, kNoKey, 0, 0},
        {XK_Delete, 0, kNoKey, 0, 0},
        {XK_F1, 0, kNoKey, 0, 0},
        {XK_a, 0, kNoKey, 'a', 0},
        {XK_a, ShiftMask, kNoKey, 'A', ui::kShiftKey},
        {XK_a, LockMask, kNoKey, 'a', 0},
        {XK_eacute, ShiftMask, kNoKey, 0xe9, ui::kShiftKey},
        // One role table: X Control is Command, Super is Control, Alt is Option.
        {XK_Left, ControlMask, ui::kKeyCodeLeftArrow, 0, ui::kCmdKey},
        {XK_Left, Mod4Mask, ui::kKeyCodeLeftArrow, 0, ui::kControlKey},
        {XK_Left, Mod1Mask, ui::kKeyCodeLeftArrow, 0, ui::kOptionKey},
        {XK_z, ShiftMask | ControlMask, kNoKey, 'Z', ui::kShiftKey | ui::kCmdKey},
        {XK_z, ShiftMask | ControlMask | Mod1Mask | Mod4Mask, kNoKey, 'Z',
         ui::kShiftKey | ui::kCmdKey | ui::kOptionKey | ui::kControlKey},
        // Num Lock and the mouse buttons in the state are no modifiers.
        {XK_Up, Mod2Mask | Button1Mask, ui::kKeyCodeUpArrow, 0, 0},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << row.keysym << " state " << row.state);
        // A fresh event for each row, so no check can pass on a value left by the row before.
        ui::Event event{};
        ASSERT_TRUE(KeyEventFromX11(row.keysym, row.state, true, event));
        EXPECT_EQ(event.eventClass, ui::kEventClassKeyboard);
        EXPECT_EQ(event.eventKind, ui::kEventRawKeyDown);
        // The three parameter bits are set even when the code is kNoKey or the character is 0, so
        // a reader has to test the values as well as the bits.
        EXPECT_EQ(event.parameters, ui::kParamKeyCode | ui::kParamCharacter | ui::kParamModifiers);
        EXPECT_EQ(event.keyCode, row.keyCode);
        EXPECT_EQ(event.character, row.character);
        EXPECT_EQ(event.modifiers, row.modifiers);
    }
}

TEST(UiX11Keys, AReleaseIsARawKeyUpOfTheSameKey)
{
    ui::Event down{};
    ui::Event up{};
    ASSERT_TRUE(KeyEventFromX11(XK_Right, ControlMask, true, down));
    // Only the pressed flag differs from the call above.
    ASSERT_TRUE(KeyEventFromX11(XK_Right, ControlMask, false, up));
    EXPECT_EQ(up.eventKind, ui::kEventRawKeyUp);
    EXPECT_EQ(up.keyCode, down.keyCode);
    EXPECT_EQ(up.modifiers, down.modifiers);
}

TEST(UiX11Keys, UnknownAndLoneModifierKeysGiveNoEventAndLeaveItAlone)
{
    for (const uint32_t keysym : {uint32_t{XK_Shift_L}, uint32_t{XK_Control_R}, uint32_t{XK_Alt_L},
                                  uint32_t{XK_Super_L}, uint32_t{XK_Caps_Lock}, uint32_t{0x1000041}, 0u})
    {
        SCOPED_TRACE(keysym);
        ui::Event event{};
        // A marker that has to survive the refused call.
        event.eventClass = 7;
        EXPECT_FALSE(KeyEventFromX11(keysym, ShiftMask, true, event));
        EXPECT_EQ(event.eventClass, 7u);
    }
}
