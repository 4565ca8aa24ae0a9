#pragma once
// How the dialog services look: the layout and drawing of pop-up menus, the entry box, the
// alert and the file chooser, into a toolkit draw context. Every window-system set draws
// its dialogs with these, and tests draw them into headless images, so both give the same
// pixels. Coordinates are relative to the dialog's own top-left corner. Editor thread only.

#include "platform/gui/DialogServices.h"
#include "platform/gui/GuiColor.h"
#include "platform/gui/GuiDrawContext.h"
#include "platform/gui/GuiGeometry.h"

#include <string>
#include <vector>

namespace platform::gui
{

// The palette of every dialog: a dark panel with light text.
namespace dialog_colors
{
inline constexpr Color kPanel{46, 47, 51};
inline constexpr Color kBorder{14, 15, 17};
inline constexpr Color kText{232, 232, 228};
inline constexpr Color kDisabledText{118, 120, 126};
inline constexpr Color kHighlight{214, 138, 46};
inline constexpr Color kHighlightText{20, 20, 22};
inline constexpr Color kDivider{84, 86, 92};
inline constexpr Color kField{250, 250, 246};
inline constexpr Color kFieldText{18, 18, 20};
inline constexpr Color kSelection{120, 170, 235};
inline constexpr Color kButton{70, 72, 78};
inline constexpr Color kDefaultButton{214, 138, 46};
inline constexpr Color kCaution{230, 180, 40};
inline constexpr Color kStop{210, 60, 50};
inline constexpr Color kNote{80, 150, 220};
} // namespace dialog_colors

// ---- Menus ----

inline constexpr int32_t kMenuItemHeight = 20;
inline constexpr int32_t kMenuDividerHeight = 9;

struct MenuLayout
{
    int32_t width = 0;
    int32_t height = 0;
    std::vector<Rect> items; // one per item, in the menu's coordinates
};

// measure only measures text (any usable context).
MenuLayout LayoutMenu(DrawContext& measure, const MenuSpec& menu);
// The item under point (menu coordinates) that can be chosen or opens a sub-menu; -1 for
// none (outside, a divider, a disabled item).
int32_t MenuItemAt(const MenuSpec& menu, const MenuLayout& layout, Point point);
// highlighted: an item index, or -1.
void DrawMenu(DrawContext& context, const MenuSpec& menu, const MenuLayout& layout, int32_t highlighted);

// ---- Entry box ----

// The entry box's text in the system font: its width and ascent + descent.
TextSize MeasureEntryText(const char* text);
// The box of size width x height with the text; selected draws the text as selected,
// else a caret follows it.
void DrawEntry(DrawContext& context, int32_t width, int32_t height, const std::string& text, bool selected);

// ---- Alert ----

struct AlertLayout
{
    int32_t width = 0;
    int32_t height = 0;
    Rect icon;
    std::vector<std::string> lines;
    Rect text;
    std::vector<Rect> buttons;
};

AlertLayout LayoutAlert(DrawContext& measure, const std::string& text,
                        const std::vector<std::string>& buttons);
// pressed: a button index drawn pressed, or -1.
void DrawAlert(DrawContext& context, AlertKind kind, const AlertLayout& layout,
               const std::vector<std::string>& buttons, int32_t pressed);
// The button under point, -1 for none.
int32_t AlertButtonAt(const AlertLayout& layout, Point point);

// ---- File chooser ----

struct ChooserEntry
{
    std::string name; // ".." for the parent folder
    bool folder = false;
};

struct ChooserState
{
    bool save = false;
    std::string title;
    std::string folder; // POSIX path shown
    std::vector<ChooserEntry> entries;
    int32_t selected = -1;
    int32_t firstVisible = 0;
    std::string name; // save: the name field
};

struct ChooserLayout
{
    int32_t width = 380;
    int32_t height = 0;
    Rect title;
    Rect folder;
    Rect list;
    Rect name; // empty for open
    Rect ok;
    Rect cancel;
    int32_t rows = 0;
};

ChooserLayout LayoutChooser(bool save);
// The entry index under point, -1 for none.
int32_t ChooserEntryAt(const ChooserState& state, const ChooserLayout& layout, Point point);
void DrawChooser(DrawContext& context, const ChooserState& state, const ChooserLayout& layout);
// The entries a chooser lists in folder: "..", then folders, then the files request lets
// through, each group sorted.
std::vector<ChooserEntry> ListChooserFolder(const std::string& folder, const FileRequest& request);

} // namespace platform::gui
