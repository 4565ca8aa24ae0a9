#pragma once
// Where the reverb editor puts things: its pictures, the tool-tip texts of its tags and the
// area over the version text in which the pointer switches tool tips on. Frame
// coordinates in pixels. Product data; read on the main thread.

#include <cstdint>

#include "ZVBLibrary/gui/ZVBVstEditor.h"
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
