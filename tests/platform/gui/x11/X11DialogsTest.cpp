// gtest and our headers come before Xlib's, whose macros (None, Bool, Status) clash with them.
#include "platform/gui/x11/X11Dialogs.h"

#include "ZVBLibrary/gui/ZVBEditDialog.h"
#include "platform/gui/DialogDrawing.h"
#include "tests/platform/gui/GuiTestSupport.h"
#include "tests/platform/gui/x11/X11TestSupport.h"
#include "tests/support/TempFolder.h"
#include "tools/vst-host/VstEditorX11.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <cairo.h>

using namespace platform::gui;
namespace c = platform::gui::dialog_colors;

namespace
{

void Pause(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// A window found on the screen and its place there. An id of 0 means that none was found.
struct Shown
{
    ::Window id = 0;
    Rect rect;
};

// The user's side: a second connection on its own thread that waits for our windows and
// moves, clicks and types through XTest.
class User
{
public:
    explicit User(Display* display) : m_display(display) {}

    // The mapped top-level windows with override-redirect set (wanted) or not, newest last.
    std::vector<Shown> Windows(bool overrideRedirect, const char* name = nullptr)
    {
        std::vector<Shown> found;
        ::Window root = 0;
        ::Window parent = 0;
        ::Window* children = nullptr;
        unsigned count = 0;
        // The server lists children from the bottom of the stack to the top, and a new window is
        // created on top. That is why the last match can be taken as the newest.
        if (XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count) == 0)
        {
            return found;
        }
        for (unsigned i = 0; i < count; ++i)
        {
            XWindowAttributes attributes;
            // Override-redirect tells the two kinds of window apart: the editor, menus and entry
            // boxes set it, while the file chooser and the alert do not.
            if (XGetWindowAttributes(m_display, children[i], &attributes) == 0 ||
                attributes.map_state != IsViewable || (attributes.override_redirect != 0) != overrideRedirect)
            {
                continue;
            }
            char* title = nullptr;
            const bool named = XFetchName(m_display, children[i], &title) != 0 && title != nullptr;
            // The title is compared before it is freed. A window without a title matches only when
            // no name was asked for.
            const bool matches = name == nullptr || (named && std::string(title) == name);
            if (title != nullptr)
            {
                XFree(title);
            }
            if (matches)
            {
                found.push_back(Shown{children[i], Rect::FromSize(attributes.x, attributes.y,
                                                                  attributes.width, attributes.height)});
            }
        }
        XFree(children);
        return found;
    }

    // Waits until count such windows are shown; the newest, or an empty one after 3 s.
    Shown WaitFor(bool overrideRedirect, size_t count, const char* name = nullptr)
    {
        for (int i = 0; i < 150; ++i)
        {
            const std::vector<Shown> shown = Windows(overrideRedirect, name);
            // The count includes windows already open, so the caller states the total. With the
            // editor's window up, 2 waits for a menu and 3 for its submenu.
            if (shown.size() >= count)
            {
                Pause(60); // let the first paint arrive
                return shown.back();
            }
            Pause(20);
        }
        // An ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // and the script goes on with an empty window.
        ADD_FAILURE() << "no window appeared";
        return Shown{};
    }

    void Move(Point p)
    {
        // The point is in screen coordinates, and -1 stands for the screen the pointer is on. The
        // flush is needed because Xlib buffers requests and a sleeping thread would not send them.
        XTestFakeMotionEvent(m_display, -1, p.x, p.y, CurrentTime);
        XFlush(m_display);
        Pause(40);
    }
    void Click(Point p)
    {
        // A faked button event carries no position; it happens wherever the pointer is, so the
        // move has to come first.
        Move(p);
        XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
        XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
        XFlush(m_display);
        Pause(40);
    }
    void Key(KeySym symbol)
    {
        // A symbol missing from the keymap gives keycode 0, so such keys need BindSpareKeys first.
        // No modifier is held, so the symbol must be one its key gives unshifted.
        const KeyCode code = XKeysymToKeycode(m_display, symbol);
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, False, CurrentTime);
        XFlush(m_display);
        Pause(20);
    }
    // 0x00RRGGBB of a window pixel.
    uint32_t Pixel(::Window window, Point p)
    {
        // The point counts from the window's own corner, unlike the screen points that Move and
        // Click take.
        XImage* image = XGetImage(m_display, window, p.x, p.y, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr)
        {
            // Has its top byte set, which no masked pixel can have, so a failed grab never equals
            // an expected colour.
            return 0xFFFFFFFFu;
        }
        const uint32_t pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFFu;
        XDestroyImage(image);
        return pixel;
    }
    // Looks for at least one pixel of exactly this colour; blended edges of text do not count. The
    // area is fetched once and then searched locally. A failed grab counts as not found.
    bool Holds(::Window window, const Rect& area, Color color)
    {
        XImage* image = XGetImage(m_display, window, area.left, area.top, static_cast<unsigned>(area.Width()),
                                  static_cast<unsigned>(area.Height()), AllPlanes, ZPixmap);
        bool found = false;
        for (int32_t y = 0; image != nullptr && y < area.Height() && !found; ++y)
        {
            for (int32_t x = 0; x < area.Width() && !found; ++x)
            {
                found = (static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu) ==
                        (color.ToArgb() & 0xFFFFFFu);
            }
        }
        if (image != nullptr)
        {
            XDestroyImage(image);
        }
        return found;
    }

private:
    Display* m_display;
};

