/*
 * Exercises a control that carries several parameter values at once, using a stub that draws
 * nothing and counts its calls. The fixture opens an editor in a test host and attaches the stub,
 * and the tests then follow values in both directions between the control and the program's
 * parameters. Value 0 is the control itself and the further values are items with tags of their
 * own, which is why index handling, connections, gestures and text entry are checked per value.
 * The host's log of begin, automate and end entries shows what the host is told, and reading it
 * also empties it, so tests read it once to discard earlier entries.
 */
#include "ZVBEditorTestSupport.h"

#include "ZVBLibrary/gui/ZVBMultiControl.h"
#include "tests/platform/gui/ScriptedDialogsFixture.h"

namespace ZVBTest
{
namespace
{

using ZVBLibrary::CMultiControl;
using ZVBLibrary::ZVBMultiControl;

// Three values on Decay (0), Color (1) and Pre Delay (2); draws nothing, counts its calls.
class ThreeValues : public ZVBMultiControl
{
public:
    // The position in this array is the value index, so the order matters: the first tag belongs
    // to the control itself.
    static constexpr int32_t kTags[3] = {ZVBTestProduct::kDecay, ZVBTestProduct::kColor,
                                         ZVBTestProduct::kPreDelay};
    ThreeValues(ZVBLibrary::ZVBVstEditor* editor, const int32_t* tags = kTags, int32_t count = 3)
        : ZVBMultiControl(gui::Rect(150, 150, 190, 170), editor, tags, count)
    {
    }
    void DrawContents(gui::DrawContext&) override { ++draws; }
    int32_t MouseContents(gui::DrawContext&, gui::Point, int32_t) override { return ++presses; }
    int32_t ItemAt(gui::DrawContext&, gui::Point) override { return item; }

    int draws = 0;
    int presses = 0;
    // The answer ItemAt gives for any point; a test sets it to choose the value that text entry
    // addresses.
    int32_t item = 0;
};

// Each test starts with an open editor that has idled once and a control already attached. The log
// is read at the end of SetUp so that entries from opening do not appear in a test's expectations.
class MultiControlTest : public ScriptedDialogsTest
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(host.Open(), 1);
        host.Idle();
        control = new ThreeValues(host.editor);
        ASSERT_TRUE(control->Attach(host.editor));
        host.Log();
    }
    ZVBLibrary::ZVBParameterBase* Parameter(int32_t id) const { return host.Parameter(id); }

    EditorHost host;
    ThreeValues* control = nullptr;
};

TEST_F(MultiControlTest, ValueIIsBoundToTagIAndStrayIndicesAddressValueZero)
{
    control->SetValueAt(1, 0.25f);
    control->SetValueAt(2, 0.75f);
    control->SetValueAt(0, 0.5f);
    EXPECT_FLOAT_EQ(control->GetValueByTag(ZVBTestProduct::kColor), 0.25f);
    EXPECT_FLOAT_EQ(control->GetValueByTag(ZVBTestProduct::kPreDelay), 0.75f);
    EXPECT_FLOAT_EQ(control->GetValue(), 0.5f); // value 0 is the control itself
    // An index below zero or past the end falls back to value 0 for reading and for writing alike:
    // SetValueAt(7, 0.1) changes the control's own value.
    for (int32_t stray : {-1, 3, 5})
        EXPECT_FLOAT_EQ(control->GetValueAt(stray), 0.5f) << stray;
    control->SetValueAt(7, 0.1f);
    EXPECT_FLOAT_EQ(control->GetValue(), 0.1f);
    // Tags do not follow that fallback: a stray index leaves the tags as they are. Looking up the
    // unused tag 99 then yields the control itself.
    control->SetTagAt(3, 99); // ignored
    EXPECT_EQ(control->GetTagAt(2), ZVBTestProduct::kPreDelay);
    EXPECT_EQ(control->GetItems().FindItemByTag(99), static_cast<ZVBLibrary::CVirtualControl*>(control));

    // One value: no items, every index reads value 0; no value at all is refused.
    ThreeValues single(host.editor, ThreeValues::kTags, 1);
    single.SetValue(0.3f);
    EXPECT_EQ(single.GetItems().GetCount(), 1);
    EXPECT_FLOAT_EQ(single.GetValueAt(5), 0.3f);
    // The constructor throws a long. A catch clause does no integer conversions, so code that
    // catches int would miss it.
    EXPECT_THROW(ThreeValues(host.editor, ThreeValues::kTags, 0), long);
}

TEST_F(MultiControlTest, EveryTagIsConnectedUntilTheControlGoes)
{
    // Parameters take plain units while the control holds normalized values: after an idle, plain
    // 50 for Pre Delay reads 0.5 and plain 25 for Color reads 0.75.
    Parameter(ZVBTestProduct::kPreDelay)->SetValue(50.0f);
    Parameter(ZVBTestProduct::kColor)->SetValue(25.0f);
    host.Idle();
    EXPECT_FLOAT_EQ(control->GetValueAt(2), 0.5f);
    EXPECT_FLOAT_EQ(control->GetValueAt(1), 0.75f);
    EXPECT_EQ(control->GetOldValue(), control->GetValue()); // redrawn in the same idle
    EXPECT_GT(control->draws, 0);

    // From here on only the static tag table is used, not the removed control. Removal has to
    // disconnect all three tags, not just the control's own.
    host.editor->GetFrame()->removeView(control);
    for (int32_t tag : ThreeValues::kTags)
        EXPECT_EQ(host.editor->FindConnection(tag)->GetControlCount(), tag == ZVBTestProduct::kDecay ? 1 : 0)
            << tag; // the knob stays on Decay
}

