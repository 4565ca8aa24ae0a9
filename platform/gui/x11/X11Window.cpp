/*
 * Runs an editor's child window on its own Xlib connection, from its creation under a host's
 * parent window to teardown. DispatchEvents reads the queued events, passes input to the sink and
 * then polls pointer, origin and activation. Present lets the client paint the collected damage
 * into a memory image, compares that image with the pixels last shown and copies the differing
 * band, together with exposed areas, to the window. Once m_gone is set, both return at once. Open
 * windows also share a list that decides whose dialog services are installed, so opening and
 * closing one affects the others.
 */
#include "platform/gui/x11/X11Window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <cairo-xlib.h>
#include <cairo.h>
#include <cstring>

#include "platform/gui/DialogDrawing.h"
#include "platform/gui/GuiDrawContext.h"
#include "platform/gui/GuiModifierRoles.h"
#include "platform/gui/x11/X11Dialogs.h"
#include "platform/gui/x11/X11ErrorTrap.h"
#include "platform/gui/x11/X11KeyMap.h"

namespace platform::gui::x11
{

namespace
{

// StructureNotifyMask brings the DestroyNotify that sets m_gone and the ConfigureNotify behind
// OnWindowMoved; without it a window destroyed with its parent would go unnoticed.
constexpr long kEventMask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                            EnterWindowMask | LeaveWindowMask | KeyPressMask | KeyReleaseMask |
                            FocusChangeMask | StructureNotifyMask;
// Events taken in one drain; the rest wait for the next idle, so a flood cannot hold the
// host's idle request.
constexpr size_t kEventsPerDrain = 512;
// Checked by Create and SetSize. It also keeps the 32-bit index products in the pixel code in
// range: 8192 * 8192 is 67108864.
constexpr int32_t kMaxSize = 8192;
// Resource ids have their top three bits clear. Xlib sends only the low 32 bits of an id, so
// a host's pointer that is no id (a heap address, say) would otherwise name whatever window
// its low bits happen to name.
constexpr std::uintptr_t kMaxXId = 0x1FFFFFFFu;
constexpr int32_t kTipPadding = 4;
constexpr int32_t kTipFont = 3;

// Window ids and the host's parent pointer never pass through 32 bits.
static_assert(sizeof(X11Window::XId) == sizeof(::Window) && sizeof(std::uintptr_t) == sizeof(void*));

X11Window::Clock g_testClock = nullptr;

// The open windows, newest last: the dialog set in use is the newest one's, and the set
// before the first window comes back when the last one closes.
std::vector<X11Window*> g_openWindows;
DialogServices* g_servicesBefore = nullptr;

int32_t ButtonsOfState(unsigned int state)
{
    // X numbers the middle button 2 and the right one 3.
    int32_t buttons = 0;
    if ((state & Button1Mask) != 0)
        buttons |= kLButton;
    if ((state & Button2Mask) != 0)
        buttons |= kMButton;
    if ((state & Button3Mask) != 0)
        buttons |= kRButton;
    return buttons | MouseModifiersFromX11(state);
}

int32_t ClampCoordinate(int value)
{
    // Holds the signed 16-bit range of X11 coordinates: 40000 becomes 32767.
    return static_cast<int32_t>(std::clamp(value, -32768, 32767));
}

// A connection that closes itself unless handed on.
struct DisplayCloser
{
    void operator()(Display* display) const
    {
        if (display != nullptr)
            XCloseDisplay(display);
    }
};

} // namespace

X11Window* X11Window::Create(std::uintptr_t parent, int32_t width, int32_t height)
{
    // The parent is tested at full pointer width, before the cast to XId, and bad arguments are
    // refused before a connection is opened.
    if (parent == 0 || parent > kMaxXId || width <= 0 || height <= 0 || width > kMaxSize || height > kMaxSize)
        return nullptr;
    std::unique_ptr<Display, DisplayCloser> display(OpenDisplayConnection());
    if (display == nullptr)
        return nullptr;
    // From here the window owns the connection. When Build fails, the destructor runs Release,
    // which copes with a window at any stage of construction.
    std::unique_ptr<X11Window> window(
        new X11Window(display.release(), static_cast<XId>(parent), width, height));
    if (!window->Build())
        return nullptr;
    return window.release();
}

X11Window::X11Window(Display* display, XId parent, int32_t width, int32_t height)
    : m_display(display), m_parent(parent), m_width(width), m_height(height)
{
}

bool X11Window::Build()
{
    X11ErrorTrap trap(m_display);
    XWindowAttributes parent{};
    // An InputOnly parent is refused because the server allows no InputOutput child inside it.
    if (XGetWindowAttributes(m_display, m_parent, &parent) == 0 || trap.Failed() ||
        parent.c_class != InputOutput)
        return false;
    m_root = parent.root;
    XSetWindowAttributes attributes{};
    attributes.event_mask = kEventMask;
    // With no background the server leaves uncovered areas alone until Copy fills them, so they do
    // not flash in a plain colour first.
    attributes.background_pixmap = None;
    attributes.border_pixel = 0;
    m_window = XCreateWindow(m_display, m_parent, 0, 0, static_cast<unsigned>(m_width),
                             static_cast<unsigned>(m_height), 0, CopyFromParent, InputOutput, CopyFromParent,
                             CWEventMask | CWBackPixmap | CWBorderPixel, &attributes);
    // XCreateWindow makes up the id on the client side and returns it before the server has
    // answered, so a nonzero id proves nothing; the trap tells. The id is cleared on failure so
    // that Release does not try to destroy a window that was never made.
    if (trap.Failed() || m_window == 0)
    {
        m_window = 0;
        return false;
    }
    MakeImage();
    // The child was created with CopyFromParent, so the parent's visual is also its own.
    m_target = cairo_xlib_surface_create(m_display, m_window, parent.visual, m_width, m_height);
    if (cairo_surface_status(m_image) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_status(m_target) != CAIRO_STATUS_SUCCESS)
        return false;
    XMapWindow(m_display, m_window);
    if (trap.Failed())
        return false;
    // Pop-up menus, the entry box and the dialogs run on this connection while the editor
    // is open.
    m_dialogs = std::make_unique<X11DialogServices>(m_display);
    DialogServices* before = SetDialogServices(m_dialogs.get());
    // Recorded for the first window alone: a later one would find an earlier editor's set here,
    // and that set dies with its editor. Null stands for the null services.
    if (g_openWindows.empty())
        g_servicesBefore = before == &GetNullDialogServices() ? nullptr : before;
    g_openWindows.push_back(this);
    // Fills in pointer, origin and highlight, so the getters have real values before the first
    // DispatchEvents.
    QueryState();
    return true;
}

// Replaces the image at the current size and forgets what was shown. The new image and m_shown
// both start as zeros and would compare equal, so clearing m_shownValid is what forces the next
// Present to copy the whole window; clearing m_painted makes the client repaint all of it.
void X11Window::MakeImage()
{
    if (m_image != nullptr)
        cairo_surface_destroy(m_image);
    m_image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, m_width, m_height);
    m_shown.assign(static_cast<size_t>(m_width) * static_cast<size_t>(m_height), 0);
    m_shownValid = false;
    m_painted = false;
}