// A connection; an X server that regenerates after its last client left refuses new ones
// for a moment, so opening is tried for up to a second.
Display* OpenDisplay()
{
    for (int attempt = 0; attempt < 50; ++attempt)
    {
        if (Display* display = XOpenDisplay(nullptr))
        {
            return display;
        }
        Pause(20);
    }
    return nullptr;
}

// Gives each side its own connection: the dialogs run on m_display in the test's thread, the
// scripted user on m_userDisplay in another. Neither connection is used by two threads at once:
// the test's thread touches m_userDisplay only before a script starts, after it is joined, or in a
// test without a script.
class X11DialogsTest : public ::testing::Test
{
protected:
    // One connection stays open for the whole suite, so the server never regenerates
    // between two tests.
    static void SetUpTestSuite() { s_keeper = OpenDisplay(); }
    static void TearDownTestSuite()
    {
        if (s_keeper != nullptr)
        {
            XCloseDisplay(s_keeper);
            s_keeper = nullptr;
        }
    }

    void SetUp() override
    {
        m_display = OpenDisplay();
        // A fatal failure here skips the test body, but TearDown still runs, which is why it
        // checks both connections for null.
        ASSERT_NE(m_display, nullptr) << "these tests need an X display: run them under xvfb-run";
        m_userDisplay = OpenDisplay();
        ASSERT_NE(m_userDisplay, nullptr);
        int event = 0;
        int error = 0;
        int major = 0;
        int minor = 0;
        ASSERT_TRUE(XTestQueryExtension(m_userDisplay, &event, &error, &major, &minor))
            << "the server lacks XTest";
        // The editor's window: a top-level window at (50, 60) of the screen.
        XSetWindowAttributes attributes{};
        // Keeps a window manager from moving or framing the window, so the screen positions the
        // tests compute from (50, 60) hold. It also makes this window the first one that
        // WaitFor(true, ...) counts.
        attributes.override_redirect = True;
        attributes.background_pixel = BlackPixel(m_display, DefaultScreen(m_display));
        m_editor = XCreateWindow(m_display, DefaultRootWindow(m_display), 50, 60, 400, 300, 0, CopyFromParent,
                                 InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
        XMapWindow(m_display, m_editor);
        // The user's connection may ask about this window at once, so the server must have handled
        // its creation and mapping before SetUp returns.
        XSync(m_display, False);
        m_services = std::make_unique<x11::X11DialogServices>(m_display);
        m_scope = std::make_unique<ScopedDialogServices>(*m_services);
    }
    void TearDown() override
    {
        if (m_thread.joinable())
        {
            // Must come before everything below: the script may still be using m_userDisplay, and
            // destroying a joinable thread would end the program.
            m_thread.join();
        }
        // The keymap belongs to the server, which the keeper connection stops from resetting
        // between tests. Bindings left in place would use up the spare keycodes of later tests.
        for (const KeyCode code : m_boundCodes)
        {
            KeySym none = NoSymbol;
            XChangeKeyboardMapping(m_userDisplay, code, 1, &none, 1);
        }
        if (!m_boundCodes.empty())
        {
            XSync(m_userDisplay, False);
        }
        // The scope refers to the services and the services use m_display, so they go in this
        // order, and both before the connection closes.
        m_scope.reset();
        m_services.reset();
        if (m_display != nullptr)
        {
            XDestroyWindow(m_display, m_editor);
            XCloseDisplay(m_display);
        }
        if (m_userDisplay != nullptr)
        {
            XCloseDisplay(m_userDisplay);
        }
    }

    // Binds keysyms the server's keymap lacks to keycodes without symbols, before a dialog
    // reads its first key (a connection loads the keymap then); they are unbound at the end.
    void BindSpareKeys(std::initializer_list<KeySym> symbols)
    {
        int low = 0;
        int high = 0;
        XDisplayKeycodes(m_userDisplay, &low, &high);
        int perCode = 0;
        // The map holds perCode symbols for each keycode, starting at low. With low 8 and 7
        // symbols per code, the row of code 10 starts at map + 14.
        KeySym* map = XGetKeyboardMapping(m_userDisplay, static_cast<KeyCode>(low), high - low + 1, &perCode);
        ASSERT_NE(map, nullptr);
        auto symbol = symbols.begin();
        for (int code = low; code <= high && symbol != symbols.end(); ++code)
        {
            const KeySym* row = map + (code - low) * perCode;
            // Only a keycode with no symbol in its whole row is taken, so no working key is lost.
            // The code moves on after each binding, so none is used twice.
            if (std::all_of(row, row + perCode, [](KeySym s) { return s == NoSymbol; }))
            {
                KeySym bound = *symbol++;
                XChangeKeyboardMapping(m_userDisplay, code, 1, &bound, 1);
                m_boundCodes.push_back(static_cast<KeyCode>(code));
            }
        }
        XFree(map);
        // The bindings are sent on the user's connection but read by the dialog's. Without the
        // sync the dialog could load the old keymap.
        XSync(m_userDisplay, False);
        ASSERT_EQ(symbol, symbols.end()) << "too few spare keycodes";
    }

    // Runs what the user does on its own thread while the test asks its question.
    void AsUser(std::function<void(User&)> script)
    {
        // The script is copied into the thread because AsUser returns while it is still running. A
        // previous thread must be joined first: assigning to a joinable std::thread ends the
        // program.
        m_thread = std::thread(
            [this, script]
            {
                User user(m_userDisplay);
                script(user);
            });
    }

    static inline Display* s_keeper = nullptr;
    Display* m_display = nullptr;
    Display* m_userDisplay = nullptr;
    ::Window m_editor = 0;
    std::unique_ptr<x11::X11DialogServices> m_services;
    std::unique_ptr<ScopedDialogServices> m_scope;
    std::thread m_thread;
    std::vector<KeyCode> m_boundCodes;
};

// The image as a TrueColor visual shows it: each channel cut to the visual's bits (as cairo
// writes it) and widened again (as the grab reads it).
void CutToVisual(cairo_surface_t* image, const Visual& visual)
{
    // Counts the bits set in a channel mask: 0xF800, a five-bit red, gives 5.
    const auto bits = [](unsigned long mask)
    {
        int count = 0;
        for (; mask != 0; mask >>= 1)
            count += static_cast<int>(mask & 1u);
        return count;
    };
    const int widths[3] = {bits(visual.red_mask), bits(visual.green_mask), bits(visual.blue_mask)};
    // Cairo must finish pending drawing before the pixels are edited directly, and must be told
    // afterwards that they changed; hence the flush here and the mark_dirty at the end.
    cairo_surface_flush(image);
    unsigned char* data = cairo_image_surface_get_data(image);
    for (int y = 0; y < cairo_image_surface_get_height(image); ++y)
    {
        for (int x = 0; x < cairo_image_surface_get_width(image); ++x)
        {
            unsigned char* at = data + y * cairo_image_surface_get_stride(image) + 4 * x;
            uint32_t pixel = 0;
            std::memcpy(&pixel, at, 4);
            uint32_t shown = pixel & 0xFF000000u;
            for (int c = 0; c < 3; ++c)
            {
                // Worked for five bits: top is 31, a channel of 200 is cut to 200 >> 3 = 25 and
                // widened to (25 * 255 + 15) / 31 = 206. With eight bits top is 255 and the value
                // comes back unchanged. A channel must have from one to eight bits.
                const uint32_t top = (1u << widths[c]) - 1;
                const uint32_t cut = ((pixel >> (16 - 8 * c)) & 0xFFu) >> (8 - widths[c]);
                shown |= ((cut * 255u + top / 2) / top) << (16 - 8 * c);
            }
            std::memcpy(at, &shown, 4);
        }
    }
    cairo_surface_mark_dirty(image);
}

// Computes the layout the way the dialog should have it, so that a script knows where the rows
// are. One pixel is enough, as the context only measures. The inner block ends the context before
// its surface is destroyed.
MenuLayout Layout(const MenuSpec& menu)
{
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    MenuLayout layout;
    {
        DrawContext measure(image, nullptr);
        layout = LayoutMenu(measure, menu);
    }
    cairo_surface_destroy(image);
    return layout;
}

// Turns a row, given in menu coordinates, into a screen point. It is centred only in height;
// across, it lies 30 pixels from the row's left edge.
Point Centre(const Rect& window, const Rect& row)
{
    return Point(window.left + row.left + 30, window.top + row.top + row.Height() / 2);
}

// "More" opens the second menu through its id, 30001. "Hall" carries a check mark and "Plate" does
// not, which the check mark test compares.
const std::vector<MenuSpec> kMenus = {
    MenuSpec{30000,
             "",
             {MenuItemSpec{"Hall", true}, MenuItemSpec{"More", false, true, 30001}, MenuItemSpec{"Plate"}}},
    MenuSpec{30001, "More", {MenuItemSpec{"Live 1"}, MenuItemSpec{"Live 2"}}}};

} // namespace

