#include "product/PluginTemplateEditor.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <new>

#include "ZVBLibrary/ZVBAudioEffectX.h"
#include "ZVBLibrary/gui/ZVBAnimKnob.h"
#include "ZVBLibrary/gui/ZVBMeter.h"
#include "ZVBLibrary/gui/ZVBMeterPopUpMenu.h"
#include "ZVBLibrary/gui/ZVBMultiPageControl.h"
#include "ZVBLibrary/gui/ZVBRadioButton.h"
#include "ZVBLibrary/gui/ZVBTextControl.h"
#include "ZVBLibrary/presets/ZVBPresetHandling.h"
#include "product/InOutMeterIndexIO4.h"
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

struct MeterPlace
{
    PluginTemplateEditor::Meter meter;
    int32_t x;
    int32_t unlitId;
};

// Input left and right, output left and right; the left meters draw their unlit part from
// the main background, the right ones from the stereo one (both carry the same columns).
constexpr MeterPlace kMeters[] = {
    {PluginTemplateEditor::kInputLeft, 40, kPictureBackground},
    {PluginTemplateEditor::kInputRight, 47, kPictureBackgroundStereo},
    {PluginTemplateEditor::kOutputLeft, 262, kPictureBackground},
    {PluginTemplateEditor::kOutputRight, 269, kPictureBackgroundStereo},
};
constexpr int32_t kMeterTop = 33;
constexpr int32_t kMeterTags[] = {kTagMeterFallBack, kTagMeterHoldTime, kTagMeterHoldFall};

// Tool-bar controls of the mask RedrawToolbar takes: A/B, Mem, previous, next, file, name.
constexpr uint32_t kToolbarControls = 0x3f;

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
    // The pair itself, not a code made of it: 0 in / 11 out is no mono configuration, and
    // large counts would overflow the code.
    if (inputs == 1 && outputs == 1)
        return kPictureBackgroundMono;
    if (inputs == 2 && outputs == 2)
        return kPictureBackgroundStereo;
    return kPictureBackground;
}

IZVBPresetHandling* PluginTemplateEditor::MakePresetHandling(const ZVBPresetLayout* layout,
                                                             const ZVBToolbarInfo* info)
{
    return new (std::nothrow) ZVBPresetHandling(GetPlugin(), layout, info);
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
    m_powerPage = nullptr;
    m_killDryPage = nullptr;
    std::fill(std::begin(m_meters), std::end(m_meters), nullptr);
    std::fill(std::begin(m_knobs), std::end(m_knobs), nullptr);
    m_killDrySwitch = nullptr;
}

