/*
 * Draws menus, an entry box, an alert and a file chooser into headless windows, then checks pixel
 * colours and hit tests. A menu or alert is first laid out with a context on a small scratch
 * window, because the real window takes its size from the resulting layout. The same layout then
 * goes to the draw call and to the hit test, so the positions checked are mostly offsets from the
 * layout's rectangles. The saved pictures are not read back by the tests.
 */
#include "platform/gui/DialogDrawing.h"
#include "platform/gui/headless/HeadlessPlatform.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace platform::gui;
namespace c = platform::gui::dialog_colors;
using platform::gui::headless::HeadlessWindow;

namespace
{

// Scans the area, right and bottom edges excluded, for the largest red + green + blue total, which
// runs from 0 to 765. Alpha is masked out, and an empty area gives 0.
uint32_t Brightest(const HeadlessWindow& window, const Rect& area)
{
    uint32_t best = 0;
    for (int32_t y = area.top; y < area.bottom; ++y)
    {
        for (int32_t x = area.left; x < area.right; ++x)
        {
            const uint32_t p = window.GetPixel(x, y);
            best = std::max(best, ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF));
        }
    }
    return best;
}

// Needs an exact match of the full ARGB value, so the blended edge pixels of anti-aliased text do
// not count; an empty area gives false.
bool Holds(const HeadlessWindow& window, const Rect& area, Color color)
{
    for (int32_t y = area.top; y < area.bottom; ++y)
    {
        for (int32_t x = area.left; x < area.right; ++x)
        {
            if (window.GetPixel(x, y) == color.ToArgb())
            {
                return true;
            }
        }
    }
    return false;
}

// Puts a colour on the same unsigned scale as Brightest, so the two can be compared directly.
uint32_t Sum(Color color)
{
    return uint32_t(color.red) + color.green + color.blue;
}

} // namespace

// Checks one menu with a checked, a plain, a divider, a disabled and a sub-menu item, in that
// order; the indices into layout.items below depend on it.
TEST(DialogDrawingTest, MenuShowsHighlightCheckDividerDisabledTextAndSubMenuArrow)
{
    const MenuSpec menu{30000,
                        "",
                        {MenuItemSpec{"Hall", true}, MenuItemSpec{"Plate"},
                         MenuItemSpec{kMenuDividerText, false, false}, MenuItemSpec{"Disabled", false, false},
                         MenuItemSpec{"More", false, true, 30001}}};
    // Its size does not matter: this window only supplies a context for measuring text.
    HeadlessWindow scratch(4, 4);
    DrawContext measure(scratch.GetImage(), &scratch);
    const MenuLayout layout = LayoutMenu(measure, menu);
    ASSERT_EQ(layout.items.size(), 5u);
    EXPECT_EQ(layout.items[2].Height(), kMenuDividerHeight);

    HeadlessWindow window(layout.width, layout.height);
    DrawContext context(window.GetImage(), &window);
    // The last argument is the index of the highlighted item, here 1 for Plate.
    DrawMenu(context, menu, layout, 1);
    window.SavePng("menu.png");

    const Rect& hall = layout.items[0];
    const Rect& plate = layout.items[1];
    // Two pixels in from the corner lies on the row's background, clear of the text.
    EXPECT_EQ(window.GetPixel(plate.left + 2, plate.top + 2), c::kHighlight.ToArgb());
    EXPECT_EQ(window.GetPixel(hall.left + 2, hall.top + 2), c::kPanel.ToArgb());
    EXPECT_TRUE(Holds(window, Rect(hall.left, hall.top, hall.left + 20, hall.bottom), c::kText))
        << "check mark";
    // Plate is highlighted but not checked, so the column for the check mark must hold none of the
    // highlighted text colour.
    EXPECT_FALSE(
        Holds(window, Rect(plate.left, plate.top, plate.left + 18, plate.bottom), c::kHighlightText));
    const Rect& divider = layout.items[2];
    EXPECT_EQ(window.GetPixel(divider.left + 20, divider.top + divider.Height() / 2), c::kDivider.ToArgb());
    const Rect& disabled = layout.items[3];
    // Anti-aliasing blends the text with the panel, so no pixel may be brighter than the disabled
    // text colour itself. The next check, brighter than the bare panel, shows that something was
    // drawn at all.
    EXPECT_LE(Brightest(window, disabled), Sum(c::kDisabledText));
    EXPECT_GT(Brightest(window, disabled), Sum(c::kPanel));
    const Rect& more = layout.items[4];
    // The arrow is looked for between 16 and 6 pixels from the row's right edge.
    EXPECT_TRUE(Holds(window, Rect(more.right - 16, more.top, more.right - 6, more.bottom), c::kText))
        << "arrow";

    // Points on an enabled item give its index; a divider, a disabled item and a point outside the
    // menu give -1.
    EXPECT_EQ(MenuItemAt(menu, layout, Point(plate.left + 5, plate.top + 5)), 1);
    EXPECT_EQ(MenuItemAt(menu, layout, Point(divider.left + 5, divider.top + 2)), -1);
    EXPECT_EQ(MenuItemAt(menu, layout, Point(disabled.left + 5, disabled.top + 5)), -1);
    EXPECT_EQ(MenuItemAt(menu, layout, Point(-3, 5)), -1);
}

