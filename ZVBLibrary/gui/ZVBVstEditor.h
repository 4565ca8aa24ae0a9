#pragma once
// ZVBVstEditor: the framework's VST editor. It is the only road from the controls to the
// host's parameter model (ParameterChangedFromGUI, beginEdit/endEdit) and back (idle pushes
// every changed parameter to its controls once). It owns the frame while open; the product
// editor derives from it, builds its controls in CreateGUI and extends idle.
//
// Main thread, except that parameters' changed flags are set by any thread (host automation
// from the audio thread): idle clears a flag before it reads the value, so a change made in
// between is shown at the next idle, never lost.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "ZVBLibrary/IZVBEditor.h"
#include "ZVBLibrary/gui/ZVBEditorWrapper.h"
#include "ZVBLibrary/gui/ZVBFrame.h"
#include "ZVBLibrary/gui/ZVBKeyAssignView.h"
#include "ZVBLibrary/gui/ZVBPictureList.h"
#include "ZVBLibrary/presets/IZVBPresetHandling.h"
#include "platform/gui/GuiBitmap.h"
#include "platform/vst/VstEditorBase.h"

namespace ZVBLibrary
{

class ZVBAudioEffectX;
class ZVBControl;
class ZVBParaConnectionList;
class ZVBParameterBase;
class ZVBVstEditor;
class ZVBVstPreset;

inline constexpr CommonResult kZVBErrNoFrame = CommonResultCode(0x80000001u);
inline constexpr CommonResult kZVBErrNoBackground = CommonResultCode(0x80000003u);

// The connection-list ID that stands for the control's own tag.
inline constexpr int32_t kZVBConnectByTag = -3;
// The editor's idle timer.
inline constexpr uint32_t kZVBIdleMilliseconds = 15;
// Host codes whose hosts draw their own tips (the editor adds none for them).
inline constexpr int32_t kZVBNoTipHosts[] = {0x100, 0x110, 0x120};

// A tool-tip table entry; the table's length is given beside it.
struct ZVBToolTipEntry
{
    int32_t tag;
    const char* text;
};

// The controls that show one parameter.
class ZVBParaConnection
{
public:
    ZVBParaConnection(int32_t parameterId, ZVBParaConnectionList* owner);
    virtual ~ZVBParaConnection() = default;

    int32_t AddControl(ZVBControl* control);
    // Removes every occurrence; 1 when there was one.
    int32_t RemoveControl(ZVBControl* control);
    // Pushes the parameter to every control when its changed flag is set (cleared first).
    void UpdateControls();
    void SetOwner(ZVBParaConnectionList* owner) { m_owner = owner; }
    int32_t GetParameterId() const { return m_parameterId; }
    int32_t GetControlCount() const { return static_cast<int32_t>(m_controls.size()); }

private:
    int32_t m_parameterId;
    ZVBParaConnectionList* m_owner;
    std::vector<ZVBControl*> m_controls;
};

class ZVBParaConnectionList
{
public:
    explicit ZVBParaConnectionList(ZVBVstEditor* owner) : m_owner(owner) {}
    virtual ~ZVBParaConnectionList();
    ZVBParaConnectionList(const ZVBParaConnectionList&) = delete;
    ZVBParaConnectionList& operator=(const ZVBParaConnectionList&) = delete;

