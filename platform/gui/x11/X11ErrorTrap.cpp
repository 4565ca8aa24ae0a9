#include "platform/gui/x11/X11ErrorTrap.h"

#include <X11/Xlib.h>

namespace platform::gui::x11
{

namespace
{

using ErrorHandler = int (*)(Display*, XErrorEvent*);

X11ErrorTrap* g_innermost = nullptr;
// The handler that was installed before the outermost trap.
ErrorHandler g_previous = nullptr;

int HandleError(Display* display, XErrorEvent* error)
{
    for (X11ErrorTrap* trap = g_innermost; trap != nullptr;)
    {
        // The innermost trap of this connection takes it.
        if (trap->Owns(display))
        {
            trap->Count();
            return 0;
        }
        trap = trap->Outer();
    }
    return g_previous != nullptr ? g_previous(display, error) : 0;
}

} // namespace

X11ErrorTrap::X11ErrorTrap(Display* display) : m_display(display), m_outer(g_innermost)
{
    if (m_display == nullptr)
        return;
    // Errors of requests made before the trap are not the trap's.
    XSync(m_display, False);
    if (m_outer == nullptr)
        g_previous = XSetErrorHandler(&HandleError);
    g_innermost = this;
}

X11ErrorTrap::~X11ErrorTrap()
{
    if (m_display == nullptr)
        return;
    XSync(m_display, False);
    g_innermost = m_outer;
    if (m_outer == nullptr)
    {
        XSetErrorHandler(g_previous);
        g_previous = nullptr;
    }
}

bool X11ErrorTrap::Failed()
{
    if (m_display != nullptr)
        XSync(m_display, False);
    return m_errors != 0;
}

} // namespace platform::gui::x11