// The item text alone makes the divider here: "-" is given with the default flags, unlike the
// divider in the test above, which is also disabled.
TEST(DialogDrawingTest, ALoneHyphenIsDrawnAsADividerThatCannotBePicked)
{
    // The button menus' own separator is enabled and carries a command.
    const MenuSpec menu{
        30000, "", {MenuItemSpec{"10.00dB"}, MenuItemSpec{"-"}, MenuItemSpec{"Enter value..."}}};
    HeadlessWindow scratch(4, 4);
    DrawContext measure(scratch.GetImage(), &scratch);
    const MenuLayout layout = LayoutMenu(measure, menu);
    ASSERT_EQ(layout.items.size(), 3u);
    const Rect& divider = layout.items[1];
    EXPECT_EQ(divider.Height(), kMenuDividerHeight);

    HeadlessWindow window(layout.width, layout.height);
    DrawContext context(window.GetImage(), &window);
    // Asks for the highlight on index 1, the divider itself, so that the check for a missing
    // highlight below means something.
    DrawMenu(context, menu, layout, 1);
    window.SavePng("menu-hyphen.png");
    EXPECT_EQ(window.GetPixel(divider.left + 20, divider.top + divider.Height() / 2), c::kDivider.ToArgb());
    EXPECT_FALSE(Holds(window, divider, c::kHighlight)) << "a divider is never highlighted";
    EXPECT_EQ(MenuItemAt(menu, layout, Point(divider.left + 5, divider.top + 2)), -1);
}

// Draws the box twice, with the text selected and with it being typed, and compares the two
// backgrounds.
TEST(DialogDrawingTest, EntryBoxFitsItsSampleAndShowsSelectionOrCaret)
{
    const TextSize sample = MeasureEntryText("-000.0");
    EXPECT_GT(sample.width, 20);
    EXPECT_GE(sample.height, 12);
    // The box is the sample text plus 4 pixels in both directions.
    const int32_t width = sample.width + 4;
    const int32_t height = sample.height + 4;

    HeadlessWindow selected(width, height);
    DrawContext selectedContext(selected.GetImage(), &selected);
    DrawEntry(selectedContext, width, height, "0.25", true);
    selected.SavePng("entry-selected.png");
    // The corner pixel belongs to the frame, while (3, 3) is already inside the selected text's
    // background.
    EXPECT_EQ(selected.GetPixel(0, 0), c::kHighlight.ToArgb());
    EXPECT_EQ(selected.GetPixel(3, 3), c::kSelection.ToArgb());

    HeadlessWindow typed(width, height);
    DrawContext typedContext(typed.GetImage(), &typed);
    DrawEntry(typedContext, width, height, "1.5", false);
    typed.SavePng("entry-typed.png");
    // Leaves out the one-pixel border and looks for the selection colour in the interior.
    EXPECT_FALSE(Holds(typed, Rect(1, 1, width - 1, height - 1), c::kSelection));
    // The short text "1.5" ends well before the right edge, so this pixel shows the plain field.
    EXPECT_EQ(typed.GetPixel(width - 2, height / 2), c::kField.ToArgb());
}