X11Window::~X11Window()
{
    Release();
}

// The order counts: dialog services, tool tip, cairo target and child window all depend on the
// connection and go before it closes. The image is client memory and can go last.
void X11Window::Release()
{
    if (m_display == nullptr)
        return;
    // Null when Build failed before installing the services; such a window never entered
    // g_openWindows.
    if (m_dialogs != nullptr)
    {
        // Taken off the list first, so that back() below names a window that stays open. With A
        // and then B open, closing B reinstates A's set, while closing A leaves B's in place.
        g_openWindows.erase(std::remove(g_openWindows.begin(), g_openWindows.end(), this),
                            g_openWindows.end());
        // Another editor may have installed its set since: only ours is taken back.
        if (&GetDialogServices() == m_dialogs.get())
            SetDialogServices(g_openWindows.empty() ? g_servicesBefore
                                                    : g_openWindows.back()->m_dialogs.get());
        // Freed once it is no longer the installed set, and while its connection is still open.
        m_dialogs.reset();
    }
    {
        // This scope ends the trap before XCloseDisplay, since the trap's destructor still waits
        // on the connection.
        X11ErrorTrap trap(m_display);
        DestroyToolTip();
        if (m_target != nullptr)
        {
            // cairo keeps per-connection state in the surface's device: finish it while the
            // connection is still open.
            cairo_device_t* device = cairo_device_reference(cairo_surface_get_device(m_target));
            // The extra reference keeps the device alive past its surface, so it can still be
            // finished.
            cairo_surface_destroy(m_target);
            cairo_device_finish(device);
            cairo_device_destroy(device);
        }
        m_target = nullptr;
        // The host may have destroyed the parent, and the child with it, a moment ago.
        XSync(m_display, False);
        XEvent event;
        // XSync with False keeps the queue, so a DestroyNotify that came in with the answer is
        // found here even if DispatchEvents never read it. Destroying the window again would be an
        // error.
        while (XCheckTypedWindowEvent(m_display, m_window, DestroyNotify, &event))
            m_gone = true;
        if (m_window != 0 && !m_gone)
            XDestroyWindow(m_display, m_window);
        m_window = 0;
    }
    XCloseDisplay(m_display);
    m_display = nullptr;
    if (m_image != nullptr)
        cairo_surface_destroy(m_image);
    m_image = nullptr;
}

