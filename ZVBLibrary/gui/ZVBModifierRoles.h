#pragma once
// The modifier roles on Linux under the editor's names. The one table lives with the
// toolkit (platform/gui/GuiModifierRoles.h), where the X11 backend reads it too.

#include <cstdint>

#include "platform/gui/GuiModifierRoles.h"

namespace ZVBLibrary
{

inline constexpr uint32_t kX11ShiftMask = platform::gui::kX11ShiftMask;
inline constexpr uint32_t kX11ControlMask = platform::gui::kX11ControlMask;
inline constexpr uint32_t kX11Mod1Mask = platform::gui::kX11Mod1Mask;
inline constexpr uint32_t kX11Mod4Mask = platform::gui::kX11Mod4Mask;

using ZVBModifierRole = platform::gui::ModifierRole;
inline constexpr const auto& kZVBModifierRoles = platform::gui::kModifierRoles;

constexpr int32_t ZVBMouseModifiersFromX11(uint32_t state)
{
    return platform::gui::MouseModifiersFromX11(state);
}

constexpr uint32_t ZVBKeyModifiersFromX11(uint32_t state)
{
    return platform::gui::KeyModifiersFromX11(state);
}

} // namespace ZVBLibrary