TEST_F(X11DialogsTest, PointerPicksAnEntryOfACascadedMenu)
{
    const MenuLayout top = Layout(kMenus[0]);
    const MenuLayout sub = Layout(kMenus[1]);
    AsUser(
        [&](User& user)
        {
            const Shown menu = user.WaitFor(true, 2); // the editor's window and the menu
            // The editor's corner (50, 60) plus the (20, 30) passed to Present.
            EXPECT_EQ(menu.rect.TopLeft(), Point(70, 90));
            user.Move(Centre(menu.rect, top.items[1]));
            const Shown cascade = user.WaitFor(true, 3);
            EXPECT_EQ(cascade.rect.left, menu.rect.right - 2);
            // Goes across along the parent's row before going down. A straight line to the target
            // could pass over another row of the parent menu, which might change the open submenu.
            user.Move(Point(cascade.rect.left + 30, Centre(menu.rect, top.items[1]).y));
            user.Click(Centre(cascade.rect, sub.items[1]));
        });
    // Blocks in this thread until the script's click ends the menu. Entries are numbered from 1 in
    // the result: items[1], "Live 2", is entry 2 of menu 30001. This leaves 0 for a menu closed
    // without a choice.
    EXPECT_EQ(GetDialogServices().Menus().Present(m_editor, 20, 30, true, kMenus),
              MakeMenuSelection(30001, 2));
}

