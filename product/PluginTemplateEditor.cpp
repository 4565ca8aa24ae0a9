#include "product/PluginTemplateEditor.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "ZVBLibrary/ZVBAudioEffectX.h"
#include "ZVBLibrary/gui/ZVBAnimKnob.h"
#include "product/PluginTemplateEditorLayout.h"

namespace ZVBLibrary
{

namespace gui = platform::gui;

namespace
{

struct KnobPlace
{
    PluginTemplateEditor::Knob knob;
    int32_t tag;
    int32_t x;
    int32_t y;
    int32_t bitmapId;
};

// The three knobs on the frame; the two mix knobs go onto the "Kill Dry" pages.
constexpr KnobPlace kFrameKnobs[] = {
    {PluginTemplateEditor::kKnobPreDelay, kTagPreDelay, 43, 201, kPictureKnob},
    {PluginTemplateEditor::kKnobDecayTime, kTagDecayTime, 117, 201, kPictureKnob},
    {PluginTemplateEditor::kKnobColor, kTagColor, 213, 201, kPictureKnob},
};

// A knob as the editor places it: 101 frames round the full circle, transparent, dragged
// over 150 pixels and turned by the wheel in 150 steps.
ZVBAnimKnob* MakeKnob(ZVBVstEditor* editor, int32_t tag, int32_t x, int32_t y, int32_t bitmapId)
{
    ZVBAnimKnob* knob = ZVBAnimKnob::Create(editor, x, y, tag, bitmapId, kKnobFrames, 0.0f, 360.0f, 0, 0,
                                            kZVBKnobTransparent);
    if (knob != nullptr)
    {
        knob->SetPixelRange(150.0f);
        knob->SetWheelSteps(150.0f);
    }
    return knob;
}

} // namespace

PluginTemplateEditor::PluginTemplateEditor(ZVBAudioEffectX* effect) : ZVBVstEditor(effect, kPictureBackground)
{
    setKnobMode(2);
}

PluginTemplateEditor::~PluginTemplateEditor()
{
    ForgetControls();
}

CommonResult PluginTemplateEditor::SetupEditor()
{
    LayoutHook();
    SetRebuildOnChannelChange(true);
    SetToolTipTable(kPluginTemplateToolTips, static_cast<int32_t>(std::size(kPluginTemplateToolTips)));
    return kCommonOK;
}

int32_t PluginTemplateEditor::GetBackgroundId(int32_t inputs, int32_t outputs)
{
    if ((inputs == -1 && outputs == -1) || (m_plugin != nullptr && m_plugin->TestFlag(kZVBFlagHalted) != 0))
        return kPictureHalted;
    switch (inputs * 10 + outputs)
    {
    case 11:
        return kPictureBackgroundMono;
    case 22:
        return kPictureBackgroundStereo;
    default:
        return kPictureBackground;
    }
}

CommonResult PluginTemplateEditor::OnChannelsChanged(int32_t inputs, int32_t outputs)
{
    const CommonResult result = ZVBVstEditor::OnChannelsChanged(inputs, outputs);
    if (result == kCommonOK)
        SetBackground(GetBackgroundId(inputs, outputs));
    return result;
}

void PluginTemplateEditor::ForgetControls()
{
    m_controlsBuilt = false;
    std::fill(std::begin(m_knobs), std::end(m_knobs), nullptr);
}

CommonResult PluginTemplateEditor::CloseGUI()
{
    ForgetControls();
    const CommonResult result = ZVBVstEditor::CloseGUI();
    if (result != kCommonOK)
        return result;
    LayoutHook();
    return kCommonOK;
}

CommonResult PluginTemplateEditor::CreateGUI(int32_t inputs, int32_t outputs)
{
    ForgetControls();
    SetBackground(GetBackgroundId(inputs, outputs));
    m_transparentBackground = 0;
    const bool halted = m_plugin != nullptr && m_plugin->TestFlag(kZVBFlagHalted) != 0;
    const CommonResult base = ZVBVstEditor::CreateGUI(inputs, outputs);
    if (CommonFailed(base))
        throw static_cast<long>(base);
    if (halted)
    {
        SetBackground(kPictureHalted);
        m_haltedShown = 1;
        return kCommonOK;
    }
    m_haltedShown = 0;

    for (const KnobPlace& place : kFrameKnobs)
        m_knobs[place.knob] = MakeKnob(this, place.tag, place.x, place.y, place.bitmapId);

    OnProgramChanged();
    if (m_frame != nullptr)
        m_frame->notify(nullptr, "kNotifyToolTipsDisable");
    // The frame's tips are off now: the flag says so, so the pointer coming over the
    // version text turns them on even when it rested there while the GUI was built.
    m_toolTipsOn = 0;
    m_controlsBuilt = true;
    return kCommonOK;
}

float PluginTemplateEditor::MeterLevelOf(float peak)
{
    // A clamp lets a NaN through; a peak that is no number counts as silence.
    return std::isfinite(peak) ? std::clamp(peak, 0.0f, 1.0f) : 0.0f;
}

void PluginTemplateEditor::idle()
{
    // A modal menu or dialog inside a handler may spin the host's idle: the base skips such
    // a nested call, and so does everything here.
    if (m_idleDepth > 0 || IsEditorOpen() == 0 || m_plugin == nullptr)
        return;
    const int32_t halted = m_plugin->TestFlag(kZVBFlagHalted) != 0 ? 1 : 0;
    if (halted != m_haltedShown && m_frame != nullptr)
        m_rebuildPending = 1;
    ZVBVstEditor::idle();
    if (m_haltedShown != 0 || m_frame == nullptr || !m_controlsBuilt)
        return;
    TrackToolTips();
    FeedMeters();
}

void PluginTemplateEditor::TrackToolTips()
{
    gui::Window* window = GetWindow();
    if (window == nullptr)
        return;
    const gui::Point pointer = window->GetPointer();
    const bool inside = pointer.x >= kToolTipArea.left && pointer.x < kToolTipArea.right &&
                        pointer.y >= kToolTipArea.top && pointer.y < kToolTipArea.bottom;
    if (inside && m_toolTipsOn == 0)
    {
        m_frame->notify(nullptr, "kNotifyToolTipsEnable");
        m_toolTipsOn = 1;
    }
    else if (!inside && m_toolTipsOn != 0)
    {
        m_frame->notify(nullptr, "kNotifyToolTipsDisable");
        m_toolTipsOn = 0;
    }
}

void PluginTemplateEditor::FeedMeters()
{
    float inputs[2] = {0.0f, 0.0f};
    float outputs[2] = {0.0f, 0.0f};
    m_plugin->GetMeterLevels(inputs, 2, outputs, 2);
    for (float& level : inputs)
        level = MeterLevelOf(level);
    for (float& level : outputs)
        level = MeterLevelOf(level);
}

} // namespace ZVBLibrary
