/*
 * Checks the tree behind popup menus: how items get menu ids and command numbers, what BuildMenus
 * hands to the toolkit, and how a choice finds its way back to an item. A menu id is given out
 * when an item gets its first child, counting up from 30000 within each tree, while command
 * numbers differ across trees. PopUp answers the chosen command; ShowAt refreshes the items, shows
 * the menu and runs the chosen item's listener.
 */
#include "ZVBLibrary/gui/ZVBPopupMenu.h"
#include "ZVBLibrary/gui/ZVBDrawContext.h"
#include "ZVBLibrary/gui/ZVBPopupItemListener.h"
#include "platform/gui/headless/HeadlessPlatform.h"
#include "tests/ZVBLibrary/gui/MenuTestSupport.h"
#include "tests/platform/gui/ScriptedDialogsFixture.h"
#include "tests/support/TestSeed.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

using namespace ZVBLibrary;
using platform::gui::MakeMenuSelection;
using platform::gui::MenuSpec;

namespace
{

// Counts its runs.
class CountingListener : public ZVBPopupItemListener
{
public:
    explicit CountingListener(int* runs) : ZVBPopupItemListener(nullptr, 0, 0), m_runs(runs) {}
    int32_t Execute(IZVBControl*, ZVBDrawContext*) override
    {
        ++*m_runs;
        return 0;
    }

private:
    // Borrowed from the test, so the counter must stay valid for as long as the listener can run.
    int* m_runs;
};

} // namespace

using ZVBPopupMenuTest = ScriptedDialogsTest;

TEST_F(ZVBPopupMenuTest, MenuIdsCountPerTreeFromTheFirstItemThatGetsChildren)
{
    ZVBPopupMenuItem root("", 0, 0);
    ZVBPopupMenuItem* first = root.AddItem("first", 1, 0);
    ZVBPopupMenuItem* second = root.AddItem("second", 2, 0);
    EXPECT_EQ(root.GetMenuId(), 30000);
    EXPECT_EQ(first->GetMenuId(), 30000); // a leaf keeps its parent's ID
    // The order of first children decides, not the order in the menu: "second" gets its inner item
    // first and takes 30001, leaving 30002 for "first".
    second->AddItem("inner", 3, 0);
    EXPECT_EQ(second->GetMenuId(), 30001);
    first->AddItem("inner", 4, 0);
    EXPECT_EQ(first->GetMenuId(), 30002);

    ZVBPopupMenuItem other("", 0, 0);
    other.AddItem("x", 5, 0);
    EXPECT_EQ(other.GetMenuId(), 30000);

    // Emptied and refilled, the tree starts over.
    root.DeleteChildren();
    root.AddItem("again", 6, 0);
    EXPECT_EQ(root.GetMenuId(), 30000);
}

TEST_F(ZVBPopupMenuTest, MenuIdsPast32767AreRefusedSoSelectionsStayUnique)
{
    ZVBPopupMenuItem root("", 0, 0);
    // The root holds 30000, so these 2767 sub-menus use up 30001 to 32767. The next item can still
    // be added as a leaf, but it cannot take children.
    for (int32_t index = 0; index < 32767 - 30000; ++index)
    {
        ASSERT_NE(root.AddItem("sub", 0, 0)->AddItem("leaf", 1, 0), nullptr) << index;
    }
    EXPECT_EQ(root.GetChild(root.GetItemCount() - 1)->GetMenuId(), 32767);
    ZVBPopupMenuItem* full = root.AddItem("one too many", 0, 0);
    EXPECT_EQ(full->AddItem("leaf", 1, 0), nullptr);
    EXPECT_EQ(full->GetItemCount(), 0);
    EXPECT_EQ(full->GetMenuId(), 30000);

    ZVBPopupButtonItem buttons;
    for (int32_t index = 0; index <= 32767 - 30000; ++index)
    {
        ZVBPopupButtonItem* sub = nullptr;
        buttons.AddSubMenu("sub", &sub);
        // The first sub-menu stays empty and so takes no id. That is why this loop runs once more
        // than the one above and still ends exactly at 32767.
        if (index > 0)
        {
            sub->AddItem("leaf", 0u);
        }
    }
    ZVBPopupButtonItem* last = nullptr;
    buttons.AddSubMenu("last", &last);
    // The button item throws where the plain item above answers null.
    EXPECT_THROW(last->AddItem("leaf", 0u), CommonResult);
}