TEST_F(MultiControlTest, AltClickResetsEveryResettableValueAndAnswersOne)
{
    constexpr int32_t kLocked = 40;
    host.Program()->AddParameter(new ZVBLibrary::ZVBStdParameter<float>(kLocked, 1.0f, 0.0f, 3.0f, "Locked",
                                                                        "", "%.1f", "%.1f", 0, 256));
    // Value 1 moves from Color to the locked parameter, placing a value that must not be reset
    // between two that must.
    control->SetTagAt(1, kLocked);
    Parameter(kLocked)->SetValue(2.0f);
    Parameter(ZVBTestProduct::kDecay)->SetValue(250.0f);
    Parameter(ZVBTestProduct::kPreDelay)->SetValue(70.0f);
    gui::DrawContext context(host.window.GetImage(), &host.window);
    // Decay returns to 100 and Pre Delay to 10, while Locked keeps 2 instead of its initial 1. The
    // click is used up by the reset: tracking does not start, the contents see no press, and the
    // log has automate entries without begin or end.
    EXPECT_EQ(control->OnMouseDown(context, gui::Point(160, 160), gui::kLButton | gui::kAlt), 1);
    EXPECT_FLOAT_EQ(Parameter(ZVBTestProduct::kDecay)->GetValue(), 100.0f);
    EXPECT_FLOAT_EQ(Parameter(ZVBTestProduct::kPreDelay)->GetValue(), 10.0f);
    EXPECT_FLOAT_EQ(Parameter(kLocked)->GetValue(), 2.0f);
    EXPECT_FALSE(control->IsTracking());
    EXPECT_EQ(control->presses, 0);
    EXPECT_EQ(EditorHost::Log(), (std::vector<std::string>{"automate 0", "automate 2"}));

    // Nothing to reset still answers 1.
    ThreeValues none(host.editor, &kLocked, 1);
    EXPECT_EQ(none.OnMouseDown(context, gui::Point(160, 160), gui::kLButton | gui::kAlt), 1);
}

TEST_F(MultiControlTest, APressBracketsEveryTagAndReachesTheContents)
{
    // An ordinary press opens a gesture for all the tags, since the control cannot know beforehand
    // which value the contents will change. The release closes them in the same order.
    host.window.Press(gui::Point(160, 160), gui::kLButton);
    host.Idle();
    host.window.Release();
    host.Idle();
    EXPECT_EQ(control->presses, 1);
    EXPECT_EQ(EditorHost::Log(),
              (std::vector<std::string>{"begin 0", "begin 1", "begin 2", "end 0", "end 1", "end 2"}));

    // Closing while the control tracks ends every tag's gesture.
    host.window.Press(gui::Point(160, 160), gui::kLButton);
    host.Idle();
    // Drops the begin entries of the second press, so that the next read shows only what closing
    // adds.
    EditorHost::Log();
    host.Close();
    EXPECT_EQ(EditorHost::Log(), (std::vector<std::string>{"end 0", "end 1", "end 2"}));
    host.window.Release();
    ASSERT_EQ(host.Open(), 1);
    host.Idle();
    // The old pointer belongs to the closed editor, so the test makes a new control for the
    // reopened one before going on.
    control = new ThreeValues(host.editor);
    ASSERT_TRUE(control->Attach(host.editor));
    EditorHost::Log();

    control->SetValueAt(2, 0.5f);
    // Sends value 2 alone: normalized 0.5 becomes plain 50, and outside a press there is a single
    // automate entry with no begin or end.
    control->NotifyValueAt(nullptr, 2);
    EXPECT_FLOAT_EQ(Parameter(ZVBTestProduct::kPreDelay)->GetValue(), 50.0f);
    EXPECT_EQ(EditorHost::Log(), (std::vector<std::string>{"automate 2"}));
}

TEST_F(MultiControlTest, TypedEntryGoesToTheValueUnderThePoint)
{
    control->item = 2;
    m_dialogs.TypeKeys("42\r");
    gui::DrawContext context(host.window.GetImage(), &host.window);
    context.SetOffset(gui::Point(1000, 1000)); // not applied: the box opens at the point
    EXPECT_EQ(control->EditValueAsText(context, gui::Point(160, 165)), 1);
    ASSERT_EQ(m_dialogs.ShownEntries().size(), 1u);
    EXPECT_EQ(m_dialogs.ShownEntries()[0].text, "10.0ms");
    // Had the context's offset been applied, the box would open beyond x = 1000.
    EXPECT_LT(m_dialogs.ShownEntries()[0].rect.left, 160);
    // The typed text is in plain units: 42 sets the parameter to 42, and the control then holds
    // 0.42.
    EXPECT_FLOAT_EQ(Parameter(ZVBTestProduct::kPreDelay)->GetValue(), 42.0f);
    EXPECT_FLOAT_EQ(control->GetValueAt(2), 0.42f);
    EXPECT_EQ(EditorHost::Log(), (std::vector<std::string>{"automate 2"})); // no gesture

    // Unlike GetValueAt, text entry does not fall back to value 0 for a stray index; it answers 0,
    // so a click on no value edits nothing.
    control->item = 3; // no such value
    EXPECT_EQ(control->EditValueAsText(context, gui::Point(160, 165)), 0);
}

} // namespace
} // namespace ZVBTest