void X11Window::SetClient(WindowClient* client)
{
    m_client = client;
    // A new client paints everything before the window shows anything of it.
    m_painted = false;
}

void X11Window::Invalidate(const Rect& area)
{
    // Damage is collected as one rectangle clipped to the window; painting waits for Present.
    m_damage = m_damage.Union(area.Normalized().Intersect(Rect(0, 0, m_width, m_height)));
}

void X11Window::SetClockForTests(Clock clock)
{
    g_testClock = clock;
}

uint64_t X11Window::NowMilliseconds() const
{
    if (g_testClock != nullptr)
        return g_testClock();
    // A steady clock does not jump when the system time is changed, so differences between two
    // readings stay meaningful.
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

// ---- Events ----

void X11Window::DispatchEvents()
{
    if (m_gone)
        return;
    // Events are copied out first and handled after the trap has ended, so sink callbacks run
    // outside it. Events that arrive while the batch is being handled wait for the next call.
    std::vector<XEvent> events;
    {
        X11ErrorTrap trap(m_display);
        while (events.size() < kEventsPerDrain && XPending(m_display) > 0)
        {
            XEvent event;
            XNextEvent(m_display, &event);
            events.push_back(event);
        }
    }
    for (const XEvent& event : events)
        Handle(event);
    // Asked again because a DestroyNotify in this very batch may have set m_gone, and m_window
    // then names no window.
    if (!m_gone)
        QueryState();
}

void X11Window::Handle(const XEvent& event)
{
    if (m_tipWindow != 0 && event.xany.window == m_tipWindow && event.type == Expose)
    {
        PaintToolTip();
        return;
    }
    // The dialogs use this connection too; events for windows other than the editor's and the
    // tag's are dropped here.
    if (event.xany.window != m_window)
        return;
    switch (event.type)
    {
    case Expose:
    {
        const XExposeEvent& expose = event.xexpose;
        const Rect area =
            Rect::FromSize(expose.x, expose.y, static_cast<int32_t>(std::min(expose.width, kMaxSize)),
                           static_cast<int32_t>(std::min(expose.height, kMaxSize)));
        // Kept apart from m_damage: the image still holds these pixels, so they need copying to
        // the window but no repainting by the client.
        m_exposed = m_exposed.Union(area.Intersect(Rect(0, 0, m_width, m_height)));
        break;
    }
    case ConfigureNotify:
    {
        const Point offset(ClampCoordinate(event.xconfigure.x), ClampCoordinate(event.xconfigure.y));
        // A ConfigureNotify also follows a pure resize; the sink hears of it only when the
        // position differs.
        if (offset.x != m_offset.x || offset.y != m_offset.y)
        {
            m_offset = offset;
            if (m_sink != nullptr)
                m_sink->OnWindowMoved(offset);
        }
        break;
    }
    case DestroyNotify:
        m_gone = true;
        break;
    case ButtonPress:
    {
        const XButtonEvent& button = event.xbutton;
        m_pointer = Point(ClampCoordinate(button.x), ClampCoordinate(button.y));
        if (button.button >= Button1 && button.button <= Button3)
        {
            const int32_t bit = button.button == Button1   ? kLButton
                                : button.button == Button2 ? kMButton
                                                           : kRButton;
            // X reports the state from before the press, so the new button is missing from it: a
            // lone left press arrives with no button bits, and the added bit makes it kLButton.
            m_buttons = ButtonsOfState(button.state) | bit;
            // Key events go to the window with the input focus, so a click asks for it. The flag
            // is set without waiting for FocusIn, which spares further clicks the request until a
            // FocusOut clears it.
            if (!m_focused)
            {
                X11ErrorTrap trap(m_display);
                XSetInputFocus(m_display, m_window, RevertToParent, CurrentTime);
                m_focused = true;
            }
            // Reported at once because polling can miss a quick click: when press and release fall
            // into one drain, QueryState afterwards finds no button down.
            if (m_sink != nullptr)
                m_sink->OnWindowMouse(m_pointer);
        }
        else if (button.button == Button4 || button.button == Button5)
        {
            // X delivers each wheel notch as a press and release of button 4 (up) or 5 (down);
            // counting presses alone gives one step per notch.
            if (m_sink != nullptr)
                m_sink->OnWindowWheel(button.button == Button4 ? 1.0f : -1.0f);
        }
        break;
    }
    case ButtonRelease:
        // m_buttons is left alone here; QueryState at the end of the drain reads the buttons that
        // are still down.
        m_pointer = Point(ClampCoordinate(event.xbutton.x), ClampCoordinate(event.xbutton.y));
        break;
    case MotionNotify:
        m_pointer = Point(ClampCoordinate(event.xmotion.x), ClampCoordinate(event.xmotion.y));
        break;
    case KeyPress:
    case KeyRelease:
    {
        // Copied because XLookupKeysym takes a pointer to a non-const event.
        XKeyEvent key = event.xkey;
        KeyEvent mapped;
        if (m_sink != nullptr && MapKey(static_cast<uint32_t>(XLookupKeysym(&key, 0)), key.state, mapped))
            m_sink->OnWindowKey(mapped, event.type == KeyPress);
        break;
    }
    case FocusIn:
        m_focused = true;
        break;
    case FocusOut:
        m_focused = false;
        break;
    default:
        break;
    }
}

void X11Window::QueryState()
{
    X11ErrorTrap trap(m_display);
    ::Window root = 0;
    ::Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int x = 0;
    int y = 0;
    unsigned int mask = 0;
    // False when the pointer is on another screen; position and buttons then keep their last
    // values.
    if (XQueryPointer(m_display, m_window, &root, &child, &rootX, &rootY, &x, &y, &mask) != 0)
    {
        m_pointer = Point(ClampCoordinate(x), ClampCoordinate(y));
        m_buttons = ButtonsOfState(mask);
    }
    ::Window unused = 0;
    // Translates the window's own (0, 0) into root coordinates, which gives its origin on the
    // screen.
    if (XTranslateCoordinates(m_display, m_window, m_root, 0, 0, &x, &y, &unused) != 0)
        m_screenOrigin = Point(ClampCoordinate(x), ClampCoordinate(y));
    m_highlighted = QueryHighlighted();
    // In doubt the window counts as highlighted. This also overrides the false that
    // QueryHighlighted returns when XQueryTree fails with a protocol error.
    if (trap.Failed())
        m_highlighted = true;
}

bool X11Window::QueryHighlighted()
{
    // True asks for an existing atom only, so the query does not create the name on the server.
    const Atom active = XInternAtom(m_display, "_NET_ACTIVE_WINDOW", True);
    if (active == None)
        return true; // no window manager ever announced an active window
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(m_display, m_root, active, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                           &data) != Success)
        return true;
    XId activeWindow = 0;
    const bool announced = type == XA_WINDOW && format == 32 && count == 1 && data != nullptr;
    // Xlib hands out format-32 items as unsigned longs, which are 8 bytes wide on 64-bit Linux, so
    // reading through a 32-bit type would not match its layout.
    if (announced)
        activeWindow = *reinterpret_cast<const unsigned long*>(data);
    // Freed ahead of the test below, because data can be set even when type or format is not the
    // expected one.
    if (data != nullptr)
        XFree(data);
    if (!announced)
        return true;
    // The parent's top-level window: the ancestor right below the root.
    XId window = m_parent;
    // Each step is a round trip to the server, and the limit keeps the climb finite. For a parent
    // P inside T inside the root, the first step moves to T and the second stops there.
    for (int depth = 0; depth < 64; ++depth)
    {
        ::Window root = 0;
        ::Window parent = 0;
        ::Window* children = nullptr;
        unsigned int childCount = 0;
        if (XQueryTree(m_display, window, &root, &parent, &children, &childCount) == 0)
            return false;
        // The list of children comes with every query and has to be freed although it is not used.
        if (children != nullptr)
            XFree(children);
        if (parent == root || parent == 0)
            break;
        window = parent;
    }
    return window == activeWindow;
}