// The message is long enough to need at least two lines, and the first button is expected to be
// the default one.
TEST(DialogDrawingTest, AlertShowsItsKindWrapsTheTextAndMarksTheDefaultButton)
{
    const std::vector<std::string> buttons{"OK", "Cancel"};
    HeadlessWindow scratch(4, 4);
    DrawContext measure(scratch.GetImage(), &scratch);
    const AlertLayout layout =
        LayoutAlert(measure,
                    "Cannot read Preset. Maybe it is not for this Plug-In? It may come from another "
                    "product or an older version of this one.",
                    buttons);
    EXPECT_GE(layout.lines.size(), 2u);
    ASSERT_EQ(layout.buttons.size(), 2u);

    HeadlessWindow window(layout.width, layout.height);
    DrawContext context(window.GetImage(), &window);
    DrawAlert(context, AlertKind::Stop, layout, buttons, -1);
    window.SavePng("alert-stop.png");
    EXPECT_EQ(window.GetPixel(layout.icon.left + 6, layout.icon.top + 16), c::kStop.ToArgb());
    // The buttons differ in their background: index 0 has the default colour, index 1 the ordinary
    // one.
    EXPECT_EQ(window.GetPixel(layout.buttons[0].left + 2, layout.buttons[0].top + 2),
              c::kDefaultButton.ToArgb());
    EXPECT_EQ(window.GetPixel(layout.buttons[1].left + 2, layout.buttons[1].top + 2), c::kButton.ToArgb());
    EXPECT_EQ(AlertButtonAt(layout, Point(layout.buttons[1].left + 3, layout.buttons[1].top + 3)), 1);
    EXPECT_EQ(AlertButtonAt(layout, Point(2, 2)), -1);
}

// Four entries with index 2 selected make it possible to compare a selected row with the
// unselected row below it.
TEST(DialogDrawingTest, ChooserListsItsEntriesWithTheSelectionAndTheNameField)
{
    ChooserState state;
    state.save = true;
    state.title = "Save Preset";
    state.folder = "/home/user/Presets";
    state.entries = {{"..", true}, {"Live", true}, {"Big Hall.zvb", false}, {"Warm.zvb", false}};
    state.selected = 2;
    state.name = "Warm.zvb";
    const ChooserLayout layout = LayoutChooser(true);
    HeadlessWindow window(layout.width, layout.height);
    DrawContext context(window.GetImage(), &window);
    DrawChooser(context, state, layout);
    window.SavePng("chooser-save.png");

    // Rows are 18 pixels high, so this point is 2 + 36 + 5 = 43 pixels below the top of the list,
    // inside row 2.
    EXPECT_EQ(ChooserEntryAt(state, layout, Point(layout.list.left + 10, layout.list.top + 2 + 2 * 18 + 5)),
              2);
    // Close to the bottom of the list, below the four rows that take up about 72 pixels, there is
    // no entry to hit.
    EXPECT_EQ(ChooserEntryAt(state, layout, Point(layout.list.left + 10, layout.list.bottom - 3)), -1);
    // Row 2 is sampled 40 pixels below the list's top and row 3 at 58, both near the left edge, to
    // stay off the text.
    EXPECT_EQ(window.GetPixel(layout.list.left + 3, layout.list.top + 1 + 2 * 18 + 3),
              c::kSelection.ToArgb());
    EXPECT_EQ(window.GetPixel(layout.list.left + 3, layout.list.top + 1 + 3 * 18 + 3), c::kField.ToArgb());
    EXPECT_EQ(window.GetPixel(layout.name.left + 1, layout.name.top + 1), c::kField.ToArgb());
    EXPECT_EQ(window.GetPixel(layout.ok.left + 2, layout.ok.top + 2), c::kDefaultButton.ToArgb());
    // A chooser for opening has no name field, which its layout reports as an empty rectangle.
    EXPECT_TRUE(LayoutChooser(false).name.IsEmpty());
}