TEST_F(ZVBPopupMenuTest, MenusCarryTextsChecksDividersAndSubMenus)
{
    ZVBPopupButtonItem root("Title");
    root.SetWindow(0x77);
    root.AddItem("plain", 0u);
    root.AddItem("checked", kZVBMenuChecked);
    // The qualified calls reach the base class versions, which behave differently: command 0 makes
    // a disabled item, and the base separator is a disabled "(-" where the button item's own is
    // "-".
    root.ZVBPopupMenuItem::AddItem("no command", 0, 0);
    root.ZVBPopupMenuItem::AddSeparator();
    root.AddSeparator();
    ZVBPopupButtonItem* sub = nullptr;
    root.AddSubMenu("sub", &sub);
    sub->AddItem("(-x", 0u);
    EXPECT_EQ(sub->GetWindow(), 0x77u);

    const std::vector<MenuSpec> menus = root.BuildMenus();
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_EQ(menus[0].id, 30000);
    EXPECT_EQ(menus[0].title, "Title");
    struct Row
    {
        const char* text;
        bool checked;
        bool enabled;
        int32_t subMenuId;
    };
    const Row rows[] = {{"plain", false, true, 0},       {"checked", true, true, 0},
                        {"no command", false, false, 0}, {"(-", false, false, 0},
                        {"-", false, true, 0},           {"sub", false, true, 30001}};
    ASSERT_EQ(menus[0].items.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i)
    {
        SCOPED_TRACE(rows[i].text);
        EXPECT_EQ(menus[0].items[i].text, rows[i].text);
        EXPECT_EQ(menus[0].items[i].checked, rows[i].checked);
        EXPECT_EQ(menus[0].items[i].enabled, rows[i].enabled);
        EXPECT_EQ(menus[0].items[i].subMenuId, rows[i].subMenuId);
    }
    EXPECT_EQ(menus[1].items.at(0).text, "(-x"); // only the exact text is a divider
    EXPECT_TRUE(menus[1].items.at(0).enabled);
}

TEST_F(ZVBPopupMenuTest, ChoosingInASubMenuAnswersTheLeafAndRunsItsListener)
{
    int runsA = 0;
    int runsB = 0;
    ZVBPopupButtonItem root;
    root.SetWindow(0x99);
    ZVBPopupButtonItem* sub = nullptr;
    const int32_t subCommand = root.AddSubMenu("More", &sub);
    const int32_t a = sub->AddItemWithListener("A", new CountingListener(&runsA));
    const int32_t b = sub->AddItemWithListener("B", new CountingListener(&runsB));
    EXPECT_NE(a, subCommand);

    m_dialogs.PickMenu({"More", "B"});
    // PopUp only answers the command of the chosen leaf; runsB is still 0 at the end because no
    // listener runs on this way.
    EXPECT_EQ(root.PopUp(10, 20, 1), b);
    ASSERT_EQ(m_dialogs.ShownMenus().size(), 1u);
    EXPECT_EQ(m_dialogs.ShownMenus()[0].parent, 0x99u);
    EXPECT_TRUE(m_dialogs.ShownMenus()[0].windowCoordinates);

    // ShowAt moves the point by the draw context's offset.
    platform::gui::headless::HeadlessWindow window(8, 8);
    platform::gui::DrawContext toolkit(window.GetImage(), &window);
    toolkit.SetOffset(platform::gui::Point(3, 4));
    ZVBDrawContext context(&toolkit);
    m_dialogs.PickMenu({"More", "A"});
    // Scripted answers are used up in order, one for each menu shown: the first ShowAt picks "A",
    // the second is dismissed and still answers kCommonOK without running anything.
    m_dialogs.DismissMenu();
    EXPECT_EQ(root.ShowAt(&context, ZVBMenuPoint{10, 20}, nullptr), kCommonOK);
    EXPECT_EQ(root.ShowAt(nullptr, ZVBMenuPoint{10, 20}, nullptr), kCommonOK);
    EXPECT_EQ(runsA, 1);
    EXPECT_EQ(runsB, 0);
    // Entry 0 came from PopUp. The offset (3, 4) moves (10, 20) to (13, 24), and without a context
    // the point stays as given.
    EXPECT_EQ(m_dialogs.ShownMenus()[1].x, 13);
    EXPECT_EQ(m_dialogs.ShownMenus()[1].y, 24);
    EXPECT_EQ(m_dialogs.ShownMenus()[2].x, 10);

    // A sub-menu emptied again is an ordinary item of its parent's menu.
    sub->DeleteChildren();
    m_dialogs.PickMenu({"More"});
    EXPECT_EQ(root.PopUp(0, 0, 1), subCommand);
}

