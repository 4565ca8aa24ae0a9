/*
 * Checks the listeners behind popup menu items: those that write an item's text and check mark
 * before the menu shows, and those that change or report a parameter once an item is chosen. Some
 * tests go the whole way through ShowAt with a scripted choice; others call UpdateItems or
 * ExecuteListener directly and need no menu. FakeControl holds the parameters and lists in
 * "reported" the ids passed to it. ExecuteListener answers 0 on success and 1 when the control,
 * parameter or view it needs is missing.
 */
#include "ZVBLibrary/gui/ZVBPopupItemListener.h"
#include "ZVBLibrary/gui/ZVBDrawContext.h"
#include "ZVBLibrary/gui/ZVBPopupMenu.h"
#include "platform/gui/headless/HeadlessPlatform.h"
#include "tests/ZVBLibrary/gui/MenuTestSupport.h"
#include "tests/platform/gui/ScriptedDialogsFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ZVBLibrary;
using platform::gui::MenuSpec;

namespace
{

class ZVBPopupItemListenerTest : public ScriptedDialogsTest
{
protected:
    // The menu the last ShowAt presented, by ID.
    const MenuSpec& Shown(int32_t id)
    {
        for (const MenuSpec& menu : m_dialogs.ShownMenus().back().menus)
        {
            if (menu.id == id)
            {
                return menu;
            }
        }
        // Throwing ends the test at once, since there is no menu to return a reference to.
        throw std::runtime_error("menu not shown");
    }

    FakeControl m_control;
    ZVBPopupButtonItem m_root;
};

} // namespace

TEST_F(ZVBPopupItemListenerTest, OnOffSubMenuShowsOnAtHalfAndSwitchesOff)
{
    ZVBFloatParameter& power = m_control.Add(3, 0.0f, 0.0f, 1.0f, "Kill Dry");
    power.SetNormalized(0.5f);
    m_root.AddOnOffSubMenu("", 3);

    // Paths are matched against the refreshed texts, so the first step must carry the value as it
    // stands before the choice: 0.5 already reads as ON.
    m_dialogs.PickMenu({"Kill Dry = ON ", " OFF"});
    ASSERT_EQ(m_root.ShowAt(nullptr, ZVBMenuPoint{5, 6}, &m_control), kCommonOK);
    const MenuSpec& sub = Shown(30001);
    EXPECT_EQ(Shown(30000).items.at(0).text, "Kill Dry = ON ");
    // The recorded menu keeps the state at the time it was shown, so ON is still checked here
    // although the parameter has since become 0.
    EXPECT_FALSE(sub.items.at(0).checked); // " OFF"
    EXPECT_TRUE(sub.items.at(1).checked);  // " ON"
    EXPECT_EQ(power.GetNormalized(), 0.0f);
    EXPECT_EQ(m_control.reported, std::vector<int32_t>{3});

    m_dialogs.PickMenu({"Kill Dry = OFF", " ON"});
    m_root.ShowAt(nullptr, ZVBMenuPoint{}, &m_control);
    EXPECT_EQ(power.GetNormalized(), 1.0f);
}

TEST_F(ZVBPopupItemListenerTest, ParameterSubMenuListsValuesMarksTheCurrentOneAndResetsToZeroClamped)
{
    ZVBFloatParameter& decay = m_control.Add(1, 7.5f, 7.0f, 20.0f, "Decay Time");
    const float values[] = {7.5f, 10.0f};
    m_root.AddParameterSubMenu("", 1, 2, values);

    m_dialogs.PickMenu({"Decay Time = 7.50", " 10.00dB"});
    m_root.ShowAt(nullptr, ZVBMenuPoint{}, &m_control);
    const MenuSpec& sub = Shown(30001);
    // Two values plus four fixed entries: a divider, the entry box, a disabled divider and the
    // reset.
    ASSERT_EQ(sub.items.size(), 6u);
    const char* texts[] = {" 7.50dB", " 10.00dB", "-", "Enter value...", "(-", "Reset value"};
    for (size_t i = 0; i < sub.items.size(); ++i)
    {
        EXPECT_EQ(sub.items[i].text, texts[i]);
    }
    EXPECT_TRUE(sub.items[0].checked);
    EXPECT_FALSE(sub.items[1].checked);
    EXPECT_FALSE(sub.items[4].enabled);
    EXPECT_EQ(decay.GetValue(), 10.0f);

    m_dialogs.PickMenu({"Decay Time = 10.00", "Reset value"});
    m_root.ShowAt(nullptr, ZVBMenuPoint{}, &m_control);
    EXPECT_EQ(decay.GetValue(), 7.0f); // plain 0 clamped into the range, not the default 7.5
    EXPECT_EQ(m_control.reported, (std::vector<int32_t>{1, 1}));
}

