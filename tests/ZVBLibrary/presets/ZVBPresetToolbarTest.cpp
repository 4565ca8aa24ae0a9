// The preset tool-bar as the user meets it: an effect of the test product with a framework
// editor on headless windows, inside a sandbox of XDG folders; presses at the controls'
// places go through the frame, and the results are read back through the host's calls and
// the files on disk.

#include "ZVBLibrary/presets/ZVBPresetHandling.h"

#include "ZVBLibrary/ZVBAudioEffectX.h"
#include "ZVBLibrary/gui/ZVBPopupButton.h"
#include "ZVBLibrary/gui/ZVBTextControl.h"
#include "ZVBLibrary/gui/ZVBToolTipView.h"
#include "ZVBLibrary/gui/ZVBViewContainer.h"
#include "tests/ZVBLibrary/gui/ZVBEditorTestSupport.h"
#include "tests/ZVBLibrary/presets/PresetTestSupport.h"
#include "tests/platform/gui/GuiTestSupport.h"
#include "tests/platform/gui/ScriptedDialogsFixture.h"
#include "tools/artwork-gen/ArtworkTable.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <new>
#include <string>
#include <vector>

namespace artwork
{
void RegisterProductArtwork();
}

using namespace ZVBLibrary;
using namespace ZVBTest;

namespace
{

// The product's background and tool-bar layout.
constexpr int32_t kProductBackgroundId = 1000;

// The words follow the order of the layout's indices, and the pairs are places: 131, 41 for A/B,
// 178, 41 for Mem, 202, 72 for previous, 202, 62 for next, 73, 41 for the file button, and 77, 65,
// 125, 13 for the name's place and size. The first test checks these against the controls.
ZVBPresetLayout ProductLayout()
{
    ZVBPresetLayout layout = SubPathLayout();
    const int32_t words[kLayoutWordCount] = {0,    131,  41,   178,  41, 202,  72,   202, 62,
                                             2000, 2004, 2001, 2002, 73, 41,   2003, 0,   77,
                                             65,   125,  13,   3,    1,  1000, 0,    0,   0};
    std::copy(std::begin(words), std::end(words), layout.word);
    const uint8_t colour[4] = {38, 182, 239, 0};
    // Copied as bytes, after the words, so that red, green and blue lie in this order in memory
    // whatever the machine's byte order is.
    std::memcpy(&layout.word[kLayoutNameColour], colour, 4);
    return layout;
}

// Passing this to Open is what gives the tool-bar its undo and redo buttons. Without it both
// controls are null.
ZVBToolbarInfo UndoInfo()
{
    ZVBToolbarInfo info;
    const int32_t words[kInfoWordCount] = {20, 100, 2001, 2002, 60, 100, 2001, 2002, 0};
    std::copy(std::begin(words), std::end(words), info.word);
    return info;
}

// Stands in for a product's editor: it supplies the layout, makes the real preset handling and
// adds one knob for Decay. Layout and info are kept as copies because the editor outlives the
// arguments of Open, and m_hasInfo keeps "no info" apart from an info that is merely empty.
class ToolbarEditor : public ZVBVstEditor
{
public:
    ToolbarEditor(ZVBAudioEffectX* effect, const ZVBPresetLayout& layout, const ZVBToolbarInfo* info)
        : ZVBVstEditor(effect, kProductBackgroundId), m_layout(layout),
          m_info(info != nullptr ? *info : ZVBToolbarInfo()), m_hasInfo(info != nullptr)
    {
    }
    CommonResult CreateGUI(int32_t inputs, int32_t outputs) override
    {
        // The handling is made before the base class builds the window. The knob follows once that
        // has succeeded, and the program's values are shown last, when the controls exist to take
        // them.
        CreatePresetHandling(&m_layout, m_hasInfo ? &m_info : nullptr);
        const CommonResult result = ZVBVstEditor::CreateGUI(inputs, outputs);
        if (CommonFailed(result))
            return result;
        knob = ZVBAnimKnob::Create(this, 20, 300, ZVBTestProduct::kDecay, kStripId, artwork::kKnobFrames,
                                   0.0f, 360.0f, 0, 0, 0);
        // What a product does once its controls are made.
        OnProgramChanged();
        return result;
    }
    // The cast holds because MakePresetHandling below creates this type. The editor must have been
    // opened, since the handling is made in CreateGUI.
    ZVBPresetHandling& Handling() const { return *static_cast<ZVBPresetHandling*>(GetPresetHandling()); }
    IZVBPresetHandling* MakePresetHandling(const ZVBPresetLayout* layout, const ZVBToolbarInfo* info) override
    {
        return new (std::nothrow) ZVBPresetHandling(GetPlugin(), layout, info);
    }