    // kZVBConnectByTag connects under the control's tag. Answers the number of connections.
    int32_t ConnectControl(ZVBControl* control, int32_t parameterId);
    // Removes the control from every connection that holds it.
    int32_t DisconnectControl(ZVBControl* control);
    void RemoveAllConnections();
    // -1: every changed parameter of the current program; else that ID's connection.
    void UpdateControls(int32_t parameterId);
    ZVBParaConnection* FindConnection(int32_t parameterId);
    int32_t GetConnectionCount() const { return static_cast<int32_t>(m_connections.size()); }
    virtual ZVBVstPreset* GetCurrentProgram();

protected:
    ZVBVstEditor* m_owner;
    std::vector<ZVBParaConnection*> m_connections;
};

class ZVBVstEditor : public platform::vst::VstEditorBase,
                     public ZVBParaConnectionList,
                     public ZVBPictureList,
                     public IZVBEditor,
                     public ZVBFrameOwner
{
public:
    // Throws kZVBErrNoBackground when the background bitmap is missing.
    ZVBVstEditor(ZVBAudioEffectX* plugin, int32_t backgroundId);
    // An editor still open tears its GUI down without calling the effect.
    ~ZVBVstEditor() override;

    // The host's calls.
    bool getRect(platform::vst::ERect** rect) override;
    bool open(void* parentWindow) override;
    void close() override;
    void idle() override;
    bool onKeyDown(platform::vst::VstKeyCode& key) override;
    bool onKeyUp(platform::vst::VstKeyCode& key) override;
    bool onWheel(float distance) override;
    // The host's drawing and click requests: paint the area, press at the point with the
    // window's buttons (editor coordinates).
    void draw(platform::vst::ERect* rect) override;
    bool mouse(int32_t x, int32_t y) override;
    // The host's knob mode (2 = linear drags, anything else circular).
    bool setKnobMode(int32_t mode) override
    {
        m_knobMode = mode;
        return true;
    }
    int32_t GetKnobMode() const { return m_knobMode; }
    virtual int32_t key(int32_t keyCode) { return 0; }
    virtual void top() {}
    virtual void sleep() {}
    virtual void update() {}
    // Any thread (the effect calls it when the host sets a parameter).
    void postUpdate() override { m_updateFlag.store(true, std::memory_order_relaxed); }
    void setParameter(int32_t index, float value) override {}
    virtual void beginEdit(int32_t index);
    virtual void endEdit(int32_t index);

    // The framework's operations.
    virtual int32_t AddControl(ZVBControl* control);
    // The preset handling's RedrawToolbarControls; nothing without preset handling.
    virtual void RedrawToolbar(uint32_t mask, platform::gui::ViewContainer* container);
    virtual void CloseKeyAssignView();
    virtual void CloseMidiLearnView();
    virtual CommonResult CreateGUI(int32_t inputs, int32_t outputs);
    virtual int32_t AttachToolTip(int32_t tag, platform::gui::View* view);
    virtual CommonResult CloseGUI();
    // Non-zero makes the control drop the change.
    virtual int32_t InterceptValueChange(platform::gui::DrawContext* context, ZVBControl* control,
                                         ZVBParameterBase* parameter)
    {
        return 0;
    }
    virtual int32_t GetParameterAt(int32_t x, int32_t y, uint32_t requiredFlags);
    int32_t QueryHook() override { return 0; }
    virtual int32_t GetNumInputs();
    virtual void GetBackgroundSize(int32_t* width, int32_t* height);
    virtual int32_t GetNumOutputs();
    // ZVBFrameOwner.
    int32_t GetToolTipText(int32_t tag, char* text, size_t size) override;
    CommonResult SetupEditor() override { return kCommonOK; }
    virtual int32_t IsEditorOpen();
    // 1 while the product offers a key-assignment layout.
    virtual int32_t CanAssignKeys();
    // 0 for virtual keys above 56, characters beyond U+10FFFF and modifier bits above 8.
    virtual int32_t IsShortcutKey(const platform::vst::VstKeyCode& key);
    virtual int32_t OnParameterRefreshed(ZVBParameterBase* parameter) { return 0; }
    virtual int32_t ExecuteShortcut(ZVBParameterBase* parameter, const platform::vst::VstKeyCode& key);
    // Open nothing for an ID without a parameter or without the layout.
    virtual int32_t AssignKeyShortcut(int32_t index);
    virtual int32_t AssignMidiController(int32_t index);
    virtual int32_t UnassignMidiController(int32_t index);
    virtual int32_t SetBackground(int32_t bitmapId);
    virtual void RegisterWithEffect(void* value, uint32_t flags);
    CommonResult OnChannelsChanged(int32_t inputs, int32_t outputs) override;
    virtual void ParameterChangedFromGUI(int32_t index, float value);
    // table holds count entries (not owned).
    virtual void SetToolTipTable(const ZVBToolTipEntry* table, int32_t count);
    // The candidate key's text in the open key panel; the parameter keeps its assignment.
    virtual int32_t UpdateKeyAssignView(const platform::vst::VstKeyCode& key);
    // Any thread (the effect's MIDI handling): posts (status, controller) into one atomic
    // word; the next idle shows its text. Never allocates, locks or touches a view.
    void OnMidiLearnEvent(int32_t status, int32_t controller) override;
    // Any thread: the learning parameter's index while the MIDI panel is open, else -1.
    int32_t GetMidiLearnParameter() override;
    // The preset handling's UpdateToolbar, then its RescanPresetFolders.
    void OnProgramChanged() override;
    // Replaces the preset handling by one made for the layout (info may be null). Throws
    // long 0x80000003 for a null layout or when none can be made; the earlier handling
    // stays then. Answers 0.
    virtual CommonResult CreatePresetHandling(const ZVBPresetLayout* layout, const ZVBToolbarInfo* info);
    virtual void ExtraHookA() {}
    virtual int32_t ExtraHookB() { return 1; }
    virtual void WindowActivated();
    virtual void WindowDeactivated();

    // IZVBEditor.
    platform::vst::VstEditorBase* GetVstEditor() override { return this; }

    ZVBAudioEffectX* GetPlugin() const { return m_plugin; }
    ZVBFrame* GetFrame() const { return m_frame; }
    IZVBPresetHandling* GetPresetHandling() const { return m_presetHandling.get(); }
    ZVBEditorWrapper& GetWrapper() { return m_wrapper; }
    platform::gui::Window* GetWindow() const { return m_wrapper.GetWindow(); }
    int32_t GetBackgroundId() const { return m_backgroundId; }
    int32_t GetPendingBackgroundId() const { return m_pendingBackgroundId; }
    void SetCurrentContainer(platform::gui::ViewContainer* container) { m_currentContainer = container; }
    void SetRebuildOnChannelChange(bool rebuild) { m_rebuildOnChannelChange = rebuild ? 1 : 0; }
    bool IsRebuildPending() const { return m_rebuildPending != 0; }
    bool IsWindowActive() const { return m_windowActive != 0; }
    bool IsUpdatePosted() const { return m_updateFlag.load(std::memory_order_relaxed); }
    // Milliseconds of the window's clock; 0 without window.
    uint64_t GetTicks() const;
    // The assignment panels' layouts (not owned; null = not offered).
    void SetKeyAssignLayout(const ZVBAssignLayout* layout) { m_keyAssignLayout = layout; }
    void SetMidiLearnLayout(const ZVBAssignLayout* layout) { m_midiLearnLayout = layout; }
    ZVBKeyAssignView* GetKeyAssignView() const { return m_keyAssignView; }
    ZVBMidiAssignView* GetMidiLearnView() const { return m_midiLearnView; }
    uint32_t GetModifierState() const { return m_modifierState; }
    int32_t GetAssignIndex() const { return m_assignIndex; }
    // The text a posted MIDI-learn event shows.
    static const char* MidiLearnText(int32_t status, int32_t controller, char* text, size_t size);
    // The control now tracking a press (its gesture is ended when the GUI closes).
    void SetTrackingControl(ZVBControl* control, bool tracking);

protected:
    // Makes the preset handling CreatePresetHandling installs; null when it cannot. The base
    // makes none: an editor with a preset tool-bar makes the framework's ZVBPresetHandling
    // here (the editor library does not link the preset library, which links it).
    virtual IZVBPresetHandling* MakePresetHandling(const ZVBPresetLayout* layout, const ZVBToolbarInfo* info);
    virtual void ApplyPendingBackground();
    // Marks the frame dirty and has its window repaint all of it (the frame must exist).
    void RedrawWholeFrame();
    virtual void RebuildIfNeeded();
    virtual void RefreshChangedParameters();
    // Shows the MIDI-learn event posted since the last idle.
    void ApplyMidiLearnMail();
    void CloseAssignView(ZVBKeyAssignView*& view);
    void OpenAssignView(ZVBKeyAssignView* view, ZVBParameterBase* parameter, const char* currentText);
    // The idle steps; idle runs them once, never nested, and lets nothing out.
    virtual void RunIdle();
    // Deletes the frame and its views; with tellEffect, open gestures are ended.
    void TearDownGUI(bool tellEffect);

    ZVBAudioEffectX* m_plugin;
    ZVBEditorWrapper m_wrapper;
    ZVBFrame* m_frame = nullptr;
    platform::vst::ERect m_rect{};
    std::atomic<bool> m_updateFlag{false};
    int32_t m_backgroundId;
    uint64_t m_keyAssignCloseTime = 0;
    int32_t m_assignIndex = -1;
    uint32_t m_modifierState = 0;
    int32_t m_pendingBackgroundId = -1;
    int32_t m_builtInputs = 2;
    int32_t m_builtOutputs = 2;
    int32_t m_rebuildPending = 0;
    int32_t m_transparentBackground = 1;
    int32_t m_rebuildOnChannelChange = 0;
    platform::gui::BitmapRef m_background;
    platform::gui::ViewContainer* m_currentContainer = nullptr;
    const ZVBToolTipEntry* m_toolTips = nullptr;
    int32_t m_toolTipCount = 0;
    int32_t m_windowActive = 0;
    int32_t m_idleDepth = 0;
    int32_t m_knobMode = 0;
    std::vector<ZVBControl*> m_tracking;
    const ZVBAssignLayout* m_keyAssignLayout = nullptr;
    const ZVBAssignLayout* m_midiLearnLayout = nullptr;
    ZVBKeyAssignView* m_keyAssignView = nullptr;
    ZVBMidiAssignView* m_midiLearnView = nullptr;
    // The learning parameter (-1 none) and the last event posted: status in
    // bits 8..15, controller in bits 0..7, the index + 1 above; 0 = nothing posted.
    std::atomic<int32_t> m_midiLearnIndex{-1};
    std::atomic<uint64_t> m_midiLearnMail{0};
    std::unique_ptr<IZVBPresetHandling> m_presetHandling;
};

} // namespace ZVBLibrary
