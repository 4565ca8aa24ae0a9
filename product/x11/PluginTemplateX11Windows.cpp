// The plug-in module's editor windows: X11 children of the host's parent window. Compiled
// into the module only (tests and tools link the product with headless windows), so the
// module installs its factory itself when it is loaded: there is no caller outside the
// module that knows which backend it was linked with.
//
// At load it also pins cairo in the process. cairo (with pixman below it) keeps static
// caches it never frees; a host that unloads the module would unload cairo with it when
// nothing else uses it and lose those blocks on every load. Pinned, the caches stay
// reachable and are reused by the next load. Nothing else runs at load time.
#include <cairo.h>
#include <dlfcn.h>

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

void PinCairo()
{
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&cairo_image_surface_create), &info) == 0 ||
        info.dli_fname == nullptr)
        return;
    // Already loaded (it is our dependency): RTLD_NOLOAD only marks it never to be unloaded.
    ::dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

const bool g_installed = []
{
    PinCairo();
    ZVBLibrary::ZVBEditorWrapper::SetWindowFactory({&CreateX11Window, &DestroyX11Window});
    return true;
}();

} // namespace
