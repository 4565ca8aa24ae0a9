/*
 * Shows menus, entry box, alert and file chooser as X11 windows of their own, and runs each in a
 * loop that blocks until the user answers or the window cannot be shown. A dialog call sets an
 * error trap, computes its layout, maps a DialogSurface and then takes events through NextEvent,
 * which leaves events of foreign windows queued. Menus and the entry box bypass the window manager
 * and grab pointer and keyboard; alert and chooser are managed windows that take the input focus.
 * Drawing goes into a client-side image that is then copied to the window.
 */
#include "platform/gui/x11/X11Dialogs.h"

#include "platform/gui/DialogDrawing.h"
#include "platform/gui/DialogServices.h"
#include "platform/gui/GuiUtf8.h"
#include "platform/gui/x11/X11ErrorTrap.h"
#include "platform/gui/x11/X11KeyMap.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <algorithm>
#include <cairo-xlib.h>
#include <cairo.h>
#include <chrono>
#include <memory>
#include <poll.h>
#include <thread>

namespace platform::gui::x11
{

namespace
{

using Clock = std::chrono::steady_clock;

// Used both as part of a window's event mask and as the mask of the pointer grab, so the loops get
// the same pointer events with and without a grab.
constexpr long kPointerEvents = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
constexpr int kMapWaitMs = 2000;
// Each failed attempt is followed by 8 ms of sleep, so a grab is given up after about 200 ms.
constexpr int kGrabAttempts = 25;

// The visual dialog windows are made with: the screen's default one when it is TrueColor
// (of any depth: cairo converts the pixels), else a 24- or 32-bit TrueColor visual with a
// colormap of its own where the server has one, else the default one as it is.
struct DialogVisual
{
    Visual* visual = nullptr;
    int depth = 0;
    Colormap colormap = 0;
    // True when the colormap was created for the dialog, so that DialogSurface frees it; the
    // screen's default colormap must not be freed.
    bool ownColormap = false;
};

DialogVisual ChooseDialogVisual(Display* display, int screen)
{
    DialogVisual chosen{DefaultVisual(display, screen), DefaultDepth(display, screen),
                        DefaultColormap(display, screen), false};
    if (chosen.visual->c_class == TrueColor)
    {
        return chosen;
    }
    for (const int depth : {24, 32})
    {
        XVisualInfo info{};
        if (XMatchVisualInfo(display, screen, depth, TrueColor, &info) != 0)
        {
            chosen.visual = info.visual;
            chosen.depth = info.depth;
            // TrueColor maps are read-only, so AllocNone is the only allocation the server accepts
            // for them.
            chosen.colormap = XCreateColormap(display, RootWindow(display, screen), info.visual, AllocNone);
            chosen.ownColormap = true;
            return chosen;
        }
    }
    return chosen;
}

// One window of a dialog with the client-side image it is drawn from.
class DialogSurface
{
public:
    // The position is in root coordinates. Width and height are raised to at least 1 because X
    // refuses a window without extent. The window stays invisible until MapAndWait.
    DialogSurface(Display* display, Point rootTopLeft, int32_t width, int32_t height, bool overrideRedirect,
                  ::Window transientFor, const std::string& title)
        : m_display(display), m_origin(rootTopLeft), m_width(std::max(1, width)),
          m_height(std::max(1, height))
    {
        const int screen = DefaultScreen(display);
        m_visual = ChooseDialogVisual(display, screen);
        XSetWindowAttributes attributes{};
        // An override-redirect window is neither placed nor decorated by the window manager, which
        // is what menus and the entry box need. save_under asks the server to keep the pixels
        // beneath for the short time they are up.
        attributes.override_redirect = overrideRedirect ? True : False;
        attributes.save_under = overrideRedirect ? True : False;
        // Pixel 0 is black in a TrueColor visual; BlackPixel belongs to the default colormap.
        attributes.background_pixel = m_visual.ownColormap ? 0 : BlackPixel(display, screen);
        // A window of another visual than its parent's needs a border pixel and a colormap of
        // that visual, or the server refuses it.
        attributes.border_pixel = 0;
        attributes.colormap = m_visual.colormap;
        attributes.event_mask = ExposureMask | StructureNotifyMask | KeyPressMask | kPointerEvents;
        m_window = XCreateWindow(
            display, RootWindow(display, screen), m_origin.x, m_origin.y, static_cast<unsigned>(m_width),
            static_cast<unsigned>(m_height), 0, m_visual.depth, InputOutput, m_visual.visual,
            CWOverrideRedirect | CWSaveUnder | CWBackPixel | CWBorderPixel | CWColormap | CWEventMask,
            &attributes);
        if (!overrideRedirect)
        {
            if (transientFor != 0)
            {
                XSetTransientForHint(display, m_window, transientFor);
            }
            XStoreName(display, m_window, title.c_str());
            XSizeHints hints{};
            // Equal minimum and maximum sizes make the window fixed, so the layout computed before
            // it was opened stays valid for hit tests.
            hints.flags = PPosition | PMinSize | PMaxSize;
            hints.x = m_origin.x;
            hints.y = m_origin.y;
            hints.min_width = hints.max_width = m_width;
            hints.min_height = hints.max_height = m_height;
            XSetWMNormalHints(display, m_window, &hints);
            // With this protocol the window manager's close button sends a message, which
            // IsDeleteMessage recognises. Without it the window manager may cut the whole X
            // connection.
            m_deleteAtom = XInternAtom(display, "WM_DELETE_WINDOW", False);
            XSetWMProtocols(display, m_window, &m_deleteAtom, 1);
        }
        m_image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, m_width, m_height);
        m_target = cairo_xlib_surface_create(display, m_window, m_visual.visual, m_width, m_height);
    }
    ~DialogSurface()
    {
        // The xlib surface refers to the window and the window to the colormap, so they go in this
        // order.
        cairo_surface_destroy(m_target);
        XDestroyWindow(m_display, m_window);
        if (m_visual.ownColormap)
        {
            XFreeColormap(m_display, m_visual.colormap);
        }
        cairo_surface_destroy(m_image);
        // No event loop may follow for a while; flushing makes the window vanish now.
        XFlush(m_display);
    }
    DialogSurface(const DialogSurface&) = delete;
    DialogSurface& operator=(const DialogSurface&) = delete;

