#pragma once
// The host's side of the view's X11 tests: a top-level window of the host's own.

// Xlib last: its macros (None, Bool) clash with names in headers included before it.
#include <X11/Xlib.h>

namespace viewtest
{

// A top-level window of the size at the root's origin, mapped before it is answered.
inline Window MapParent(Display* display, int width, int height)
{
    const Window parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, unsigned(width),
                                              unsigned(height), 0, 0, 0);
    XSelectInput(display, parent, StructureNotifyMask);
    XMapWindow(display, parent);
    for (XEvent event; XWindowEvent(display, parent, StructureNotifyMask, &event), event.type != MapNotify;)
    {
    }
    return parent;
}

} // namespace viewtest