    ZVBAnimKnob* knob = nullptr;

private:
    ZVBPresetLayout m_layout;
    ZVBToolbarInfo m_info;
    bool m_hasInfo;
};

// The effect owns the editor, and m_editor is a plain pointer to it that is null until Open.
// Window and effect are members, so both are still alive when the destructor's body closes the
// editor.
class ZVBPresetToolbarTest : public ScriptedDialogsTest
{
protected:
    ZVBPresetToolbarTest() : m_window(300, 450)
    {
        artwork::RegisterTestArtwork();
        artwork::RegisterProductArtwork();
        UseHeadlessWindows();
        m_hosted.Start();
    }
    ~ZVBPresetToolbarTest() override
    {
        // Skipped when a test never opened the editor or closed it itself and cleared m_editor.
        if (m_editor != nullptr)
            m_hosted.Dispatch(platform::vst::effEditClose);
    }

    void Open(const ZVBPresetLayout& layout = ProductLayout(), const ZVBToolbarInfo* info = nullptr,
              const ZVBToolTipEntry* tips = nullptr, int32_t tipCount = 0)
    {
        ZVBAudioEffectX& effect = m_hosted.Effect();
        platform::vst::VstEditorBase* old = effect.getEditor();
        // The new editor takes its place at the effect before the old one is deleted, so the
        // effect does not hold a pointer to a deleted editor in between.
        m_editor = new ToolbarEditor(&effect, layout, info); // attaches itself; the effect deletes it
        delete old;
        // The table has to be set before the open call below, which builds the controls the tips
        // belong to.
        m_editor->SetToolTipTable(tips, tipCount);
        ASSERT_EQ(m_hosted.Dispatch(platform::vst::effEditOpen, 0, 0, &m_window), 1);
        Idle();
    }
    ZVBPresetHandling& Handling() const { return m_editor->Handling(); }
    ZVBControl* Control(int32_t k) const { return Handling().GetToolbarControl(k); }
    void Idle() const { m_hosted.Dispatch(platform::vst::effEditIdle); }
    // A press and release at the middle of tool-bar control k, through the frame.
    void Click(int32_t k)
    {
        ASSERT_NE(Control(k), nullptr) << k;
        // The place is read from the control at the time of the press, so a control that was moved
        // into another container is still hit.
        const gui::Rect& r = Control(k)->getViewSize();
        m_window.Press(gui::Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, gui::kLButton);
        // The frame gets an idle call after the press and another after the release, so work put
        // off until then is done before the test looks.
        Idle();
        m_window.Release();
        Idle();
    }
    // One edit gesture of the knob to a normalised value, as the knob reports it.
    void Edit(float decay)
    {
        m_editor->beginEdit(ZVBTestProduct::kDecay);
        m_editor->ParameterChangedFromGUI(ZVBTestProduct::kDecay, decay);
        m_editor->endEdit(ZVBTestProduct::kDecay);
    }
    float Decay() const { return m_hosted.GetParameter(ZVBTestProduct::kDecay); }
    // Pixels of the window in r drawn in the tool-bar's lit colour (the name's, 38 182 239).
    int32_t LitPixels(const gui::Rect& r)
    {
        m_window.Render();
        int32_t lit = 0;
        for (int32_t y = r.top; y < r.bottom; ++y)
        {
            for (int32_t x = r.left; x < r.right; ++x)
            {
                const uint32_t pixel = m_window.GetPixel(x, y);
                const int32_t red = (pixel >> 16) & 0xff, green = (pixel >> 8) & 0xff, blue = pixel & 0xff;
                lit += std::abs(red - 38) < 24 && std::abs(green - 182) < 24 && std::abs(blue - 239) < 24;
            }
        }
        return lit;
    }
    // Reads the A/B parameter from the current program. It follows the handling's state in halves:
    // 0 is off, 0.5 is A (state 1) and 1 is B (state 2).
    float ABValue() const
    {
        ZVBAudioEffectX& effect = m_hosted.Effect();
        return effect.GetCurrentProgram()
            ->GetParameter(effect.GetToolbarParameterID(kToolbarAB))
            ->GetNormalized();
    }
    std::string ProgramName() const
    {
        char name[64] = {0};
        m_hosted.Dispatch(platform::vst::effGetProgramName, 0, 0, name);
        return name;
    }
    // Needs an open editor, because the handling that finds the preset folder belongs to it. The
    // program keeps the saved name and Decay afterwards.
    void SavePreset(const std::string& posix, const char* name, float decay)
    {
        std::filesystem::create_directories(std::filesystem::path(posix).parent_path());
        std::string text = name;
        m_hosted.Effect().setProgramName(text.data());
        m_hosted.SetParameter(ZVBTestProduct::kDecay, decay);
        CommonFileSpec root;
        const CommonFileSpec file = SpecOfPosix(posix);
        Handling().ClassifyPresetFile(file, &root);
        ASSERT_EQ(m_hosted.Effect().SavePresetFile(file, root), kCommonOK);
    }