    ::Window Id() const { return m_window; }
    Point Origin() const { return m_origin; }
    // Works from the position the window was created at. That holds for menus and the entry box,
    // which no window manager moves; alert and chooser use the window-relative coordinates of the
    // events instead.
    bool Contains(Point root) const
    {
        return Rect::FromSize(m_origin.x, m_origin.y, m_width, m_height).Contains(root);
    }
    Point ToLocal(Point root) const { return Point(root.x - m_origin.x, root.y - m_origin.y); }
    bool IsDeleteMessage(const XEvent& event) const
    {
        return event.type == ClientMessage && static_cast<Atom>(event.xclient.data.l[0]) == m_deleteAtom;
    }

    // Shows the window and waits until it is viewable; false when it does not get there.
    bool MapAndWait()
    {
        // Being viewable matters to the callers: the server refuses a grab or the input focus for
        // a window that is not. The map state is polled every 5 ms, so no event is taken off the
        // queue while waiting.
        XMapRaised(m_display, m_window);
        XFlush(m_display);
        const auto deadline = Clock::now() + std::chrono::milliseconds(kMapWaitMs);
        while (Clock::now() < deadline)
        {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(m_display, m_window, &attributes) != 0 &&
                attributes.map_state == IsViewable)
            {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    // Draws through the toolkit into the image, then shows the image in the window.
    template <class Draw> void Paint(Draw draw)
    {
        cairo_surface_flush(m_image);
        {
            // The inner block ends the context before the image is flushed and copied.
            DrawContext context(m_image, nullptr);
            draw(context);
        }
        cairo_surface_flush(m_image);
        Put();
    }

private:
    // The image goes to the window through cairo's xlib surface, which writes the pixels in
    // the window's own visual and depth.
    void Put()
    {
        CopyImageToXlibSurface(m_target, m_image);
        XFlush(m_display);
    }

    Display* m_display;
    Point m_origin;
    int32_t m_width;
    int32_t m_height;
    ::Window m_window = 0;
    // Stays 0 for override-redirect windows, which do not register for the close message.
    Atom m_deleteAtom = 0;
    DialogVisual m_visual;
    cairo_surface_t* m_image = nullptr;
    cairo_surface_t* m_target = nullptr;
};

// The windows of one dialog, handed to IsForWindows through Xlib's untyped argument. Present adds
// and removes ids as sub-menus open and close.
struct WindowList
{
    std::vector<::Window> ids;
};

// Xlib calls this for the queued events from within XCheckIfEvent, so it must not call Xlib
// itself.
Bool IsForWindows(Display*, XEvent* event, XPointer list)
{
    const auto& ids = reinterpret_cast<const WindowList*>(list)->ids;
    return std::find(ids.begin(), ids.end(), event->xany.window) != ids.end() ? True : False;
}

// The next event of one of the windows; events of every other window stay queued for
// their owner. False when none came within timeoutMs.
bool NextEvent(Display* display, const WindowList& windows, XEvent& event, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;)
    {
        // The queue is searched before waiting, because events that Xlib has already read no
        // longer make the socket readable. A timeout of 0 therefore still gets one look.
        if (XCheckIfEvent(display, &event, &IsForWindows,
                          reinterpret_cast<XPointer>(const_cast<WindowList*>(&windows))))
        {
            return true;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
        {
            return false;
        }
        pollfd descriptor{ConnectionNumber(display), POLLIN, 0};
        // Waits in pieces of at most 20 ms, so an event that reached the queue by another way is
        // still found soon. The result is ignored: after an interruption the loop simply looks at
        // the queue again.
        poll(&descriptor, 1, static_cast<int>(std::min<long long>(left, 20)));
    }
}

// Pointer and keyboard grabs on window. The press that opened a menu holds an implicit
// pointer grab for the editor's window; it is released first so ours can be had.
bool GrabInput(Display* display, ::Window window)
{
    XUngrabPointer(display, CurrentTime);
    bool pointer = false;
    // A grab fails while another client holds one, often just briefly, hence the repeated
    // attempts.
    for (int attempt = 0; attempt < kGrabAttempts && !pointer; ++attempt)
    {
        // The True lets the pointer over a sub-menu be reported for that sub-menu's own window
        // instead of the grabbing one.
        pointer = XGrabPointer(display, window, True, kPointerEvents, GrabModeAsync, GrabModeAsync, None,
                               None, CurrentTime) == GrabSuccess;
        if (!pointer)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(8));
        }
    }
    if (!pointer)
    {
        return false;
    }
    for (int attempt = 0; attempt < kGrabAttempts; ++attempt)
    {
        // With False here, keys are reported to the grabbing window whichever window of this
        // client has the focus, so one list entry is enough to see them.
        if (XGrabKeyboard(display, window, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess)
        {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(8));
    }
    // The caller gets both grabs or neither; a pointer grab left behind would block the mouse for
    // the whole desktop.
    XUngrabPointer(display, CurrentTime);
    return false;
}

// Also called after a failed GrabInput, since ungrabbing without a grab does nothing. The flush
// matters because the grabs last until the requests reach the server.
void ReleaseInput(Display* display)
{
    XUngrabKeyboard(display, CurrentTime);
    XUngrabPointer(display, CurrentTime);
    XFlush(display);
}

// A point of parent's client area on the root window; the point itself without a parent.
Point ToRoot(Display* display, DialogWindow parent, Point point)
{
    if (parent == 0)
    {
        return point;
    }
    int rootX = point.x;
    int rootY = point.y;
    ::Window child = 0;
    // 0 means the translation failed, for example because the parent is on another screen; the
    // point is then used untranslated.
    if (XTranslateCoordinates(display, static_cast<::Window>(parent), DefaultRootWindow(display), point.x,
                              point.y, &rootX, &rootY, &child) == 0)
    {
        return point;
    }
    return Point(rootX, rootY);
}

// Where a width x height window stands centred over parent (or the screen), on screen.
Point CentredOver(Display* display, DialogWindow parent, int32_t width, int32_t height)
{
    const int screen = DefaultScreen(display);
    Rect area(0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen));
    XWindowAttributes attributes;
    if (parent != 0 && XGetWindowAttributes(display, static_cast<::Window>(parent), &attributes) != 0)
    {
        const Point origin = ToRoot(display, parent, Point());
        area = Rect::FromSize(origin.x, origin.y, attributes.width, attributes.height);
    }
    // Only a third of the spare height goes above, which puts the window somewhat over the middle.
    // A 400 x 200 window over a 1000 x 800 parent starts 300 from its left and 200 from its top.
    return Point(area.left + (area.Width() - width) / 2, area.top + (area.Height() - height) / 3);
}

// Keeps a window of this size on the screen.
Point OnScreen(Display* display, Point topLeft, int32_t width, int32_t height)
{
    const int screen = DefaultScreen(display);
    const int32_t right = DisplayWidth(display, screen);
    const int32_t bottom = DisplayHeight(display, screen);
    // On a screen 1920 wide, a window 100 wide asked for at 1900 moves to 1820. One 2000 wide
    // gives min(x, -80) and then 0: the maximum is applied last, so the top-left corner of an
    // oversized window stays visible.
    return Point(std::max(0, std::min(topLeft.x, right - width)),
                 std::max(0, std::min(topLeft.y, bottom - height)));
}

// A key press as the dialogs take it: the keysym after the modifiers, the code of a key
// the entry rule knows (Return 13, Enter 3, Escape 27, backspace 8; else 0), and the
// character typed as UTF-8 (empty for keys without one).
struct TypedKey
{
    KeySym symbol = NoSymbol;
    int code = 0;
    std::string text;
};

TypedKey ReadKey(XKeyEvent& key)
{
    // XLookupString's bytes are Latin-1 at best; the character comes from the keysym.
    char bytes[8] = {0};
    TypedKey typed;
    // The call is needed for the keysym as changed by Shift and the like; its bytes serve only as
    // the fallback below.
    const int length = XLookupString(&key, bytes, sizeof bytes, &typed.symbol, nullptr);
    // These four return with an empty text, so callers test the code first and treat the key as a
    // command, not as a character.
    switch (typed.symbol)
    {
    case XK_Return:
        typed.code = 13;
        return typed;
    case XK_KP_Enter:
        typed.code = 3;
        return typed;
    case XK_Escape:
        typed.code = 27;
        return typed;
    case XK_BackSpace:
        typed.code = 8;
        return typed;
    default:
        break;
    }
    const char32_t character = CharacterOfKeysym(static_cast<uint32_t>(typed.symbol));
    // Control characters and delete are left out, so the text of a key holds printable characters
    // or nothing.
    if (character >= 0x20 && character != 0x7f)
    {
        AppendUtf8(typed.text, character);
    }
    else if (character == 0 && length == 1 && static_cast<unsigned char>(bytes[0]) >= 0x20 &&
             static_cast<unsigned char>(bytes[0]) < 0x7f)
    {
        // The keypad's digits and signs have no character of their own in the keysym table.
        typed.text = bytes[0];
    }
    return typed;
}

// A measuring context for layouts.
class Measurer
{
public:
    // Layouts measure text through a DrawContext, and one pixel is enough for that. m_image is
    // declared before m_context, so the image exists when the context is made from it.
    Measurer() : m_image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1)), m_context(m_image, nullptr)
    {
    }
    ~Measurer() { cairo_surface_destroy(m_image); }
    Measurer(const Measurer&) = delete;
    Measurer& operator=(const Measurer&) = delete;
    DrawContext& Get() { return m_context; }

