/*
 * Lays a popup menu over a level meter and turns the chosen entry into a new parameter value. A
 * press that passes IsPressForMenu makes mouse build the menu afresh from the current parameters,
 * the hidden flags and the two entry tables. The command number of a table entry packs the value
 * index together with the table value; ApplyCommand unpacks it, stores the normalised value and
 * notifies the listener. CommandOf and ApplyCommand must therefore change together.
 */
#include "ZVBLibrary/gui/ZVBMeterPopUpMenu.h"

#include <cstdio>

#include "ZVBLibrary/ZVBParameter.h"
#include "ZVBLibrary/gui/ZVBPopupMenu.h"
#include "ZVBLibrary/gui/ZVBVstEditor.h"

namespace ZVBLibrary
{

namespace gui = platform::gui;

namespace
{

struct MeterEntry
{
    int32_t value;
    const char* text; // null: formatted from the value
};

// clang-format off
// Fall rates in dB per second; 999 falls at once.
constexpr MeterEntry kFallRates[] = {{999, "Infinite"}, {30, nullptr}, {10, nullptr}, {5, nullptr}, {3, nullptr}, {1, nullptr}};
// Hold times in seconds; 1000 is the reset entry, 999 holds forever.
constexpr MeterEntry kHoldTimes[] = {{1000, "Reset"}, {999, "Forever"}, {10, nullptr}, {6, nullptr}, {1, nullptr}, {0, "None"}};
// clang-format on

constexpr int32_t kResetValue = 1000;
constexpr int32_t kControlBit = 64;

} // namespace

ZVBMeterPopUpMenu* ZVBMeterPopUpMenu::Create(ZVBVstEditor* editor, const gui::Rect& size, const int32_t* tags,
                                             int32_t count)
{
    if (editor == nullptr || count < 0 || (tags == nullptr && count > 0))
        return nullptr;
    auto* menu = new ZVBMeterPopUpMenu(editor, size, tags, count);
    // A refused menu is deleted here, so the caller gets either a registered menu or null.
    if (!menu->RegisterWith(editor))
    {
        delete menu;
        return nullptr;
    }
    return menu;
}

ZVBMeterPopUpMenu::ZVBMeterPopUpMenu(ZVBVstEditor* editor, const gui::Rect& size, const int32_t* tags,
                                     int32_t count)
    : ZVBMeterValues(size, tags, count)
{
    Attach(editor);
    SetTextEntryEnabled(false);
    setTransparency(true);
}

// The flag is read when the menu is next built; ApplyCommand does not look at it. An index outside
// the array is ignored, which keeps the write inside m_hidden.
void ZVBMeterPopUpMenu::SetItemHidden(int32_t index, bool hidden)
{
    if (index >= 0 && index < kMaxValues)
        m_hidden[index] = hidden;
}

bool ZVBMeterPopUpMenu::IsPressForMenu(int32_t buttons) const
{
    return !m_rightClickOnly || buttons == gui::kRButton || (buttons & kControlBit) != 0;
}

bool ZVBMeterPopUpMenu::IsMenuClick(gui::Point where, int32_t buttons) const
{
    const gui::Rect& r = getViewSize();
    if (where.x < r.left || where.x > r.right || where.y < r.top || where.y > r.bottom)
        return false;
    return IsPressForMenu(buttons);
}

gui::MouseResult ZVBMeterPopUpMenu::mouse(gui::DrawContext& context, gui::Point where, int32_t buttons)
{
    if (!IsPressForMenu(buttons))
        return gui::MouseResult::kNotHandled;
    ZVBPopupButtonItem root("");
    root.SetWindow(GetWindow());
    char name[64];
    char text[64];
    // m_hidden has kMaxValues entries, so values past the fourth get no section even if the
    // control carries more.
    for (int32_t i = 0; i < GetValueCount() && i < kMaxValues; ++i)
    {
        ZVBParameterBase* parameter = GetParameterAt(i);
        if (parameter == nullptr || m_hidden[i])
            continue;
        name[0] = '\0';
        parameter->GetName(name);
        if (i == 3)
        {
            root.ZVBPopupMenuItem::AddItem(name, kZVBMeterResetCommand, 0);
            continue;
        }
        ZVBPopupMenuItem* section = root.ZVBPopupMenuItem::AddItem(name, i + 1, 0);
        if (section == nullptr)
            continue;
        // The check mark compares in single precision, as the value is kept.
        const float current = GetValueAt(i) * 999.0f;
        for (const MeterEntry& entry : i == 1 ? kHoldTimes : kFallRates)
        {
            if (i == 0 && entry.value == 999)
                continue; // the display always falls back at some rate
            if (entry.text != nullptr)
                std::snprintf(text, sizeof(text), "%s", entry.text);
            else
                std::snprintf(text, sizeof(text), i == 1 ? "%.f sec" : "%.f dB/sec",
                              static_cast<double>(entry.value));
            const uint32_t flags = current == static_cast<float>(entry.value) ? kZVBMenuChecked : 0u;
            section->AddItem(text, CommandOf(i, entry.value), flags);
        }
        if (i == 0)
            root.ZVBPopupMenuItem::AddSeparator();
    }
    const int32_t chosen = root.PopUp(where.x, where.y, 1);
    // 0 means that nothing was chosen; the press still counts as handled.
    if (chosen != 0)
        ApplyCommand(&context, chosen);
    return gui::MouseResult::kHandled;
}

bool ZVBMeterPopUpMenu::ApplyCommand(gui::DrawContext* context, int32_t command)
{
    if (command <= 0)
        return false;
    // Undoes CommandOf: entry 6 of value 1 is 1 + 1 + 300 + 5 = 307, where 307 % 5 - 1 gives index
    // 1 and 307 / 5 - 1 gives 60 tenths. The reset command 50009 gives index 3 and 10000 tenths.
    const int32_t index = command % 5 - 1;
    const int32_t tenths = command / 5 - 1;
    // A multiple of 5 decodes to index -1 and is refused here.
    if (index < 0 || index > 3 || index >= GetValueCount() || GetParameterAt(index) == nullptr)
        return false;
    // 9990 tenths is 999, the top of the range, and becomes 1.0; 60 tenths becomes 6 / 999, about
    // 0.006.
    if (tenths <= 9990)
        SetValueAt(index, static_cast<float>(tenths / 10.0 / 999.0));
    else if (tenths == kResetValue * 10 && index == 3)
        SetValueAt(index, 1.0f);
    else
        return false;
    NotifyValueAt(context, index);
    return true;
}

} // namespace ZVBLibrary
