// The framework's editor: bitmap controls, the editor and its menus, built on the
// toolkit core (platform/gui), the framework and preset management; never on a window
// backend, which the plug-in or the test picks.
#pragma once