CommonResult PluginTemplateEditor::CloseGUI()
{
    // The handling lives from one build to the next close: while the editor is closed no
    // preset folder is scanned. Every editor path allows for it being gone.
    m_presetHandling.reset();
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
    if (!halted)
        CreatePresetHandling(&kPluginTemplatePresetLayout, nullptr);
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
    // A build that fails from here on (a throw from the tool-bar or the program update)
    // leaves no pointer into the views that go with the frame.
    struct ForgetUnlessBuilt
    {
        PluginTemplateEditor* editor;
        ~ForgetUnlessBuilt()
        {
            if (!editor->m_controlsBuilt)
                editor->ForgetControls();
        }
    } forgetUnlessBuilt{this};

    const int32_t powerPages[] = {kPicturePowerOn, kPicturePowerOff};
    m_powerPage = ZVBMultiPageControl::Create(this, gui::Point(62, 33), kTagPowerOff, gui::Point(167, 69),
                                              static_cast<int32_t>(ZVBPageMode::kPageBitmaps), powerPages, 2);
    // The tool-bar was made in the frame; it moves onto page 0, or the page control would
    // draw over it and take its presses.
    if (m_powerPage != nullptr)
        RedrawToolbar(kToolbarControls, m_powerPage->GetPage(0));

    const int32_t killDryPages[] = {kPictureKillDryOff, kPictureKillDryOn};
    m_killDryPage =
        ZVBMultiPageControl::Create(this, gui::Point(212, 285), kTagKillDry, gui::Point(43, 44),
                                    static_cast<int32_t>(ZVBPageMode::kPageBitmaps), killDryPages, 2);

    MakeMeters();

    for (const KnobPlace& place : kFrameKnobs)
        m_knobs[place.knob] = MakeKnob(this, place.tag, place.x, place.y, place.bitmapId);

    // The mix knob changes its look with "Kill Dry": one knob on each of its pages.
    if (m_killDryPage != nullptr)
    {
        SetCurrentContainer(m_killDryPage->GetPage(0));
        m_knobs[kKnobMix] = MakeKnob(this, kTagWetDryMix, 213, 286, kPictureKnob);
        SetCurrentContainer(m_killDryPage->GetPage(1));
        m_knobs[kKnobMixKilled] = MakeKnob(this, kTagWetDryMix, 213, 286, kPictureMixKnobKilled);
        SetCurrentContainer(nullptr);
    }

    m_killDrySwitch = ZVBRadioButton::Create(this, 272, 305, kTagKillDry, kPictureKillDrySwitch, 0, 0, true);

    ZVBVersionTextControl* version = ZVBVersionTextControl::Create(
        this, kToolTipArea.left, kToolTipArea.top, kTagVersion, kToolTipArea.Width(), kToolTipArea.Height(),
        GetPendingBackgroundId() != -1 ? GetPendingBackgroundId() : GetBackgroundId(), "",
        gui::Color(255, 255, 255, 0), gui::TextAlign::kLeft, 3,
        kZVBTextTransparent | kZVBTextBackgroundOffset);
    if (version != nullptr)
        AttachToolTip(kVersionToolTipTag, version);

    for (ZVBMeterVertical* meter : m_meters)
        if (meter != nullptr)
            meter->SetValue(0.0f);
    // Channels the configuration lacks have their meter drawn but never fed.
    if (inputs < 2)
        m_meters[kInputRight] = nullptr;
    if (inputs < 1)
        m_meters[kInputLeft] = nullptr;
    if (outputs < 2)
        m_meters[kOutputRight] = nullptr;
    if (outputs < 1)
        m_meters[kOutputLeft] = nullptr;

    OnProgramChanged();
    if (m_frame != nullptr)
        m_frame->notify(nullptr, "kNotifyToolTipsDisable");
    // The frame's tips are off now: the flag says so, so the pointer coming over the
    // version text turns them on even when it rested there while the GUI was built.
    m_toolTipsOn = 0;
    m_controlsBuilt = true;
    return kCommonOK;
}

void PluginTemplateEditor::MakeMeters()
{
    const InOutMeterIndexIO4 scale; // each meter keeps a clone
    for (const MeterPlace& place : kMeters)
    {
        ZVBMeterVertical* meter = ZVBMeterVertical::Create(
            this, place.x, kMeterTop, 8, kPictureMeterLit, place.unlitId, -1, kMeterTags,
            static_cast<int32_t>(std::size(kMeterTags)), 2, true, &scale, false, false);
        m_meters[place.meter] = meter;
        if (meter != nullptr)
            ZVBMeterPopUpMenu::Create(this, meter->getViewSize(), kMeterTags,
                                      static_cast<int32_t>(std::size(kMeterTags)));
    }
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
    const float levels[kMeterCount] = {MeterLevelOf(inputs[0]), MeterLevelOf(inputs[1]),
                                       MeterLevelOf(outputs[0]), MeterLevelOf(outputs[1])};
    // A channel the effect does not have feeds nothing (its pointer is null from the build,
    // and the counts are asked again since they may have changed since).
    const int32_t inputCount = GetNumInputs();
    const int32_t outputCount = GetNumOutputs();
    const bool fed[kMeterCount] = {inputCount >= 1, inputCount >= 2, outputCount >= 1, outputCount >= 2};
    for (int32_t i = 0; i < kMeterCount; ++i)
        if (m_meters[i] != nullptr && fed[i])
            m_meters[i]->SetLevelLinear(levels[i]);
}

} // namespace ZVBLibrary
