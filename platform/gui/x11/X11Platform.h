// The X11 window backend: the editor's child window in the host's window, Xlib event
// handling, override-redirect menus and the X11 dialog services.
#pragma once

#include "platform/gui/x11/X11Dialogs.h"
#include "platform/gui/x11/X11ErrorTrap.h"
#include "platform/gui/x11/X11KeyMap.h"
#include "platform/gui/x11/X11Window.h"
