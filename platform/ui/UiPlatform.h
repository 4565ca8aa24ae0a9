// Our own window-system interface for views in a host's windows (windows, panes, event
// handlers, events, timers, the process name), the drawing focus, and the host side our test
// host and tests drive.
#pragma once

#include "platform/ui/UiFocus.h"
#include "platform/ui/UiHost.h"
#include "platform/ui/UiTypes.h"