private:
    cairo_surface_t* m_image;
    DrawContext m_context;
};

} // namespace

void CopyImageToXlibSurface(cairo_surface_t* target, cairo_surface_t* image)
{
    cairo_t* cr = cairo_create(target);
    // SOURCE replaces the target's pixels instead of blending, so translucent parts of the image
    // do not mix with what the window showed before.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Hands cairo's pending drawing to Xlib. The request buffer is not flushed here; DialogSurface
    // does that itself after the copy.
    cairo_surface_flush(target);
}

// A null display is accepted: menus, entry box, alert and chooser then answer as dismissed without
// calling Xlib.
X11DialogServices::X11DialogServices(Display* display) : m_display(display) {}

TextSize X11DialogServices::Measure(const char* text, int32_t)
{
    // Uses neither the display nor the font id, so it works with a null display as well.
    return MeasureEntryText(text);
}

// ---- Menus ----

MenuSelection X11DialogServices::Present(DialogWindow parent, int32_t x, int32_t y, bool windowCoordinates,
                                         const std::vector<MenuSpec>& menus)
{
    if (m_display == nullptr || menus.empty())
    {
        return 0;
    }
    // Xlib's default handler would end the host on an error (a parent gone meanwhile).
    X11ErrorTrap trap(m_display);
    Measurer measurer;

    // One open menu. The surface is held by pointer because it cannot be copied or moved, while
    // the vector below moves its elements when it grows.
    struct Open
    {
        // Points into the caller's menus, which outlive the call.
        const MenuSpec* menuSpec;
        MenuLayout layout;
        std::unique_ptr<DialogSurface> surface;
        // Zero-based index into the items, -1 for none.
        int32_t highlighted = -1;
    };
    // open[0] is the top menu and each further entry the sub-menu opened from the one before, so
    // an index is the nesting level. The ids in windows must follow it, or NextEvent would not
    // deliver a menu's events.
    std::vector<Open> open;
    WindowList windows;
    const auto paint = [](Open& menu)
    {
        menu.surface->Paint([&](DrawContext& context)
                            { DrawMenu(context, *menu.menuSpec, menu.layout, menu.highlighted); });
    };
    const auto openMenu = [&](const MenuSpec& menuSpec, Point topLeft) -> bool
    {
        Open menu{&menuSpec, LayoutMenu(measurer.Get(), menuSpec), nullptr};
        const Point at = OnScreen(m_display, topLeft, menu.layout.width, menu.layout.height);
        menu.surface = std::make_unique<DialogSurface>(m_display, at, menu.layout.width, menu.layout.height,
                                                       true, 0, "");
        windows.ids.push_back(menu.surface->Id());
        if (!menu.surface->MapAndWait())
        {
            return false;
        }
        // Growing the vector may move its elements, so a reference to an entry of open must not be
        // used after openMenu, nor after highlight, which calls it.
        open.push_back(std::move(menu));
        paint(open.back());
        return true;
    };
    // Closes from the deepest level up and keeps the levels 0 to level: closeAbove(0) leaves just
    // the top menu. The id is taken out of the list first, since it is read from the surface that
    // pop_back destroys.
    const auto closeAbove = [&](size_t level)
    {
        while (open.size() > level + 1)
        {
            windows.ids.erase(std::remove(windows.ids.begin(), windows.ids.end(), open.back().surface->Id()),
                              windows.ids.end());
            open.pop_back();
        }
    };
    const auto findSpec = [&](int32_t id) -> const MenuSpec*
    {
        const auto found =
            std::find_if(menus.begin(), menus.end(), [&](const MenuSpec& m) { return m.id == id; });
        return found != menus.end() ? &*found : nullptr;
    };
    // Highlights item of the menu at level, opening its sub-menu and closing deeper ones.
    const auto highlight = [&](size_t level, int32_t item)
    {
        // The item's sub-menu is already open. Without this return each small motion over the item
        // would close and reopen it.
        if (open[level].highlighted == item && open.size() > level + 1)
        {
            return;
        }
        closeAbove(level);
        if (open[level].highlighted != item)
        {
            open[level].highlighted = item;
            paint(open[level]);
        }
        // A negative item means the pointer is on nothing that can be chosen; the old highlight
        // and the deeper menus are gone by now.
        if (item < 0)
        {
            return;
        }
        const MenuItemSpec& menuSpec = open[level].menuSpec->items[static_cast<size_t>(item)];
        // An id that no menu has gives null, and the item then just gets its highlight.
        const MenuSpec* sub = menuSpec.subMenuId != 0 ? findSpec(menuSpec.subMenuId) : nullptr;
        if (sub != nullptr)
        {
            const Rect& row = open[level].layout.items[static_cast<size_t>(item)];
            const Point origin = open[level].surface->Origin();
            // The sub-menu overlaps its parent by 2 pixels and starts 3 above the row: a parent at
            // x 100 with width 150 puts it at 248. OnScreen may still shift it. If it cannot be
            // opened, the parent menu carries on without it.
            openMenu(*sub, Point(origin.x + open[level].layout.width - 2, origin.y + row.top - 3));
        }
    };
    // Gives 0 for no highlight and for an item that opens a sub-menu, so callers can take any
    // other value as the final answer. Item numbers in a selection count from 1, hence item + 1.
    const auto chosen = [&](size_t level) -> MenuSelection
    {
        const int32_t item = open[level].highlighted;
        if (item < 0 || open[level].menuSpec->items[static_cast<size_t>(item)].subMenuId != 0)
        {
            return 0;
        }
        return MakeMenuSelection(open[level].menuSpec->id, item + 1);
    };

    const Point start = windowCoordinates ? ToRoot(m_display, parent, Point(x, y)) : Point(x, y);
    // The order matters: a grab needs a viewable window, and open.front() exists only when
    // openMenu succeeded.
    if (!openMenu(menus.front(), start) || !GrabInput(m_display, open.front().surface->Id()))
    {
        ReleaseInput(m_display);
        return 0;
    }

    MenuSelection selection = 0;
    // These two tell a drag from a click. A menu opened by a press also gets the release of that
    // press, which may choose an item only if the pointer has moved away from the start or a press
    // was made inside a menu. Otherwise the menu stays open for a second click.
    bool moved = false;
    bool pressedInside = false;
    for (bool done = false; !done;)
    {
        XEvent event;
        // The second is no limit for the user; when nothing came, the loop just waits again.
        if (!NextEvent(m_display, windows, event, 1000))
        {
            continue;
        }
        switch (event.type)
        {
        case Expose:
            for (Open& menu : open)
            {
                // The server sends exposures in a series that counts down to 0; painting on the
                // last one redraws the menu once per series.
                if (menu.surface->Id() == event.xexpose.window && event.xexpose.count == 0)
                {
                    paint(menu);
                }
            }
            break;
        case MotionNotify:
        case ButtonPress:
        case ButtonRelease:
        {
            // Root coordinates are used because the event may be reported relative to any of the
            // open menus.
            const Point root = event.type == MotionNotify ? Point(event.xmotion.x_root, event.xmotion.y_root)
                                                          : Point(event.xbutton.x_root, event.xbutton.y_root);
            int32_t level = -1;
            // Searched from the deepest level, because a sub-menu overlaps its parent and lies
            // above it.
            for (int32_t index = static_cast<int32_t>(open.size()) - 1; index >= 0 && level < 0; --index)
            {
                if (open[static_cast<size_t>(index)].surface->Contains(root))
                {
                    level = index;
                }
            }
            // A tolerance for a shaky hand: with the start at x 100, a motion to 103 does not
            // count as moved, one to 104 does.
            if (event.type == MotionNotify &&
                (std::abs(root.x - start.x) > 3 || std::abs(root.y - start.y) > 3))
            {
                moved = true;
            }
            if (event.type == ButtonPress && level < 0)
            {
                done = true; // a press outside every menu closes them all
                break;
            }
            // Motion or a release outside the menus changes nothing, so the highlight and open
            // sub-menus survive a short detour.
            if (level < 0)
            {
                break;
            }
            Open& menu = open[static_cast<size_t>(level)];
            const int32_t item = MenuItemAt(*menu.menuSpec, menu.layout, menu.surface->ToLocal(root));
            highlight(static_cast<size_t>(level), item);
            if (event.type == ButtonPress)
            {
                pressedInside = true;
            }
            else if (event.type == ButtonRelease && (moved || pressedInside) && item >= 0)
            {
                selection = chosen(static_cast<size_t>(level));
                // A release on an item with a sub-menu gives 0, so the menus stay open.
                done = selection != 0;
            }
            break;
        }
        case KeyPress:
        {
            const KeySym symbol = ReadKey(event.xkey).symbol;
            // Keys act on the deepest open menu, wherever the pointer is.
            Open& deepest = open.back();
            const int32_t count = static_cast<int32_t>(deepest.menuSpec->items.size());
            if (symbol == XK_Escape)
            {
                done = true;
            }
            else if (symbol == XK_Return || symbol == XK_KP_Enter)
            {
                selection = chosen(open.size() - 1);
                // Return without a highlight closes the menus with nothing chosen. On an item with
                // a sub-menu the selection is 0 while something is highlighted, so the loop goes
                // on and the sub-menu is opened below.
                done = selection != 0 || deepest.highlighted < 0;
                if (!done && deepest.highlighted >= 0)
                {
                    highlight(open.size() - 1, deepest.highlighted);
                }
            }
            else if ((symbol == XK_Down || symbol == XK_Up) && count > 0)
            {
                const int32_t step = symbol == XK_Down ? 1 : -1;
                int32_t item = deepest.highlighted;
                // Wraps at both ends: with 5 items, Down from 4 gives (4 + 1 + 5) % 5 = 0 and Up
                // from 0 gives 4. At most count steps are made, so the search ends even when no
                // item can be chosen.
                for (int32_t tries = 0; tries < count; ++tries)
                {
                    item = (item + step + count) % count;
                    // Asks the pointer's hit test about a spot 2 pixels inside the row, so keys
                    // skip exactly the rows that the mouse cannot choose.
                    if (MenuItemAt(*deepest.menuSpec, deepest.layout,
                                   deepest.layout.items[static_cast<size_t>(item)].TopLeft().Offset(2, 2)) >=
                        0)
                    {
                        break;
                    }
                }
                // Set directly and not through highlight, so moving with the arrows does not open
                // sub-menus; Right or Return does.
                deepest.highlighted = item;
                paint(deepest);
            }
            else if (symbol == XK_Right && deepest.highlighted >= 0)
            {
                const size_t level = open.size() - 1;
                // No menu is open above this level, so the early return in highlight does not
                // apply and the sub-menu opens. For a plain item nothing changes.
                highlight(level, deepest.highlighted);
            }
            else if (symbol == XK_Left && open.size() > 1)
            {
                // Closes just the deepest menu: with three open, closeAbove(1) leaves two.
                closeAbove(open.size() - 2);
            }
            break;
        }
        default:
            break;
        }
    }
    ReleaseInput(m_display);
    return selection;
}

