/*
 * Checks the message box through scripted dialogs: a button press is queued, Show is called, and
 * the recorded alert is compared with what was set. The type decides whether an alert appears at
 * all, and text and type are stored separately.
 */
#include "ZVBLibrary/presets/ZVBMessageBox.h"
#include "tests/platform/gui/ScriptedDialogsFixture.h"

#include <gtest/gtest.h>

using namespace ZVBLibrary;
using platform::gui::AlertKind;

using ZVBMessageBoxTest = ScriptedDialogsTest;

TEST_F(ZVBMessageBoxTest, KindsOneToThreeShowAnAlertOthersNothingAndShowAnswersOne)
{
    struct Case
    {
        int32_t type;
        bool shown;
    };
    const Case cases[] = {{1, true}, {2, true}, {3, true}, {0, false}, {4, false}, {-2, false}};
    for (const Case& c : cases)
    {
        ZVBMessageBox box(nullptr, 1);
        EXPECT_EQ(box.SetMessage("Cannot read Preset. Maybe it is not for this Plug-In?", c.type), kCommonOK);
        const size_t before = m_dialogs.ShownAlerts().size();
        if (c.shown)
        {
            // The answer must be queued before Show, and only when an alert is due; an unused
            // press would be left for a later case.
            m_dialogs.PressButton(1);
        }
        EXPECT_EQ(box.Show(), 1) << c.type;
        ASSERT_EQ(m_dialogs.ShownAlerts().size(), before + (c.shown ? 1 : 0)) << c.type;
        if (c.shown)
        {
            const auto& alert = m_dialogs.ShownAlerts().back();
            EXPECT_EQ(static_cast<int32_t>(alert.kind), c.type);
            EXPECT_EQ(alert.text, "Cannot read Preset. Maybe it is not for this Plug-In?");
            EXPECT_EQ(alert.buttons, (std::vector<std::string>{"OK", "Cancel"}));
        }
    }
}

TEST_F(ZVBMessageBoxTest, NullTextsAreRefusedButTheTypeStillChanges)
{
    ZVBMessageBox box(nullptr, 1);
    // Starts with other content to prove that GetText overwrites it with the empty message of a
    // box built without a text.
    CommonString text("old");
    EXPECT_EQ(box.GetText(&text), kCommonOK);
    EXPECT_STREQ(text.GetCString(), "");
    EXPECT_EQ(box.GetText(nullptr), CommonResultCode(0x8000000Du));

    box.SetMessage("kept", 1);
    EXPECT_EQ(box.SetMessage(nullptr, 2), CommonResultCode(0x8000000Du));
    EXPECT_EQ(box.GetType(), 2);
    box.GetText(&text);
    EXPECT_STREQ(text.GetCString(), "kept");
}

TEST_F(ZVBMessageBoxTest, TheAlertShowsAtMostTwoHundredFiftyFiveBytes)
{
    // The 400 bytes given to the constructor are cut to 255 when shown.
    ZVBMessageBox box(std::string(400, 'm').c_str(), 2);
    m_dialogs.PressButton(0);
    box.Show();
    EXPECT_EQ(m_dialogs.ShownAlerts().at(0).text.size(), 255u);
}
