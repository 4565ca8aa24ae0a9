// The test plug-in with a real editor on X11: the test product whose editor is the test
// editor of the editor tests (a knob on "Decay", a button on "Link", over the test
// artwork), in the X11 window backend. What a plug-in's entry chooses, this module chooses
// when it is loaded.
#include "platform/gui/x11/X11Window.h"
#include "tests/ZVBLibrary/gui/ZVBEditorTestSupport.h"

namespace
{

ZVBLibrary::IZVBEditor* MakeEditor(ZVBLibrary::ZVBAudioEffectX* effect)
{
    artwork::RegisterTestArtwork();
    return new ZVBTest::TestEditor(effect, ZVBTest::kBackgroundId);
}

const bool g_chosen = []
{
    ZVBTestProduct::GetOptions().makeEditor = &MakeEditor;
    ZVBLibrary::ZVBEditorWrapper::SetWindowFactory(
        {&platform::gui::x11::CreateEditorWindow, &platform::gui::x11::DestroyEditorWindow});
    return true;
}();

} // namespace
