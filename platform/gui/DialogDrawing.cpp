/*
 * Computes layouts for menus, alerts and a file chooser and paints them, along with a one-line
 * entry box, through a DrawContext. No state is kept here: a layout function turns content into
 * rectangles, a draw function paints into them, and a hit-test function maps a point back to an
 * index. All three must be given the same content and layout, in coordinates whose origin is the
 * panel's top left corner. Text is measured with the font that later draws it, or the rectangles
 * would not fit. ListChooserFolder builds a sorted entry list of the kind the chooser state holds.
 */
#include "platform/gui/DialogDrawing.h"

#include <algorithm>
#include <cairo.h>
#include <filesystem>
#include <system_error>

namespace platform::gui
{

namespace c = dialog_colors;

namespace
{

// The two column widths are added to the text width in LayoutMenu and taken off again in DrawMenu,
// so the text fits between the check mark and the arrow only while both use the same values.
constexpr int32_t kMenuCheckColumn = 20;
constexpr int32_t kMenuArrowColumn = 22;
constexpr int32_t kMenuMinWidth = 90;
constexpr int32_t kAlertTextWidth = 300;
constexpr int32_t kButtonWidth = 76;
constexpr int32_t kButtonHeight = 22;
constexpr int32_t kChooserRowHeight = 18;

void Panel(DrawContext& context, const Rect& rect)
{
    // The fill comes first, because it covers the whole rectangle and would hide a frame drawn
    // before it. The line width of 1 set here stays in force for the frames and lines drawn after
    // the panel.
    context.SetFillColor(c::kPanel);
    context.FillRect(rect);
    context.SetFrameColor(c::kBorder);
    context.SetLineWidth(1);
    context.DrawRect(rect);
}

void Button(DrawContext& context, const Rect& rect, const std::string& text, bool isDefault, bool pressed)
{
    // Pressed takes precedence over default: a pressed button swaps to the light-on-dark text
    // colour as its background, and the font colour below goes back to normal text so that the
    // label stays visible.
    context.SetFillColor(pressed ? c::kHighlightText : (isDefault ? c::kDefaultButton : c::kButton));
    context.FillRect(rect);
    context.SetFrameColor(c::kBorder);
    context.DrawRect(rect);
    context.SetFontColor(isDefault && !pressed ? c::kHighlightText : c::kText);
    context.SetFont(kSystemFont);
    context.DrawString(text.c_str(), rect);
}

void CheckMark(DrawContext& context, const Rect& row, Color color)
{
    // The mark spans from 5 to 15 pixels right of the row's left edge, which keeps it inside the
    // 20-pixel check column.
    const int32_t x = row.left + 5;
    const int32_t y = row.top + row.Height() / 2;
    const Point points[] = {Point(x, y), Point(x + 3, y + 4), Point(x + 10, y - 5)};
    context.SetFrameColor(color);
    context.SetLineWidth(2);
    context.PolyLine(points, 3);
    // Callers such as DrawMenu draw divider lines without setting a width, so it is put back to 1.
    context.SetLineWidth(1);
}

void SubMenuArrow(DrawContext& context, const Rect& row, Color color)
{
    // The triangle reaches from 14 to 8 pixels before the row's right edge, inside the 22-pixel
    // arrow column.
    const int32_t x = row.right - 14;
    const int32_t y = row.top + row.Height() / 2;
    const Point points[] = {Point(x, y - 4), Point(x + 6, y), Point(x, y + 4)};
    context.SetFillColor(color);
    context.FillPolygon(points, 3);
}

} // namespace

// ---- Menus ----

MenuLayout LayoutMenu(DrawContext& measure, const MenuSpec& menu)
{
    // Works in two passes: the first stacks the rows and finds the widest text, the second gives
    // all rows the common right edge.
    MenuLayout layout;
    measure.SetFont(kSystemFont);
    int32_t width = kMenuMinWidth;
    int32_t y = 3;
    for (const MenuItemSpec& item : menu.items)
    {
        const bool divider = IsMenuDivider(item.text);
        const int32_t height = divider ? kMenuDividerHeight : kMenuItemHeight;
        // The right edge is a placeholder until the width is known. Dividers get a rectangle too,
        // so that an index into layout.items is also the index into menu.items.
        layout.items.push_back(Rect(1, y, 1, y + height));
        y += height;
        if (!divider)
        {
            // A text 100 pixels wide needs 20 + 100 + 22 = 142. The layout is then 144 wide, with
            // rows from 1 to 143, leaving one pixel for the border on each side.
            width = std::max(width,
                             kMenuCheckColumn + measure.GetStringWidth(item.text.c_str()) + kMenuArrowColumn);
        }
    }
    layout.width = width + 2;
    layout.height = y + 3;
    for (Rect& row : layout.items)
    {
        row.right = layout.width - 1;
    }
    return layout;
}

int32_t MenuItemAt(const MenuSpec& menu, const MenuLayout& layout, Point point)
{
    // Both sizes are checked, so a layout made from a different menu cannot lead to an index
    // outside either list.
    for (size_t index = 0; index < layout.items.size() && index < menu.items.size(); ++index)
    {
        const MenuItemSpec& item = menu.items[index];
        if (layout.items[index].Contains(point))
        {
            // A point on a divider or a disabled item gives -1, the same answer as a point outside
            // the rows.
            const bool usable = item.enabled && !IsMenuDivider(item.text);
            return usable ? static_cast<int32_t>(index) : -1;
        }
    }
    return -1;
}

void DrawMenu(DrawContext& context, const MenuSpec& menu, const MenuLayout& layout, int32_t highlighted)
{
    Panel(context, Rect(0, 0, layout.width, layout.height));
    context.SetFont(kSystemFont);
    for (size_t index = 0; index < layout.items.size() && index < menu.items.size(); ++index)
    {
        const MenuItemSpec& item = menu.items[index];
        const Rect& row = layout.items[index];
        if (IsMenuDivider(item.text))
        {
            context.SetFrameColor(c::kDivider);
            const int32_t y = row.top + row.Height() / 2;
            context.MoveTo(Point(row.left + 6, y));
            context.LineTo(Point(row.right - 6, y));
            continue;
        }
        // A disabled item is not lit even when its index is passed as highlighted.
        const bool lit = static_cast<int32_t>(index) == highlighted && item.enabled;
        if (lit)
        {
            context.SetFillColor(c::kHighlight);
            context.FillRect(row);
        }
        // One colour serves the text, the check mark and the arrow, so they stay legible together
        // on a lit row.
        const Color ink = !item.enabled ? c::kDisabledText : (lit ? c::kHighlightText : c::kText);
        if (item.checked)
        {
            CheckMark(context, row, ink);
        }
        if (item.subMenuId != 0)
        {
            SubMenuArrow(context, row, ink);
        }
        context.SetFontColor(ink);
        const Rect textRect(row.left + kMenuCheckColumn, row.top, row.right - kMenuArrowColumn, row.bottom);
        context.DrawString(item.text.c_str(), textRect, false, TextAlign::kLeft);
    }
}

// ---- Entry box ----

TextSize MeasureEntryText(const char* text)
{
    // Measuring needs a cairo surface but no window; nothing is drawn, so one pixel is enough.
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    TextSize size;
    {
        // The inner block ends the context's life before the surface it was made on is destroyed.
        DrawContext measure(image, nullptr);
        measure.SetFont(kSystemFont);
        size.width = measure.GetStringWidth(text);
        if (measure.GetCairo() != nullptr)
        {
            cairo_font_extents_t font;
            cairo_font_extents(measure.GetCairo(), &font);
            // Adding 0.5 before the cast rounds to the nearest pixel: 11.4 + 3.3 gives 15.2 and so
            // 15. Without a cairo context the height keeps its initial value.
            size.height = static_cast<int32_t>(font.ascent + font.descent + 0.5);
        }
    }
    cairo_surface_destroy(image);
    return size;
}

// Shows either a selection behind the text or a caret after it, depending on selected. With
// selected set and an empty text, neither appears.
void DrawEntry(DrawContext& context, int32_t width, int32_t height, const std::string& text, bool selected)
{
    const Rect box(0, 0, width, height);
    context.SetFillColor(c::kField);
    context.FillRect(box);
    context.SetFrameColor(c::kHighlight);
    context.DrawRect(box);
    context.SetFont(kSystemFont);
    const int32_t textWidth = context.GetStringWidth(text.c_str());
    const Rect textRect(2, 1, width - 1, height - 1);
    if (selected && !text.empty())
    {
        // Painted before the text, which would otherwise be covered. The right edge is limited to
        // width - 2 so that a long text does not run the selection over the frame.
        context.SetFillColor(c::kSelection);
        context.FillRect(Rect(2, 2, std::min(width - 2, 2 + textWidth), height - 2));
    }
    context.SetFontColor(c::kFieldText);
    context.DrawString(text.c_str(), textRect, false, TextAlign::kLeft);
    if (!selected)
    {
        // The caret stands just after the text but stays inside the box: at width 100 and a text
        // 150 wide it is drawn at x = 97.
        const int32_t x = std::min(width - 3, 2 + textWidth);
        context.SetFrameColor(c::kFieldText);
        context.MoveTo(Point(x, 2));
        context.LineTo(Point(x, height - 3));
    }
}

// ---- Alert ----

AlertLayout LayoutAlert(DrawContext& measure, const std::string& text,
                        const std::vector<std::string>& buttons)
{
    // Wraps the text first, because the number of lines decides the text height, and with it where
    // the buttons go and how tall the alert is.
    AlertLayout layout;
    measure.SetFont(kSystemFont);
    // Words wrapped to the text width; a word wider than that stands on its own line.
    std::string line;
    size_t at = 0;
    // With <= an empty text still passes through once, and a text that ends in a separator yields
    // one last empty word.
    while (at <= text.size())
    {
        size_t end = text.find_first_of(" \n", at);
        if (end == std::string::npos)
        {
            end = text.size();
        }
        const std::string word = text.substr(at, end - at);
        const std::string candidate = line.empty() ? word : line + " " + word;
        // If the line measures 250 and adding the next word makes it 320, the line is stored and
        // the word starts a new one. The test for an empty line stops a single word that is too
        // wide from storing a blank line before itself.
        if (!line.empty() && measure.GetStringWidth(candidate.c_str()) > kAlertTextWidth)
        {
            layout.lines.push_back(line);
            line = word;
        }
        else
        {
            line = candidate;
        }
        // A newline ends the line even when it is empty, so "A\n\nB" gives "A", an empty line and
        // "B".
        if (end < text.size() && text[end] == '\n')
        {
            layout.lines.push_back(line);
            line.clear();
        }
        at = end + 1;
    }
    // A text that ends in a newline gets no extra line, while an empty text gets one empty line,
    // so layout.lines holds at least one.
    if (!line.empty() || layout.lines.empty())
    {
        layout.lines.push_back(line);
    }
    // DrawAlert works out the same height again to place the lines; the two formulas must change
    // together.
    const int32_t lineHeight = FontPixelSize(kSystemFont) + 5;
    layout.icon = Rect::FromSize(16, 16, 32, 32);
    layout.text =
        Rect::FromSize(64, 16, kAlertTextWidth, lineHeight * static_cast<int32_t>(layout.lines.size()));
    layout.width = 64 + kAlertTextWidth + 16;
    // The icon ends at 48, so a short text leaves the buttons at 64 and a taller one pushes them
    // down.
    const int32_t buttonsTop = std::max(layout.icon.bottom, layout.text.bottom) + 16;
    // Buttons are placed from right to left. The width is 64 + 300 + 16 = 380, so button 0 covers
    // 288 to 364 and button 1 covers 202 to 278. Nothing limits the count, so the caller must pass
    // few enough to fit.
    int32_t right = layout.width - 16;
    for (size_t index = 0; index < buttons.size(); ++index)
    {
        layout.buttons.push_back(Rect(right - kButtonWidth, buttonsTop, right, buttonsTop + kButtonHeight));
        right -= kButtonWidth + 10;
    }
    layout.height = buttonsTop + kButtonHeight + 14;
    return layout;
}

void DrawAlert(DrawContext& context, AlertKind kind, const AlertLayout& layout,
               const std::vector<std::string>& buttons, int32_t pressed)
{
    Panel(context, Rect(0, 0, layout.width, layout.height));
    // Kinds other than Stop and Caution get the note colour.
    const Color iconColor =
        kind == AlertKind::Stop ? c::kStop : (kind == AlertKind::Caution ? c::kCaution : c::kNote);
    context.SetFillColor(iconColor);
    context.FillEllipse(layout.icon);
    context.SetFontColor(c::kHighlightText);
    context.SetFont(kNormalFontVeryBig, 0, kBoldFace);
    context.DrawString(kind == AlertKind::Note ? "i" : "!", layout.icon);

    // The icon's letter used a large bold font and another colour, so both are set again before
    // the message is drawn.
    context.SetFont(kSystemFont);
    context.SetFontColor(c::kText);
    const int32_t lineHeight = FontPixelSize(kSystemFont) + 5;
    for (size_t index = 0; index < layout.lines.size(); ++index)
    {
        const int32_t top = layout.text.top + lineHeight * static_cast<int32_t>(index);
        context.DrawString(layout.lines[index].c_str(),
                           Rect(layout.text.left, top, layout.text.right, top + lineHeight), false,
                           TextAlign::kLeft);
    }
    for (size_t index = 0; index < layout.buttons.size() && index < buttons.size(); ++index)
    {
        // Index 0, the rightmost button, is drawn as the default one. A pressed value that matches
        // no index, such as -1, shows all buttons as released.
        Button(context, layout.buttons[index], buttons[index], index == 0,
               static_cast<int32_t>(index) == pressed);
    }
}

int32_t AlertButtonAt(const AlertLayout& layout, Point point)
{
    for (size_t index = 0; index < layout.buttons.size(); ++index)
    {
        // The index matches the order of the button texts given to LayoutAlert, not the order from
        // left to right on screen.
        if (layout.buttons[index].Contains(point))
        {
            return static_cast<int32_t>(index);
        }
    }
    return -1;
}

// ---- File chooser ----

ChooserLayout LayoutChooser(bool save)
{
    // The width comes from the value that ChooserLayout starts with; only the height is worked out
    // here.
    ChooserLayout layout;
    layout.title = Rect(12, 8, layout.width - 12, 28);
    layout.folder = Rect(12, 28, layout.width - 12, 46);
    layout.rows = 12;
    // Twelve rows of 18 pixels and a border pixel above and below give 218, so the list covers 50
    // to 268 and y starts at 278.
    layout.list = Rect(12, 50, layout.width - 12, 50 + layout.rows * kChooserRowHeight + 2);
    int32_t y = layout.list.bottom + 10;
    if (save)
    {
        // The name field moves the buttons down by 30 pixels, so the total height is 342 with it
        // and 312 without. DrawChooser goes by state.save, which must agree with the flag given
        // here.
        layout.name = Rect(12, y, layout.width - 12, y + 20);
        y = layout.name.bottom + 10;
    }
    layout.ok = Rect(layout.width - 12 - kButtonWidth, y, layout.width - 12, y + kButtonHeight);
    layout.cancel = Rect(layout.ok.left - 10 - kButtonWidth, y, layout.ok.left - 10, y + kButtonHeight);
    layout.height = y + kButtonHeight + 12;
    return layout;
}

int32_t ChooserEntryAt(const ChooserState& state, const ChooserLayout& layout, Point point)
{
    if (!layout.list.Contains(point))
    {
        return -1;
    }
    // The 1 taken off is the top border. A point 40 pixels below the list's top gives 39 / 18 =
    // row 2, and one on the border itself gives -1 / 18, which truncates to row 0.
    const int32_t row = (point.y - layout.list.top - 1) / kChooserRowHeight;
    const int32_t index = state.firstVisible + row;
    // The bottom border pixel would give 216 / 18 = 12, one past the last row, so the row is
    // tested as well as the index. Blank rows below the last entry give -1.
    return row < layout.rows && index < static_cast<int32_t>(state.entries.size()) ? index : -1;
}

void DrawChooser(DrawContext& context, const ChooserState& state, const ChooserLayout& layout)
{
    Panel(context, Rect(0, 0, layout.width, layout.height));
    context.SetFont(kSystemFont, 0, kBoldFace);
    context.SetFontColor(c::kText);
    context.DrawString(state.title.c_str(), layout.title, false, TextAlign::kLeft);
    context.SetFont(kNormalFontSmall);
    context.SetFontColor(c::kDisabledText);
    context.DrawString(state.folder.c_str(), layout.folder, false, TextAlign::kLeft);

    context.SetFillColor(c::kField);
    context.FillRect(layout.list);
    context.SetFrameColor(c::kBorder);
    context.DrawRect(layout.list);
    context.SetFont(kSystemFont);
    for (int32_t row = 0; row < layout.rows; ++row)
    {
        // Only the upper end is tested below, so firstVisible must be 0 or more.
        const int32_t index = state.firstVisible + row;
        if (index >= static_cast<int32_t>(state.entries.size()))
        {
            break;
        }
        // Uses the same border pixel and row height as ChooserEntryAt, so that a click lands on
        // the row that is seen.
        const Rect rowRect(layout.list.left + 1, layout.list.top + 1 + row * kChooserRowHeight,
                           layout.list.right - 1, layout.list.top + 1 + (row + 1) * kChooserRowHeight);
        if (index == state.selected)
        {
            context.SetFillColor(c::kSelection);
            context.FillRect(rowRect);
        }
        const ChooserEntry& entry = state.entries[static_cast<size_t>(index)];
        // Folders are marked with a trailing slash for display only; the stored name stays without
        // it, and ".." is shown as it is.
        const std::string text = entry.folder && entry.name != ".." ? entry.name + "/" : entry.name;
        context.SetFontColor(c::kFieldText);
        context.DrawString(text.c_str(),
                           Rect(rowRect.left + 6, rowRect.top, rowRect.right - 4, rowRect.bottom), false,
                           TextAlign::kLeft);
    }
    if (state.save)
    {
        context.SetFillColor(c::kField);
        context.FillRect(layout.name);
        context.SetFrameColor(c::kHighlight);
        context.DrawRect(layout.name);
        context.SetFontColor(c::kFieldText);
        context.DrawString(
            state.name.c_str(),
            Rect(layout.name.left + 4, layout.name.top, layout.name.right - 2, layout.name.bottom), false,
            TextAlign::kLeft);
    }
    Button(context, layout.ok, "OK", true, false);
    Button(context, layout.cancel, "Cancel", false, false);
}

std::vector<ChooserEntry> ListChooserFolder(const std::string& folder, const FileRequest& request)
{
    std::vector<ChooserEntry> folders;
    std::vector<ChooserEntry> files;
    std::error_code error;
    // If the folder cannot be opened, the error overload gives an end iterator and the loop does
    // not run, so the list holds at most "..".
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    {
        const std::string name = entry.path().filename().string();
        // This test follows symbolic links, so a link to a folder is listed as a folder.
        if (entry.is_directory(error))
        {
            folders.push_back(ChooserEntry{name, true});
        }
        else if (entry.is_regular_file(error) &&
                 (!request.showFile || request.showFile(entry.path().string())))
        {
            // The filter applies to files only and receives the full path. Without a filter, all
            // regular files are listed.
            files.push_back(ChooserEntry{name, false});
        }
    }
    // Names are compared byte by byte, so "Zoo" comes before "apple".
    const auto byName = [](const ChooserEntry& a, const ChooserEntry& b) { return a.name < b.name; };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    std::vector<ChooserEntry> entries;
    // The parent entry goes in after sorting so that it stays on top, followed by folders and then
    // files. The root is recognized only when written as "/".
    if (folder != "/")
    {
        entries.push_back(ChooserEntry{"..", true});
    }
    entries.insert(entries.end(), folders.begin(), folders.end());
    entries.insert(entries.end(), files.begin(), files.end());
    return entries;
}

} // namespace platform::gui