    PresetSandbox m_sandbox;
    HeadlessWindow m_window;
    HostedEffect m_hosted;
    ToolbarEditor* m_editor = nullptr;
};

} // namespace

TEST_F(ZVBPresetToolbarTest, ControlsAtTheLayoutsPlacesBoundToTheToolbarParameters)
{
    Open();
    ZVBAudioEffectX& effect = m_hosted.Effect();
    const struct
    {
        // Next lies above previous, at 62 against 72, so swapping the two pairs in the layout
        // would show up here.
        int32_t k, x, y;
    } places[] = {{kToolbarAB, 131, 41},   {kToolbarMem, 178, 41}, {kToolbarPrevious, 202, 72},
                  {kToolbarNext, 202, 62}, {kToolbarFile, 73, 41}, {kToolbarName, 77, 65}};
    for (const auto& place : places)
    {
        ZVBControl* control = Control(place.k);
        ASSERT_NE(control, nullptr) << place.k;
        EXPECT_EQ(control->GetTag(), effect.GetToolbarParameterID(place.k)) << place.k;
        EXPECT_EQ(control->getViewSize().left, place.x) << place.k;
        EXPECT_EQ(control->getViewSize().top, place.y) << place.k;
        EXPECT_EQ(control->getFrame(), m_editor->GetFrame()) << place.k;
    }
    // Open was called without an info, so these two buttons are not made.
    EXPECT_EQ(Control(kToolbarUndo), nullptr);
    EXPECT_EQ(Control(kToolbarRedo), nullptr);
    EXPECT_STREQ(static_cast<ZVBTextEdit*>(Control(kToolbarName))->GetText(), ProgramName().c_str());
    // The name is drawn in the colour whose bytes red, green, blue lie in that order in the
    // layout word.
    EXPECT_GT(LitPixels(gui::Rect(77, 65, 77 + 125, 65 + 13)), 5);
    EXPECT_TRUE(m_window.SavePng(guitest::SnapshotPath("preset-toolbar")));

    // Closing forgets the controls with the frame; the undo and redo parameters do nothing.
    ZVBPresetHandling& handling = Handling();
    m_hosted.Dispatch(platform::vst::effEditClose);
    // Tells the destructor that the editor is closed already.
    m_editor = nullptr;
    for (int32_t k = 0; k < kToolbarCount; ++k)
        EXPECT_EQ(handling.GetToolbarControl(k), nullptr);
}

TEST_F(ZVBPresetToolbarTest, ANameFieldAtTheOriginIsNotMade)
{
    ZVBPresetLayout layout = ProductLayout();
    // Both coordinates at zero mean that the product has no name field. The other controls are
    // made as usual.
    layout.word[kLayoutNameX] = 0;
    layout.word[kLayoutNameY] = 0;
    Open(layout);
    EXPECT_EQ(Control(kToolbarName), nullptr);
    EXPECT_NE(Control(kToolbarAB), nullptr);
    const std::string before = ProgramName();
    // A report for the missing field's parameter must do nothing, as there is no text to take a
    // name from.
    m_editor->ParameterChangedFromGUI(m_hosted.Effect().GetToolbarParameterID(kToolbarName), 1.0f);
    EXPECT_EQ(ProgramName(), before);
}

