/*
 * Checks what a knob inherits as a control: clicks and double clicks, resets, the edit flag,
 * tracking, bounded texts, colours and the context menu. Input mostly goes in through the editor's
 * window, followed by an idle of the host, and the result is read from the parameter, the editor's
 * log or the control itself. Small subclasses of the knob override one or two handlers to count
 * calls. The menu tests add scripted dialogs, which must be given their answers before the click
 * that pops a menu up.
 */
#include "ZVBEditorTestSupport.h"

#include <cstring>

#include "ZVBLibrary/ZVBParameter.h"
#include "ZVBLibrary/gui/ZVBControl.h"
#include "ZVBLibrary/gui/ZVBModifierRoles.h"
#include "ZVBLibrary/gui/ZVBPopupMenu.h"
#include "tests/platform/gui/ScriptedDialogsFixture.h"

namespace ZVBTest
{
namespace
{

// Parameter flag bit that makes ResetToDefault return 0 and leave the value as it is.
constexpr uint32_t kNoReset = 256;

class ControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(host.Open(), 1);
        host.Idle();
        knob = host.editor->knob;
        ASSERT_NE(knob, nullptr);
    }
    void Click(gui::Point where, int32_t buttons)
    {
        // The host idles only after the release, so a test that needs the control to see a pointer
        // position in between must press, move and idle by itself.
        host.window.Press(where, buttons);
        host.window.Release();
        host.Idle();
    }
    ZVBLibrary::ZVBParameterBase* Decay() const { return host.Parameter(ZVBTestProduct::kDecay); }

    EditorHost host;
    ZVBLibrary::ZVBAnimKnob* knob = nullptr;
};

// Counts typed-entry requests instead of opening a dialog.
class EntryCountingKnob : public ZVBLibrary::ZVBAnimKnob
{
public:
    using ZVBAnimKnob::ZVBAnimKnob;
    int32_t EditValueAsText(gui::DrawContext&, gui::Point) override
    {
        ++entries;
        return 1;
    }
    int entries = 0;
};

// The second click counts as a double click only on the same pixel and within a window of time.
// The cases put the lower limit above 1 ms and the upper one somewhere between 50 and 400 ms.
TEST_F(ControlTest, DoubleClickNeedsTheSamePixelWithinTheTime)
{
    // A knob of its own on the Decay parameter, placed at (100, 100); it reuses the bitmap of the
    // editor's knob.
    auto* counting = new EntryCountingKnob(gui::Rect(100, 100, 110, 110), host.editor, ZVBTestProduct::kDecay,
                                           101, 10, knob->GetBitmap(), gui::Point(), 0.0f, 360.0f, 0);
    host.editor->AddControl(counting);
    const gui::Point at(105, 105);
    struct Case
    {
        uint64_t gap;
        gui::Point second;
        int entries;
    } cases[] = {
        {1, at, 0},               // 1 ms is too soon
        {50, at, 1},              // a double click
        {50, at.Offset(1, 0), 0}, // another pixel
        {400, at, 0},             // the double-click time has passed
    };
    for (const Case& c : cases)
    {
        counting->entries = 0;
        // A full second separates the cases. Otherwise the first click of a case could pair with
        // the last click of the case before, which may lie on the same pixel.
        host.window.AdvanceClock(1000);
        Click(at, gui::kLButton);
        host.window.AdvanceClock(c.gap);
        Click(c.second, gui::kLButton);
        EXPECT_EQ(counting->entries, c.entries) << "gap " << c.gap << " x " << c.second.x;
    }
}

TEST_F(ControlTest, AltClickResetsUnlessTheParameterForbidsIt)
{
    Decay()->SetValue(250.0f);
    // Reading the log here drops earlier entries, so the comparison below sees the click alone.
    host.Log();
    Click(kKnobAt.Offset(5, 5), gui::kLButton | gui::kAlt);
    EXPECT_FLOAT_EQ(Decay()->GetValue(), 100.0f);
    // The reset takes the place of a drag: 250 goes back to the default of 100, the host hears of
    // one automation of parameter 0, and no tracking is left running.
    EXPECT_FALSE(knob->IsTracking());
    EXPECT_EQ(EditorHost::Log(), (std::vector<std::string>{"automate 0"})); // no gesture

    // A parameter that forbids resets keeps its value.
    ZVBLibrary::ZVBStdParameter<float> locked(40, 1.0f, 0.0f, 3.0f, "Locked", "", "%.1f", "%.1f", 0,
                                              kNoReset | 1);
    // The value must differ from the default of 1, or a reset that wrongly went through would not
    // show.
    locked.SetValue(2.0f);
    EXPECT_EQ(knob->ResetToDefault(nullptr, &locked), 0);
    EXPECT_FLOAT_EQ(locked.GetValue(), 2.0f);
}

