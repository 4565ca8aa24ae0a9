/*
 * Checks the value entry box with scripted dialogs in place of real ones: keys are queued first,
 * then a run call consumes them and returns how the entry ended. The cases cover the key rule, the
 * box's placement, cancelling, running with no platform dialog, and the length limit on texts.
 */
#include "ZVBLibrary/gui/ZVBEditDialog.h"
#include "tests/platform/gui/ScriptedDialogsFixture.h"

#include <gtest/gtest.h>

using namespace ZVBLibrary;
using Action = platform::gui::EntryKeyOutcome::Action;

TEST(ZVBEditKeyRuleTest, ReturnAndEnterAcceptEscapeCancelsCommaEntersAPoint)
{
    struct Case
    {
        int key;
        Action action;
        char entered;
    };
    const Case cases[] = {{13, Action::Accept, 0},  {3, Action::Accept, 0},   {27, Action::Cancel, 0},
                          {',', Action::Edit, '.'}, {'.', Action::Edit, '.'}, {'7', Action::Edit, '7'},
                          {8, Action::Edit, 8}};
    for (const Case& c : cases)
    {
        const auto outcome = ZVBEditKeyRule(c.key);
        EXPECT_EQ(outcome.action, c.action) << c.key;
        // The character is compared for edits alone; accept and cancel rows carry a placeholder 0.
        if (c.action == Action::Edit)
        {
            EXPECT_EQ(outcome.character, c.entered) << c.key;
        }
    }
}

using ZVBEditDialogTest = ScriptedDialogsTest;

TEST_F(ZVBEditDialogTest, BoxIsCentredAndAsWideAsTheSampleTextPlusFour)
{
    m_dialogs.SetMetrics(5, 11);
    ZVBEditDialog dialog(1);
    dialog.SetParentWindow(0x42);
    dialog.SetText("0.0");
    m_dialogs.TypeKeys("1,5\r");
    EXPECT_EQ(dialog.RunAt(100, 50, 1.0f, "-000.0"), kZVBEditAccepted);
    EXPECT_STREQ(dialog.GetText(), "1.5");

    const auto& shown = m_dialogs.ShownEntries().at(0);
    EXPECT_EQ(shown.parent, 0x42u);
    // Six sample characters at 5 each give 30, plus 4 makes 34; the height is 11 + 4 = 15. Half of
    // each, 17 and 7, is taken off the point (100, 50) to find the left and top edges.
    EXPECT_EQ(shown.rect.right - shown.rect.left, 30 + 4);
    EXPECT_EQ(shown.rect.bottom - shown.rect.top, 11 + 4);
    EXPECT_EQ(shown.rect.left, 100 - 17);
    EXPECT_EQ(shown.rect.top, 50 - 7); // halves truncated
}

TEST_F(ZVBEditDialogTest, EscapeOrAClickOutsideAnswersTwoAndKeepsTheText)
{
    ZVBEditDialog dialog(1);
    dialog.SetText("12.5");
    m_dialogs.TypeKeys("99\x1b");
    // Two scripts are queued, one per run below: Escape ends the first, the outside click the
    // second. Neither "99" nor "42" may replace the text.
    m_dialogs.TypeThenClickOutside("42");
    EXPECT_EQ(dialog.RunAt(10, 10, 1.0f, "-000.0"), kZVBEditCancelled);
    EXPECT_EQ(dialog.Run(ZVBViewRect{0, 0, 40, 20}), kZVBEditCancelled);
    EXPECT_STREQ(dialog.GetText(), "12.5");
}

TEST_F(ZVBEditDialogTest, WithoutAPlatformDialogEveryCallAnswersZero)
{
    ZVBEditDialog dialog(0);
    dialog.SetText("x");
    EXPECT_FALSE(dialog.HasDialog());
    EXPECT_EQ(dialog.RunAt(100, 50, 1.0f, "-000.0"), 0);
    // The text set while no dialog existed was not kept.
    EXPECT_STREQ(dialog.GetText(), "");
    EXPECT_TRUE(m_dialogs.ShownEntries().empty());

    EXPECT_TRUE(dialog.EnsureDialog());
    m_dialogs.TypeKeys("\r");
    // A null text is accepted, and the box still runs with Return as its sole key.
    dialog.SetText(nullptr);
    EXPECT_EQ(dialog.RunAt(100, 50, 1.0f, "-000.0"), kZVBEditAccepted);
}

TEST_F(ZVBEditDialogTest, TextsAreKeptToTwoHundredFiftyFiveBytes)
{
    ZVBEditDialog dialog(1);
    dialog.SetText(std::string(300, '1').c_str());
    EXPECT_EQ(std::string(dialog.GetText()).size(), kZVBEditMaxText);
    // The limit holds for typed input too: of 300 typed digits, 255 remain.
    m_dialogs.TypeKeys(std::string(300, '2') + "\r");
    EXPECT_EQ(dialog.Run(ZVBViewRect{}), kZVBEditAccepted);
    EXPECT_EQ(std::string(dialog.GetText()), std::string(255, '2'));
}