// The menu's pixels equal the headless drawing at the precision of the display's visual.
// The test command also runs this on a 16-bit display.
TEST_F(X11DialogsTest, AMenuShowsTheHeadlessPixelsOnADisplayOfAnyDepth)
{
    const MenuLayout layout = Layout(kMenus[0]);
    AsUser(
        [&](User& user)
        {
            const Shown menu = user.WaitFor(true, 2);
            XWindowAttributes attributes{};
            ASSERT_NE(XGetWindowAttributes(m_userDisplay, menu.id, &attributes), 0);
            // CutToVisual reads the channel widths from the visual's masks, which describe the
            // pixel directly only on a TrueColor visual.
            ASSERT_EQ(attributes.visual->c_class, TrueColor);
            cairo_surface_t* expected =
                cairo_image_surface_create(CAIRO_FORMAT_ARGB32, layout.width, layout.height);
            {
                // The block ends the context, and with it the drawing, before CutToVisual edits
                // the surface's pixels.
                DrawContext context(expected, nullptr);
                DrawMenu(context, kMenus[0], layout, -1);
            }
            CutToVisual(expected, *attributes.visual);
            cairo_surface_t* grabbed = zvb::vsthost::GrabX11Window(m_userDisplay, menu.id);
            EXPECT_TRUE(
                x11test::SameImage(grabbed, expected, "menu-depth-" + std::to_string(attributes.depth)));
            cairo_surface_destroy(expected);
            if (grabbed != nullptr)
                cairo_surface_destroy(grabbed);
            user.Key(XK_Escape);
        });
    EXPECT_EQ(GetDialogServices().Menus().Present(m_editor, 20, 30, true, kMenus), 0);
}