// Shift alone clears the flag. Control together with Shift sets it again, so Shift counts only
// when Control is not held.
TEST_F(ControlTest, ShiftPressClearsTheEditFlagAndOthersSetIt)
{
    struct Case
    {
        int32_t buttons;
        uint8_t flag;
    } cases[] = {{gui::kLButton | gui::kShift, 0},
                 {gui::kLButton, 1},
                 {gui::kLButton | gui::kControl, 1},
                 {gui::kLButton | gui::kShift | gui::kControl, 1}};
    for (const Case& c : cases)
    {
        // Starts from the opposite flag, so a press that did nothing would fail the check.
        Decay()->SetEditFlag(c.flag ? 0 : 1);
        // These clicks fall on one pixel; the pause keeps two of them from becoming a double
        // click, which would ask for typed entry.
        host.window.AdvanceClock(1000);
        Click(kKnobAt.Offset(5, 5), c.buttons);
        EXPECT_EQ(Decay()->GetEditFlag(), c.flag) << "buttons " << c.buttons;
    }
}

TEST_F(ControlTest, PressMovedAndBackIsNoClick)
{
    struct ClickCounter : ZVBLibrary::ZVBAnimKnob
    {
        using ZVBAnimKnob::ZVBAnimKnob;
        int32_t OnClick(gui::DrawContext&, gui::Point) override { return ++clicks; }
        int clicks = 0;
    };
    auto* counter = new ClickCounter(gui::Rect(100, 100, 110, 110), host.editor, ZVBTestProduct::kDecay, 101,
                                     10, knob->GetBitmap(), gui::Point(), 0.0f, 360.0f, 0);
    host.editor->AddControl(counter);
    // A drag that ends where it began is a plain click and is counted once.
    host.Drag(gui::Point(105, 105), gui::Point(105, 105));
    EXPECT_EQ(counter->clicks, 1);
    host.window.Press(gui::Point(105, 105), gui::kLButton);
    host.window.MovePointer(gui::Point(107, 105));
    // Idling here lets the control see the pointer 2 pixels away before it returns. The release
    // then happens on the pressed pixel, yet the count stays at 1, because a press that has moved
    // is no longer a click.
    host.Idle();
    host.window.MovePointer(gui::Point(105, 105));
    host.Idle();
    host.window.Release();
    host.Idle();
    EXPECT_EQ(counter->clicks, 1);
}

TEST_F(ControlTest, TrackingReenteredFromDrawingRaisesNothing)
{
    struct Reentrant : ZVBLibrary::ZVBAnimKnob
    {
        using ZVBAnimKnob::ZVBAnimKnob;
        void draw(gui::DrawContext& context) override
        {
            // Calls the tracking again from inside a draw. The result starts at -1, so the 0
            // expected later proves both that the nested call ran and that it did nothing.
            nested = TrackMouse(context);
            ZVBAnimKnob::draw(context);
        }
        int32_t OnMouseDrag(gui::DrawContext&, gui::Point, gui::Point) override { return ++drags; }
        int32_t nested = -1;
        int drags = 0;
    };
    auto* knob2 = new Reentrant(gui::Rect(100, 100, 110, 110), host.editor, ZVBTestProduct::kDecay, 101, 10,
                                knob->GetBitmap(), gui::Point(), 0.0f, 360.0f, 0);
    host.editor->AddControl(knob2);
    host.window.Press(gui::Point(105, 105), gui::kLButton);
    host.window.MovePointer(gui::Point(108, 101));
    // Marking the knob dirty makes the coming idle draw it while the button is still down, which
    // brings about the nested call. The single pointer move must then raise one drag, not two.
    knob2->setDirty(true);
    host.Idle();
    EXPECT_EQ(knob2->drags, 1);
    EXPECT_EQ(knob2->nested, 0);
    host.window.Release();
    host.Idle();
}

