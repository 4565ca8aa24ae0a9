// Fuzz target over pop-up menu trees: the bytes become steps on one tree (add items,
// sub-menus, dividers and parameter sub-menus, delete children, rename, show with any
// selection word the menu presenter answers). Menu IDs must stay unique within the tree,
// a shown menu must answer a command of one of its leaves or 0, and nothing may leak or be
// deleted twice (ASan).

#include "ZVBLibrary/ZVBParameter.h"
#include "ZVBLibrary/gui/ZVBPopupMenu.h"
#include "platform/gui/DialogServices.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace
{

using namespace ZVBLibrary;
namespace gui = platform::gui;

// Answers every menu with the selection word the input gives.
class WordPresenter final : public gui::DialogServices, gui::MenuPresenter
{
public:
    gui::MenuPresenter& Menus() override { return *this; }
    gui::TextEntry& Entry() override { return gui::GetNullDialogServices().Entry(); }
    gui::FileChooser& Files() override { return gui::GetNullDialogServices().Files(); }
    gui::Alert& Alerts() override { return gui::GetNullDialogServices().Alerts(); }

    gui::MenuSelection Present(gui::DialogWindow, int32_t, int32_t, bool,
                               const std::vector<gui::MenuSpec>& menus) override
    {
        std::set<int32_t> ids;
        for (const gui::MenuSpec& menu : menus)
        {
            if (!ids.insert(menu.id).second || menu.id < kZVBFirstMenuId)
            {
                std::abort(); // two menus of one tree with one ID
            }
        }
        return word;
    }

    gui::MenuSelection word = 0;
};

// Parameter 1 exists, every other ID is missing.
class OneParameterControl final : public IZVBControl
{
public:
    ZVBParameterBase* GetParameter(int32_t index) override { return index == 1 ? &m_parameter : nullptr; }
    void ValueChanged(ZVBDrawContext*, int32_t) override {}
    ZVBWindowRef GetWindow() override { return 0; }
    bool GetViewRect(ZVBViewRect* rect) override
    {
        *rect = ZVBViewRect(0, 0, 10, 10);
        return true;
    }

private:
    ZVBFloatParameter m_parameter{1, 0.5f, 0.0f, 1.0f, "P", "", "%.2f", "%f", 0u, 0u};
};

void Collect(ZVBPopupMenuItem* item, std::vector<ZVBPopupButtonItem*>& nodes)
{
    nodes.push_back(static_cast<ZVBPopupButtonItem*>(item));
    for (int32_t i = 0; i < item->GetItemCount(); ++i)
    {
        Collect(item->GetChild(i), nodes);
    }
}

bool IsLeafCommand(ZVBPopupMenuItem* item, int32_t command)
{
    for (int32_t i = 0; i < item->GetItemCount(); ++i)
    {
        ZVBPopupMenuItem* child = item->GetChild(i);
        if (child->GetItemCount() == 0 ? child->GetCommand() == command : IsLeafCommand(child, command))
        {
            return true;
        }
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WordPresenter presenter;
    gui::ScopedDialogServices scope(presenter);
    OneParameterControl control;
    ZVBPopupButtonItem root;
    size_t at = 0;
    const auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    while (at < size)
    {
        std::vector<ZVBPopupButtonItem*> nodes;
        Collect(&root, nodes);
        const uint8_t step = next();
        ZVBPopupButtonItem* node = nodes[next() % nodes.size()];
        const std::string name(1, static_cast<char>('a' + step % 26));
        const int32_t id = next() % 3;
        try
        {
            switch (step % 9)
            {
            case 0:
                node->AddItem(name.c_str(), next() & 3u);
                break;
            case 1:
            {
                ZVBPopupButtonItem* sub = nullptr;
                node->AddSubMenu(name.c_str(), &sub);
                break;
            }
            case 2:
                node->ZVBPopupMenuItem::AddSeparator();
                node->AddSeparator();
                break;
            case 3:
                node->DeleteChildren();
                break;
            case 4:
            {
                const float values[] = {0.25f, 0.5f, 1.0f};
                node->AddParameterSubMenu(name.c_str(), id, next() % 4, values);
                break;
            }
            case 5:
            {
                const char* labels[] = {"x", nullptr, "z"};
                node->AddChoiceSubMenu(name.c_str(), id, next() % 4, labels);
                node->AddOnOffSubMenu(nullptr, id);
                break;
            }
            case 6:
            {
                const int32_t ids[] = {1, 2};
                node->AddResetAllItem(name.c_str(), next() % 3, ids);
                break;
            }
            case 7:
            {
                std::string text;
                for (uint8_t length = next(); length > 0 && at < size; --length)
                {
                    text.push_back(static_cast<char>(next()));
                }
                node->SetName(text.c_str());
                break;
            }
            default:
            {
                presenter.word = static_cast<gui::MenuSelection>(next()) << 24 |
                                 static_cast<gui::MenuSelection>(next()) << 16 | next();
                const int32_t command = root.PopUp(0, 0, 1);
                if (command != 0 && !IsLeafCommand(&root, command))
                {
                    std::abort(); // the answer names no leaf of the tree
                }
                root.ShowAt(nullptr, ZVBMenuPoint(), (step & 16) != 0 ? &control : nullptr);
                break;
            }
            }
        }
        catch (CommonResult)
        {
            // Builders refuse what they cannot make; the tree stays whole.
        }
    }
    return 0;
}