TEST(ZVBRangeParameterListenerTest, MarksOnlyWhatTheTwoDecimalRoundingReproducesExactly)
{
    struct Case
    {
        float current;
        float listener;
        bool marked;
    };
    // The current value is rounded to two decimals and must then equal the listener's value
    // exactly: 0.2549 becomes 0.25 and matches, 0.256 becomes 0.26 and does not. 0.1 and 0.3 have
    // no exact binary form, and there even an equal value stays unmarked.
    const Case cases[] = {
        {0.2549f, 0.25f, true}, {0.256f, 0.25f, false}, {0.5f, 0.5f, true},     {1.0f, 1.0f, true},
        {6.004f, 6.0f, true},   {30.0f, 30.0f, true},   {999.0f, 999.0f, true}, {-0.2549f, -0.25f, true},
        {0.1f, 0.1f, false},    {0.3f, 0.3f, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ZVBRangeParameterListener::Marks(c.current, c.listener), c.marked)
            << c.current << " for " << c.listener;
    }
}

TEST_F(ZVBPopupItemListenerTest, DisplayListenersUseTheItemNameOrElseTheParameterName)
{
    m_control.Add(1, 2.0f, 0.0f, 10.0f, "Pre Delay");
    const float values[] = {1.0f};
    m_root.AddRangeSubMenu("Decay", 1, 1, values);
    m_root.AddRangeSubMenu(nullptr, 1, 1, values);
    // Refreshes the texts without opening a menu, so nothing has to be scripted.
    m_root.UpdateItems(&m_control, nullptr);
    EXPECT_STREQ(m_root.GetChild(0)->GetName(), "Decay = 2.00");
    EXPECT_STREQ(m_root.GetChild(1)->GetName(), "Pre Delay = 2.00");
}

TEST_F(ZVBPopupItemListenerTest, ChoicesCheckTheCurrentIndexAndSetTheChosenOne)
{
    ZVBFloatParameter& type = m_control.Add(9, 2.0f, 0.0f, 13.0f, "Reverb Type");
    const char* labels[] = {"Live 1", "Hall", "Plate"};
    m_root.AddChoiceSubMenu("Type", 9, 3, labels);

    m_dialogs.PickMenu({"Type", "Hall"});
    m_root.ShowAt(nullptr, ZVBMenuPoint{}, &m_control);
    const MenuSpec& sub = Shown(30001);
    // The value was 2 when the menu was shown, so the third label is checked; choosing "Hall" then
    // stores its index, 1.
    EXPECT_FALSE(sub.items[0].checked);
    EXPECT_FALSE(sub.items[1].checked);
    EXPECT_TRUE(sub.items[2].checked);
    EXPECT_EQ(type.GetValueInt(), 1);
    EXPECT_EQ(m_control.reported, std::vector<int32_t>{9});
}

TEST_F(ZVBPopupItemListenerTest, ResetAllChecksEveryIdBeforeResettingAny)
{
    ZVBFloatParameter& first = m_control.Add(1, 3.0f, -10.0f, 10.0f);
    ZVBFloatParameter& second = m_control.Add(2, 4.0f, -10.0f, 10.0f);
    // The missing id stands last on purpose: a listener that reset while it checked would already
    // have changed parameters 1 and 2 before it met 77.
    const int32_t withMissing[] = {1, 2, 77};
    const int32_t present[] = {1, 2};
    m_root.AddResetAllItem("broken", 3, withMissing);
    m_root.AddResetAllItem("all", 2, present);
    auto* broken = static_cast<ZVBPopupButtonItem*>(m_root.GetChild(0));
    auto* all = static_cast<ZVBPopupButtonItem*>(m_root.GetChild(1));

    EXPECT_EQ(broken->ExecuteListener(&m_control, nullptr), 1);
    EXPECT_EQ(first.GetValue(), 3.0f);
    EXPECT_EQ(second.GetValue(), 4.0f);
    EXPECT_TRUE(m_control.reported.empty());

    EXPECT_EQ(all->ExecuteListener(&m_control, nullptr), 0);
    EXPECT_EQ(first.GetValue(), 0.0f);
    EXPECT_EQ(second.GetValue(), 0.0f);
    EXPECT_EQ(m_control.reported, (std::vector<int32_t>{1, 2}));
}

