// The editor's keyboard shortcuts, shortcut assignment and MIDI learn.
#include <cstdio>

#include "ZVBLibrary/ZVBAudioEffectX.h"
#include "ZVBLibrary/ZVBParameter.h"
#include "ZVBLibrary/ZVBPreset.h"
#include "ZVBLibrary/gui/ZVBKeyAssignView.h"
#include "ZVBLibrary/gui/ZVBModifierRoles.h"
#include "ZVBLibrary/gui/ZVBVstEditor.h"

namespace ZVBLibrary
{

using platform::vst::VstKeyCode;

namespace
{

// Key-state bits of the editor: 1 Shift, 2 Alt, 4 Ctrl, 8 Apple; the host's modifier byte
// carries the same bits.
constexpr uint32_t kModifierMask = 0x0F;

constexpr int32_t kLastVirtualKey = 56;
constexpr int32_t kLastCharacter = 0x10FFFF;
constexpr int32_t kEscapeKey = 6;
constexpr int32_t kEscapeCharacter = 27;
// Keys are swallowed for this long after an assignment, so a key still held does not
// assign again or fire the new shortcut.
constexpr uint64_t kAssignSwallowMs = 1000;

// The virtual keys that can carry a shortcut, 1..56: everything but clear, pause, next,
// select, print, snapshot, help, separator, num lock and scroll lock.
// clang-format off
constexpr bool kShortcutKeys[kLastVirtualKey + 1] = {
    false,
    true,  true,  false, true,  false, true,  true,  false, true,  true,  // 1-10
    true,  true,  true,  true,  true,  true,  false, false, true,  false, // 11-20
    true,  true,  false, true,  true,  true,  true,  true,  true,  true,  // 21-30
    true,  true,  true,  true,  true,  false, true,  true,  true,  true,  // 31-40
    true,  true,  true,  true,  true,  true,  true,  true,  true,  true,  // 41-50
    true,  false, false, true,  true,  true,                              // 51-56
};
// clang-format on

// The state bit a modifier key stands for, 0 for other keys: the bit its role carries in
// the one table of modifier roles, so that a modifier pressed alone and the keys pressed
// with it agree (X Control, in the Command role, is bit 8 both ways).
uint32_t ModifierKeyBit(unsigned char virtualKey)
{
    uint32_t x11Mask = 0;
    switch (virtualKey)
    {
    case 54:
        x11Mask = kX11ShiftMask;
        break;
    case 55:
        x11Mask = kX11ControlMask;
        break;
    case 56:
        x11Mask = kX11Mod1Mask;
        break;
    default:
        return 0;
    }
    return ZVBKeyModifiersFromX11(x11Mask);
}

} // namespace

int32_t ZVBVstEditor::IsShortcutKey(const VstKeyCode& key)
{
    if ((key.modifier & ~kModifierMask) != 0 || key.virt > kLastVirtualKey)
        return 0;
    if (key.virt == 0)
        return key.character > 31 && key.character <= kLastCharacter ? 1 : 0;
    return kShortcutKeys[key.virt] ? 1 : 0;
}

int32_t ZVBVstEditor::CanAssignKeys()
{
    return m_keyAssignLayout != nullptr || m_midiLearnLayout != nullptr ? 1 : 0;
}

bool ZVBVstEditor::onKeyDown(VstKeyCode& key)
{
    ZVBVstPreset* program = GetCurrentProgram();
    if (program == nullptr || IsShortcutKey(key) == 0)
        return false;
    if (m_keyAssignCloseTime != 0)
        return true;
    m_modifierState |= key.modifier & kModifierMask;
    VstKeyCode pressed = key;
    const uint32_t modifierKey = ModifierKeyBit(key.virt);
    if (modifierKey != 0)
    {
        m_modifierState |= modifierKey;
        pressed.virt = 0;
        pressed.character = 0;
    }
    pressed.modifier = static_cast<unsigned char>(m_modifierState & 0xFF);
    if (pressed.virt != 0)
        pressed.character = 0;
    if (pressed.virt == 0 && pressed.character == 0)
    {
        if (modifierKey == 0)
            return false;
        UpdateKeyAssignView(pressed);
        return true;
    }
    // Escape without modifiers cancels, so it is never a shortcut by itself.
    if ((pressed.virt == kEscapeKey && pressed.modifier == 0) || pressed.character == kEscapeCharacter)
    {
        CloseKeyAssignView();
        UpdateKeyAssignView(pressed);
        return true;
    }
    if (m_assignIndex < 0)
    {
        ZVBParameterBase* parameter = program->FindParameterByKey(pressed);
        if (parameter == nullptr)
            return false;
        ExecuteShortcut(parameter, pressed);
        UpdateKeyAssignView(pressed);
        return true;
    }
    ZVBParameterBase* target = program->GetParameter(m_assignIndex);
    if (target == nullptr)
        return true;
    if (ZVBParameterBase* holder = program->FindParameterByKey(pressed))
        holder->ClearKeyAssignment();
    target->SetKeyAssignment(pressed);
    m_keyAssignCloseTime = GetTicks() + kAssignSwallowMs;
    UpdateKeyAssignView(pressed);
    return true;
}

bool ZVBVstEditor::onKeyUp(VstKeyCode& key)
{
    if (m_keyAssignCloseTime != 0)
        return true;
    m_modifierState &= ~(key.modifier & kModifierMask);
    m_modifierState &= ~ModifierKeyBit(key.virt);
    VstKeyCode released;
    released.character = key.virt == 0 ? key.character : 0;
    released.virt = key.virt;
    released.modifier = static_cast<unsigned char>(m_modifierState & 0xFF);
    UpdateKeyAssignView(released);
    return IsShortcutKey(key) != 0;
}

int32_t ZVBVstEditor::UpdateKeyAssignView(const VstKeyCode& key)
{
    ZVBVstPreset* program = GetCurrentProgram();
    if (program == nullptr || m_keyAssignView == nullptr || program->GetParameter(m_assignIndex) == nullptr)
        return 0;
    // Formatted from the key alone: the parameter's description is shared by every program
    // and is not the place for a candidate.
    char text[256];
    ZVBFormatKeyAssignText(key, text, sizeof(text));
    m_keyAssignView->SetNewText(text);
    return 1;
}

int32_t ZVBVstEditor::ExecuteShortcut(ZVBParameterBase* parameter, const VstKeyCode&)
{
    if (parameter == nullptr || m_plugin == nullptr)
        return 0;
    const int32_t id = parameter->GetID();
    // A bank without tool-bar parameters answers -1 for the first; the rest are then no IDs.
    const int32_t first = m_plugin->GetToolbarParameterID(0);
    const bool toolbar = first >= 0;
    if (toolbar && id == first)
    {
        const int32_t state = parameter->GetValueInt();
        if (state != 1 && state != 2)
            return 1;
        parameter->SetValueInt(state == 1 ? 2 : 1);
        ParameterChangedFromGUI(id, parameter->GetNormalized());
        return 1;
    }
    for (int32_t k = 1; toolbar && k <= 3; ++k)
    {
        if (id != m_plugin->GetToolbarParameterID(k))
            continue;
        // A press and a release of the button.
        ParameterChangedFromGUI(id, 1.0f);
        ParameterChangedFromGUI(id, 0.0f);
        return 1;
    }
    ParameterChangedFromGUI(id, parameter->GetNormalized() >= 0.5f ? 0.0f : 1.0f);
    return 1;
}

// ---- The assignment panels ----

void ZVBVstEditor::OpenAssignView(ZVBKeyAssignView* view, ZVBParameterBase* parameter,
                                  const char* currentText)
{
    char name[64] = {};
    parameter->GetName(name);
    view->SetCurrentText(currentText);
    view->SetNewText("");
    view->SetParameterName(name);
    m_frame->addView(view);
    m_frame->setModalView(view);
    m_frame->redrawView(nullptr);
}

void ZVBVstEditor::CloseAssignView(ZVBKeyAssignView*& view)
{
    if (view == nullptr)
        return;
    ZVBKeyAssignView* closing = view;
    view = nullptr;
    if (m_frame != nullptr)
    {
        if (m_frame->getModalView() == closing)
            m_frame->setModalView(nullptr);
        // A panel closed from its own click is deleted once the click has returned.
        if (!m_frame->removeView(closing, true))
            delete closing;
        m_frame->redrawView(nullptr);
    }
    else
        delete closing;
    m_modifierState = 0;
    m_assignIndex = -1;
    m_keyAssignCloseTime = 0;
}

void ZVBVstEditor::CloseKeyAssignView()
{
    ZVBKeyAssignView* view = m_keyAssignView;
    CloseAssignView(view);
    m_keyAssignView = nullptr;
}

void ZVBVstEditor::CloseMidiLearnView()
{
    // The MIDI thread stops learning before the panel goes; whatever it posts meanwhile
    // finds no panel at the next idle.
    m_midiLearnIndex.store(-1, std::memory_order_release);
    ZVBKeyAssignView* view = m_midiLearnView;
    CloseAssignView(view);
    m_midiLearnView = nullptr;
}

int32_t ZVBVstEditor::AssignKeyShortcut(int32_t index)
{
    ZVBVstPreset* program = GetCurrentProgram();
    ZVBParameterBase* parameter = program != nullptr ? program->GetParameter(index) : nullptr;
    if (m_keyAssignLayout == nullptr || parameter == nullptr || m_frame == nullptr)
        return 0;
    CloseKeyAssignView();
    CloseMidiLearnView();
    ZVBKeyAssignView* view = ZVBKeyAssignView::Create(this, m_keyAssignLayout);
    if (view == nullptr)
        return 0;
    m_assignIndex = index;
    m_modifierState = 0;
    m_keyAssignCloseTime = 0;
    char current[256];
    parameter->GetKeyAssignText(current, sizeof(current));
    m_keyAssignView = view;
    OpenAssignView(view, parameter, current[0] != '\0' ? current : "none");
    return 1;
}

const char* ZVBVstEditor::MidiLearnText(int32_t status, int32_t controller, char* text, size_t size)
{
    switch (status)
    {
    case 0xA0:
        return "Poly Pressure";
    case 0x80:
    case 0x90:
        return "Note On/Note Off";
    case 0xD0:
        return "Aftertouch";
    case 0xE0:
        return "Pitch Bend";
    case 0xC0:
        return "Program Change";
    default:
        if (controller == 0)
            return "Not assigned";
        std::snprintf(text, size, "CC %i", static_cast<int>(controller));
        return text;
    }
}

int32_t ZVBVstEditor::AssignMidiController(int32_t index)
{
    ZVBVstPreset* program = GetCurrentProgram();
    ZVBParameterBase* parameter = program != nullptr ? program->GetParameter(index) : nullptr;
    if (m_midiLearnLayout == nullptr || parameter == nullptr || m_frame == nullptr)
        return 0;
    CloseKeyAssignView();
    CloseMidiLearnView();
    ZVBMidiAssignView* view = ZVBMidiAssignView::Create(this, m_midiLearnLayout);
    if (view == nullptr)
        return 0;
    m_assignIndex = index;
    m_modifierState = 0;
    m_keyAssignCloseTime = 0;
    const int32_t word = parameter->GetMidiAssignment();
    char text[32];
    const char* current = nullptr;
    switch (word)
    {
    case 0x81:
        current = "Note On/Note Off";
        break;
    case 0x82:
        current = "Pitch Bend";
        break;
    case 0x83:
        current = "Aftertouch";
        break;
    case 0x84:
        current = "Poly Pressure";
        break;
    case 0x85:
        current = "Program Change";
        break;
    default:
        if (word < 1)
            current = "Not assigned";
        else
        {
            std::snprintf(text, sizeof(text), "CC %i", static_cast<int>(word));
            current = text;
        }
        break;
    }
    m_midiLearnView = view;
    OpenAssignView(view, parameter, current);
    m_midiLearnMail.store(0, std::memory_order_relaxed);
    m_midiLearnIndex.store(index, std::memory_order_release);
    return 1;
}

int32_t ZVBVstEditor::UnassignMidiController(int32_t index)
{
    if (m_plugin == nullptr)
        return 0;
    return CommonSucceeded(m_plugin->AssignMidiController(index, 0, 0)) ? 1 : 0;
}

int32_t ZVBVstEditor::GetMidiLearnParameter()
{
    return m_midiLearnIndex.load(std::memory_order_acquire);
}

void ZVBVstEditor::OnMidiLearnEvent(int32_t status, int32_t controller)
{
    const int32_t index = m_midiLearnIndex.load(std::memory_order_acquire);
    if (index < 0)
        return;
    // The learning session travels with the event, so a late event of an earlier session
    // never shows in a later panel.
    const uint64_t mail = (static_cast<uint64_t>(index) + 1) << 16 |
                          (static_cast<uint64_t>(status) & 0xFF) << 8 |
                          (static_cast<uint64_t>(controller) & 0xFF);
    m_midiLearnMail.store(mail, std::memory_order_release);
}

void ZVBVstEditor::ApplyMidiLearnMail()
{
    const uint64_t mail = m_midiLearnMail.exchange(0, std::memory_order_acquire);
    if (mail == 0 || m_midiLearnView == nullptr)
        return;
    if (static_cast<int64_t>(mail >> 16) - 1 != m_assignIndex)
        return;
    char text[32];
    m_midiLearnView->SetNewText(MidiLearnText(static_cast<int32_t>((mail >> 8) & 0xFF),
                                              static_cast<int32_t>(mail & 0xFF), text, sizeof(text)));
}

} // namespace ZVBLibrary
