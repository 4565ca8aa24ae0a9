#pragma once
// An effect of the test product with a framework editor over headless windows: the test
// product's recording editor is replaced by TestEditor, whose GUI holds one knob on
// "Decay" (7..290, automatable, automated) and one multi-state button on "Link" (0..1,
// plain), and the window factory maps the host's parent handle to a HeadlessWindow.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ZVBLibrary/ZVBPreset.h"
#include "ZVBLibrary/gui/ZVBAnimKnob.h"
#include "ZVBLibrary/gui/ZVBMultiStateButton.h"
#include "ZVBLibrary/gui/ZVBVstEditor.h"
#include "platform/gui/headless/HeadlessPlatform.h"
#include "tests/ZVBLibrary/ZVBEffectTestSupport.h"
#include "tools/artwork-gen/Artwork.h"
#include "tools/artwork-gen/ArtworkTable.h"

namespace ZVBTest
{

namespace gui = platform::gui;
using platform::gui::headless::HeadlessWindow;

inline constexpr int32_t kBackgroundId = 9001; // 300 x 450
inline constexpr int32_t kStripId = 9002;      // 101 frames of 10 x 10
inline constexpr int32_t kButtonId = 9003;     // 2 frames of 8 x 4
inline constexpr int32_t kBrokenId = 9004;
inline constexpr gui::Point kKnobAt{20, 20};
inline constexpr gui::Point kButtonAt{60, 20};
// With ZVBTestProduct::Options::editorParameters: a four-state button (8 x 2) on "Mode" and a
// knob on "Fixed" (empty range).
inline constexpr gui::Point kModeAt{100, 20};
inline constexpr gui::Point kFixedAt{140, 20};

// A preset handling that writes what the editor asks of it into a log.
class RecordingPresetHandling : public ZVBLibrary::IZVBPresetHandling
{
public:
    explicit RecordingPresetHandling(std::vector<std::string>* log) : m_log(log) {}

    CommonResult CreateToolbarControls(ZVBLibrary::ZVBVstEditor*) override
    {
        m_log->push_back("toolbar");
        if (failToolbar)
            throw static_cast<long>(0x80000003u);
        return 0;
    }
    CommonResult ClearLayout() override
    {
        m_log->push_back("clear");
        return 0;
    }
    void RedrawToolbarControls(uint32_t mask, gui::ViewContainer*) override
    {
        m_log->push_back("redraw " + std::to_string(mask));
    }
    void OnToolbarParameter(int32_t id, float value) override
    {
        m_log->push_back("parameter " + std::to_string(id) + " " + std::to_string(value));
    }
    void OnParameterEdited(int32_t id) override { m_log->push_back("edited " + std::to_string(id)); }
    void UpdateToolbar() override { m_log->push_back("update"); }
    void RescanPresetFolders() override { m_log->push_back("rescan"); }

    bool failToolbar = false;

private:
    std::vector<std::string>* m_log;
};

class TestEditor : public ZVBLibrary::ZVBVstEditor
{
public:
    using ZVBVstEditor::ZVBVstEditor;

    ZVBLibrary::IZVBPresetHandling* MakePresetHandling(const ZVBLibrary::ZVBPresetLayout*,
                                                       const ZVBLibrary::ZVBToolbarInfo*) override
    {
        lastHandling = new RecordingPresetHandling(&presetLog);
        return lastHandling;
    }