// ---- Drawing ----

void X11Window::PaintDamage()
{
    if (!m_painted)
    {
        m_damage = Rect(0, 0, m_width, m_height);
        m_painted = true;
    }
    const Rect damage = m_damage;
    // Cleared before OnPaint, so an Invalidate made while painting survives for the next Present.
    m_damage = Rect();
    // Damage is dropped while there is no client; nothing is lost, since SetClient clears
    // m_painted and so asks for a full repaint.
    if (m_client != nullptr && !damage.IsEmpty())
    {
        DrawContext context(m_image, this);
        m_client->OnPaint(context, damage);
    }
}

// Compares image and m_shown row by row and returns a full-width band from the first differing row
// to the last. If rows 10 and 40 differ, the band runs from 10 to 41 and takes in the equal rows
// between them. An empty rectangle means nothing changed.
Rect X11Window::ChangedSinceShown() const
{
    if (!m_shownValid)
        return Rect(0, 0, m_width, m_height);
    const unsigned char* data = cairo_image_surface_get_data(m_image);
    const size_t stride = static_cast<size_t>(cairo_image_surface_get_stride(m_image));
    const size_t rowBytes = static_cast<size_t>(m_width) * 4u;
    int32_t top = -1;
    int32_t bottom = -1;
    for (int32_t y = 0; y < m_height; ++y)
    {
        // Image rows lie stride bytes apart, while m_shown is packed at m_width pixels a row, so
        // the two offsets are worked out separately.
        if (std::memcmp(data + static_cast<size_t>(y) * stride, &m_shown[static_cast<size_t>(y * m_width)],
                        rowBytes) != 0)
        {
            if (top < 0)
                top = y;
            bottom = y + 1;
        }
    }
    return top < 0 ? Rect() : Rect(0, top, m_width, bottom);
}