// ---- Entry box ----

int32_t X11DialogServices::Run(DialogWindow parent, const EntryRect& rect, std::string& text,
                               EntryKeyRule rule)
{
    // Typed keys are judged by the rule, so a box without one could not be answered.
    if (m_display == nullptr || rule == nullptr)
    {
        return kEntryCancelled;
    }
    // Xlib's default handler would end the host on an error (a parent gone meanwhile).
    X11ErrorTrap trap(m_display);
    // Keeps at least 8 x 8 pixels, even for an empty or inverted rectangle.
    const int32_t width = std::max(8, rect.right - rect.left);
    const int32_t height = std::max(8, rect.bottom - rect.top);
    // The corner is not passed through OnScreen: the box has to cover the field it edits, even at
    // the edge of the screen.
    const Point at = ToRoot(m_display, parent, Point(rect.left, rect.top));
    // Declared after the trap and so destroyed before it, which keeps the destructor's requests
    // under the trap too.
    DialogSurface surface(m_display, at, width, height, true, 0, "");
    WindowList windows{{surface.Id()}};
    EntryEditor editor(text);
    const auto paint = [&]
    {
        surface.Paint([&](DrawContext& context)
                      { DrawEntry(context, width, height, editor.GetText(), editor.IsSelected()); });
    };
    if (!surface.MapAndWait() || !GrabInput(m_display, surface.Id()))
    {
        ReleaseInput(m_display);
        return kEntryCancelled;
    }
    paint();
    // 0 stands for still open, so the loop relies on kEntryAccepted and kEntryCancelled both being
    // other than 0.
    int32_t answer = 0;
    while (answer == 0)
    {
        XEvent event;
        if (!NextEvent(m_display, windows, event, 1000))
        {
            continue;
        }
        if (event.type == Expose && event.xexpose.count == 0)
        {
            paint();
        }
        else if (event.type == ButtonPress)
        {
            // The grab also reports presses beyond the box, so the test uses root coordinates. A
            // press inside only drops the selection; no position is taken from it.
            if (!surface.Contains(Point(event.xbutton.x_root, event.xbutton.y_root)))
            {
                answer = kEntryCancelled;
            }
            else if (editor.IsSelected())
            {
                editor.Deselect();
                paint();
            }
        }
        else if (event.type == KeyPress)
        {
            const TypedKey key = ReadKey(event.xkey);
            // Shift alone, function keys and the like have neither code nor character and must not
            // reach the rule.
            if (key.code == 0 && key.text.empty())
            {
                continue;
            }
            const EntryKeyOutcome::Action action =
                key.code != 0 ? editor.Type(rule, key.code) : editor.TypeCharacter(rule, key.text);
            if (action == EntryKeyOutcome::Action::Accept)
            {
                // The caller's string is assigned only here, so a cancelled box returns without
                // this method having changed it.
                text = editor.GetText();
                answer = kEntryAccepted;
                break;
            }
            if (action == EntryKeyOutcome::Action::Cancel)
            {
                answer = kEntryCancelled;
                break;
            }
            paint();
        }
    }
    ReleaseInput(m_display);
    return answer;
}

