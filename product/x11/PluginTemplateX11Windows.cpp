// The plug-in module's editor windows: X11 children of the host's parent window. Compiled
// into the module only (tests and tools link the product with headless windows), so the
// module installs its factory itself when it is loaded: there is no caller outside the
// module that knows which backend it was linked with. Storing two function pointers is all
// that runs at load time.
#include <cstdint>

#include "ZVBLibrary/gui/ZVBEditorWrapper.h"
#include "platform/gui/x11/X11Window.h"

namespace
{

platform::gui::Window* CreateX11Window(void* parent, int32_t width, int32_t height)
{
    // The host hands the parent's X11 window id in the pointer.
    return platform::gui::x11::X11Window::Create(reinterpret_cast<std::uintptr_t>(parent), width, height);
}

void DestroyX11Window(platform::gui::Window* window)
{
    delete window;
}

const bool g_installed = []
{
    ZVBLibrary::ZVBEditorWrapper::SetWindowFactory({&CreateX11Window, &DestroyX11Window});
    return true;
}();

} // namespace
