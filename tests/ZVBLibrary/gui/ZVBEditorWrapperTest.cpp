// The wrapper in windows the host drives (nothing embedded). The embedded case has a test
// program of its own (ZVBEditorWrapperEmbeddedTest), as its process-wide flag never clears.
#include "ZVBEditorTestSupport.h"

#include "ZVBLibrary/gui/ZVBEditorWrapper.h"

namespace ZVBTest
{
namespace
{

using ZVBLibrary::ZVBEditorWrapper;

TEST(ZVBEditorWrapper, AHostDrivenWindowLeavesTheIdleToTheHost)
{
    EditorHost host;
    ASSERT_EQ(host.Open(), 1);
    ZVBEditorWrapper& wrapper = host.editor->GetWrapper();
    EXPECT_FALSE(wrapper.IsEmbeddedHere());
    EXPECT_FALSE(ZVBEditorWrapper::IsEmbedded());
    // The timer runs but its calls do nothing.
    EXPECT_EQ(wrapper.GetTimerInterval(), ZVBLibrary::kZVBIdleMilliseconds);
    EXPECT_FALSE(wrapper.TimerDrivesIdle());
    host.window.AdvanceClock(100);
    wrapper.Idle();
    EXPECT_EQ(host.editor->idles, 0);
    // So does forwarding: the host reaches the editor through its own calls.
    const float before = host.Parameter(ZVBTestProduct::kLink)->GetValue();
    host.window.SetButtons(gui::kLButton);
    EXPECT_FALSE(wrapper.Mouse(kButtonAt.Offset(2, 2)));
    EXPECT_FALSE(wrapper.OnWheel(1.0f));
    EXPECT_FALSE(wrapper.OnKeyDown(gui::KeyEvent{'a', 0, 0}));
    wrapper.Draw(gui::Rect(0, 0, 300, 450));
    EXPECT_FLOAT_EQ(host.Parameter(ZVBTestProduct::kLink)->GetValue(), before);
    EXPECT_TRUE(host.editor->keys.empty());

    EXPECT_EQ(host.hosted.Dispatch(platform::vst::effEditIdle), 1);
    EXPECT_EQ(host.editor->idles, 1);
    EXPECT_TRUE(host.editor->mouse(kButtonAt.x + 2, kButtonAt.y + 2));
    host.window.Release();
    host.Idle();
    EXPECT_NE(host.Parameter(ZVBTestProduct::kLink)->GetValue(), before);
    host.Close();
    EXPECT_EQ(wrapper.GetTimerInterval(), 0u);
}

TEST(ZVBEditorWrapper, OnlyTheOutermostFocusSavesAndRestores)
{
    ZVBEditorWrapper alone;
    alone.FocusBegin(); // no window: nothing
    EXPECT_EQ(alone.GetFocusDepth(), 0);

    EditorHost host;
    ASSERT_EQ(host.Open(), 1);
    ZVBEditorWrapper& wrapper = host.editor->GetWrapper();
    wrapper.SetOffset(gui::Point(5, 7));
    wrapper.SetScrollOrigin(gui::Point(50, 20));
    const gui::Point outside = wrapper.GetFocusOrigin();
    const int32_t saves = wrapper.GetFocusSaveCount();
    wrapper.FocusBegin();
    wrapper.FocusBegin();
    EXPECT_EQ(wrapper.GetFocusOrigin(), gui::Point(45, 13));
    EXPECT_EQ(wrapper.GetFocusClip(), gui::Rect(5, 7, 305, 457));
    wrapper.SetScrollOrigin(gui::Point(0, 0));
    wrapper.FocusEnd();
    EXPECT_EQ(wrapper.GetFocusOrigin(), gui::Point(45, 13)); // inner end: kept
    wrapper.FocusEnd();
    wrapper.FocusEnd(); // one too many: nothing
    EXPECT_EQ(wrapper.GetFocusDepth(), 0);
    EXPECT_EQ(wrapper.GetFocusOrigin(), outside);
    EXPECT_EQ(wrapper.GetFocusSaveCount(), saves + 1);
}

TEST(ZVBEditorWrapper, KeysBecomeEditorKeyCodes)
{
    struct Case
    {
        gui::KeyEvent event;
        bool taken;
        int32_t character;
        int32_t virt;
        int32_t modifier;
    } cases[] = {
        {{0, gui::kKeyEscape, 0}, true, 0, 6, 0},
        {{'A', 0, gui::kShift}, true, 'A', 0, 1},
        {{'x', gui::kKeyReturn, 0}, true, 0, 4, 0}, // a virtual key carries no character
        {{'c', 0, gui::kControl}, true, 'c', 0, 8}, // X Control: the Command role
        {{'s', 0, gui::kApple}, true, 's', 0, 4},   // Super: the Control role
        {{'o', 0, gui::kAlt}, true, 'o', 0, 2},
        {{0, 256 + gui::kKeyEscape, 0}, false, 0, 0, 0}, // above 255: would wrap to Escape
        {{0, -1, 0}, false, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        platform::vst::VstKeyCode key;
        ASSERT_EQ(ZVBEditorWrapper::TranslateKey(c.event, &key), c.taken) << c.event.virtualKey;
        if (!c.taken)
            continue;
        EXPECT_EQ(key.character, c.character);
        EXPECT_EQ(key.virt, c.virt);
        EXPECT_EQ(key.modifier, c.modifier);
    }

    // The host's key requests likewise: a virtual key or modifier outside a byte is dropped.
    EditorHost host;
    EXPECT_EQ(host.hosted.Dispatch(platform::vst::effEditKeyDown, 'a', 256 + 6), 0);
    EXPECT_EQ(host.hosted.Dispatch(platform::vst::effEditKeyDown, 'a', 0, nullptr, std::nanf("")), 0);
    EXPECT_EQ(host.hosted.Dispatch(platform::vst::effEditKeyDown, 'a', 0, nullptr, 1.0f), 1);
    ASSERT_EQ(host.editor->keys.size(), 1u);
    EXPECT_EQ(host.editor->keys[0].modifier, 1);
}

} // namespace
} // namespace ZVBTest