TEST_F(ZVBPresetToolbarTest, AnEditArmsAAndABSwitchesBetweenTheMemories)
{
    // Set before the editor opens, so that 0.2 is the setting the memories start with and the one
    // B brings back.
    m_hosted.SetParameter(ZVBTestProduct::kDecay, 0.2f);
    Open();
    EXPECT_EQ(Handling().GetABState(), 0);
    EXPECT_EQ(LitPixels(Control(kToolbarAB)->getViewSize()), 0) << "A/B off shows no memory lit";
    // Arming A: the state goes from 0 to 1 while the sound stays at the edited 0.7. The first
    // press then stores 0.7 in A and recalls 0.2 from B, and the second goes back to 0.7.
    Edit(0.7f);
    EXPECT_EQ(Handling().GetABState(), 1);
    EXPECT_FLOAT_EQ(ABValue(), 0.5f);
    EXPECT_TRUE(Handling().IsABArmed());
    EXPECT_GT(LitPixels(Control(kToolbarAB)->getViewSize()), 0) << "armed, A is lit";
    EXPECT_FLOAT_EQ(Decay(), 0.7f) << "arming copies nothing";

    Click(kToolbarAB); // A keeps the edit, B (the opening's setting) comes back
    EXPECT_EQ(Handling().GetABState(), 2);
    EXPECT_FLOAT_EQ(ABValue(), 1.0f);
    EXPECT_FLOAT_EQ(Decay(), 0.2f);
    Click(kToolbarAB);
    EXPECT_EQ(Handling().GetABState(), 1);
    EXPECT_FLOAT_EQ(Decay(), 0.7f);
    Click(kToolbarAB);
    EXPECT_FLOAT_EQ(Decay(), 0.2f);

    // Mem while B is active: A/B off, both memories the current setting.
    Edit(0.9f);
    Click(kToolbarMem);
    EXPECT_EQ(Handling().GetABState(), 0);
    EXPECT_FLOAT_EQ(ABValue(), 0.0f);
    EXPECT_FALSE(Handling().IsABArmed());
    Click(kToolbarAB);
    EXPECT_EQ(Handling().GetABState(), 0) << "A/B off stays off";
    EXPECT_FLOAT_EQ(Decay(), 0.9f);
}

TEST_F(ZVBPresetToolbarTest, StaticAndToolbarParametersNeverArmAB)
{
    Open();
    ZVBAudioEffectX& effect = m_hosted.Effect();
    // Values reported for the tool-bar's own controls are not edits of the sound, so they must
    // leave A/B off.
    m_editor->ParameterChangedFromGUI(effect.GetToolbarParameterID(kToolbarMem), 0.0f);
    m_editor->ParameterChangedFromGUI(effect.GetToolbarParameterID(kToolbarPrevious), 0.0f);
    EXPECT_EQ(Handling().GetABState(), 0);
    m_editor->ParameterChangedFromGUI(12345, 1.0f); // no such parameter
    EXPECT_EQ(Handling().GetABState(), 0);
}

TEST_F(ZVBPresetToolbarTest, NextAndPreviousStepThroughTheListWithWrapAndSkip)
{
    Open();
    SavePreset(m_sandbox.User("A.zvb"), "A", 0.1f);
    SavePreset(m_sandbox.User("B.zvb"), "B", 0.2f);
    SavePreset(m_sandbox.User("C.zvb"), "C", 0.3f);
    Handling().RescanPresetFolders();
    // The order of the three files depends on the file system. The expectations are therefore
    // worked out from the list and not written down as A, B, C.
    const std::vector<std::string> order = m_sandbox.Listed(Handling());
    ASSERT_EQ(order.size(), 3u);
    // "user:" takes five characters, so the sixth is the preset's one-letter name, and the rest
    // from there is the file's name.
    const auto nameAt = [&](size_t i) { return order[i].substr(5, 1); };
    const auto fileOf = [&](size_t i) { return order[i].substr(5); };
    const auto pathOf = [&](size_t i)
    {
        std::string path(1, ':');
        path.append(fileOf(i));
        return path;
    };

    // Loaded from the middle file, next loads the one after it, then wraps.
    m_hosted.Effect().GetCurrentProgram()->SetFilePath(pathOf(1).c_str());
    // From index 1, next goes to 2 and then wraps to 0. Previous wraps back from 0 to 2.
    Click(kToolbarNext);
    EXPECT_EQ(ProgramName(), nameAt(2));
    Click(kToolbarNext);
    EXPECT_EQ(ProgramName(), nameAt(0));
    EXPECT_EQ(m_hosted.Effect().GetCurrentProgram()->GetFilePath().GetText(), pathOf(0));
    Click(kToolbarPrevious);
    EXPECT_EQ(ProgramName(), nameAt(2));
    // The letter gives the value that was saved with it: A is 0.1, B is 0.2, and C is 0.1 times 3.
    EXPECT_NEAR(Decay(), 0.1f * (nameAt(2)[0] - 'A' + 1), 1e-6);

    // A file that does not load is skipped.
    zvb::test::WriteBytes(m_sandbox.User(fileOf(0)), "junk");
    // The current index is 2. Next wraps to 0, fails to read the junk there and goes on to 1.
    Click(kToolbarNext);
    EXPECT_EQ(ProgramName(), nameAt(1));
}