    CommonResult CreateGUI(int32_t inputs, int32_t outputs) override
    {
        const CommonResult result = ZVBVstEditor::CreateGUI(inputs, outputs);
        if (CommonFailed(result))
            return result;
        if (throwInCreate)
            throw static_cast<long>(0x80000003u);
        knob = ZVBLibrary::ZVBAnimKnob::Create(this, kKnobAt.x, kKnobAt.y, ZVBTestProduct::kDecay, kStripId,
                                               artwork::kKnobFrames, 0.0f, 360.0f, 0, 0, 0);
        button = ZVBLibrary::ZVBMultiStateButton::Create(this, kButtonAt.x, kButtonAt.y,
                                                         ZVBTestProduct::kLink, kButtonId, 2, 0, 0, 0);
        if (ZVBTestProduct::GetOptions().editorParameters)
        {
            mode = ZVBLibrary::ZVBMultiStateButton::Create(this, kModeAt.x, kModeAt.y, ZVBTestProduct::kMode,
                                                           kButtonId, 4, 0, 0, 0);
            fixed = ZVBLibrary::ZVBAnimKnob::Create(this, kFixedAt.x, kFixedAt.y, ZVBTestProduct::kFixed,
                                                    kStripId, artwork::kKnobFrames, 0.0f, 360.0f, 0, 0, 0);
        }
        ++creates;
        return result;
    }
    void idle() override
    {
        ++idles;
        ZVBVstEditor::idle();
    }
    bool onKeyDown(platform::vst::VstKeyCode& key) override
    {
        keys.push_back(key);
        return true;
    }
    void CloseKeyAssignView() override { ++keyViewCloses; }
    void CloseMidiLearnView() override { ++midiViewCloses; }
    int32_t CanAssignKeys() override { return canAssignKeys ? 1 : 0; }
    int32_t AssignKeyShortcut(int32_t index) override { return Assigned("key", index); }
    int32_t AssignMidiController(int32_t index) override { return Assigned("midi", index); }
    int32_t UnassignMidiController(int32_t index) override { return Assigned("unmidi", index); }
    int32_t Assigned(const char* what, int32_t index)
    {
        assignLog.push_back(std::string(what) + " " + std::to_string(index));
        return 1;
    }
    int32_t OnParameterRefreshed(ZVBLibrary::ZVBParameterBase* parameter) override
    {
        ++refreshes[parameter->GetID() & 7];
        if (onRefresh)
            onRefresh();
        return 0;
    }

    ZVBLibrary::ZVBAnimKnob* knob = nullptr;
    ZVBLibrary::ZVBMultiStateButton* button = nullptr;
    ZVBLibrary::ZVBMultiStateButton* mode = nullptr;
    ZVBLibrary::ZVBAnimKnob* fixed = nullptr;
    int idles = 0;
    int keyViewCloses = 0;
    int midiViewCloses = 0;
    std::vector<platform::vst::VstKeyCode> keys;
    bool canAssignKeys = true;
    std::vector<std::string> assignLog;
    std::vector<std::string> presetLog;
    RecordingPresetHandling* lastHandling = nullptr;
    bool throwInCreate = false;
    int creates = 0;
    int refreshes[8] = {};
    std::function<void()> onRefresh;
};

inline void UseHeadlessWindows()
{
    ZVBLibrary::ZVBEditorWrapper::SetWindowFactory(
        {[](void* parent, int32_t, int32_t) -> gui::Window* { return static_cast<HeadlessWindow*>(parent); },
         nullptr});
}

// A loaded effect whose editor is a TestEditor, and the window the host would give it.
class EditorHost
{
public:
    // selfTimed: the window times the editor's idle itself (the editor is embedded).
    explicit EditorHost(bool selfTimed = false) : window(300, 450, selfTimed)
    {
        artwork::RegisterTestArtwork();
        UseHeadlessWindows();
        ZVBTestProduct::GetHost().TakeLog();
        ZVBTestProduct::Plugin& effect = hosted.Effect();
        platform::vst::VstEditorBase* old = effect.getEditor();
        editor = new TestEditor(&effect, kBackgroundId); // attaches itself; the effect deletes it
        delete old;
    }

    ZVBLibrary::ZVBVstPreset* Program() const { return hosted.Effect().GetCurrentProgram(); }
    ZVBLibrary::ZVBParameterBase* Parameter(int32_t id) const { return Program()->GetParameter(id); }
    intptr_t Open() { return hosted.Dispatch(platform::vst::effEditOpen, 0, 0, &window); }
    void Idle() const { hosted.Dispatch(platform::vst::effEditIdle); }
    void Close() const { hosted.Dispatch(platform::vst::effEditClose); }
    // One scripted drag: press at from, move to, release; the host idles after each step.
    void Drag(gui::Point from, gui::Point to)
    {
        window.Press(from, gui::kLButton);
        Idle();
        window.MovePointer(to);
        Idle();
        window.Release();
        Idle();
    }
    static std::vector<std::string> Log() { return ZVBTestProduct::GetHost().TakeLog(); }

    // The window outlives the effect, as the host's parent window outlives the plug-in.
    HeadlessWindow window;
    HostedEffect hosted;
    TestEditor* editor = nullptr;
};

} // namespace ZVBTest
