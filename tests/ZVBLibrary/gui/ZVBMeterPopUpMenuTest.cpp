/*
 * Tests the meter's settings menu, from the sections it offers to the parameter values a choice
 * sets. A test builds the menu on the rig, queues a pick or a dismissal on m_dialogs, and presses
 * inside the meter. The press opens the menu, which takes the queued answer at once, so the answer
 * has to be queued first. What was offered is read from ShownMenus(), and the effect from the
 * rig's parameters.
 */
#include <string>
#include <vector>

#include "ZVBLibrary/gui/ZVBMeterPopUpMenu.h"
#include "tests/ZVBLibrary/gui/ZVBMeterTestSupport.h"
#include "tests/platform/gui/ScriptedDialogsFixture.h"

namespace ZVBTest
{
namespace
{

using ZVBLibrary::ZVBMeterPopUpMenu;

// Three right and twenty down from the corner, well inside the 7 by 150 area that Menu() covers.
constexpr gui::Point kInside = kVerticalAt.Offset(3, 20);

class ZVBMeterPopUpMenuTest : public ScriptedDialogsTest
{
protected:
    // The count says how many of the tags the menu serves, so a test can leave out the later ones.
    // Values set with SetPlain before this call are picked up by the step at its end.
    ZVBMeterPopUpMenu* Menu(int32_t count, const int32_t* tags = kMeterTags)
    {
        rig.Vertical(3);
        ZVBMeterPopUpMenu* menu = ZVBMeterPopUpMenu::Create(
            &rig.editor, gui::Rect(kVerticalAt.x, kVerticalAt.y, kVerticalAt.x + 7, kVerticalAt.y + 150),
            tags, count);
        EXPECT_NE(menu, nullptr);
        rig.Step(); // the values follow their parameters
        return menu;
    }
    // Texts of one shown menu, "[x]" in front of checked ones, ">" behind sub-menus.
    static std::vector<std::string> Texts(const gui::MenuSpec& menu)
    {
        std::vector<std::string> texts;
        for (const gui::MenuItemSpec& item : menu.items)
            texts.push_back((item.checked ? "[x]" : "") + item.text + (item.subMenuId != 0 ? ">" : ""));
        return texts;
    }
    // Normalised values let the hold tests check the two ends of the range, 0 for "None" and 1 for
    // "Forever".
    float Normalised(int32_t tag) { return rig.editor.Parameter(tag)->GetNormalized(); }