TEST_F(ZVBPopupItemListenerTest, ActionsOnAMissingParameterOrControlAnswerOne)
{
    m_root.AddResetItem("reset", 4);
    m_root.AddEditItem("edit", 4);
    auto* reset = static_cast<ZVBPopupButtonItem*>(m_root.GetChild(0));
    auto* edit = static_cast<ZVBPopupButtonItem*>(m_root.GetChild(1));
    EXPECT_EQ(reset->ExecuteListener(&m_control, nullptr), 1);
    EXPECT_EQ(reset->ExecuteListener(nullptr, nullptr), 1);
    m_control.Add(4, 1.0f, 0.0f, 2.0f);
    // The parameter exists by now, so the answer 1 comes from the missing view alone, and no entry
    // box may open.
    m_control.hasView = false;
    EXPECT_EQ(edit->ExecuteListener(&m_control, nullptr), 1);
    EXPECT_TRUE(m_dialogs.ShownEntries().empty());
}

TEST_F(ZVBPopupItemListenerTest, CommandItemsReportOnlyWithControlAndContext)
{
    m_root.AddCommandItem("command", 12);
    auto* command = static_cast<ZVBPopupButtonItem*>(m_root.GetChild(0));
    platform::gui::headless::HeadlessWindow window(8, 8);
    platform::gui::DrawContext toolkit(window.GetImage(), &window);
    ZVBDrawContext drawContext(&toolkit);
    ZVBDrawContext* context = &drawContext;
    // Without a draw context the command still answers 0 but reports nothing, so the return value
    // does not tell whether a report was made.
    EXPECT_EQ(command->ExecuteListener(&m_control, nullptr), 0);
    EXPECT_TRUE(m_control.reported.empty());
    EXPECT_EQ(command->ExecuteListener(&m_control, context), 0);
    EXPECT_EQ(m_control.reported, std::vector<int32_t>{12});
}

TEST_F(ZVBPopupItemListenerTest, EnterValueOpensTheBoxAtTheViewCentreAndTakesParsedText)
{
    ZVBFloatParameter& level = m_control.Add(2, 0.25f, -10.0f, 10.0f);
    m_root.AddEditItem("Enter value...", 2);
    auto* edit = static_cast<ZVBPopupButtonItem*>(m_root.GetChild(0));
    // Characters 6 wide and 12 high make the six characters of "-000.0" 36 x 12; the box adds 4
    // each way.
    m_dialogs.SetMetrics(6, 12);

    struct Case
    {
        const char* keys;
        float expected;
        bool reported;
    };
    // The cases run in order on one parameter, so a rejected entry must leave the value of the
    // case before it. Return and \x03 both accept the text, \x1b cancels, a comma counts as the
    // decimal point, and "nan" and "inf" are refused like "abc".
    const Case cases[] = {
        {"1,5\r", 1.5f, true},    {"abc\r", 1.5f, false},  {"nan\r", 1.5f, false},
        {"inf\x03", 1.5f, false}, {"-2\x03", -2.0f, true}, {"7\x1b", -2.0f, false},
    };
    for (const Case& c : cases)
    {
        m_dialogs.TypeKeys(c.keys);
        m_control.reported.clear();
        EXPECT_EQ(edit->ExecuteListener(&m_control, nullptr), 0);
        EXPECT_EQ(level.GetValue(), c.expected) << c.keys;
        EXPECT_EQ(!m_control.reported.empty(), c.reported) << c.keys;
    }
    // Refused and cancelled entries opened a box too, so there is one per case.
    ASSERT_EQ(m_dialogs.ShownEntries().size(), std::size(cases));
    const auto& first = m_dialogs.ShownEntries().front();
    // The box opens with the parameter's current value as its text, here the one from before the
    // first case.
    EXPECT_EQ(first.text, "0.25");
    EXPECT_EQ(first.parent, m_control.window);
    // View (40, 20)-(82, 62): centre (61, 41); "-000.0" is 36 x 12, the box 40 x 16.
    EXPECT_EQ(first.rect.left, 61 - 20);
    EXPECT_EQ(first.rect.top, 41 - 8);
    EXPECT_EQ(first.rect.right - first.rect.left, 40);
    EXPECT_EQ(first.rect.bottom - first.rect.top, 16);
}