TEST_F(ControlTest, TextsAreBoundedAndColoursChecked)
{
    char small[4];
    // Filled with non-zero bytes, so strlen stays below 4 only if FormatValue wrote a terminator
    // inside the buffer.
    std::memset(small, 'x', sizeof(small));
    knob->FormatValue(small, sizeof(small), 123.456f);
    EXPECT_LT(std::strlen(small), sizeof(small));
    // Direction 0 turns the value into text and direction 1 turns text into a value. The text is
    // longer than the buffer and is cut to "val"; the 1.0e9 is far outside the parameter's range
    // and comes back as 290.
    knob->SetValueConverter(
        [](char* text, size_t size, float value, int32_t direction) -> float
        {
            if (direction == 0)
                std::snprintf(text, size, "value %f", value);
            return direction == 1 ? 1.0e9f : value;
        });
    knob->GetValueText(small, sizeof(small));
    EXPECT_STREQ(small, "val");
    EXPECT_FLOAT_EQ(knob->TextToValue("anything"), 290.0f); // clamped to the maximum

    EXPECT_EQ(knob->GetColour().red, 144); // built-in table, index 0
    static const gui::Color kOne[] = {{1, 2, 3, 0}};
    knob->SetColourTable(kOne, 1);
    // Assigns colour index 3 to Decay. The custom table holds one entry, so the lookup must fall
    // back to entry 0, whose red is 1, instead of reading past the end.
    host.hosted.Effect().SetParameterAssignment(ZVBTestProduct::kDecay, 0, 3);
    EXPECT_EQ(knob->GetColour().red, 1); // index 3 is outside a one-entry table

    // Slot 1 takes a picture that loads and reports one that does not. Slot 2 is refused even with
    // the good strip, so the two error codes have separate causes.
    EXPECT_EQ(knob->SetBitmap(1, kBrokenId), ZVBLibrary::kZVBErrNoBitmap);
    EXPECT_EQ(knob->SetBitmap(2, kStripId), ZVBLibrary::kZVBErrBitmapNotSupported);
    EXPECT_EQ(knob->SetBitmap(1, kStripId), 0);
    EXPECT_FLOAT_EQ(knob->GetOldValue(), -9999999.0f);
}

// A missing menu gives an empty list, just as a menu without items would; the caller checks the
// pointer to tell them apart.
std::vector<std::string> MenuTexts(const ZVBLibrary::ZVBControl& control)
{
    std::vector<std::string> texts;
    if (ZVBLibrary::ZVBPopupButtonItem* menu = control.GetContextMenu())
        for (int32_t i = 0; i < menu->GetItemCount(); ++i)
            texts.push_back(menu->GetChild(i)->GetName());
    return texts;
}

TEST_F(ControlTest, TheAssignmentMenuHoldsTheGroupsAsked)
{
    using namespace ZVBLibrary;
    using Texts = std::vector<std::string>;
    const Texts shortcut{"Assign keyboard shortcut", "Unassign shortcut"};
    const Texts increase{"Assign Shortcut for Increase", "Assign Shortcut for Decrease",
                         "Unassign Inc Shortcut", "Unassign Dec Shortcut", "-"};
    const Texts midi{"Assign Midi Controller", "Unassign Midi Controller"};
    // The increase and decrease flag only changes the key group: with the key flag it replaces the
    // two shortcut items by four and a separator, alone it gives no menu. An editor that cannot
    // assign keys loses the key group but can still have the MIDI one. The separator before "Own"
    // appears only when a group stands above it.
    struct Case
    {
        uint32_t flags;
        bool canAssignKeys;
        bool callback;
        Texts texts;
    } cases[] = {
        {kZVBMenuKeyShortcut, true, false, shortcut},
        {kZVBMenuKeyShortcut | kZVBMenuIncreaseDecrease, true, false, increase},
        {kZVBMenuIncreaseDecrease, true, false, {}}, // nothing: released
        {kZVBMenuKeyShortcut, false, false, {}},     // the editor cannot assign keys
        {kZVBMenuMidiController, false, false, midi},
        {kZVBMenuKeyShortcut | kZVBMenuMidiController,
         true,
         false,
         {shortcut[0], shortcut[1], midi[0], midi[1]}},
        {kZVBMenuMidiController, true, true, {midi[0], midi[1], "-", "Own"}},
        {0, true, true, {"Own"}},
    };
    for (const Case& c : cases)
    {
        // Set before the menu is built, because SetupContextMenu decides there which groups go in.
        // Each call also replaces the menu of the case before.
        host.editor->canAssignKeys = c.canAssignKeys;
        ZVBControl* seen = nullptr;
        knob->SetupContextMenu(c.flags, c.callback
                                            ? ZVBContextMenuCallback(
                                                  [&seen](ZVBPopupButtonItem* menu, ZVBControl* control)
                                                  {
                                                      seen = control;
                                                      menu->AddItem("Own", 0u);
                                                  })
                                            : nullptr);
        EXPECT_EQ(MenuTexts(*knob), c.texts) << "flags " << c.flags;
        EXPECT_EQ(knob->GetContextMenu() == nullptr, c.texts.empty()) << "flags " << c.flags;
        // The callback has already run inside SetupContextMenu, and it was handed the knob that
        // owns the menu.
        EXPECT_EQ(seen, c.callback ? knob : nullptr);
    }
    knob->ReleaseContextMenu();
    EXPECT_EQ(knob->GetContextMenu(), nullptr);
}

