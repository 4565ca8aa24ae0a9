#pragma once
// The one table of modifier roles on Linux. The framework's words name the roles of a
// desktop whose Command key does what Ctrl does on a PC keyboard: mouse bit 16 and key bit
// 8 carry that role, bit 64 (mouse) and 4 (key) the Control role. On X11 the Control key
// takes the Command role (so Ctrl-drag is the fine drag and Ctrl+left stays a left click),
// and Super takes the Control role. The X11 backend maps its state bits through this table
// and nothing else decides it; the editor reads it under its own names
// (ZVBLibrary/gui/ZVBModifierRoles.h).

#include <cstdint>

namespace platform::gui
{

// X11 modifier state bits (the core protocol's masks).
inline constexpr uint32_t kX11ShiftMask = 1u << 0;
inline constexpr uint32_t kX11ControlMask = 1u << 2;
inline constexpr uint32_t kX11Mod1Mask = 1u << 3; // Alt
inline constexpr uint32_t kX11Mod4Mask = 1u << 6; // Super

struct ModifierRole
{
    uint32_t x11Mask; // the X11 state bit
    int32_t mouseBit; // the bit in the toolkit's mouse button word
    uint32_t keyBit;  // the bit in the editor's modifier state (1 Shift, 2 Alt, 4 Ctrl, 8 Apple)
};

// clang-format off
inline constexpr ModifierRole kModifierRoles[] = {
    {kX11ShiftMask,   8, 1}, // Shift
    {kX11Mod1Mask,   32, 2}, // Alt: the Option role
    {kX11ControlMask, 16, 8}, // Ctrl: the Command role
    {kX11Mod4Mask,   64, 4}, // Super: the Control role
};
// clang-format on

// The mouse-word modifier bits of an X11 state.
constexpr int32_t MouseModifiersFromX11(uint32_t state)
{
    int32_t bits = 0;
    for (const ModifierRole& role : kModifierRoles)
        if ((state & role.x11Mask) != 0)
            bits |= role.mouseBit;
    return bits;
}

// The editor's key-modifier state of an X11 state.
constexpr uint32_t KeyModifiersFromX11(uint32_t state)
{
    uint32_t bits = 0;
    for (const ModifierRole& role : kModifierRoles)
        if ((state & role.x11Mask) != 0)
            bits |= role.keyBit;
    return bits;
}

} // namespace platform::gui
