#pragma once
// Where the reverb editor puts things: its pictures, the tool-tip texts of its tags and the
// area over the version text in which the pointer switches tool tips on. Frame
// coordinates in pixels. Product data; read on the main thread.

#include <bit>
#include <cstdint>

#include "ZVBLibrary/gui/ZVBVstEditor.h"
#include "ZVBLibrary/presets/ZVBPresetLayout.h"
#include "platform/gui/GuiGeometry.h"

namespace ZVBLibrary
{

// Picture ids (the artwork generator draws them; PluginTemplatePictures registers them).
enum PluginTemplatePicture : int32_t
{
    kPictureBackground = 1000,       // 1 in / 2 out, 2 in / 1 out and others; unlit left meters
    kPicturePowerOn = 1001,          // "Power Off" page 0: the tool-bar
    kPicturePowerOff = 1002,         // "Power Off" page 1
    kPictureHalted = 1003,           // the rate is not supported
    kPictureBackgroundStereo = 1004, // 2 in / 2 out; unlit right meters
    kPictureBackgroundMono = 1005,   // 1 in / 1 out
    kPictureKnob = 3000,             // 101 frames
    kPictureKillDrySwitch = 3001,
    kPictureKillDryOn = 3010,     // "Kill Dry" page 1
    kPictureMixKnobKilled = 3011, // 101 frames
    kPictureKillDryOff = 3012,    // "Kill Dry" page 0
    kPictureMeterLit = 4001,
};

// Parameter tags of the reverb's controls.
enum PluginTemplateTag : int32_t
{
    kTagDecayTime = 0,
    kTagColor = 1,
    kTagPreDelay = 2,
    kTagWetDryMix = 3,
    kTagKillDry = 4,
    kTagMeterFallBack = 9,
    kTagMeterHoldTime = 10,
    kTagMeterHoldFall = 11,
    kTagVersion = 13,
    kTagPowerOff = 14,
};

inline constexpr int32_t kKnobFrames = 101;
inline constexpr int32_t kVersionToolTipTag = 0x1000008;
// The version text's rectangle, which is also where the pointer turns tool tips on.
inline constexpr platform::gui::Rect kToolTipArea{170, 420, 294, 445};

// A colour word of the layout record: its bytes red, green, blue and a fourth as they lie in
// memory.
constexpr int32_t LayoutColour(uint8_t red, uint8_t green, uint8_t blue, uint8_t fourth)
{
    const uint32_t word =
        std::endian::native == std::endian::little
            ? uint32_t(red) | uint32_t(green) << 8 | uint32_t(blue) << 16 | uint32_t(fourth) << 24
            : uint32_t(red) << 24 | uint32_t(green) << 16 | uint32_t(blue) << 8 | uint32_t(fourth);
    return static_cast<int32_t>(word);
}

// The preset tool-bar on page 0 of the "Power Off" page control: file button, A/B and Mem
// in a row, next above previous at the right, the preset name below; the name field takes
// its background from the main picture at its own place. No SysEx conversion and no undo
// buttons.
// clang-format off
inline constexpr ZVBPresetLayout kPluginTemplatePresetLayout = {
    "Kvendal",
    {
        0,
        131, 41,  // A/B
        178, 41,  // Mem
        202, 72,  // previous
        202, 62,  // next
        2000, 2004, 2001, 2002,
        73, 41, 2003, // file button
        LayoutColour(38, 182, 239, 0),
        77, 65, 125, 13, // name field
        3, 1, kPictureBackground, 0, 0,
        0,
    },
};
// clang-format on

// Tag-to-text pairs of the tool-bar and the version text, ended by a pair without text.
inline constexpr ZVBToolTipEntry kPluginTemplateToolTips[] = {
    {0x1000000, "Toggle between the two temporary memory locations A and B"},
    {0x1000001, "Set the current plug-in setting to both temporary memory locations (A and B)"},
    {0x1000002, "Load previous preset"},
    {0x1000003, "Load next preset"},
    {0x1000004, "Press the file button to load and save presets"},
    {0x1000005, "Current preset name"},
    {0x1000006, "Undo or redo the last 20 steps"},
    {0x1000007, "Undo or redo the last 20 steps"},
    {kVersionToolTipTag, "Version 1.0.2"},
    {0, nullptr},
};

} // namespace ZVBLibrary