TEST_F(X11DialogsTest, AnOpenMenuShowsItsCheckMarkAndEscapeClosesIt)
{
    const MenuLayout top = Layout(kMenus[0]);
    AsUser(
        [&](User& user)
        {
            const Shown menu = user.WaitFor(true, 2);
            // The mark is looked for in the first 20 pixels of a row, left of the label. The
            // unchecked row is tested the same way to show that the text colour there comes from
            // the mark and not from the label.
            const Rect& hall = top.items[0];
            const Rect& plate = top.items[2];
            EXPECT_TRUE(
                user.Holds(menu.id, Rect(hall.left, hall.top, hall.left + 20, hall.bottom), c::kText));
            EXPECT_FALSE(
                user.Holds(menu.id, Rect(plate.left, plate.top, plate.left + 20, plate.bottom), c::kText));
            EXPECT_EQ(user.Pixel(menu.id, Point(hall.left + 2, hall.top + 2)),
                      c::kPanel.ToArgb() & 0xFFFFFFu);
            user.Key(XK_Escape);
        });
    EXPECT_EQ(GetDialogServices().Menus().Present(m_editor, 20, 30, true, kMenus), 0u);
}

TEST_F(X11DialogsTest, TypedCommaEntersAPointAndReturnAccepts)
{
    // The first key replaces the "0.25" the box opens with: typing 1, comma, 5 gives "1.5", not
    // "0.251.5".
    AsUser(
        [&](User& user)
        {
            user.WaitFor(true, 2);
            for (KeySym key : {XK_1, XK_comma, XK_5, XK_Return})
            {
                user.Key(key);
            }
        });
    ZVBLibrary::ZVBEditDialog dialog(1);
    dialog.SetParentWindow(m_editor);
    dialog.SetText("0.25");
    EXPECT_EQ(dialog.RunAt(100, 50, 1.0f, "-000.0"), ZVBLibrary::kZVBEditAccepted);
    EXPECT_STREQ(dialog.GetText(), "1.5");
}

// Keys outside Latin-1: a named keysym of the Cyrillic set, the euro sign, and a Unicode
// keysym (U+20B9), as keyboard layouts give them.
constexpr int kCyrillicZhe = XK_Cyrillic_zhe;
// X forms such keysyms as 0x01000000 plus the code point, here 0x20B9.
constexpr int kRupee = 0x010020b9;

TEST_F(X11DialogsTest, KeysBeyondLatin1TypeUtf8AndBackspaceRemovesAWholeCharacter)
{
    BindSpareKeys({kCyrillicZhe, XK_EuroSign, kRupee});
    // The literal is split because a hex escape takes every hex digit that follows: "\xaca" would
    // be read as one escape, 'a' included.
    const std::string typed = "\xd0\xb6\xe2\x82\xac"
                              "a"; // жa€ without its last key
    AsUser(
        [&](User& user)
        {
            const Shown box = user.WaitFor(true, 2);
            for (KeySym key : {kCyrillicZhe, XK_EuroSign, kRupee, XK_BackSpace, XK_a})
            {
                user.Key(key);
            }
            // The box draws the UTF-8 text as the toolkit draws it headless, once it has read
            // the keys.
            cairo_surface_t* expected =
                cairo_image_surface_create(CAIRO_FORMAT_ARGB32, box.rect.Width(), box.rect.Height());
            {
                DrawContext context(expected, nullptr);
                DrawEntry(context, box.rect.Width(), box.rect.Height(), typed, false);
            }
            ::testing::AssertionResult shown = ::testing::AssertionFailure();
            // The dialog reads the keys in the other thread at its own pace, so early comparisons
            // may fail. The picture gets up to 100 tries, 20 ms or more apart, and only the last
            // result counts.
            for (int attempt = 0; attempt < 100 && !shown; ++attempt)
            {
                Pause(20);
                shown = x11test::Shows(m_userDisplay, box.id, expected, "entry-box-utf8");
            }
            EXPECT_TRUE(shown);
            cairo_surface_destroy(expected);
            // Sent only after the comparison, since it closes the box whose pixels are being read.
            user.Key(XK_Return);
        });
    ZVBLibrary::ZVBEditDialog dialog(1);
    dialog.SetParentWindow(m_editor);
    dialog.SetText("0.25");
    EXPECT_EQ(dialog.RunAt(100, 50, 1.0f, "-000000000.0"), ZVBLibrary::kZVBEditAccepted);
    EXPECT_EQ(std::string(dialog.GetText()), typed);
}