    MeterRig rig;
};

TEST_F(ZVBMeterPopUpMenuTest, SectionsShowTheTablesWithTheCurrentSettingChecked)
{
    rig.editor.SetPlain(kFallTag, 10.0f);
    // 999 is checked as "Forever", so the entry stands for the top of the hold range and not for a
    // number of seconds.
    rig.editor.SetPlain(kHoldTag, 999.0f);
    rig.editor.SetPlain(kPeakFallTag, 3.0f);
    Menu(3);
    m_dialogs.DismissMenu();
    rig.window.Press(kInside, gui::kLButton);
    ASSERT_EQ(m_dialogs.ShownMenus().size(), 1u);
    const std::vector<gui::MenuSpec>& menus = m_dialogs.ShownMenus()[0].menus;
    // One top-level menu and a sub-menu for each of the three values. Index 0 is the top level,
    // and the sub-menus follow in the order of the values.
    ASSERT_EQ(menus.size(), 4u);
    // "(-" is the separator that sets the fall-back apart from the two peak settings.
    EXPECT_EQ(Texts(menus[0]), (std::vector<std::string>{"Fall-back>", "(-", "Peak Hold>", "Peak Fall>"}));
    EXPECT_EQ(Texts(menus[1]),
              (std::vector<std::string>{"30 dB/sec", "[x]10 dB/sec", "5 dB/sec", "3 dB/sec", "1 dB/sec"}));
    EXPECT_EQ(Texts(menus[2]),
              (std::vector<std::string>{"Reset", "[x]Forever", "10 sec", "6 sec", "1 sec", "None"}));
    EXPECT_EQ(Texts(menus[3]), (std::vector<std::string>{"Infinite", "30 dB/sec", "10 dB/sec", "5 dB/sec",
                                                         "[x]3 dB/sec", "1 dB/sec"}));
    EXPECT_TRUE(m_dialogs.ShownMenus()[0].windowCoordinates);
    EXPECT_EQ(m_dialogs.ShownMenus()[0].x, kInside.x);
}

TEST_F(ZVBMeterPopUpMenuTest, ChoicesSetTheirValues)
{
    // Starts away from both ends, so that "Forever" and then "None" each have to change the value.
    rig.editor.SetPlain(kHoldTag, 6.0f);
    // The fourth value adds the top-level item "Reset Peak", which is picked further down.
    Menu(4);
    m_dialogs.PickMenu({"Peak Hold", "Forever"});
    rig.window.Press(kInside, gui::kLButton);
    EXPECT_FLOAT_EQ(Normalised(kHoldTag), 1.0f);

    m_dialogs.PickMenu({"Peak Hold", "None"});
    rig.window.Press(kInside, gui::kLButton);
    EXPECT_FLOAT_EQ(Normalised(kHoldTag), 0.0f);

    m_dialogs.PickMenu({"Fall-back", "30 dB/sec"});
    rig.window.Press(kInside, gui::kLButton);
    EXPECT_FLOAT_EQ(rig.editor.Parameter(kFallTag)->GetValue(), 30.0f);

    m_dialogs.PickMenu({"Peak Hold", "Reset"}); // decodes to the hold value with 1000: nothing
    rig.window.Press(kInside, gui::kLButton);
    // Still 0 from the "None" pick; the reset parameter is untouched as well.
    EXPECT_FLOAT_EQ(Normalised(kHoldTag), 0.0f);
    EXPECT_FLOAT_EQ(Normalised(kResetTag), 0.0f);

    m_dialogs.PickMenu({"Reset Peak"}); // the fourth value's top-level item
    rig.window.Press(kInside, gui::kLButton);
    EXPECT_FLOAT_EQ(Normalised(kResetTag), 1.0f);

    // A dismissed menu leaves the value where the last choice put it.
    m_dialogs.DismissMenu();
    rig.window.Press(kInside, gui::kLButton);
    EXPECT_FLOAT_EQ(Normalised(kResetTag), 1.0f);
}

TEST_F(ZVBMeterPopUpMenuTest, RightClickOnlyOpensForTheRightButtonOrControl)
{
    ZVBMeterPopUpMenu* menu = Menu(3);
    menu->SetRightClickOnly(true);
    // No answer is queued for this press, as no menu may open for a plain left click.
    rig.window.Press(kInside, gui::kLButton);
    EXPECT_TRUE(m_dialogs.ShownMenus().empty());
    m_dialogs.DismissMenu();
    rig.window.Press(kInside, gui::kRButton);
    m_dialogs.DismissMenu();
    rig.window.Press(kInside, gui::kLButton | gui::kApple); // the Control role
    // The two menus are those of the right button and of the left button with kApple; the first
    // press added none.
    EXPECT_EQ(m_dialogs.ShownMenus().size(), 2u);

    const gui::Rect& r = menu->getViewSize();
    EXPECT_TRUE(menu->IsMenuClick(gui::Point(r.right, r.bottom), gui::kRButton)); // edges inside
    EXPECT_FALSE(menu->IsMenuClick(gui::Point(r.right + 1, r.top), gui::kRButton));
    // Shift spoils the match even with the right button, so extra modifiers are not ignored.
    EXPECT_FALSE(menu->IsMenuClick(kInside, gui::kRButton | gui::kShift));
}

TEST_F(ZVBMeterPopUpMenuTest, HiddenAndMissingValuesGetNoSection)
{
    // Index 0 is hidden below and 4242 names no parameter, so only the third value gets a section.
    // The separator disappears with the fall-back section above it.
    const int32_t tags[] = {kFallTag, 4242, kPeakFallTag};
    ZVBMeterPopUpMenu* menu = Menu(3, tags);
    menu->SetItemHidden(0, true);
    m_dialogs.DismissMenu();
    rig.window.Press(kInside, gui::kLButton);
    ASSERT_EQ(m_dialogs.ShownMenus().size(), 1u);
    EXPECT_EQ(Texts(m_dialogs.ShownMenus()[0].menus[0]), (std::vector<std::string>{"Peak Fall>"}));
}

TEST_F(ZVBMeterPopUpMenuTest, CommandsThatNameNothingChangeNothing)
{
    // Only the indices 0 and 1 are served here, which is what makes the commands for index 2 and 3
    // invalid below.
    ZVBMeterPopUpMenu* menu = Menu(2);
    EXPECT_EQ(ZVBMeterPopUpMenu::CommandOf(3, 1000), ZVBLibrary::kZVBMeterResetCommand);
    // A valid command first: index 1 with 10 sets the hold to 10, a value the refused commands
    // must then leave alone.
    EXPECT_TRUE(menu->ApplyCommand(nullptr, ZVBMeterPopUpMenu::CommandOf(1, 10)));
    EXPECT_FLOAT_EQ(rig.editor.Parameter(kHoldTag)->GetValue(), 10.0f);
    const int32_t bad[] = {0,
                           -7,
                           5,
                           50,                                  // no index
                           ZVBMeterPopUpMenu::CommandOf(2, 10), // not below the value count
                           ZVBLibrary::kZVBMeterResetCommand,   // likewise
                           ZVBMeterPopUpMenu::CommandOf(1, 1001),
                           2147483647};
    for (const int32_t command : bad)
        EXPECT_FALSE(menu->ApplyCommand(nullptr, command)) << command;
    EXPECT_FLOAT_EQ(rig.editor.Parameter(kHoldTag)->GetValue(), 10.0f);
    // CommandOf(2, 10) would have set this one to 10 had the value count not been checked.
    EXPECT_FLOAT_EQ(rig.editor.Parameter(kPeakFallTag)->GetValue(), 30.0f);

    // Both a missing tag table and a missing editor give null instead of a menu.
    EXPECT_EQ(ZVBMeterPopUpMenu::Create(&rig.editor, gui::Rect(0, 0, 5, 5), nullptr, 3), nullptr);
    EXPECT_EQ(ZVBMeterPopUpMenu::Create(nullptr, gui::Rect(0, 0, 5, 5), kMeterTags, 3), nullptr);
}

} // namespace
} // namespace ZVBTest
