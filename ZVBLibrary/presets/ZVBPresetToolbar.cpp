// The preset tool-bar of ZVBPresetHandling: its controls, the reaction to their changes,
// the A/B memory, preset stepping and the undo history.

#include "ZVBLibrary/ZVBAudioEffectX.h"
#include "ZVBLibrary/ZVBChunkCodec.h"
#include "ZVBLibrary/ZVBParameter.h"
#include "ZVBLibrary/ZVBPreset.h"
#include "ZVBLibrary/gui/ZVBMultiStateButton.h"
#include "ZVBLibrary/gui/ZVBPopupButton.h"
#include "ZVBLibrary/gui/ZVBRadioButton.h"
#include "ZVBLibrary/gui/ZVBTextControl.h"
#include "ZVBLibrary/gui/ZVBVstEditor.h"
#include "ZVBLibrary/presets/ZVBPresetHandling.h"

#include <cstring>

namespace ZVBLibrary
{
namespace
{

namespace gui = platform::gui;

constexpr int32_t kRadioModeMomentary = 1;
// Matches m_abState 0, 1 and 2, which SetABParameter shows as 0.0, 0.5 and 1.0.
constexpr int32_t kABStates = 3;
constexpr size_t kProgramNameSize = 256;
// A program name of at most 24 characters and its end.
constexpr size_t kNameBufferSize = 25;
// Parameters whose changes neither arm A/B nor make an undo step: static (16, 128),
// tool-bar (32) and those left out of compare memories (1024).
constexpr uint32_t kUntrackedFlags[] = {16, 128, 32, 1024};

// The flags are tested one by one, so a single one of them is enough to leave a parameter out.
bool IsTracked(const ZVBParameterBase& parameter)
{
    for (uint32_t flag : kUntrackedFlags)
    {
        if (parameter.HasFlags(flag) != 0)
            return false;
    }
    return true;
}

// Turns a null from a Create call into a thrown long, so the code after it can use the control
// without a test.
template <class Control> Control* Require(Control* control)
{
    if (control == nullptr)
        throw static_cast<long>(kCommonErrNoMemory);
    return control;
}

} // namespace

// Needs the layout, and the Undo/Redo record if there is one, to be set beforehand. Failures are
// thrown as long and not returned; controls made before the failure stay registered in m_controls.
CommonResult ZVBPresetHandling::CreateToolbarControls(ZVBVstEditor* editor)
{
    if (editor == nullptr)
        throw static_cast<long>(kCommonErrNoMemory);
    m_editor = editor;
    ZVBAudioEffectX* effect = m_context.effect;
    // Without an effect the controls are created with tag -1.
    const auto tag = [&](int32_t k) { return effect != nullptr ? effect->GetToolbarParameterID(k) : -1; };
    const int32_t* w = m_layout.word;
    // The tool-bar index k serves both as the slot in m_controls and as the offset of the tool-tip
    // tag, so the two cannot drift apart.
    const auto made = [&](int32_t k, ZVBControl* control)
    {
        m_controls[k] = control;
        editor->AttachToolTip(kToolTipTagBase + k, control);
    };

    // The name field is optional. It needs one non-zero coordinate and one non-zero dimension:
    // position (0, 10) with width 100 makes a field, position (0, 0) does not.
    if ((w[kLayoutNameX] != 0 || w[kLayoutNameY] != 0) &&
        (w[kLayoutNameWidth] != 0 || w[kLayoutNameHeight] != 0))
    {
        const int32_t colour = w[kLayoutNameColour];
        const gui::Color font(LayoutColourByte(colour, 0), LayoutColourByte(colour, 1),
                              LayoutColourByte(colour, 2), LayoutColourByte(colour, 3));
        ZVBTextEdit* name = Require(ZVBTextEdit::Create(
            editor, gui::Point{w[kLayoutNameX], w[kLayoutNameY]}, tag(kToolbarName),
            gui::Point{w[kLayoutNameWidth], w[kLayoutNameHeight]}, w[kLayoutNameBackground], font,
            gui::Color(255, 255, 255, 0), gui::TextAlign::kLeft, w[kLayoutNameFont]));
        // The layout gives the offset in the same coordinates as the field, hence the difference:
        // a field at (120, 40) with offset (100, 30) passes (20, 10).
        if (w[kLayoutNameOffsetX] != 0 || w[kLayoutNameOffsetY] != 0)
            name->SetBackgroundOffset(
                gui::Point{w[kLayoutNameX] - w[kLayoutNameOffsetX], w[kLayoutNameY] - w[kLayoutNameOffsetY]});
        if (w[kLayoutNameFace] != 0)
            name->SetTextFace(w[kLayoutNameFace]);
        made(kToolbarName, name);
    }

    ZVBMultiStateButton* ab = Require(ZVBMultiStateButton::Create(
        editor, w[kLayoutABX], w[kLayoutABY], tag(kToolbarAB), w[kLayoutABBitmap], kABStates, 1, 0, 0));
    made(kToolbarAB, ab);
    ab->SetupContextMenu(1);

    // Apart from k, the columns are word numbers into the layout, not positions or picture IDs.
    const struct
    {
        int32_t k, x, y, bitmap;
    } radios[] = {
        {kToolbarMem, kLayoutMemX, kLayoutMemY, kLayoutMemBitmap},
        {kToolbarPrevious, kLayoutPrevX, kLayoutPrevY, kLayoutPrevBitmap},
        {kToolbarNext, kLayoutNextX, kLayoutNextY, kLayoutNextBitmap},
    };
    for (const auto& radio : radios)
    {
        ZVBRadioButton* button = Require(ZVBRadioButton::Create(
            editor, w[radio.x], w[radio.y], tag(radio.k), w[radio.bitmap], 0, kRadioModeMomentary, false));
        made(radio.k, button);
        button->SetupContextMenu(1);
    }

    made(kToolbarFile,
         Require(ZVBPopupButton::Create(editor, w[kLayoutFileX], w[kLayoutFileY], tag(kToolbarFile),
                                        w[kLayoutFileBitmap], 0, false, true)));

    if (!m_hasToolbarInfo)
        return kCommonOK;
    const int32_t* i = m_info.word;
    // Relies on the word order X, Y, bitmap on, bitmap off for each button: Undo reads words 0, 1
    // and 3, Redo reads 4, 5 and 7.
    for (const auto& button : {std::pair{kToolbarUndo, kInfoUndoX}, std::pair{kToolbarRedo, kInfoRedoX}})
    {
        ZVBRadioButton* control =
            Require(ZVBRadioButton::Create(editor, i[button.second], i[button.second + 1], tag(button.first),
                                           i[button.second + 3], 0, kRadioModeMomentary, false));
        // Both start disabled, in keeping with the "off" bitmap; UpdateUndoRedoButtons enables
        // them once the ring has a step to offer.
        control->setMouseEnabled(false);
        made(button.first, control);
    }
    return kCommonOK;
}

// Only forgets the controls and the editor; nothing is deleted here. The null entries make the
// redraw and A/B methods pass over the controls.
CommonResult ZVBPresetHandling::ClearLayout()
{
    m_layout = ZVBPresetLayout();
    m_info = ZVBToolbarInfo();
    for (ZVBControl*& control : m_controls)
        control = nullptr;
    m_editor = nullptr;
    return kCommonOK;
}

// Redraws the controls chosen by mask, for example 5 for A/B and previous. If a container is
// given, a control that has another parent is moved there first.
void ZVBPresetHandling::RedrawToolbarControls(uint32_t mask, gui::ViewContainer* container)
{
    for (int32_t k = 0; k < kToolbarCount; ++k)
    {
        // Mask bits in the order 1 A/B, 2 Mem, 4 previous, 8 next, 16 file, 32 name, 64 Undo,
        // 128 Redo, which is the order of the tool-bar indices.
        ZVBControl* control = m_controls[k];
        if ((mask & (1u << k)) == 0 || control == nullptr)
            continue;
        if (container != nullptr && control->getParent() != container)
        {
            // Containers keep frame coordinates, so the control and its tool tip move as
            // they are; the tip is added after the control so that it lies above it.
            gui::View* tip = control->GetCompanion();
            // The control is added to the new container just below, so it has to survive this
            // removal; the same goes for the tip.
            if (gui::ViewContainer* from = control->getParent())
                from->removeView(control, false);
            if (tip != nullptr && tip->getParent() != nullptr)
                tip->getParent()->removeView(tip, false);
            container->addView(control);
            if (tip != nullptr)
                container->addView(tip);
        }
        control->setDirty(true);
        // The background behind the control is the parent's: the frame repaints the
        // control's rectangle from the parent down.
        if (gui::Frame* frame = control->getFrame())
            frame->redrawView(control);
        else
            control->invalidate();
    }
}

// ---- Control changes ----

void ZVBPresetHandling::SetABParameter(float normalised)
{
    // Writes the A/B position to the program's parameter and mirrors it on the button. If the
    // program has no such parameter, the button is left alone too.
    ZVBAudioEffectX* effect = m_context.effect;
    ZVBVstPreset* program = effect != nullptr ? effect->GetCurrentProgram() : nullptr;
    ZVBParameterBase* ab =
        program != nullptr ? program->GetParameter(effect->GetToolbarParameterID(kToolbarAB)) : nullptr;
    if (ab == nullptr)
        return;
    ab->SetNormalized(normalised);
    ab->SetChanged(1);
    if (m_controls[kToolbarAB] != nullptr)
        m_controls[kToolbarAB]->SetValue(normalised);
}

void ZVBPresetHandling::SetABViewFlag(bool on)
{
    m_abArmed = on;
    if (m_controls[kToolbarAB] != nullptr)
        m_controls[kToolbarAB]->setDirty(true);
}

// Takes changes of tool-bar controls and of ordinary parameters alike. An ordinary one only arms
// A/B and marks an undo step as due; a tool-bar one goes on to its action below. Nothing happens
// without an A/B control.
void ZVBPresetHandling::OnToolbarParameter(int32_t parameterId, float normalised)
{
    ZVBAudioEffectX* effect = m_context.effect;
    if (effect == nullptr || m_controls[kToolbarAB] == nullptr)
        return;
    ZVBVstPreset* program = effect->GetCurrentProgram();
    ZVBParameterBase* parameter = program != nullptr ? program->GetParameter(parameterId) : nullptr;
    if (parameter == nullptr)
        return;

    // The first tracked change after StoreMemory arms the comparison. Later changes find state 1
    // or 2 and leave it alone.
    if (IsTracked(*parameter) && m_abState == 0)
    {
        m_abState = 1;
        SetABParameter(0.5f);
        SetABViewFlag(true);
    }
    // OnParameterEdited uses this flag up, so several edits after one call here make one undo
    // step, not several.
    m_undoPending = true;

    // The buttons act on the press only; the return to a value below 0.5 is ignored, otherwise one
    // click would step or store twice.
    const bool pressed = normalised >= 0.5f;
    if (parameterId == effect->GetToolbarParameterID(kToolbarName))
    {
        auto* field = static_cast<ZVBTextEdit*>(m_controls[kToolbarName]);
        if (field == nullptr)
            return;
        char current[kProgramNameSize] = {0};
        effect->getProgramName(current);
        // An unchanged name is not set again, which saves a needless display update.
        if (std::strcmp(field->GetText(), current) != 0)
        {
            std::string text = field->GetText();
            effect->setProgramName(text.data());
            effect->updateDisplay();
        }
    }
    else if (parameterId == effect->GetToolbarParameterID(kToolbarMem))
    {
        if (pressed)
        {
            StoreMemory();
            ResetUndoHistory();
        }
    }
    else if (parameterId == effect->GetToolbarParameterID(kToolbarAB))
    {
        // A recalled slot may bring a different program name with it; the names before and after
        // decide whether the display has to be updated.
        char before[kProgramNameSize] = {0};
        effect->getProgramName(before);
        // In state 1 the live sound belongs to slot 0, in state 2 to slot 1. A press stores the
        // live sound in the slot being left, then recalls the other; storing must come first, or
        // the recall would overwrite the edits. Example: after StoreMemory and one edit, the first
        // press saves the edit in slot 0 and brings back the stored sound from slot 1; the next
        // press returns to the edit. In state 0 no slot is touched.
        if (m_abState == 1)
        {
            m_abState = 2;
            StoreCompareSlot(0);
            RecallCompareSlot(1);
            SetABParameter(1.0f);
        }
        else if (m_abState == 2)
        {
            m_abState = 1;
            StoreCompareSlot(1);
            RecallCompareSlot(0);
            SetABParameter(0.5f);
        }
        char after[kProgramNameSize] = {0};
        effect->getProgramName(after);
        if (std::strcmp(before, after) != 0)
            effect->updateDisplay();
        // The recorded steps belong to the sound just left, so the history starts again from the
        // recalled one.
        ResetUndoHistory();
    }
    else if (parameterId == effect->GetToolbarParameterID(kToolbarFile))
    {
        // The menu is rebuilt at each press, so it shows the file list as it is now.
        if (pressed)
            BuildPresetMenu(static_cast<ZVBPopupButton*>(m_controls[kToolbarFile])->GetMenu());
    }
    else if (parameterId == effect->GetToolbarParameterID(kToolbarPrevious))
    {
        if (pressed)
            StepPreset(false);
    }
    else if (parameterId == effect->GetToolbarParameterID(kToolbarNext))
    {
        if (pressed)
            StepPreset(true);
    }
    else if (parameterId == effect->GetToolbarParameterID(kToolbarUndo))
    {
        if (pressed)
            Undo();
    }
    else if (parameterId == effect->GetToolbarParameterID(kToolbarRedo))
    {
        if (pressed)
            Redo();
    }
}

// Takes the snapshot for a change announced through OnToolbarParameter. An untracked parameter
// returns early and leaves m_undoPending up for the next tracked edit.
void ZVBPresetHandling::OnParameterEdited(int32_t parameterId)
{
    ZVBAudioEffectX* effect = m_context.effect;
    ZVBVstPreset* program = effect != nullptr ? effect->GetCurrentProgram() : nullptr;
    ZVBParameterBase* parameter = program != nullptr ? program->GetParameter(parameterId) : nullptr;
    if (parameter == nullptr || !IsTracked(*parameter) || !m_undoPending)
        return;
    PushUndoStep();
    m_undoPending = false;
}

void ZVBPresetHandling::UpdateToolbar()
{
    ZVBAudioEffectX* effect = m_context.effect;
    ZVBVstPreset* program = effect != nullptr ? effect->GetCurrentProgram() : nullptr;
    auto* field = static_cast<ZVBTextEdit*>(m_controls[kToolbarName]);
    if (program != nullptr && field != nullptr && effect->TestFlag(0x08) != 0)
    {
        char name[kNameBufferSize] = {0};
        program->GetName(name);
        field->SetText(name);
    }
    // Done even without a name field: the current sound becomes the new starting point of both A/B
    // slots and of the undo history.
    StoreMemory();
    ResetUndoHistory();
}

// ---- Stepping ----

void ZVBPresetHandling::StepPreset(bool forwards)
{
    // Loads the nearest file in the given direction that can be read, passing over those that
    // fail. At most n files are tried, so a list of unreadable files ends the search.
    const int32_t n = static_cast<int32_t>(m_presetFiles.size());
    if (n == 0 || m_context.effect == nullptr)
        return;
    LocateCurrentPresetFile();
    int32_t i = m_currentPresetFile;
    // An index from before a rescan that listed fewer files names no file now.
    if (i < -1 || i >= n)
        i = -1;
    // Steps wrap at both ends. With n = 3, forwards from 2 gives 0 and backwards from 0 gives 2;
    // from -1, no current file, forwards gives 0 and backwards 2.
    for (int32_t attempt = 0; attempt < n; ++attempt)
    {
        if (forwards)
            i = i + 1 >= n ? 0 : i + 1;
        else
            i = i - 1 < 0 ? n - 1 : i - 1;
        m_currentPresetFile = i;
        // A copy: the load's program-change notice rescans and rebuilds the list.
        const CommonFileSpec file = m_presetFiles[static_cast<size_t>(i)];
        CommonFileSpec root;
        ClassifyPresetFile(file, &root);
        if (m_context.effect->LoadPresetFile(file, root) == kCommonOK)
            return;
        // A list of another length means that i and n no longer describe it, so the search stops.
        if (static_cast<int32_t>(m_presetFiles.size()) != n)
            break;
    }
    // Nothing was loaded, or the list changed, so no index is kept as current.
    m_currentPresetFile = -1;
}

// ---- A/B memory ----

void ZVBPresetHandling::StoreCompareSlot(int32_t slot)
{
    ZVBAudioEffectX* effect = m_context.effect;
    if (effect == nullptr || slot < 0 || slot > 1)
        return;
    CommonMemStreamWrapper& stream = m_compare[slot];
    // Rewound so that the new snapshot replaces the old one from the start, where
    // RecallCompareSlot begins to read.
    stream->SetPosition(0);
    effect->WritePresetContent(stream.Get(), effect->getProgram(), kZVBModeSnapshot);
}

void ZVBPresetHandling::RecallCompareSlot(int32_t slot)
{
    ZVBAudioEffectX* effect = m_context.effect;
    if (effect == nullptr || slot < 0 || slot > 1)
        return;
    CommonMemStreamWrapper& stream = m_compare[slot];
    stream->SetPosition(0);
    effect->ReadPresetContent(stream.Get(), effect->getProgram(), kZVBModeSnapshot);
    // Must follow the read, since it passes on the values that have just come out of the snapshot.
    effect->RefreshAllParameters();
}

void ZVBPresetHandling::StoreMemory()
{
    // Makes the current sound the reference of the comparison and disarms it. Without an A/B
    // control and its parameter, the slots and the state are left as they are.
    ZVBAudioEffectX* effect = m_context.effect;
    if (effect == nullptr || m_controls[kToolbarAB] == nullptr || effect->GetCurrentProgram() == nullptr ||
        effect->GetCurrentProgram()->GetParameter(effect->GetToolbarParameterID(kToolbarAB)) == nullptr)
        return;
    // Both slots get the same sound. Slot 0 is overwritten with the edited sound at the first A/B
    // press, while slot 1 still holds this one.
    StoreCompareSlot(0);
    StoreCompareSlot(1);
    m_abState = 0;
    SetABParameter(0.0f);
    SetABViewFlag(false);
}

// ---- Undo ----

void ZVBPresetHandling::PushUndoStep()
{
    ZVBAudioEffectX* effect = m_context.effect;
    if (!m_hasToolbarInfo || effect == nullptr)
        return;
    // Push only hands out the stream to be filled; the step counts once Commit is called.
    CommonMemStreamWrapper& stream = m_undoRing.Push();
    stream->SetPosition(0);
    // A snapshot that cannot be written is no step: the ring stays where it was.
    if (CommonSucceeded(effect->WritePresetContent(stream.Get(), effect->getProgram(), kZVBModeSnapshot)))
        m_undoRing.Commit();
    UpdateUndoRedoButtons();
}

void ZVBPresetHandling::Undo()
{
    ReadUndoStep(false);
}

void ZVBPresetHandling::Redo()
{
    ReadUndoStep(true);
}

void ZVBPresetHandling::ReadUndoStep(bool forwards)
{
    ZVBAudioEffectX* effect = m_context.effect;
    if (!m_hasToolbarInfo || effect == nullptr)
        return;
    // The ring gives null when there is no step in that direction; the sound then stays as it is
    // and only the buttons are brought up to date.
    if (CommonMemStreamWrapper* stream = forwards ? m_undoRing.Redo() : m_undoRing.Undo())
    {
        (*stream)->SetPosition(0);
        effect->ReadPresetContent(stream->Get(), effect->getProgram(), kZVBModeSnapshot);
        effect->RefreshAllParameters();
    }
    UpdateUndoRedoButtons();
}

void ZVBPresetHandling::ResetUndoHistory()
{
    if (!m_hasToolbarInfo)
        return;
    // An empty ring would have nothing to go back to, so the current sound is pushed at once as
    // the first entry.
    m_undoRing.Reset();
    PushUndoStep();
    UpdateUndoRedoButtons();
}

void ZVBPresetHandling::UpdateUndoRedoButtons()
{
    if (!m_hasToolbarInfo)
        return;
    const int32_t state = m_undoRing.GetState();
    const struct
    {
        int32_t k, bit, on, off;
    } buttons[] = {
        {kToolbarUndo, ZVBUndoRing::kCanUndo, kInfoUndoBitmapOn, kInfoUndoBitmapOff},
        {kToolbarRedo, ZVBUndoRing::kCanRedo, kInfoRedoBitmapOn, kInfoRedoBitmapOff},
    };
    for (const auto& button : buttons)
    {
        ZVBControl* control = m_controls[button.k];
        if (control == nullptr)
            continue;
        // One test drives both the mouse and the bitmap, so a button that looks off cannot be
        // clicked.
        const bool possible = (state & button.bit) != 0;
        control->setMouseEnabled(possible);
        control->SetBitmap(1, m_info.word[possible ? button.on : button.off]);
        control->setDirty(true);
    }
}

} // namespace ZVBLibrary
