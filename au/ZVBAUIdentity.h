#pragma once
// The type, subtype and manufacturer the Audio Unit registers under. Every saved state
// carries them, and a state is restored only into the unit they name: they never change.

#include "platform/au/AuTypes.h"

namespace zvbau
{

// A MIDI-controlled effect ('aumf'); the subtype is the VST effect's unique ID.
inline constexpr platform::au::ComponentDescription kZVBAUDescription{
    platform::au::FourCC("aumf"), platform::au::FourCC("Q5TR"), platform::au::FourCC("Kvdl"), 0, 0};

// The view component hosts open for the unit's interface.
inline constexpr uint32_t kViewType = platform::au::FourCC("auvw");
inline constexpr uint32_t kViewManufacturer = platform::au::FourCC("VST ");

} // namespace zvbau