TEST_F(ZVBPopupMenuTest, CommandNumbersAreNeverHandedOutTwice)
{
    std::set<int32_t> seen;
    for (int tree = 0; tree < 3; ++tree)
    {
        ZVBPopupButtonItem root;
        const float values[] = {1.0f, 2.0f};
        const char* labels[] = {"x", "y"};
        seen.insert(root.AddItem("a", 0u));
        seen.insert(root.AddSeparator());
        root.AddParameterSubMenu("p", 1, 2, values);
        seen.insert(root.AddChoiceSubMenu("c", 1, 2, labels));
        seen.insert(root.AddOnOffSubMenu("o", 1));
    }
    // Three trees with four recorded numbers each make 12, and a set holds 12 only if none of them
    // repeats.
    EXPECT_EQ(seen.size(), 12u);
    EXPECT_GT(*seen.begin(), 0);
}

TEST_F(ZVBPopupMenuTest, BadInputAddsNothing)
{
    ZVBPopupButtonItem root(nullptr);
    EXPECT_STREQ(root.GetName(), "");
    EXPECT_EQ(root.AddSubMenu("sub", nullptr), 0);
    const int32_t ids[] = {1};
    // A missing array throws in these calls, but a negative count is not treated alike: the
    // reset-all and parameter versions throw, the choice and range versions answer 0. Either way
    // the root must stay empty, as the item count below confirms.
    EXPECT_THROW(root.AddResetAllItem("all", 1, nullptr), CommonResult);
    EXPECT_THROW(root.AddResetAllItem("all", -1, ids), CommonResult);
    EXPECT_THROW(root.AddChoiceSubMenu("c", 1, 1, nullptr), CommonResult);
    EXPECT_THROW(root.AddRangeSubMenu("r", 1, 1, nullptr), CommonResult);
    const char* labels[] = {"x"};
    const float values[] = {1.0f};
    EXPECT_EQ(root.AddChoiceSubMenu("c", 1, -1, labels), 0);
    EXPECT_EQ(root.AddRangeSubMenu("r", 1, -3, values), 0);
    EXPECT_THROW(root.AddParameterSubMenu("p", 1, -3, values), CommonResult);
    EXPECT_EQ(root.GetItemCount(), 0);

    root.AddItem(nullptr, 0u);
    EXPECT_STREQ(root.GetChild(0)->GetName(), "");
    EXPECT_EQ(root.GetChild(1), nullptr);
    EXPECT_EQ(root.GetChild(-1), nullptr);
    // The root holds a single item, so a second position in menu 30000, a menu 31000 and a
    // selection of 0 must each find nothing.
    EXPECT_EQ(root.FindSelected(MakeMenuSelection(30000, 2)), nullptr);
    EXPECT_EQ(root.FindSelected(MakeMenuSelection(31000, 1)), nullptr);
    EXPECT_EQ(root.FindSelected(0), nullptr);
    EXPECT_EQ(root.FindItemByCommand(0), nullptr);

    auto* item = static_cast<ZVBPopupButtonItem*>(root.GetChild(0));
    EXPECT_THROW(item->SetListener(nullptr), CommonResult);
    // The item takes over this listener, so the test does not delete it.
    item->SetListener(new ZVBPopupItemListener(nullptr, 0, 0));
    auto* second = new ZVBPopupItemListener(nullptr, 0, 0);
    try
    {
        item->SetListener(second);
        ADD_FAILURE() << "a second listener was taken";
    }
    catch (CommonResult code)
    {
        EXPECT_EQ(code, CommonResultCode(0x80000001u));
        // A refused listener still belongs to the caller, so it has to be deleted here.
        delete second;
    }

    // Names are cut to 255 bytes, never inside a character.
    std::string longName(254, 'a');
    longName += "\xC3\xA9"; // 'e' with acute: bytes 255 and 256
    item->SetName(longName.c_str());
    // A plain cut at 255 bytes would keep the first byte of the two-byte character, so the whole
    // character goes and 254 bytes remain.
    EXPECT_EQ(std::string(item->GetName()), std::string(254, 'a'));
}

