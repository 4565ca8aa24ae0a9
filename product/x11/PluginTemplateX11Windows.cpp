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

#include "ZVBLibrary/gui/ZVBEditorWrapper.h"
#include "platform/gui/x11/X11Window.h"

namespace
{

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
    ZVBLibrary::ZVBEditorWrapper::SetWindowFactory(
        {&platform::gui::x11::CreateEditorWindow, &platform::gui::x11::DestroyEditorWindow});
    return true;
}();

} // namespace