TEST_F(ZVBPresetToolbarTest, WhenNoFileLoadsSteppingChangesNothing)
{
    Open();
    // With no readable file in the list, stepping has to give up after going round and must not
    // search for ever.
    for (const char* name : {"A.zvb", "B.zvb"})
        PresetSandbox::Plant(m_sandbox.User(name), CommonFourCC(), "junk");
    Handling().RescanPresetFolders();
    m_hosted.SetParameter(ZVBTestProduct::kDecay, 0.4f);
    const std::string name = ProgramName();
    Click(kToolbarNext);
    // The index ends at -1, meaning that no file is current, while the program's name and Decay
    // stay as they were. No alert is shown, unlike a failed choice from the menu.
    EXPECT_EQ(Handling().GetCurrentPresetFileIndex(), -1);
    EXPECT_EQ(ProgramName(), name);
    EXPECT_FLOAT_EQ(Decay(), 0.4f);
    EXPECT_TRUE(m_dialogs.ShownAlerts().empty());
}

TEST_F(ZVBPresetToolbarTest, SteppingAfterARescanListedFewerFilesStaysInTheList)
{
    // The last of many files is current; all but one go away outside the plug-in, and a rescan
    // lists the one left. Previous must not start from the old index past the list's end.
    Open();
    const auto gone = [&](int i)
    {
        std::string name = "P";
        name += std::to_string(i);
        name += ".zvb";
        return m_sandbox.User(name);
    };
    // Forty files to be removed and one to keep make 41. The long list matters, as the old index
    // has to lie far beyond the new one.
    for (int i = 0; i < 40; ++i)
        SavePreset(gone(i), "P", 0.5f);
    SavePreset(m_sandbox.User("Keep.zvb"), "Keep", 0.2f);
    Handling().RescanPresetFolders();
    const std::vector<std::string> order = m_sandbox.Listed(Handling());
    ASSERT_EQ(order.size(), 41u);
    // Picks the last entry that will be deleted: index 40, or 39 when Keep.zvb happens to be at
    // the end of the list.
    const size_t last = order.back() == "user:Keep.zvb" ? 39 : 40;
    std::string path(1, ':');
    path.append(order[last].substr(5));
    m_hosted.Effect().GetCurrentProgram()->SetFilePath(path.c_str());
    // Makes that file the current one and proves it, since otherwise the index would not be stale
    // after the rescan.
    ASSERT_EQ(Handling().LocateCurrentPresetFile(), 1);
    ASSERT_EQ(Handling().GetCurrentPresetFileIndex(), static_cast<int32_t>(last));
    for (int i = 0; i < 40; ++i)
        std::filesystem::remove(gone(i));
    Handling().RescanPresetFolders();
    ASSERT_EQ(m_sandbox.Listed(Handling()), std::vector<std::string>{"user:Keep.zvb"});

    // Saving Keep last left the program with its name and a Decay of 0.2. Both are changed, so
    // that the expectations below can hold only if the file was loaded.
    std::string other = "Other";
    m_hosted.Effect().setProgramName(other.data());
    m_hosted.SetParameter(ZVBTestProduct::kDecay, 0.7f);
    // The old index is 39 or 40 and the list now has one entry, so the step has to land on index
    // 0.
    Click(kToolbarPrevious);
    EXPECT_EQ(ProgramName(), "Keep");
    EXPECT_FLOAT_EQ(Decay(), 0.2f);
    EXPECT_EQ(Handling().GetCurrentPresetFileIndex(), 0);
}

