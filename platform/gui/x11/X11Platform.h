// The X11 window backend: the editor's child window in the host's window, Xlib event
// handling, override-redirect menus and the X11 dialog services.
#pragma once

namespace platform::gui::x11
{
} // namespace platform::gui::x11
