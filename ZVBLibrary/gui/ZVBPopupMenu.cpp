/*
 * Grows pop-up menu trees, shows them through the platform's menu presenter and turns the user's
 * choice into an action. AddItem shares one counted ID source down the tree, and the builders of
 * the button items attach listeners on top. To show a tree, ShowAt lets the listeners refresh
 * their items, then PopUp flattens the tree into menu specs that copy texts and flags as they
 * stand at that moment. The selection word that comes back is traced to a leaf, the leaf to its
 * command number, and that number to the button item whose listener is executed.
 */
#include "ZVBLibrary/gui/ZVBPopupMenu.h"

#include "ZVBLibrary/ZVBGuard.h"
#include "ZVBLibrary/ZVBString.h"
#include "ZVBLibrary/gui/ZVBDrawContext.h"
#include "ZVBLibrary/gui/ZVBPopupItemListener.h"

#include <atomic>
#include <new>

namespace ZVBLibrary
{

using platform::gui::MenuItemSpec;
using platform::gui::MenuSelection;
using platform::gui::MenuSpec;

namespace
{

std::atomic<int32_t> g_commandCounter{0};

// The largest value an int16_t holds, so the cast in Take cannot wrap. Counting from 30000, one
// maker has 2768 IDs to give.
constexpr int32_t kLastMenuId = 32767;

} // namespace

// ---- ID_Maker ----

int32_t ZVBPopupMenuItem::ID_Maker::Release()
{
    const int32_t count = --m_refCount;
    if (count <= 0)
    {
        delete this;
        return 0;
    }
    return count;
}

int16_t ZVBPopupMenuItem::ID_Maker::Take()
{
    // The counter is 32 bits wide and stops at 32768, so later calls keep answering 0 instead of
    // wrapping round.
    if (m_next > kLastMenuId)
    {
        return 0;
    }
    return static_cast<int16_t>(m_next++);
}

// ---- ZVBPopupMenuItem ----

ZVBPopupMenuItem::ZVBPopupMenuItem(const char* name, uint32_t flags, int16_t menuId)
    : m_menuId(menuId), m_name(ZVBCutUtf8(name, kZVBMaxMenuName)), m_flags(flags)
{
}

ZVBPopupMenuItem::~ZVBPopupMenuItem()
{
    DeleteChildren();
}

ZVBPopupMenuItem* ZVBPopupMenuItem::NewItem(const char* name, int32_t command, uint32_t flags)
{
    return new (std::nothrow) ZVBPopupMenuItem(name, flags, 0);
}

void ZVBPopupMenuItem::SetName(const char* text)
{
    m_name = ZVBCutUtf8(text, kZVBMaxMenuName);
}

ZVBPopupMenuItem* ZVBPopupMenuItem::GetChild(int32_t index) const
{
    if (index < 0 || index >= m_children.GetCount())
    {
        return nullptr;
    }
    auto* node = const_cast<CommonList<ZVBPopupMenuItem*, ZVBPopupMenuItem*>&>(m_children).GetAt(index);
    return node != nullptr ? node->Get() : nullptr;
}

uint32_t ZVBPopupMenuItem::SetFlags(uint32_t mask, bool on)
{
    m_flags = on ? (m_flags | mask) : (m_flags & ~mask);
    return mask & m_flags;
}

ZVBPopupMenuItem* ZVBPopupMenuItem::AddItem(const char* name, int32_t command, uint32_t flags)
{
    bool madeMaker = false;
    if (m_idMaker == nullptr)
    {
        // Descendants get this same pointer below, which keeps the IDs unique within the tree. Its
        // reference count stays 0 until the child is in place.
        m_idMaker = new (std::nothrow) ID_Maker(kZVBFirstMenuId);
        if (m_idMaker == nullptr)
        {
            return nullptr;
        }
        madeMaker = true;
    }
    int16_t firstChildMenuId = 0;
    if (m_children.IsEmpty())
    {
        // Only the first child costs an ID; later ones join the same menu. In a new tree the root
        // gets 30000 with its first child, and the first sub-menu to be filled gets 30001.
        firstChildMenuId = m_idMaker->Take();
    }
    ZVBPopupMenuItem* child = nullptr;
    if (!m_children.IsEmpty() || firstChildMenuId != 0)
    {
        // The virtual NewItem decides the kind, so a button item gets button children. Flags and
        // command are filled in below, once the child is in the list.
        child = NewItem(name, 0, 0);
    }
    if (child != nullptr && m_children.AddTail(child) == 0)
    {
        delete child;
        child = nullptr;
    }
    if (child == nullptr)
    {
        // A maker made in this call has no references yet, so it is deleted directly rather than
        // released. An older one still serves the tree and stays.
        if (madeMaker)
        {
            delete m_idMaker;
            m_idMaker = nullptr;
        }
        return nullptr;
    }
    if (firstChildMenuId != 0)
    {
        // This reference is given back by DropIdMaker, and m_holdsIdReference keeps the two in
        // step. m_menuId must change before the child copies it below.
        m_idMaker->AddRef();
        m_holdsIdReference = true;
        m_menuId = firstChildMenuId;
    }
    child->m_flags |= flags;
    child->m_idMaker = m_idMaker;
    child->m_command = command;
    child->m_menuId = m_menuId;
    child->m_window = m_window;
    if (command == 0)
    {
        child->m_flags |= kZVBMenuDisabled;
    }
    return child;
}

ZVBPopupMenuItem* ZVBPopupMenuItem::AddSeparator()
{
    return AddItem(platform::gui::kMenuDividerText, 0, 0);
}

ZVBPopupMenuItem* ZVBPopupMenuItem::FindItemByCommand(int32_t command)
{
    if (command == 0)
    {
        return nullptr;
    }
    for (int32_t index = 0; index < GetItemCount(); ++index)
    {
        ZVBPopupMenuItem* child = GetChild(index);
        if (child->m_command == command)
        {
            return child;
        }
        if (ZVBPopupMenuItem* found = child->FindItemByCommand(command))
        {
            return found;
        }
    }
    return nullptr;
}

void ZVBPopupMenuItem::BuildMenu(std::vector<MenuSpec>& menus) const
{
    if (GetItemCount() == 0 || m_menuId == 0)
    {
        return;
    }
    // Kept as an index, not a reference: the recursive calls below append to the same vector and
    // may move its elements.
    const size_t at = menus.size();
    menus.push_back(MenuSpec{m_menuId, m_name, {}});
    for (int32_t index = 0; index < GetItemCount(); ++index)
    {
        const ZVBPopupMenuItem* child = GetChild(index);
        MenuItemSpec item;
        item.text = child->m_name;
        item.checked = (child->m_flags & kZVBMenuChecked) != 0;
        item.enabled =
            (child->m_flags & kZVBMenuDisabled) == 0 && child->m_name != platform::gui::kMenuDividerText;
        // The child's menu ID does not tell whether it opens a sub-menu, since a leaf carries the
        // ID of its parent's menu. Growth of the list does.
        const size_t before = menus.size();
        child->BuildMenu(menus);
        if (menus.size() > before)
        {
            item.subMenuId = child->m_menuId;
        }
        menus[at].items.push_back(std::move(item));
    }
}

std::vector<MenuSpec> ZVBPopupMenuItem::BuildMenus() const
{
    std::vector<MenuSpec> menus;
    BuildMenu(menus);
    return menus;
}

ZVBPopupMenuItem* ZVBPopupMenuItem::FindSelected(MenuSelection selection)
{
    // The high 16 bits carry the menu ID, the low 16 the item's position counted from 1. For
    // example 0x75310002 is menu 30001, second item, which is the child at index 1.
    const auto menuId = static_cast<int16_t>(selection >> 16);
    const auto itemNumber = static_cast<int32_t>(selection & 0xFFFFu);
    if (menuId == 0)
    {
        return nullptr;
    }
    for (int32_t index = 0; index < GetItemCount(); ++index)
    {
        ZVBPopupMenuItem* child = GetChild(index);
        if (child->GetItemCount() > 0)
        {
            if (ZVBPopupMenuItem* found = child->FindSelected(selection))
            {
                return found;
            }
        }
        else if (m_menuId == menuId && index + 1 == itemNumber)
        {
            // Matched through this item's own menu ID: a child emptied by DeleteChildren
            // still holds the ID of the sub-menu it once opened.
            return child;
        }
    }
    return nullptr;
}

int32_t ZVBPopupMenuItem::PopUp(int32_t x, int32_t y, int32_t convert)
{
    const std::vector<MenuSpec> menus = BuildMenus();
    if (menus.empty())
    {
        return 0;
    }
    const MenuSelection selection =
        platform::gui::GetDialogServices().Menus().Present(m_window, x, y, convert == 1, menus);
    const ZVBPopupMenuItem* chosen = FindSelected(selection);
    return chosen != nullptr ? chosen->m_command : 0;
}

void ZVBPopupMenuItem::DropIdMaker()
{
    if (m_holdsIdReference)
    {
        m_holdsIdReference = false;
        // Other items may still hold the maker, so the pointer is cleared only when this release
        // deleted it.
        if (m_idMaker->Release() == 0)
        {
            m_idMaker = nullptr;
        }
    }
}

// Drops the own ID reference last. Deleting a child runs this method on its subtree, so the
// references below go first and the maker outlives them. An emptied root can be filled again and
// starts over at 30000.
void ZVBPopupMenuItem::DeleteChildren()
{
    while (!m_children.IsEmpty())
    {
        auto* node = m_children.GetHead();
        ZVBPopupMenuItem* child = node->Get();
        m_children.Remove(node);
        delete child;
    }
    DropIdMaker();
}

// ---- ZVBPopupButtonItem ----

ZVBPopupButtonItem::ZVBPopupButtonItem(const char* name, uint32_t flags, int16_t menuId)
    : ZVBPopupMenuItem(name, flags, menuId)
{
}

ZVBPopupButtonItem::~ZVBPopupButtonItem()
{
    delete m_listener;
}

ZVBPopupMenuItem* ZVBPopupButtonItem::NewItem(const char* name, int32_t command, uint32_t flags)
{
    return new (std::nothrow) ZVBPopupButtonItem(name, flags, 0);
}

int32_t ZVBPopupButtonItem::NextCommand()
{
    // fetch_add answers the old value, so the first number is 1 and 0 is left to mean no command.
    // Relaxed order is enough because only the uniqueness of the number matters.
    return g_commandCounter.fetch_add(1, std::memory_order_relaxed) + 1;
}

ZVBPopupButtonItem* ZVBPopupButtonItem::AddButtonItem(const char* name, uint32_t flags)
{
    // The base answers null on failure; turning that into a throw lets the builders use the result
    // unchecked.
    auto* item = dynamic_cast<ZVBPopupButtonItem*>(ZVBPopupMenuItem::AddItem(name, NextCommand(), flags));
    if (item == nullptr)
    {
        CommonThrow(kCommonErrNoMemory);
    }
    return item;
}

int32_t ZVBPopupButtonItem::AddItem(const char* name, uint32_t flags)
{
    return AddButtonItem(name, flags)->GetCommand();
}

int32_t ZVBPopupButtonItem::AddSeparator()
{
    return AddButtonItem("-", 0)->GetCommand();
}

int32_t ZVBPopupButtonItem::AddSubMenu(const char* name, ZVBPopupButtonItem** out)
{
    if (out == nullptr)
    {
        return 0;
    }
    *out = nullptr;
    ZVBPopupButtonItem* item = AddButtonItem(name, 0);
    *out = item;
    return item->GetCommand();
}

ZVBPopupButtonItem* ZVBPopupButtonItem::AddButtonSubMenu(const char* name)
{
    return AddButtonItem(name, 0);
}

int32_t ZVBPopupButtonItem::AddItemWithListener(const char* name, ZVBPopupItemListener* listener)
{
    ZVBPopupButtonItem* item = nullptr;
    try
    {
        item = AddButtonItem(name, 0);
    }
    catch (...)
    {
        delete listener; // handed over with the call
        throw;
    }
    item->SetListener(listener);
    return item->GetCommand();
}

namespace
{

// Makes a listener for item and hands it over; a listener that cannot be made throws.
template <class Listener, class... Args> void Attach(ZVBPopupButtonItem* item, Args... args)
{
    // The item is in the tree by now, so a throw from here leaves it there without a listener.
    auto* listener = new (std::nothrow) Listener(item, args...);
    if (listener == nullptr)
    {
        CommonThrow(kCommonErrNoMemory);
    }
    item->SetListener(listener);
}

} // namespace

int32_t ZVBPopupButtonItem::AddCommandItem(const char* name, int32_t id)
{
    ZVBPopupButtonItem* item = AddButtonItem(name, 0);
    Attach<ZVBCommandItemListener>(item, id, 0u);
    return item->GetCommand();
}

int32_t ZVBPopupButtonItem::AddEditItem(const char* name, int32_t id)
{
    ZVBPopupButtonItem* item = AddButtonItem(name, 0);
    Attach<ZVBEditCommandListener>(item, id);
    return item->GetCommand();
}

int32_t ZVBPopupButtonItem::AddResetItem(const char* name, int32_t id)
{
    ZVBPopupButtonItem* item = AddButtonItem(name, 0);
    Attach<ZVBResetCommandListener>(item, id);
    return item->GetCommand();
}

int32_t ZVBPopupButtonItem::AddResetAllItem(const char* name, int32_t count, const int32_t* ids)
{
    // Tested before the item is added, so a bad call leaves the menu as it was.
    if (ids == nullptr || count < 0)
    {
        CommonThrow(kCommonErrNoMemory);
    }
    ZVBPopupButtonItem* item = AddButtonItem(name, 0);
    Attach<ZVBResetAllCommandListener>(item, count, ids);
    return item->GetCommand();
}

int32_t ZVBPopupButtonItem::AddChoiceSubMenu(const char* name, int32_t id, int32_t count,
                                             const char* const* labels)
{
    if (labels == nullptr)
    {
        CommonThrow(kCommonErrNoMemory);
    }
    if (count < 0)
    {
        return 0;
    }
    ZVBPopupButtonItem* sub = AddButtonSubMenu(name);
    for (int32_t choice = 0; choice < count; ++choice)
    {
        ZVBPopupButtonItem* item = sub->AddButtonItem(labels[choice], 0);
        // The index into labels doubles as the parameter value: with three labels the items stand
        // for 0, 1 and 2.
        Attach<ZVBMultiCommandListener>(item, id, choice);
    }
    return sub->GetCommand();
}

int32_t ZVBPopupButtonItem::AddOnOffSubMenu(const char* name, int32_t id)
{
    ZVBPopupButtonItem* sub = AddButtonSubMenu(name);
    // The display listener sits on the item that opens the sub-menu and takes its label from the
    // name already set there.
    Attach<ZVBOnOffDisplayListener>(sub, id);
    Attach<ZVBOnOffParameterListener>(sub->AddButtonItem(" OFF", 0), id, 0);
    Attach<ZVBOnOffParameterListener>(sub->AddButtonItem(" ON", 0), id, 1);
    return sub->GetCommand();
}

int32_t ZVBPopupButtonItem::AddRangeSubMenu(const char* name, int32_t id, int32_t count, const float* values)
{
    if (values == nullptr)
    {
        CommonThrow(kCommonErrNoMemory);
    }
    if (count < 0)
    {
        return 0;
    }
    ZVBPopupButtonItem* sub = AddButtonSubMenu(name);
    Attach<ZVBRangeDisplayListener>(sub, id);
    for (int32_t index = 0; index < count; ++index)
    {
        Attach<ZVBRangeParameterListener>(sub->AddButtonItem("", 0), id, values[index]);
    }
    return sub->GetCommand();
}

int32_t ZVBPopupButtonItem::AddParameterSubMenu(const char* name, int32_t id, int32_t count,
                                                const float* values)
{
    // A sub-menu that was made answers its command number, counted from 1, so 0 stands for the
    // refused negative count.
    if (AddRangeSubMenu(name, id, count, values) == 0)
    {
        CommonThrow(kCommonErrChunkSearch);
    }
    // AddItem appends at the tail, so the sub-menu just made is the last child. With three values
    // it ends up with seven items: the values as 1 to 3, the "-" item 4, the entry item 5, the
    // divider 6 and the reset item 7.
    auto* sub = static_cast<ZVBPopupButtonItem*>(GetChild(GetItemCount() - 1));
    sub->AddSeparator();
    sub->AddEditItem("Enter value...", id);
    // The base version is named to get the divider with command 0; it answers null instead of
    // throwing, hence the test.
    if (sub->ZVBPopupMenuItem::AddSeparator() == nullptr)
    {
        CommonThrow(kCommonErrNoMemory);
    }
    sub->AddResetItem("Reset value", id);
    return 0;
}

void ZVBPopupButtonItem::SetListener(ZVBPopupItemListener* listener)
{
    if (listener == nullptr)
    {
        CommonThrow(kCommonErrNoMemory);
    }
    // Throwing before the assignment keeps the first listener in place, and the refused one is not
    // taken over.
    if (m_listener != nullptr)
    {
        CommonThrow(kCommonErrChunkSearch);
    }
    m_listener = listener;
    listener->SetItem(this);
}

int32_t ZVBPopupButtonItem::UpdateItems(IZVBControl* control, ZVBDrawContext* context)
{
    int32_t answer = 0;
    for (int32_t index = 0; index < GetItemCount(); ++index)
    {
        auto* child = dynamic_cast<ZVBPopupButtonItem*>(GetChild(index));
        if (child == nullptr)
        {
            continue;
        }
        // The recursion comes before the own listener, so a sub-menu's items are refreshed before
        // its title.
        answer = child->UpdateItems(control, context);
        if (answer != 0)
        {
            break;
        }
    }
    if (m_listener != nullptr)
    {
        // Runs even when a child stopped the walk, and its answer replaces the child's.
        return m_listener->UpdateItem(control, context);
    }
    return answer;
}

int32_t ZVBPopupButtonItem::ExecuteListener(IZVBControl* control, ZVBDrawContext* context)
{
    return m_listener != nullptr ? m_listener->Execute(control, context) : 0;
}

CommonResult ZVBPopupButtonItem::ShowAt(ZVBDrawContext* context, ZVBMenuPoint point, IZVBControl* control)
{
    // Runs from a mouse handler: a listener that cannot refresh its item (a missing
    // parameter) must not unwind into the host, and a half-refreshed menu is not shown.
    return ZVBGuarded(
        [&]() -> CommonResult
        {
            // Has to come before PopUp, which copies the texts and check marks. The answer is not
            // read; a throw is what keeps the menu from opening.
            UpdateItems(control, context);
            const ZVBMenuPoint offset = context != nullptr ? context->GetOffset() : ZVBMenuPoint();
            const int32_t command = PopUp(point.x + offset.x, point.y + offset.y, 1);
            if (command == 0)
            {
                return kCommonOK;
            }
            if (auto* chosen = dynamic_cast<ZVBPopupButtonItem*>(FindItemByCommand(command)))
            {
                chosen->ExecuteListener(control, context);
            }
            return kCommonOK;
        });
}

} // namespace ZVBLibrary
