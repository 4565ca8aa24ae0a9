/*
 * Clicks popup buttons in a hosted editor while scripted dialogs stand in for the real menu. A
 * press sets the parameter to 1, opens the menu, runs the chosen item's listener and puts the
 * parameter back to 0. The answer to a menu is scripted before the click, because the menu opens
 * and closes within host.Click.
 */
#include "ZVBControlsTestSupport.h"
#include "tests/platform/gui/ScriptedDialogsFixture.h"

namespace ZVBTest
{
namespace
{

using ZVBLibrary::ZVBPopupButton;

class PopupTest : public ScriptedDialogsTest
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(host.Open(), 1);
        host.Idle();
        popup = host.editor->popup;
        ASSERT_NE(popup, nullptr);
    }

    ControlsHost host;
    ZVBPopupButton* popup = nullptr;
};

TEST_F(PopupTest, TheParameterSeesOneThenZeroAroundTheMenu)
{
    EXPECT_EQ(popup->getViewSize(), gui::Rect(20, 100, 28, 104)); // half the two-frame bitmap
    EXPECT_FALSE(popup->IsTextEntryEnabled());
    m_dialogs.PickMenu({"Second"});
    host.Click(kPopupAt.Offset(2, 1));
    // The listener recorded the parameter while it ran, so 1 here and 0 on the next line show the
    // reset comes after the choice.
    EXPECT_EQ(host.editor->menuValues, (std::vector<float>{1.0f}));
    EXPECT_FLOAT_EQ(host.Parameter(kMenu)->GetValue(), 0.0f);
    ASSERT_EQ(m_dialogs.ShownMenus().size(), 1u);
    EXPECT_EQ(m_dialogs.ShownMenus()[0].x, 20); // below the button, 5 pixels down
    // The button's bottom edge is at 104, and 104 + 5 = 109.
    EXPECT_EQ(m_dialogs.ShownMenus()[0].y, 109);
    EXPECT_EQ(popup->GetFrameIndex(), 0);
    EXPECT_EQ(host.window.GetPixel(22, 101), 0xffff0000u); // at rest: the upper frame

    // Cancelled: nothing runs and the value is back at 0.
    m_dialogs.DismissMenu();
    host.Click(kPopupAt.Offset(2, 1));
    EXPECT_EQ(host.editor->menuValues.size(), 1u);
    EXPECT_FLOAT_EQ(host.Parameter(kMenu)->GetValue(), 0.0f);
    EXPECT_FALSE(host.window.Wheel(kPopupAt.Offset(2, 1), 1.0f));
}

TEST_F(PopupTest, AMissingBackgroundKeepsTheFullHeightAndTwoFrames)
{
    auto* button = ZVBPopupButton::Create(host.editor, 200, 20, kMenu, kButtonId, kBrokenId, false, false);
    ASSERT_NE(button, nullptr);
    // Here the view is 8 pixels high, against 4 for the fixture's button, where the height was
    // halved.
    EXPECT_EQ(button->getViewSize(), gui::Rect(200, 20, 208, 28));
    gui::DrawContext context(host.window.GetImage(), &host.window);
    button->SetValue(1.0f);
    button->DrawButton(context);
    EXPECT_EQ(host.window.GetPixel(202, 21), 0xff00ff00u); // the pressed frame
    // A broken background id is tolerated above, but without the button's own bitmap there is no
    // button.
    EXPECT_EQ(ZVBPopupButton::Create(host.editor, 0, 0, kMenu, kBrokenId, 0, false, false), nullptr);

    // At the pointer when not below: the menu opens where the press was.
    button->GetMenu()->AddItemWithListener("Only", new MenuProbe(&host.editor->menuValues));
    m_dialogs.PickMenu({"Only"});
    host.Click(gui::Point(203, 24));
    ASSERT_EQ(m_dialogs.ShownMenus().size(), 1u);
    EXPECT_EQ(m_dialogs.ShownMenus()[0].x, 203);
    EXPECT_EQ(m_dialogs.ShownMenus()[0].y, 24);
}

} // namespace
} // namespace ZVBTest
