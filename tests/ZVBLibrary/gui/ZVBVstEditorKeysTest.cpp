/*
 * Drives the plug-in editor's keyboard shortcuts, key assignment panel and MIDI learn panel
 * through the host's dispatcher and direct editor calls. A key-down first updates the modifier
 * state. With a panel open it then goes to the assignment, otherwise to the parameter that holds
 * the key, and an answer of 0 leaves the key to the host. Panels finish their work in the editor's
 * idle, so the tests move the window's clock and call Idle before they look. Each test builds its
 * own host, so assignments do not carry over between them.
 */
#include <string>

#include "ZVBLibrary/ZVBAudioEffectX.h"
#include "ZVBLibrary/gui/ZVBKeyAssignView.h"
#include "ZVBLibrary/gui/ZVBModifierRoles.h"
#include "tests/ZVBLibrary/gui/ZVBKeysTestSupport.h"

namespace ZVBTest
{
namespace
{

using platform::vst::effEditKeyDown;
using platform::vst::effEditKeyUp;
using platform::vst::VstKeyCode;
using ZVBLibrary::ZVBAssignLayout;

// The modifier bit and virtual key numbers the tests send. In key texts they come out as "Shift",
// "Esc" and "F1".
constexpr unsigned char kShift = 1;
constexpr int32_t kEscape = 6;
constexpr int32_t kF1 = 40;

// The virtual key and the modifiers are cut to one byte, while the character keeps 32 bits so that
// the tests can pass -5 or 0x110000.
VstKeyCode Key(int32_t character, int32_t virt = 0, int32_t modifier = 0)
{
    VstKeyCode key;
    key.character = character;
    key.virt = static_cast<unsigned char>(virt);
    key.modifier = static_cast<unsigned char>(modifier);
    return key;
}

class OpenKeysHost : public KeysHost
{
public:
    // Uses EXPECT because a fatal googletest assertion cannot stand in a constructor. The idle
    // completes the opening, so tests start from a settled editor.
    OpenKeysHost()
    {
        EXPECT_EQ(Open(), 1);
        Idle();
    }
    // A key event travels in the dispatcher's general arguments: the character as index, the
    // virtual key as value and the modifiers as the float. An answer of 1 means the editor took
    // the key, 0 that the host may use it.
    intptr_t Down(int32_t character, int32_t virt = 0, int32_t modifier = 0) const
    {
        return hosted.Dispatch(effEditKeyDown, character, virt, nullptr, static_cast<float>(modifier));
    }
    intptr_t Up(int32_t character, int32_t virt = 0, int32_t modifier = 0) const
    {
        return hosted.Dispatch(effEditKeyUp, character, virt, nullptr, static_cast<float>(modifier));
    }
    std::string NewText() const { return editor->GetKeyAssignView()->GetNewText(); }
    // Counts the parameters of the current program that hold exactly this key, modifiers included.
    // A result above 1 would mean a key was copied instead of moved.
    int32_t Holders(const VstKeyCode& key) const
    {
        int32_t count = 0;
        for (int32_t i = 0; i < Program()->GetParameterCount(); ++i)
            count += Program()->GetParameterAt(i)->GetKeyAssignment() == key ? 1 : 0;
        return count;
    }
};

TEST(ZVBVstEditorKeys, ShortcutKeys)
{
    OpenKeysHost host;
    // The rows sit on the borders. Characters run from space to 0x10FFFF, so 31 and 0x110000 fail.
    // With character 0 the virtual key decides, and several keys are refused. Modifiers may use
    // the low four bits only: 'a' with 15 passes and with 16 does not.
    const struct
    {
        VstKeyCode key;
        int32_t answer;
    } cases[] = {
        {Key('a'), 1},   {Key(' '), 1},    {Key(31), 0},         {Key(0x10FFFF), 1},   {Key(0x110000), 0},
        {Key(-5), 0},    {Key(0, 1), 1},   {Key(0, 3), 0},       {Key(0, 5), 0},       {Key(0, 6), 1},
        {Key(0, 8), 0},  {Key(0, 17), 0},  {Key(0, 18), 0},      {Key(0, 20), 0},      {Key(0, 23), 0},
        {Key(0, 36), 0}, {Key(0, 52), 0},  {Key(0, 53), 0},      {Key(0, 54), 1},      {Key(0, 56), 1},
        {Key(0, 57), 0}, {Key(0, 255), 0}, {Key('a', 0, 15), 1}, {Key('a', 0, 16), 0}, {Key(0, kF1, 0x80), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(host.editor->IsShortcutKey(c.key), c.answer)
            << c.key.character << "/" << int(c.key.virt) << "/" << int(c.key.modifier);
}

TEST(ZVBVstEditorKeys, KeyTextsNameTheX11KeyOfEachModifierRole)
{
    const struct
    {
        uint32_t x11Mask;
        const char* name;
    } keys[] = {{ZVBLibrary::kX11ShiftMask, "Shift"},
                {ZVBLibrary::kX11ControlMask, "Ctrl"},
                {ZVBLibrary::kX11Mod1Mask, "Alt"},
                {ZVBLibrary::kX11Mod4Mask, "Super"}};
    for (const auto& k : keys)
    {
        char text[64];
        // The X11 mask is first turned into role bits and then into text, so the two mappings have
        // to agree for the name of the pressed key to come out.
        ZVBLibrary::ZVBFormatKeyAssignText(
            Key(0, kF1, static_cast<int32_t>(ZVBLibrary::ZVBKeyModifiersFromX11(k.x11Mask))), text,
            sizeof text);
        EXPECT_EQ(std::string(text), std::string(k.name) + "+F1");
    }
}

TEST(ZVBVstEditorKeys, AShortcutTogglesItsParameterAndOthersPassToTheHost)
{
    OpenKeysHost host;
    host.Parameter(ZVBTestProduct::kLink)->SetKeyAssignment(Key(0, kF1, kShift));
    host.Parameter(ZVBTestProduct::kLink)->SetNormalized(0.0f);
    EXPECT_EQ(host.Down(0, 54), 1); // Shift alone is handled
    EXPECT_EQ(host.editor->GetModifierState(), 1u);
    EXPECT_EQ(host.Down(0, kF1, kShift), 1);
    EXPECT_FLOAT_EQ(host.Parameter(ZVBTestProduct::kLink)->GetNormalized(), 1.0f);
    // Each key-down toggles, with no key-up needed in between: 0 becomes 1, and the second press
    // brings back 0.
    EXPECT_EQ(host.Down(0, kF1, kShift), 1);
    EXPECT_FLOAT_EQ(host.Parameter(ZVBTestProduct::kLink)->GetNormalized(), 0.0f);
    // The key-up still carries the Shift bit in its modifiers, yet the state must fall to 0: the
    // released key counts, not the bits sent with it.
    EXPECT_EQ(host.Up(0, 54, kShift), 1);
    EXPECT_EQ(host.editor->GetModifierState(), 0u);
    // Modifiers are part of the assignment and are compared exactly.
    EXPECT_EQ(host.Down(0, kF1), 0); // F1 without Shift is nobody's
    EXPECT_EQ(host.Down('q'), 0);
    EXPECT_EQ(host.Down(0, 99), 0); // no shortcut key
}

TEST(ZVBVstEditorKeys, ToolbarShortcutsPressTheirButtonsAndAbOnlyFlipsOneAndTwo)
{
    OpenKeysHost host;
    ZVBLibrary::ZVBAudioEffectX& effect = host.hosted.Effect();
    ZVBLibrary::ZVBParameterBase* ab = host.Parameter(effect.GetToolbarParameterID(0));
    ZVBLibrary::ZVBParameterBase* next = host.Parameter(effect.GetToolbarParameterID(3));
    ASSERT_NE(ab, nullptr);
    ASSERT_NE(next, nullptr);
    ASSERT_EQ(ab->GetMaxInt(), 2);
    // The parameter ranges over 0 to 2. The shortcut swaps 1 and 2 and leaves 0 alone, where a
    // plain step would have gone on to 1.
    const struct
    {
        int32_t before;
        int32_t after;
    } cases[] = {{1, 2}, {2, 1}, {0, 0}};
    for (const auto& c : cases)
    {
        ab->SetValueInt(c.before);
        // The key 'x' is assigned to nothing here. ExecuteShortcut is given the parameter
        // directly, so the lookup by key plays no part.
        host.editor->ExecuteShortcut(ab, Key('x'));
        EXPECT_EQ(ab->GetValueInt(), c.after) << c.before;
    }
    host.editor->ExecuteShortcut(next, Key('x'));
    EXPECT_EQ(next->GetValueInt(), 0); // pressed and released
}

// A bank that never had a program added answers -1 + k for the tool-bar IDs, so its
// "buttons" 1 to 3 would be the plain parameters 0 to 2.
class NoToolbarPlugin : public ZVBTestProduct::Plugin
{
public:
    using Plugin::Plugin;
    int32_t GetToolbarParameterID(int32_t k) const override { return -1 + k; }
};

TEST(ZVBVstEditorKeys, WithoutToolbarParametersTheFirstParametersToggle)
{
    KeysHost loaded; // sets up the test product's configuration and artwork
    // Declared after loaded and so destroyed before it, which keeps the configuration alive for as
    // long as the effect.
    NoToolbarPlugin effect(&ZVBTestProduct::HostCallback);
    ASSERT_EQ(effect.InitPlugin(), kCommonOK);
    auto* editor = new KeysEditor(&effect, kBackgroundId); // the effect deletes it
    for (int32_t id : {ZVBTestProduct::kDecay, ZVBTestProduct::kColor, ZVBTestProduct::kPreDelay})
    {
        ZVBLibrary::ZVBParameterBase* parameter = effect.GetCurrentProgram()->GetParameter(id);
        ASSERT_NE(parameter, nullptr);
        parameter->SetNormalized(0.0f);
        EXPECT_EQ(editor->ExecuteShortcut(parameter, Key('x')), 1);
        // A button press would end released at 0, as in the test above, so a value of 1 tells the
        // two paths apart.
        EXPECT_FLOAT_EQ(parameter->GetNormalized(), 1.0f) << id << " toggles, not a button press";
    }
}

TEST(ZVBVstEditorKeys, AssigningShowsTheKeyMovesItAndSwallowsKeysForASecond)
{
    OpenKeysHost host;
    const VstKeyCode shiftEscape = Key(0, kEscape, kShift);
    // Link holds the key first, so that the assignment below has something to take it from.
    host.Parameter(ZVBTestProduct::kLink)->SetKeyAssignment(shiftEscape);

    ASSERT_EQ(host.editor->knob->OnContextMenuItem(0), 1); // "Assign keyboard shortcut" on Decay
    ZVBLibrary::ZVBKeyAssignView* view = host.editor->GetKeyAssignView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(host.editor->GetFrame()->getModalView(), view);
    EXPECT_EQ(view->GetCurrentText(), "none");
    EXPECT_EQ(view->GetParameterName(), "Decay");

    EXPECT_EQ(host.Down(0, 54), 1);
    // A modifier alone is shown as a preview and leaves the panel waiting for a full key.
    EXPECT_EQ(host.NewText(), "Shift");
    EXPECT_EQ(host.Parameter(ZVBTestProduct::kDecay)->GetKeyAssignment(), VstKeyCode{}) << "only shown";

    // Shift+Escape is an ordinary key, and moves from Link to Decay.
    EXPECT_EQ(host.Down(0, kEscape, kShift), 1);
    EXPECT_EQ(host.NewText(), "Shift+Esc");
    EXPECT_EQ(host.Parameter(ZVBTestProduct::kDecay)->GetKeyAssignment(), shiftEscape);
    // One holder means Link lost the key when Decay received it; with two, the same key would
    // stand for two parameters.
    EXPECT_EQ(host.Holders(shiftEscape), 1);

    // Keys within the second are swallowed and change nothing.
    host.window.AdvanceClock(999);
    // At 999 milliseconds the panel is still up and still takes keys, both down and up.
    host.Idle();
    EXPECT_EQ(host.Down('z'), 1);
    EXPECT_EQ(host.Up('z'), 1);
    EXPECT_EQ(host.Parameter(ZVBTestProduct::kDecay)->GetKeyAssignment(), shiftEscape);
    ASSERT_NE(host.editor->GetKeyAssignView(), nullptr);
    // Brings the total to 1001 milliseconds. The clock alone closes nothing; the idle after it
    // does.
    host.window.AdvanceClock(2);
    host.Idle();
    EXPECT_EQ(host.editor->GetKeyAssignView(), nullptr);
    EXPECT_EQ(host.editor->GetFrame()->getModalView(), nullptr);
    EXPECT_EQ(host.editor->GetAssignIndex(), -1);
    // The key reaches the host again, which also shows that the swallowed 'z' was not assigned to
    // anything.
    EXPECT_EQ(host.Down('z'), 0);
}

TEST(ZVBVstEditorKeys, EscapeCancelsAndAssignmentNeedsAParameterAndALayout)
{
    OpenKeysHost host;
    ASSERT_EQ(host.editor->AssignKeyShortcut(ZVBTestProduct::kDecay), 1);
    // Escape without modifiers closes the panel and assigns nothing, unlike Shift+Escape in the
    // test above.
    EXPECT_EQ(host.Down(0, kEscape), 1);
    EXPECT_EQ(host.editor->GetKeyAssignView(), nullptr);
    EXPECT_EQ(host.Parameter(ZVBTestProduct::kDecay)->GetKeyAssignment(), VstKeyCode{});

    // An ID without a parameter is refused before a panel is made, so both view getters stay null.
    EXPECT_EQ(host.editor->AssignKeyShortcut(999), 0);
    EXPECT_EQ(host.editor->AssignMidiController(-1), 0);
    EXPECT_EQ(host.editor->GetKeyAssignView(), nullptr);
    EXPECT_EQ(host.editor->GetMidiLearnView(), nullptr);
    EXPECT_EQ(host.editor->CanAssignKeys(), 1);
    // Without a layout a panel cannot be built. Valid parameters are then refused too, and
    // CanAssignKeys changes from 1 to 0.
    host.editor->SetKeyAssignLayout(nullptr);
    host.editor->SetMidiLearnLayout(nullptr);
    EXPECT_EQ(host.editor->AssignKeyShortcut(ZVBTestProduct::kDecay), 0);
    EXPECT_EQ(host.editor->AssignMidiController(ZVBTestProduct::kDecay), 0);
    EXPECT_EQ(host.editor->CanAssignKeys(), 0);
}

TEST(ZVBVstEditorKeys, ModifiersClearWhenTheWindowIsLeft)
{
    OpenKeysHost host;
    EXPECT_EQ(host.Down(0, 55), 1); // X Control takes the Command role: bit 8
    EXPECT_EQ(host.editor->GetModifierState(), 8u);
    EXPECT_EQ(host.Down(0, 56, 8), 1);
    // Held modifiers add up: 8 from the first key and 2 from the second make 10.
    EXPECT_EQ(host.editor->GetModifierState(), 8u | 2u);
    host.window.SetHighlighted(false); // the key-up goes to another window
    // The idle notices that the window is no longer active and drops both bits, though no key-up
    // arrived. Otherwise the next plain key would be read with stale modifiers.
    host.Idle();
    EXPECT_EQ(host.editor->GetModifierState(), 0u);
}

TEST(ZVBVstEditorKeys, MidiLearnShowsTheCurrentAndTheLearnedController)
{
    OpenKeysHost host;
    host.Parameter(ZVBTestProduct::kDecay)->SetMidiAssignment(7);
    ASSERT_EQ(host.editor->knob->OnContextMenuItem(6), 1);
    ZVBLibrary::ZVBKeyAssignView* view = host.editor->GetMidiLearnView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetCurrentText(), "CC 7");
    EXPECT_EQ(host.editor->GetMidiLearnParameter(), ZVBTestProduct::kDecay);

    // The event is only stored here; the panel's text does not change until the editor idles.
    host.editor->OnMidiLearnEvent(0xB2, 74);
    EXPECT_EQ(view->GetNewText(), ""); // shown by the next idle, on the main thread
    // The whole status byte matters, not just its upper half: 0x92 with 60 reads as a controller,
    // while 0x90 with 60 names the note messages. Controller 0 means no assignment.
    const struct
    {
        int32_t status;
        int32_t controller;
        const char* text;
    } cases[] = {{0xB2, 74, "CC 74"},     {0xB0, 0, "Not assigned"},
                 {0x92, 60, "CC 60"},     {0x90, 60, "Note On/Note Off"},
                 {0xE0, 0, "Pitch Bend"}, {0xA0, 1, "Poly Pressure"},
                 {0xD0, 1, "Aftertouch"}, {0xC0, 1, "Program Change"}};
    for (const auto& c : cases)
    {
        host.editor->OnMidiLearnEvent(c.status, c.controller);
        // One idle for each event, because the text is taken over there.
        host.Idle();
        EXPECT_EQ(view->GetNewText(), c.text) << c.status << "/" << c.controller;
    }

    host.editor->CloseMidiLearnView();
    EXPECT_EQ(host.editor->GetMidiLearnParameter(), -1);
    // Zero stands for no controller, so the reopened panel must say "Not assigned" and not "CC 0".
    host.Parameter(ZVBTestProduct::kDecay)->SetMidiAssignment(0);
    ASSERT_EQ(host.editor->AssignMidiController(ZVBTestProduct::kDecay), 1);
    EXPECT_EQ(host.editor->GetMidiLearnView()->GetCurrentText(), "Not assigned");

    // Closing the GUI closes the MIDI panel too: learning stops.
    host.Close();
    EXPECT_EQ(host.editor->GetMidiLearnView(), nullptr);
    EXPECT_EQ(host.editor->GetMidiLearnParameter(), -1);
}

TEST(ZVBVstEditorKeys, UnassignGoesThroughTheEffect)
{
    OpenKeysHost host;
    ASSERT_EQ(host.hosted.Effect().AssignMidiController(ZVBTestProduct::kDecay, 0xB0, 9), kCommonOK);
    // The table is read by controller number and slot and gives the parameter's ID, or -1 for an
    // empty slot.
    EXPECT_EQ(host.hosted.Effect().GetMidiAssignment(9, 0), ZVBTestProduct::kDecay);
    EXPECT_EQ(host.editor->knob->OnContextMenuItem(7), 1);
    EXPECT_EQ(host.hosted.Effect().GetMidiAssignment(9, 0), -1);
    // Any value below 1 counts as unassigned on the parameter's side, so the check does not insist
    // on one of them.
    EXPECT_LT(host.Parameter(ZVBTestProduct::kDecay)->GetMidiAssignment(), 1);
}

} // namespace
} // namespace ZVBTest