TEST_F(ZVBPresetToolbarTest, TypingANewNameRenamesTheProgramAndResetsAB)
{
    Open();
    Edit(0.6f);
    ASSERT_EQ(Handling().GetABState(), 1);
    auto* field = static_cast<ZVBTextEdit*>(Control(kToolbarName));
    const int32_t nameId = m_hosted.Effect().GetToolbarParameterID(kToolbarName);

    // The field's text is what counts, not the value reported with it, which is 0 both times. The
    // first report carries the program's present name and so leaves A/B armed.
    field->SetText(ProgramName().c_str());
    m_editor->ParameterChangedFromGUI(nameId, 0.0f);
    EXPECT_EQ(Handling().GetABState(), 1) << "the same name changes nothing";

    // A new name goes to the program and switches A/B off, from state 1 back to 0.
    field->SetText("Cathedral");
    m_editor->ParameterChangedFromGUI(nameId, 0.0f);
    EXPECT_EQ(ProgramName(), "Cathedral");
    EXPECT_EQ(Handling().GetABState(), 0);
    EXPECT_STREQ(field->GetText(), "Cathedral");
}

TEST_F(ZVBPresetToolbarTest, ALongNameIsDrawnCutWithAnEllipsisAndWholeInTheTip)
{
    // Static, so that the entries outlive the call that hands them to the editor. A tip belongs to
    // a control by the tag base plus the control's index, and the entry with a null text ends the
    // table.
    static constexpr ZVBToolTipEntry kTips[] = {{kToolTipTagBase + kToolbarName, "Current preset name"},
                                                {0, nullptr}};
    Open(ProductLayout(), nullptr, kTips, 2);
    auto* field = static_cast<ZVBTextEdit*>(Control(kToolbarName));
    ASSERT_NE(field, nullptr);
    auto* tip = dynamic_cast<ZVBToolTipView*>(field->GetCompanion());
    ASSERT_NE(tip, nullptr);
    const gui::Rect area = field->getViewSize();
    // 24 bytes long, which is as much as the name field receives from the program, so the text is
    // stored whole and is cut in drawing alone.
    const std::string name = "Wide Warm Wooden Hallway";
    // setProgramName takes a writable pointer, so it gets a copy and name stays untouched for the
    // comparisons.
    std::string text = name;
    m_hosted.Effect().setProgramName(text.data());
    m_editor->OnProgramChanged();
    Idle();
    EXPECT_EQ(ProgramName(), name);
    EXPECT_EQ(field->GetText(), name) << "the stored text stays whole";

    // The field shows what the toolkit fits into it, measured as drawn: whole letters and
    // the ellipsis, so the last column of the field holds no ink of a cut letter.
    m_window.Render();
    std::string shown;
    {
        // Measures with the same image, font and width as the field, so the expected text follows
        // from the toolkit's own metrics.
        gui::DrawContext measure(m_window.GetImage(), nullptr);
        measure.SetFont(gui::kNormalFont, 0, gui::kBoldFace); // the layout's font and face
        shown = measure.FitString(name.c_str(), area.Width());
    }
    // Three bytes at the end are the UTF-8 form of the ellipsis. It follows 14 characters, and the
    // cut falls between two letters.
    EXPECT_EQ(shown, "Wide Warm Wood\xe2\x80\xa6");
    EXPECT_EQ(LitPixels(gui::Rect(area.right - 2, area.top, area.right, area.bottom)), 0);
    EXPECT_GT(LitPixels(area), 20);
    // While the name is cut, the tip carries the whole name in place of the product's text.
    EXPECT_STREQ(tip->GetToolTipText(), name.c_str());
    EXPECT_TRUE(m_window.SavePng(guitest::SnapshotPath("preset-toolbar-long-name")));

    // A name that fits gives the product's tip back, also one whose bytes are not UTF-8.
    const auto show = [&](std::string shownName)
    {
        m_hosted.Effect().setProgramName(shownName.data());
        m_editor->OnProgramChanged();
        Idle();
        m_window.Render();
        std::vector<uint32_t> pixels;
        for (int32_t y = area.top; y < area.bottom; ++y)
            for (int32_t x = area.left; x < area.right; ++x)
                pixels.push_back(m_window.GetPixel(x, y));
        return pixels;
    };
    // A single byte e9 is "é" in Latin-1 but an incomplete sequence in UTF-8. The name is short
    // enough to fit, so the product's tip comes back.
    show("Caf\xe9");
    EXPECT_STREQ(tip->GetToolTipText(), "Current preset name");

    // A UTF-8 name longer than 24 bytes reaches the field cut in the middle of its 12th letter
    // (a Cyrillic one of two bytes): the field shows the letters before it, not half of one as
    // a Latin-1 sign, and keeps the product's tip.
    const std::string whole = "\xd0\x97\xd0\xb0\xd0\xbb \xd1\x96 \xd0\xbb\xd1\x96\xd1\x81 "
                              "\xd0\xbb\xd1\x96\xd1\x81\xd0\xb8"; // Зал і ліс ліси
    // Ten letters of two bytes and three spaces make 23 bytes. The 24th byte is the first half of
    // the next letter, which the field must leave out.
    const std::string letters = whole.substr(0, 23);
    const std::vector<uint32_t> cut = show(whole);
    EXPECT_EQ(field->GetText(), whole.substr(0, 24)) << "the stored text stays as the program gives it";
    EXPECT_STREQ(tip->GetToolTipText(), "Current preset name");
    {
        gui::DrawContext measure(m_window.GetImage(), nullptr);
        measure.SetFont(gui::kNormalFont, 0, gui::kBoldFace);
        // If the letters were too wide, both drawings would end in an ellipsis and the comparison
        // below would prove nothing.
        ASSERT_EQ(measure.FitString(letters.c_str(), area.Width()), letters) << "the letters fit uncut";
    }
    EXPECT_TRUE(show(letters) == cut) << "the half letter was drawn";
}