TEST_F(X11DialogsTest, AClickOutsideTheEntryBoxCancelsAndKeepsTheText)
{
    AsUser(
        [&](User& user)
        {
            const Shown box = user.WaitFor(true, 2);
            // The box is centred on the x given to RunAt: the editor's left edge at 50 plus 100
            // gives 150.
            EXPECT_EQ(box.rect.left + box.rect.Width() / 2, 50 + 100);
            // Changes the text inside the box first, so that finding "0.25" afterwards proves the
            // edit was dropped.
            user.Key(XK_9);
            user.Click(Point(box.rect.right + 40, box.rect.bottom + 40));
        });
    ZVBLibrary::ZVBEditDialog dialog(1);
    dialog.SetParentWindow(m_editor);
    dialog.SetText("0.25");
    EXPECT_EQ(dialog.RunAt(100, 50, 1.0f, "-000.0"), ZVBLibrary::kZVBEditCancelled);
    EXPECT_STREQ(dialog.GetText(), "0.25");
}

TEST_F(X11DialogsTest, SaveTakesTheTypedName)
{
    BindSpareKeys({kCyrillicZhe, XK_EuroSign});
    const struct
    {
        std::vector<KeySym> keys;
        std::string name;
    } cases[] = {
        {{XK_w, XK_a, XK_r, XK_m, XK_BackSpace, XK_m, XK_Return}, "warm"},
        // Backspace takes all of the three-byte euro sign.
        {{kCyrillicZhe, XK_EuroSign, XK_BackSpace, kCyrillicZhe, XK_Return}, "\xd0\xb6\xd0\xb6"},
    };
    for (const auto& c : cases)
    {
        zvb::test::TempFolder folder;
        AsUser(
            [&](User& user)
            {
                // The chooser is not override-redirect, so the editor's window is not counted and
                // one match is enough. The title keeps other ordinary windows out.
                user.WaitFor(false, 1, "Save Preset");
                for (KeySym key : c.keys)
                {
                    user.Key(key);
                }
            });
        FileRequest request;
        request.parent = m_editor;
        request.title = "Save Preset";
        request.startFolder = folder.Path();
        std::string chosenFolder;
        std::string chosenName;
        EXPECT_TRUE(GetDialogServices().Files().Save(request, chosenFolder, chosenName));
        // Joined in each round rather than in TearDown: the next AsUser assigns to m_thread, and
        // the script refers to this round's case.
        m_thread.join();
        EXPECT_EQ(chosenFolder, folder.Path());
        EXPECT_EQ(chosenName, c.name);
    }
}

TEST_F(X11DialogsTest, AlertAnswersTheClickedButton)
{
    const std::vector<std::string> buttons{"OK", "Cancel"};
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    AlertLayout layout;
    {
        DrawContext measure(image, nullptr);
        // Uses the same message and buttons as the call to Show below, so the positions the script
        // clicks match those of the real alert.
        layout = LayoutAlert(measure, "Error while getting the preset folder !", buttons);
    }
    cairo_surface_destroy(image);
    AsUser(
        [&](User& user)
        {
            const Shown alert = user.WaitFor(false, 1, "Message");
            EXPECT_EQ(user.Pixel(alert.id, Point(layout.icon.left + 6, layout.icon.top + 16)),
                      c::kStop.ToArgb() & 0xFFFFFFu);
            // The layout counts from the alert's corner and Click wants screen coordinates, so the
            // window's position is added; 5 more pixels land inside the button.
            user.Click(Point(alert.rect.left + layout.buttons[1].left + 5,
                             alert.rect.top + layout.buttons[1].top + 5));
        });
    // Buttons are numbered from 0 here, unlike menu entries: "Cancel" is 1.
    EXPECT_EQ(GetDialogServices().Alerts().Show(m_editor, AlertKind::Stop,
                                                "Error while getting the preset folder !", buttons),
              1);
}

