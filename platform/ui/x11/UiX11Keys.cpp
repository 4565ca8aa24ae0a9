#include "platform/ui/x11/UiX11Keys.h"

#include "platform/gui/GuiModifierRoles.h"
#include "platform/gui/GuiWindow.h"
#include "platform/gui/x11/X11KeyMap.h"

namespace platform::ui::x11
{

namespace
{

struct KeyNumber
{
    int32_t virtualKey;
    uint32_t keyCode;
};

// The keys a view's host has numbers for, by the editor's virtual key; the host's Delete
// key is the one left of the Return key, the editor's Back.
constexpr KeyNumber kKeyNumbers[] = {
    {gui::kKeyBack, kKeyCodeDelete},    {gui::kKeyEscape, kKeyCodeEscape},
    {gui::kKeyLeft, kKeyCodeLeftArrow}, {gui::kKeyRight, kKeyCodeRightArrow},
    {gui::kKeyDown, kKeyCodeDownArrow}, {gui::kKeyUp, kKeyCodeUpArrow},
};

struct ModifierBit
{
    uint32_t keyBit; // the editor's modifier state (1 Shift, 2 Alt, 4 Ctrl, 8 Apple)
    uint32_t viewBit;
};

constexpr ModifierBit kModifierBits[] = {
    {1, kShiftKey},
    {2, kOptionKey},
    {4, kControlKey},
    {8, kCmdKey},
};

} // namespace

uint32_t KeyCodeOfVirtualKey(int32_t virtualKey)
{
    for (const KeyNumber& number : kKeyNumbers)
        if (number.virtualKey == virtualKey)
            return number.keyCode;
    return kKeyCodeNone;
}

uint32_t ModifiersFromX11(uint32_t state)
{
    const uint32_t keyBits = gui::KeyModifiersFromX11(state);
    uint32_t bits = 0;
    for (const ModifierBit& modifier : kModifierBits)
        if ((keyBits & modifier.keyBit) != 0)
            bits |= modifier.viewBit;
    return bits;
}

bool KeyEventFromX11(uint32_t keysym, uint32_t state, bool press, Event& event)
{
    gui::KeyEvent key;
    if (!gui::x11::MapKey(keysym, state, key))
        return false;
    if (key.virtualKey == gui::x11::kKeyShift || key.virtualKey == gui::x11::kKeyControl ||
        key.virtualKey == gui::x11::kKeyAlt)
        return false;
    event = Event{};
    event.eventClass = kEventClassKeyboard;
    event.eventKind = press ? kEventRawKeyDown : kEventRawKeyUp;
    event.parameters = kParamKeyCode | kParamCharacter | kParamModifiers;
    event.keyCode = KeyCodeOfVirtualKey(key.virtualKey);
    event.character = static_cast<uint32_t>(key.character);
    event.modifiers = ModifiersFromX11(state);
    return true;
}

} // namespace platform::ui::x11