TEST_F(ZVBPresetToolbarTest, TheFileButtonBuildsAndShowsThePresetMenu)
{
    Open();
    SavePreset(m_sandbox.User("Live/Warm.zvb"), "Warm", 0.25f);
    Handling().RescanPresetFolders();
    // The save left Decay at 0.25, the very value the load should bring back, so it is moved away
    // first.
    m_hosted.SetParameter(ZVBTestProduct::kDecay, 0.5f);
    // Queued before the click, as the menu opens and takes its answer while the click is being
    // handled.
    m_dialogs.PickMenu({"My Presets", "Live", "Warm"});
    Click(kToolbarFile);
    ASSERT_EQ(m_dialogs.ShownMenus().size(), 1u);
    EXPECT_EQ(m_dialogs.ShownMenus()[0].menus[0].items[0].text, "Load Preset");
    EXPECT_FLOAT_EQ(Decay(), 0.25f);
    EXPECT_EQ(ProgramName(), "Warm");
    // The chunk the host saves holds the loaded program.
    const std::vector<unsigned char> chunk = m_hosted.ChunkBytes(true);
    EXPECT_NE(std::search(chunk.begin(), chunk.end(), std::begin("Warm"), std::end("Warm") - 1), chunk.end());
}

TEST_F(ZVBPresetToolbarTest, UndoAndRedoWalkTheSnapshotsOfFinishedEdits)
{
    const ZVBToolbarInfo info = UndoInfo();
    Open(ProductLayout(), &info);
    ZVBControl* undo = Control(kToolbarUndo);
    ZVBControl* redo = Control(kToolbarRedo);
    ASSERT_NE(undo, nullptr);
    ASSERT_NE(redo, nullptr);
    // With no edit yet there is nothing to walk through, and both buttons refuse the mouse.
    EXPECT_FALSE(undo->getMouseEnabled());
    EXPECT_FALSE(redo->getMouseEnabled());

    // The first finished edit gives undo a step back. Using it swaps the two buttons' states, and
    // redo brings 0.1 again.
    Edit(0.1f);
    EXPECT_TRUE(undo->getMouseEnabled());
    EXPECT_FALSE(redo->getMouseEnabled());
    Click(kToolbarUndo);
    EXPECT_FALSE(undo->getMouseEnabled());
    EXPECT_TRUE(redo->getMouseEnabled());
    Click(kToolbarRedo);
    EXPECT_FLOAT_EQ(Decay(), 0.1f);

    // Many values in one gesture make one snapshot; 25 gestures after a reset: 19 steps back
    // reach the sixth.
    Click(kToolbarMem);
    m_editor->beginEdit(ZVBTestProduct::kDecay);
    // Ten values from 0.01 to 0.10 inside one gesture. A single undo has to return to the 0.1 that
    // was current at the Mem press, whereas a snapshot per value would give 0.09.
    for (int value = 1; value <= 10; ++value)
        m_editor->ParameterChangedFromGUI(ZVBTestProduct::kDecay, value / 100.0f);
    m_editor->endEdit(ZVBTestProduct::kDecay);
    Click(kToolbarUndo);
    EXPECT_FLOAT_EQ(Decay(), 0.1f);
    EXPECT_FALSE(undo->getMouseEnabled());

    Click(kToolbarMem);
    // The edits run from 0.01 to 0.25. 19 steps back from the 25th reach the sixth, 0.06, so 20
    // snapshots are kept and the older ones have been dropped.
    for (int edit = 1; edit <= 25; ++edit)
        Edit(edit / 100.0f);
    // Sent as parameter changes and not as clicks, so that the extra press below also arrives when
    // the button no longer takes the mouse.
    for (int press = 0; press < 19; ++press)
        m_editor->ParameterChangedFromGUI(m_hosted.Effect().GetToolbarParameterID(kToolbarUndo), 1.0f);
    EXPECT_FLOAT_EQ(Decay(), 0.06f);
    // One press more than the history holds must leave the value alone.
    m_editor->ParameterChangedFromGUI(m_hosted.Effect().GetToolbarParameterID(kToolbarUndo), 1.0f);
    EXPECT_FLOAT_EQ(Decay(), 0.06f);

    // A program change starts a new history.
    m_hosted.Dispatch(platform::vst::effSetProgram, 0, 1);
    EXPECT_FALSE(undo->getMouseEnabled());
    EXPECT_FALSE(redo->getMouseEnabled());
}