// ---- Alert ----

int32_t X11DialogServices::Show(DialogWindow parent, AlertKind kind, const std::string& text,
                                const std::vector<std::string>& buttons)
{
    if (m_display == nullptr)
    {
        return -1;
    }
    // Xlib's default handler would end the host on an error (a parent gone meanwhile).
    X11ErrorTrap trap(m_display);
    Measurer measurer;
    const AlertLayout layout = LayoutAlert(measurer.Get(), text, buttons);
    const Point at = CentredOver(m_display, parent, layout.width, layout.height);
    DialogSurface surface(m_display, at, layout.width, layout.height, false, static_cast<::Window>(parent),
                          "Message");
    WindowList windows{{surface.Id()}};
    // The button held down, or -1. The paint lambda captures it by reference, so setting it and
    // painting is enough to show the change.
    int32_t pressed = -1;
    const auto paint = [&]
    { surface.Paint([&](DrawContext& context) { DrawAlert(context, kind, layout, buttons, pressed); }); };
    if (!surface.MapAndWait())
    {
        return -1;
    }
    // Comes after the wait because the server refuses the focus for a window that is not viewable.
    // There is no grab here, so other programs stay usable while the alert is up.
    XSetInputFocus(m_display, surface.Id(), RevertToParent, CurrentTime);
    paint();
    // The answer for Escape and for the close button: the index of the button whose text is
    // exactly "Cancel", so 1 for the buttons Save and Cancel. Without such a button it is -1.
    const auto cancelIndex = [&]() -> int32_t
    {
        const auto found = std::find(buttons.begin(), buttons.end(), "Cancel");
        return found != buttons.end() ? static_cast<int32_t>(found - buttons.begin()) : -1;
    };
    for (;;)
    {
        XEvent event;
        if (!NextEvent(m_display, windows, event, 1000))
        {
            continue;
        }
        if (event.type == Expose && event.xexpose.count == 0)
        {
            paint();
        }
        else if (surface.IsDeleteMessage(event))
        {
            return cancelIndex();
        }
        else if (event.type == ButtonPress && event.xbutton.button == Button1)
        {
            // Window-relative coordinates, because the window manager may have moved the alert
            // since it was created.
            pressed = AlertButtonAt(layout, Point(event.xbutton.x, event.xbutton.y));
            paint();
        }
        else if (event.type == ButtonRelease && event.xbutton.button == Button1 && pressed >= 0)
        {
            const int32_t released = AlertButtonAt(layout, Point(event.xbutton.x, event.xbutton.y));
            // Press and release have to hit the same button; sliding off before letting go takes
            // the press back.
            if (released == pressed)
            {
                return released;
            }
            pressed = -1;
            paint();
        }
        else if (event.type == KeyPress)
        {
            const KeySym symbol = ReadKey(event.xkey).symbol;
            // Return and Enter stand for the first button, so the caller's order of the buttons
            // decides the default.
            if ((symbol == XK_Return || symbol == XK_KP_Enter) && !buttons.empty())
            {
                return 0;
            }
            if (symbol == XK_Escape)
            {
                return cancelIndex();
            }
        }
    }
}

