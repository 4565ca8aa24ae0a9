#pragma once
// PluginTemplateEditor: the reverb's editor window. It picks its background by channel
// configuration, builds the reverb's controls (three knobs, the mix knob whose look follows
// "Kill Dry", the "Kill Dry" switch, four level meters, the preset tool-bar and the
// version text), feeds the meters from the effect's peaks in its idle, turns tool tips on
// while the pointer is over the version text, and shows only the halted picture while the
// effect cannot run at the host's sample rate.
//
// Main thread only; the peaks come from the audio thread through the effect without a lock.
// The control pointers point into the frame's view tree (the frame owns the views): they
// are valid only between a successful CreateGUI and the next CloseGUI, which clears them.

#include <cstdint>

#include "ZVBLibrary/gui/ZVBVstEditor.h"

namespace ZVBLibrary
{

class ZVBAnimKnob;
class ZVBMeterVertical;
class ZVBMultiPageControl;
class ZVBRadioButton;

class PluginTemplateEditor : public ZVBVstEditor
{
public:
    static constexpr int32_t kMeterCount = 4;
    enum Meter : int32_t
    {
        kInputLeft = 0,
        kInputRight = 1,
        kOutputLeft = 2,
        kOutputRight = 3,
    };
    static constexpr int32_t kKnobCount = 5;
    enum Knob : int32_t
    {
        kKnobPreDelay = 0,
        kKnobDecayTime = 1,
        kKnobColor = 2,
        kKnobMix = 3,       // on "Kill Dry" page 0
        kKnobMixKilled = 4, // on "Kill Dry" page 1
    };

    explicit PluginTemplateEditor(ZVBAudioEffectX* effect);
    ~PluginTemplateEditor() override;

    void idle() override;
    CommonResult CreateGUI(int32_t inputs, int32_t outputs) override;
    CommonResult CloseGUI() override;
    int32_t InterceptValueChange(platform::gui::DrawContext* context, ZVBControl* control,
                                 ZVBParameterBase* parameter) override
    {
        return 0;
    }
    CommonResult SetupEditor() override;
    int32_t OnParameterRefreshed(ZVBParameterBase* parameter) override { return 0; }
    CommonResult OnChannelsChanged(int32_t inputs, int32_t outputs) override;
    // The preset tool-bar and file menu of the framework's preset handling.
    IZVBPresetHandling* MakePresetHandling(const ZVBPresetLayout* layout,
                                           const ZVBToolbarInfo* info) override;

    // Called at the end of SetupEditor and of CloseGUI; a product variant may move things.
    virtual void LayoutHook() {}
    virtual int32_t GetBackgroundId(int32_t inputs, int32_t outputs);
    // The id of the background shown now.
    using ZVBVstEditor::GetBackgroundId;

    // The linear level a meter is given for a peak: 0..1, and 0 for no number.
    static float MeterLevelOf(float peak);

    bool IsHaltedShown() const { return m_haltedShown != 0; }
    bool AreToolTipsOn() const { return m_toolTipsOn != 0; }
    ZVBAnimKnob* GetKnob(int32_t knob) const
    {
        return knob >= 0 && knob < kKnobCount ? m_knobs[knob] : nullptr;
    }
    // The meter fed with that channel's peaks, or null when the channel does not exist.
    ZVBMeterVertical* GetMeter(int32_t meter) const
    {
        return meter >= 0 && meter < kMeterCount ? m_meters[meter] : nullptr;
    }
    ZVBMultiPageControl* GetPowerPage() const { return m_powerPage; }
    ZVBMultiPageControl* GetKillDryPage() const { return m_killDryPage; }
    ZVBRadioButton* GetKillDrySwitch() const { return m_killDrySwitch; }

private:
    // Forgets every control pointer (the views themselves belong to the frame).
    void ForgetControls();
    void TrackToolTips();
    void FeedMeters();
    void MakeMeters();

    int32_t m_toolTipsOn = 1;
    int32_t m_haltedShown = 0;
    // Set once CreateGUI has built the full editor; cleared by CloseGUI. Nothing is fed to
    // the meters unless it is set, so a rebuild that failed half-way feeds no freed view.
    bool m_controlsBuilt = false;
    ZVBMultiPageControl* m_powerPage = nullptr;
    ZVBMultiPageControl* m_killDryPage = nullptr;
    ZVBMeterVertical* m_meters[kMeterCount] = {};
    ZVBAnimKnob* m_knobs[kKnobCount] = {};
    ZVBRadioButton* m_killDrySwitch = nullptr;
};

} // namespace ZVBLibrary