TEST_F(ZVBPresetToolbarTest, RedrawIntoAContainerMovesTheControlsWithTheirTips)
{
    Open();
    // The container covers the places of the controls that are moved into it. The frame takes it
    // over in addView.
    auto* page = new ZVBViewContainer(gui::Rect(60, 30, 230, 100));
    ASSERT_TRUE(m_editor->GetFrame()->addView(page));
    ZVBControl* ab = Control(kToolbarAB);
    const gui::Rect before = ab->getViewSize();
    // The bits 1, 2 and 32 choose A/B, Mem and the name field, as the parents below show. The file
    // button is not in the mask and stays where it was.
    m_editor->RedrawToolbar(1 | 2 | 32, page);
    EXPECT_EQ(ab->getParent(), page);
    EXPECT_EQ(Control(kToolbarMem)->getParent(), page);
    EXPECT_EQ(Control(kToolbarName)->getParent(), page);
    EXPECT_NE(Control(kToolbarFile)->getParent(), page);
    // The control changes its parent but keeps its coordinates, which is why a click worked out
    // from its view size still lands on it.
    EXPECT_EQ(ab->getViewSize().left, before.left);
    EXPECT_EQ(ab->getViewSize().top, before.top);
    // No tip table was given to Open, so there may be no companion view. If there is one, it has
    // to move along with its control.
    if (ab->GetCompanion() != nullptr)
    {
        EXPECT_EQ(ab->GetCompanion()->getParent(), page);
    }
    // A press at the same place still reaches the button.
    Edit(0.3f);
    Click(kToolbarAB);
    EXPECT_EQ(Handling().GetABState(), 2);
}

TEST_F(ZVBPresetToolbarTest, AFolderThatCannotBeHadNeverFailsAHostCallAndIsToldOnce)
{
    // A regular file blocks the user's data folder, so each attempt to make the preset folder
    // below it fails.
    PresetSandbox::Plant(m_sandbox.Root() + "/blocker");
    zvb::test::ScopedEnv user("XDG_DATA_HOME", m_sandbox.Root() + "/blocker/data");
    // One answer is queued for the one alert allowed in the whole test.
    m_dialogs.PressButton(0);
    Open();
    std::vector<unsigned char> chunk = m_hosted.ChunkBytes(true);
    ASSERT_FALSE(chunk.empty());
    const auto size = static_cast<intptr_t>(chunk.size());
    // Loading the chunk must answer its full size to the host although no preset folder can be
    // had.
    EXPECT_EQ(m_hosted.Dispatch(platform::vst::effSetChunk, 1, size, chunk.data()), size)
        << "the load answers what it read";
    m_hosted.Dispatch(platform::vst::effSetProgram, 0, 2);
    EXPECT_EQ(m_hosted.Dispatch(platform::vst::effGetProgram), 2);
    Click(kToolbarNext);
    // Opening the editor, loading a chunk, changing the program and pressing next have all run by
    // now, and together they may show a single alert.
    EXPECT_EQ(m_dialogs.ShownAlerts().size(), 1u);
}