void X11Window::Present()
{
    if (m_gone || m_display == nullptr)
        return;
    PaintDamage();
    // cairo may hold back drawing; it must be flushed before the pixels are read directly.
    cairo_surface_flush(m_image);
    const Rect changed = ChangedSinceShown();
    const Rect area = changed.Union(m_exposed);
    m_exposed = Rect();
    if (area.IsEmpty())
        return;
    Copy(area);
    const unsigned char* data = cairo_image_surface_get_data(m_image);
    const size_t stride = static_cast<size_t>(cairo_image_surface_get_stride(m_image));
    // Only the changed band is recorded. Rows copied merely because they were exposed already
    // equal m_shown.
    for (int32_t y = changed.top; y < changed.bottom; ++y)
        std::memcpy(&m_shown[static_cast<size_t>(y * m_width)], data + static_cast<size_t>(y) * stride,
                    static_cast<size_t>(m_width) * 4u);
    m_shownValid = true;
}

void X11Window::Copy(const Rect& area)
{
    X11ErrorTrap trap(m_display);
    cairo_t* cr = cairo_create(m_target);
    // SOURCE replaces the window's pixels outright; the default operator would blend translucent
    // image pixels with what was there before.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, m_image, 0, 0);
    cairo_rectangle(cr, area.left, area.top, area.Width(), area.Height());
    cairo_fill(cr);
    cairo_destroy(cr);
    // Makes cairo issue its pending requests while the trap is still active, so their errors are
    // counted there.
    cairo_surface_flush(m_target);
    XFlush(m_display);
}