// ---- File chooser ----

bool X11DialogServices::Open(const FileRequest& request, std::string& chosenPath)
{
    // Local strings, so chosenPath keeps its value when the chooser is cancelled.
    std::string folder;
    std::string name;
    if (!RunChooser(request, false, folder, name))
    {
        return false;
    }
    // The root folder already ends in a slash: "/" and "a" give "/a", while "/x" and "a" give
    // "/x/a".
    chosenPath = folder == "/" ? "/" + name : folder + "/" + name;
    return true;
}

bool X11DialogServices::Save(const FileRequest& request, std::string& chosenFolder, std::string& chosenName)
{
    return RunChooser(request, true, chosenFolder, chosenName);
}

// Runs both kinds of chooser; save adds an editable name and changes what confirming means. True
// means folderOut and nameOut are both set. They are written only on the way to that result, so a
// cancelled chooser leaves them as they were.
bool X11DialogServices::RunChooser(const FileRequest& request, bool save, std::string& folderOut,
                                   std::string& nameOut)
{
    if (m_display == nullptr)
    {
        return false;
    }
    // Xlib's default handler would end the host on an error (a parent gone meanwhile).
    X11ErrorTrap trap(m_display);
    const ChooserLayout layout = LayoutChooser(save);
    const Point at = CentredOver(m_display, request.parent, layout.width, layout.height);
    DialogSurface surface(m_display, at, layout.width, layout.height, false,
                          static_cast<::Window>(request.parent),
                          request.title.empty() ? (save ? "Save" : "Open") : request.title);
    WindowList windows{{surface.Id()}};

    ChooserState state;
    state.save = save;
    state.title = request.title;
    state.name = request.proposedName;
    // Lists the folder anew and resets selection and scroll position, which are indices into the
    // old list. References into state.entries are invalid afterwards, which is why activate
    // returns right after calling it.
    const auto enter = [&](std::string folder)
    {
        state.folder = folder.empty() ? "/" : folder;
        state.entries = ListChooserFolder(state.folder, request);
        state.selected = -1;
        state.firstVisible = 0;
    };
    enter(request.startFolder);
    const auto paint = [&]
    { surface.Paint([&](DrawContext& context) { DrawChooser(context, state, layout); }); };
    const auto parentOf = [](const std::string& folder)
    {
        const size_t slash = folder.find_last_of('/');
        // "/a/b" gives "/a", while "/a", "/" and a name without a slash give "/", so going up ends
        // at the root.
        return slash == 0 || slash == std::string::npos ? std::string("/") : folder.substr(0, slash);
    };
    const auto child = [&](const std::string& name)
    { return state.folder == "/" ? "/" + name : state.folder + "/" + name; };
    // Opens a folder entry; for a file entry, finishes an open or fills the name of a save.
    const auto activate = [&](int32_t index) -> bool
    {
        const ChooserEntry& entry = state.entries[static_cast<size_t>(index)];
        if (entry.name == "..")
        {
            enter(parentOf(state.folder));
            return false;
        }
        if (entry.folder)
        {
            enter(child(entry.name));
            return false;
        }
        if (!save)
        {
            nameOut = entry.name;
            return true;
        }
        // In a save this only proposes the name of the existing file; the user still has to
        // confirm.
        state.name = entry.name;
        return false;
    };
    const auto confirm = [&]() -> bool
    {
        // In a save a selected folder comes before the typed name. With a name typed and a folder
        // selected, the first OK opens the folder, which clears the selection, and the second OK
        // saves in it.
        if (state.selected >= 0 && (!save || state.entries[static_cast<size_t>(state.selected)].folder))
        {
            return activate(state.selected);
        }
        if (save && !state.name.empty())
        {
            nameOut = state.name;
            return true;
        }
        // An open without a selection, or a save without a name, keeps the chooser open.
        return false;
    };

    if (!surface.MapAndWait())
    {
        return false;
    }
    XSetInputFocus(m_display, surface.Id(), RevertToParent, CurrentTime);
    paint();
    Clock::time_point lastClick{};
    // -1 matches no entry, so the first click cannot pass for the second half of a double click.
    int32_t lastIndex = -1;
    // Remember where the mouse button went down, so OK and Cancel act only when it is also
    // released on them.
    bool cancelPressed = false;
    bool okPressed = false;
    for (;;)
    {
        XEvent event;
        if (!NextEvent(m_display, windows, event, 1000))
        {
            continue;
        }
        bool finished = false;
        bool cancelled = false;
        if (event.type == Expose && event.xexpose.count == 0)
        {
            paint();
            continue;
        }
        if (surface.IsDeleteMessage(event))
        {
            return false;
        }
        if (event.type == ButtonPress)
        {
            const Point where(event.xbutton.x, event.xbutton.y);
            // X reports wheel steps as presses of the buttons 4 (up) and 5 (down).
            if (event.xbutton.button == Button4 || event.xbutton.button == Button5)
            {
                const int32_t step = event.xbutton.button == Button4 ? -1 : 1;
                // The last useful scroll position: 30 entries in 12 rows give 18, and a list that
                // fits gives 0.
                const int32_t last = std::max(0, static_cast<int32_t>(state.entries.size()) - layout.rows);
                state.firstVisible = std::clamp(state.firstVisible + step, 0, last);
            }
            else if (event.xbutton.button == Button1)
            {
                okPressed = layout.ok.Contains(where);
                cancelPressed = layout.cancel.Contains(where);
                const int32_t index = ChooserEntryAt(state, layout, where);
                if (index >= 0)
                {
                    const auto now = Clock::now();
                    // Both clicks must hit the same entry less than 400 ms apart.
                    const bool twice = index == lastIndex && now - lastClick < std::chrono::milliseconds(400);
                    lastClick = now;
                    lastIndex = index;
                    state.selected = index;
                    if (save && !state.entries[static_cast<size_t>(index)].folder)
                    {
                        state.name = state.entries[static_cast<size_t>(index)].name;
                    }
                    if (twice)
                    {
                        // Forgotten before activating, so a quick third click is not taken as
                        // another double click on whatever stands at that index in the folder just
                        // opened.
                        lastIndex = -1;
                        finished = activate(index);
                    }
                }
            }
        }
        else if (event.type == ButtonRelease && event.xbutton.button == Button1)
        {
            const Point where(event.xbutton.x, event.xbutton.y);
            if (okPressed && layout.ok.Contains(where))
            {
                finished = confirm();
            }
            cancelled = cancelPressed && layout.cancel.Contains(where);
            okPressed = cancelPressed = false;
        }
        else if (event.type == KeyPress)
        {
            const TypedKey key = ReadKey(event.xkey);
            const int32_t count = static_cast<int32_t>(state.entries.size());
            if (key.code == 13 || key.code == 3)
            {
                finished = confirm();
            }
            else if (key.code == 27)
            {
                cancelled = true;
            }
            else if ((key.symbol == XK_Down || key.symbol == XK_Up) && count > 0)
            {
                // Stops at the ends instead of wrapping. From no selection, -1, Down gives 0.
                state.selected = std::clamp(state.selected + (key.symbol == XK_Down ? 1 : -1), 0, count - 1);
                // Scrolls just far enough to show the selection: entry 12 in 10 rows needs a first
                // row between 3 and 12, so 0 becomes 3. For an entry near the top the lower bound
                // is negative and a first row of 0 stays.
                state.firstVisible =
                    std::clamp(state.firstVisible, state.selected - layout.rows + 1, state.selected);
            }
            else if (save && (key.code == 8 || !key.text.empty()))
            {
                EditTypedText(state.name, key.text, key.code == 8);
            }
        }
        if (cancelled)
        {
            return false;
        }
        if (finished)
        {
            // The folder shown now, which may be another than the request's start folder after the
            // user has moved around.
            folderOut = state.folder;
            return true;
        }
        paint();
    }
}

} // namespace platform::gui::x11