class ControlMenuTest : public ControlTest
{
protected:
    // A scripted answer that was never used fails the test too, so a menu that did not pop up
    // cannot go unnoticed.
    void TearDown() override
    {
        for (const std::string& failure : dialogs.Failures())
            ADD_FAILURE() << "dialog script: " << failure;
        EXPECT_EQ(dialogs.Pending(), 0u);
    }
    gui::ScriptedDialogs dialogs;
    // Refers to dialogs, so it must be declared after it and is destroyed before it.
    gui::ScopedDialogServices scope{dialogs};
};

TEST_F(ControlMenuTest, ARightClickPopsTheMenuAndItsItemsReachTheEditor)
{
    using namespace ZVBLibrary;
    knob->SetupContextMenu(kZVBMenuKeyShortcut | kZVBMenuMidiController);
    const gui::Point at = kKnobAt.Offset(5, 6);
    // The answers are used in the order they are queued, one for each right click of the loop
    // below.
    dialogs.PickMenu({"Assign Midi Controller"});
    dialogs.PickMenu({"Assign keyboard shortcut"});
    dialogs.PickMenu({"Unassign Midi Controller"});
    for (int i = 0; i < 3; ++i)
        Click(at, gui::kRButton);
    EXPECT_EQ(host.editor->assignLog, (std::vector<std::string>{"midi 0", "key 0", "unmidi 0"}));
    // Stops the test here if a menu is missing, since the checks below index into the list.
    ASSERT_EQ(dialogs.ShownMenus().size(), 3u);
    // The window handle travels whole (a 64-bit address here), not cut to 32 bits.
    EXPECT_EQ(dialogs.ShownMenus()[0].parent, reinterpret_cast<uintptr_t>(host.editor->GetWindow()));
    // The menu opens 2 pixels left of and above the click.
    EXPECT_EQ(dialogs.ShownMenus()[0].x, at.x - 2);
    EXPECT_EQ(dialogs.ShownMenus()[0].y, at.y - 2);
    EXPECT_FALSE(knob->IsTracking());

    // The unassign item names the current shortcut and clears it.
    platform::vst::VstKeyCode key;
    key.character = 'K';
    key.modifier = 1;
    // The menu was built before this assignment and is not set up again, so its unassign item must
    // take on the new text by the time it pops up.
    Decay()->SetKeyAssignment(key);
    char text[256];
    Decay()->GetKeyAssignText(text, sizeof(text));
    // An empty text would make the item name below match no real shortcut.
    ASSERT_NE(text[0], '\0');
    dialogs.PickMenu({std::string("Unassign current shortcut (") + text + ")"});
    Click(at, gui::kRButton);
    Decay()->GetKeyAssignText(text, sizeof(text));
    EXPECT_STREQ(text, "");
    // With the key and MIDI groups the menu holds four items, so index 8 must be refused with 0.
    EXPECT_EQ(knob->OnContextMenuItem(8), 0); // past the last item
}

// Mouse and key events use different bits for the same physical key: Ctrl becomes gui::kControl
// for the mouse but 8 for keys, and Super becomes gui::kApple but 4. Masks held together are
// translated one by one and joined, as Shift with Mod1 shows.
TEST(ZVBModifierRoles, CtrlTakesTheCommandRoleAndSuperTheControlRole)
{
    using namespace ZVBLibrary;
    EXPECT_EQ(ZVBMouseModifiersFromX11(kX11ControlMask), gui::kControl); // bit 16
    EXPECT_EQ(ZVBKeyModifiersFromX11(kX11ControlMask), 8u);
    EXPECT_EQ(ZVBMouseModifiersFromX11(kX11Mod4Mask), gui::kApple); // bit 64
    EXPECT_EQ(ZVBKeyModifiersFromX11(kX11Mod4Mask), 4u);
    EXPECT_EQ(ZVBMouseModifiersFromX11(kX11ShiftMask | kX11Mod1Mask), gui::kShift | gui::kAlt);
}

} // namespace
} // namespace ZVBTest