void X11Window::SetSize(int32_t width, int32_t height)
{
    // An unchanged size returns early and so keeps the image and avoids a full repaint.
    if (width <= 0 || height <= 0 || width > kMaxSize || height > kMaxSize ||
        (width == m_width && height == m_height))
        return;
    m_width = width;
    m_height = height;
    // Done even when the window is gone, so that GetImage always matches GetWidth and GetHeight.
    // The old image is released here: callers must fetch GetImage again after a resize.
    MakeImage();
    if (m_gone)
        return;
    X11ErrorTrap trap(m_display);
    XResizeWindow(m_display, m_window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    // cairo does not notice that a window was resized and would go on clipping to the old size.
    cairo_xlib_surface_set_size(m_target, width, height);
}

// ---- Tool tips ----

void X11Window::ShowToolTip(Point screenTopLeft, const char* text)
{
    // Comes before the text check, so an empty or null text simply hides the current tag.
    HideToolTip();
    if (m_gone || text == nullptr || *text == '\0')
        return;
    // The tag's size from the text in the tip font.
    int32_t width = 0;
    // Padding on both sides plus a one-pixel frame on each: 2 * 4 + 2 adds 10 pixels to the font
    // size, and the width below grows by the same 10.
    int32_t height = FontPixelSize(kTipFont) + 2 * kTipPadding + 2;
    {
        // The editor's image merely serves as a surface to measure on; nothing is drawn into it.
        DrawContext measure(m_image, nullptr);
        measure.SetFont(kTipFont);
        width = std::min(measure.GetStringWidth(text) + 2 * kTipPadding + 2, kMaxSize);
    }
    m_tipImage = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    {
        DrawContext context(m_tipImage, nullptr);
        context.SetFont(kTipFont);
        context.SetFillColor(dialog_colors::kField);
        context.FillRect(Rect(0, 0, width, height));
        context.SetFrameColor(dialog_colors::kBorder);
        context.DrawRect(Rect(0, 0, width, height));
        context.SetFontColor(dialog_colors::kFieldText);
        context.DrawString(text, Rect(kTipPadding, 1, width - kTipPadding, height - 1), false,
                           TextAlign::kLeft);
    }
    X11ErrorTrap trap(m_display);
    XSetWindowAttributes attributes{};
    // Override-redirect keeps the window manager from placing or decorating the tag.
    attributes.override_redirect = True;
    attributes.save_under = True;
    attributes.background_pixmap = None;
    attributes.event_mask = ExposureMask;
    m_tipWindow =
        XCreateWindow(m_display, m_root, screenTopLeft.x, screenTopLeft.y, static_cast<unsigned>(width),
                      static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                      CWOverrideRedirect | CWSaveUnder | CWBackPixmap | CWEventMask, &attributes);
    XMapRaised(m_display, m_tipWindow);
    // Painted right away, since an Expose would not be handled before the next DispatchEvents.
    PaintToolTip();
    if (trap.Failed())
        DestroyToolTip();
}

void X11Window::PaintToolTip()
{
    if (m_tipWindow == 0 || m_tipImage == nullptr)
        return;
    X11ErrorTrap trap(m_display);
    XWindowAttributes attributes{};
    // Supplies the visual that the cairo surface needs, and ends the painting quietly if the tag
    // no longer exists.
    if (XGetWindowAttributes(m_display, m_tipWindow, &attributes) == 0)
        return;
    const int width = cairo_image_surface_get_width(m_tipImage);
    const int height = cairo_image_surface_get_height(m_tipImage);
    cairo_surface_t* target =
        cairo_xlib_surface_create(m_display, m_tipWindow, attributes.visual, width, height);
    CopyImageToXlibSurface(target, m_tipImage);
    cairo_surface_destroy(target);
    XFlush(m_display);
}

void X11Window::HideToolTip()
{
    // m_gone is not asked: the tag is a child of the root and outlives an editor window destroyed
    // with its parent.
    if (m_tipWindow == 0 || m_display == nullptr)
        return;
    X11ErrorTrap trap(m_display);
    DestroyToolTip();
}

// Opens no trap of its own; ShowToolTip, HideToolTip and Release each call it inside theirs.
// Clearing both members makes a repeated call harmless.
void X11Window::DestroyToolTip()
{
    if (m_tipWindow != 0)
        XDestroyWindow(m_display, m_tipWindow);
    m_tipWindow = 0;
    if (m_tipImage != nullptr)
        cairo_surface_destroy(m_tipImage);
    m_tipImage = nullptr;
}

// ---- Factory ----

Window* CreateEditorWindow(void* parent, int32_t width, int32_t height)
{
    // The value is an id and is never dereferenced as a pointer; Create refuses 0 and anything
    // beyond the id range.
    return X11Window::Create(reinterpret_cast<std::uintptr_t>(parent), width, height);
}

void DestroyEditorWindow(Window* window)
{
    // The virtual destructor leads to X11Window's Release; a null window is allowed, as delete
    // ignores it.
    delete window;
}

} // namespace platform::gui::x11
