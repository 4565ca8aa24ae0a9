// Fuzz target of the preset file menu: the bytes become listed files (user or shared, a
// relative folder path with ':' between names, and a file name), which are placed as the
// file menu places them. "Load Preset" and "Save Preset" must stay the first two leaves,
// every file must get exactly one leaf, and no divider, file item or fixed item may hold
// children.

#include "ZVBLibrary/gui/ZVBPopupItemListener.h"
#include "ZVBLibrary/gui/ZVBPopupMenu.h"
#include "ZVBLibrary/presets/ZVBPresetHandling.h"
#include "platform/gui/DialogServices.h"
#include "tests/support/FuzzReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

using namespace ZVBLibrary;

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

// Marks the leaf of one entry.
class EntryListener final : public ZVBPopupItemListener
{
public:
    EntryListener(ZVBPopupMenuItem* item, size_t entry) : ZVBPopupItemListener(item, 0, 0), index(entry) {}
    size_t index;
};

std::string Text(fuzz::Reader& in, size_t maxLength)
{
    const size_t length = in.Byte() % (maxLength + 1);
    std::string text;
    for (size_t i = 0; i < length && !in.Empty(); ++i)
    {
        // Mostly the bytes that matter to the menu: separators, dashes, brackets, dots, case.
        static const char kPicks[] = {':', '-', '(', '.', ' ', 'a', 'A', 'z', '/'};
        const uint8_t b = in.Byte();
        text += b < 0x90 ? kPicks[b % sizeof kPicks] : static_cast<char>(b);
    }
    return text;
}

// Walks the tree: counts each entry's leaf, checks that dividers and listener items are leaves.
void Check(const ZVBPopupMenuItem& item, std::vector<int>& seen)
{
    for (int32_t i = 0; i < item.GetItemCount(); ++i)
    {
        const auto& child = static_cast<const ZVBPopupButtonItem&>(*item.GetChild(i));
        if (platform::gui::IsMenuDivider(child.GetName()) || child.GetListener() != nullptr)
            Require(child.GetItemCount() == 0);
        if (const auto* entry = dynamic_cast<const EntryListener*>(child.GetListener()))
            ++seen.at(entry->index);
        Check(child, seen);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Reader in{data, size};
    std::vector<ZVBPresetMenuEntry> entries;
    while (!in.Empty() && entries.size() < 200)
    {
        ZVBPresetMenuEntry entry;
        entry.kind = in.Byte() % 3;
        entry.folder = Text(in, 40);
        entry.label = ZVBMenuSafeLabel(Text(in, 20));
        Require(!platform::gui::IsMenuDivider(entry.label));
        entries.push_back(std::move(entry));
    }

    ZVBPopupButtonItem menu;
    ZVBFolderMenus folders;
    menu.AddItemWithListener(kLoadPresetText, new ZVBPopupItemListener(&menu, 0, 1));
    menu.AddItemWithListener(kSavePresetText, new ZVBPopupItemListener(&menu, 0, 2));
    try
    {
        ZVBAddPresetFileItems(&menu, folders, entries,
                              [](size_t index, ZVBPopupButtonItem* holder)
                              { return new EntryListener(holder, index); });
    }
    catch (CommonResult)
    {
        return 0; // the tree's menu IDs ran out: nothing more to check
    }

    Require(std::string(menu.GetChild(0)->GetName()) == kLoadPresetText);
    Require(std::string(menu.GetChild(1)->GetName()) == kSavePresetText);
    std::vector<int> seen(entries.size(), 0);
    Check(menu, seen);
    for (size_t i = 0; i < entries.size(); ++i)
        Require(seen[i] == (entries[i].kind == kPresetFileOutside ? 0 : 1));
    return 0;
}