TEST_F(X11DialogsTest, AMenuWhoseGrabFailsIsCancelled)
{
    // Another client holds the pointer: the menu cannot take its grab and answers nothing.
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    const ::Window other =
        XCreateWindow(m_userDisplay, DefaultRootWindow(m_userDisplay), 600, 400, 50, 50, 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
    XMapWindow(m_userDisplay, other);
    XSync(m_userDisplay, False);
    // A grab on a window that is not yet viewable is refused, so the mapping gets time to take
    // effect.
    Pause(50);
    ASSERT_EQ(XGrabPointer(m_userDisplay, other, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None,
                           None, CurrentTime),
              GrabSuccess);
    XSync(m_userDisplay, False);

    // No user script runs in this test, so the menu and the entry box must both return by
    // themselves; one that waited for input would hang here.
    EXPECT_EQ(GetDialogServices().Menus().Present(m_editor, 20, 30, true, kMenus), 0u);
    std::string text = "0.25";
    EXPECT_EQ(GetDialogServices().Entry().Run(m_editor, EntryRect{10, 10, 60, 30}, text,
                                              &ZVBLibrary::ZVBEditKeyRule),
              kEntryCancelled);
    EXPECT_EQ(text, "0.25");

    // The pointer grab is held for the whole server, so it has to be released before another test
    // opens a menu.
    XUngrabPointer(m_userDisplay, CurrentTime);
    XDestroyWindow(m_userDisplay, other);
    XSync(m_userDisplay, False);
}

TEST_F(X11DialogsTest, OpenListsWhatTheFilterLetsThroughAndADoubleClickChooses)
{
    zvb::test::TempFolder folder;
    // The folder's name does not match the filter, yet it is listed: the filter applies to files
    // only.
    std::filesystem::create_directory(folder.Sub("Live"));
    zvb::test::WriteBytes(folder.Sub("notes.txt"), "x");
    zvb::test::WriteBytes(folder.Sub("a.zvb"), "x");
    const ChooserLayout layout = LayoutChooser(false);
    AsUser(
        [&](User& user)
        {
            const Shown chooser = user.WaitFor(false, 1, "Load Preset");
            // Rows: "..", "Live/", "a.zvb"; notes.txt is filtered out, so row 3 is empty.
            const auto row = [&](int32_t index)
            {
                // Rows are 18 pixels high and start 1 pixel below the list's top; 9 more reach the
                // middle. Row 2 is clicked at 1 + 36 + 9 = 46 pixels down.
                return Point(chooser.rect.left + layout.list.left + 20,
                             chooser.rect.top + layout.list.top + 1 + index * 18 + 9);
            };
            // A click below the last entry must select nothing, so the pixel there keeps the
            // field's colour. The same spot in row 2 turns to the selection colour once that row
            // is clicked.
            user.Click(row(3));
            EXPECT_EQ(user.Pixel(chooser.id, Point(layout.list.left + 3, layout.list.top + 1 + 3 * 18 + 3)),
                      c::kField.ToArgb() & 0xFFFFFFu);
            user.Click(row(2));
            EXPECT_EQ(user.Pixel(chooser.id, Point(layout.list.left + 3, layout.list.top + 1 + 2 * 18 + 3)),
                      c::kSelection.ToArgb() & 0xFFFFFFu);
            // Makes a double click with the one before it. The pauses in Click and Move put at
            // least 80 ms between the two presses.
            user.Click(row(2));
        });
    FileRequest request;
    request.parent = m_editor;
    request.title = "Load Preset";
    request.startFolder = folder.Path();
    // The length is tested first because size() - 4 would wrap around for a shorter path and
    // substr would then throw.
    request.showFile = [](const std::string& path)
    { return path.size() > 4 && path.substr(path.size() - 4) == ".zvb"; };
    std::string chosen;
    EXPECT_TRUE(GetDialogServices().Files().Open(request, chosen));
    EXPECT_EQ(chosen, folder.Sub("a.zvb"));
}