TEST_F(ZVBPopupMenuTest, AFailingRefreshShowsNoMenuAndAnswersTheCode)
{
    FakeControl control; // holds no parameter 5
    ZVBPopupButtonItem root;
    const char* labels[] = {"one", "two"};
    root.AddChoiceSubMenu("choices", 5, 2, labels);
    // No menu answer is scripted: refreshing the items fails on the absent parameter 5 before a
    // menu could open.
    EXPECT_EQ(root.ShowAt(nullptr, ZVBMenuPoint{0, 0}, &control), kCommonErrNoMemory);
    EXPECT_TRUE(m_dialogs.ShownMenus().empty());
}

TEST_F(ZVBPopupMenuTest, RandomTreesHaveRisingIdsAndEveryLeafAnswersItsOwnCommand)
{
    std::mt19937 random(zvb::test::TestSeed(20261219u));

    for (int tree = 0; tree < 20; ++tree)
    {
        ZVBPopupButtonItem root;
        std::vector<ZVBPopupButtonItem*> menus{&root};
        struct Leaf
        {
            std::vector<std::string> path;
            int32_t command;
            int runs = 0;
        };
        // Each listener keeps a pointer to its leaf's counter. Holding the leaves through
        // unique_ptr keeps those addresses fixed when the vector grows.
        std::vector<std::unique_ptr<Leaf>> leaves;
        std::map<ZVBPopupButtonItem*, std::vector<std::string>> paths{{&root, {}}};
        std::vector<int32_t> ids;
        for (int step = 0; step < 60; ++step)
        {
            ZVBPopupButtonItem* parent = menus[random() % menus.size()];
            // The step number makes every name in the tree unique, so a path of names leads to
            // exactly one item.
            std::string name = "i";
            name += std::to_string(step);
            // Has to be read before the child is added. A parent takes its menu id with its first
            // child, so recording ids at that moment lists them in the order they were given.
            const bool firstChild = parent->GetItemCount() == 0;
            if (random() % 3 == 0)
            {
                ZVBPopupButtonItem* sub = nullptr;
                parent->AddSubMenu(name.c_str(), &sub);
                paths[sub] = paths[parent];
                paths[sub].push_back(name);
                menus.push_back(sub);
            }
            else
            {
                auto leaf = std::make_unique<Leaf>();
                leaf->path = paths[parent];
                leaf->path.push_back(name);
                leaf->command = parent->AddItemWithListener(name.c_str(), new CountingListener(&leaf->runs));
                leaves.push_back(std::move(leaf));
            }
            if (firstChild)
            {
                ids.push_back(parent->GetMenuId());
            }
        }
        for (size_t i = 0; i < ids.size(); ++i)
        {
            // The recorded ids must run 30000, 30001, 30002 and so on without gaps, wherever in
            // the tree the parents sit.
            ASSERT_EQ(ids[i], 30000 + static_cast<int32_t>(i)) << "tree " << tree;
        }
        Leaf& leaf = *leaves[random() % leaves.size()];
        m_dialogs.PickMenu(leaf.path);
        ASSERT_EQ(root.ShowAt(nullptr, ZVBMenuPoint{}, nullptr), kCommonOK);
        EXPECT_EQ(leaf.runs, 1) << "tree " << tree;
        for (const auto& other : leaves)
        {
            if (other.get() != &leaf)
            {
                EXPECT_EQ(other->runs, 0);
            }
        }
    }
}
