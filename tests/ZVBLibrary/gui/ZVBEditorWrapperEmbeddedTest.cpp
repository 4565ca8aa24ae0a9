// The wrapper in a self-timed window: the editor is embedded and its timer drives it. Once
// this happened the process ignores the host's idle requests for good, so this program holds
// no test of host-driven windows.
#include "ZVBEditorTestSupport.h"

#include "ZVBLibrary/gui/ZVBEditorWrapper.h"

namespace ZVBTest
{
namespace
{

using ZVBLibrary::ZVBEditorWrapper;

TEST(ZVBEditorWrapperEmbedded, TheTimerDrivesTheEditorAndTheHostsIdleIsIgnored)
{
    EditorHost host(true);
    EXPECT_FALSE(ZVBEditorWrapper::IsEmbedded());
    EXPECT_EQ(host.hosted.Dispatch(platform::vst::effEditIdle), 1); // not yet embedded
    ASSERT_EQ(host.Open(), 1);
    ZVBEditorWrapper& wrapper = host.editor->GetWrapper();
    EXPECT_TRUE(wrapper.IsEmbeddedHere());
    EXPECT_TRUE(ZVBEditorWrapper::IsEmbedded());
    EXPECT_TRUE(wrapper.TimerDrivesIdle());
    EXPECT_TRUE(host.window.IsTimerRunning());

    const int idlesBefore = host.editor->idles;
    host.window.AdvanceClock(3 * ZVBLibrary::kZVBIdleMilliseconds);
    EXPECT_EQ(host.editor->idles, idlesBefore + 3);
    EXPECT_EQ(host.hosted.Dispatch(platform::vst::effEditIdle), 0);
    EXPECT_EQ(host.editor->idles, idlesBefore + 3);

    // Host automation reaches the knob by the timer alone.
    host.hosted.SetParameter(ZVBTestProduct::kDecay, 1.0f);
    host.window.AdvanceClock(ZVBLibrary::kZVBIdleMilliseconds);
    EXPECT_FLOAT_EQ(host.editor->knob->GetValue(), 1.0f);

    // Forwarded events reach the editor.
    host.window.SetButtons(gui::kLButton);
    EXPECT_TRUE(wrapper.Mouse(kButtonAt.Offset(2, 2)));
    host.window.Release();
    host.window.AdvanceClock(ZVBLibrary::kZVBIdleMilliseconds);
    EXPECT_FLOAT_EQ(host.Parameter(ZVBTestProduct::kLink)->GetValue(), 1.0f);
    EXPECT_TRUE(wrapper.OnKeyDown(gui::KeyEvent{'q', 0, 0}));
    ASSERT_EQ(host.editor->keys.size(), 1u);
    EXPECT_EQ(host.editor->keys[0].character, 'q');

    host.Close();
    EXPECT_FALSE(host.window.IsTimerRunning());
    const int idlesClosed = host.editor->idles;
    host.window.AdvanceClock(100);
    EXPECT_EQ(host.editor->idles, idlesClosed);
    EXPECT_TRUE(ZVBEditorWrapper::IsEmbedded()); // never cleared
}

TEST(ZVBEditorWrapperEmbedded, EveryEditorOfTheProcessIgnoresTheHostsIdleOnceOneWasEmbedded)
{
    EditorHost embedded(true);
    ASSERT_EQ(embedded.Open(), 1);
    embedded.Close();
    EditorHost other;
    ASSERT_EQ(other.Open(), 1);
    EXPECT_EQ(other.hosted.Dispatch(platform::vst::effEditIdle), 0);
    EXPECT_EQ(other.editor->idles, 0);
}

} // namespace
} // namespace ZVBTest
