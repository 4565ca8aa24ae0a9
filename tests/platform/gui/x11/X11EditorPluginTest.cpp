// The test plug-in's editor through its .so, as a VST 2.x host on X11 meets it: the test
// host loads the module with dlopen, asks the editor's size, opens it in a window of its
// own, drives it with effEditIdle and XTest input, and reads the child window back. Needs a
// display (the test command runs it under Xvfb); without one it fails.
#include "tests/platform/gui/x11/X11TestSupport.h"
#include "tools/vst-host/VstEditorX11.h"
#include "tools/vst-host/VstHost.h"

#include <gtest/gtest.h>

using namespace zvb::vsthost;
using platform::gui::Point;
using ZVBTest::kKnobAt;

namespace
{

std::unique_ptr<VstHost> LoadEditorPlugin()
{
    std::string error;
    std::unique_ptr<VstHost> host = VstHost::Load(TEST_EDITOR_PLUGIN_PATH, HostIdentity{}, error);
    EXPECT_NE(host, nullptr) << error;
    if (host != nullptr)
        host->Open();
    return host;
}

} // namespace

TEST(X11EditorPlugin, TheHostSeesTheHeadlessPixelsAndADragAsOneGesture)
{
    x11test::Server user;
    ASSERT_NE(user.display, nullptr) << "no X display: run under xvfb-run";
    std::unique_ptr<VstHost> host = LoadEditorPlugin();
    ASSERT_NE(host, nullptr);
    // The module's built-in bank gives "Decay" a value of its own.
    const float start = host->GetParameter(0);
    cairo_surface_t* expected = x11test::HeadlessEditorImage(
        [&](ZVBTest::EditorHost& headless) { headless.hosted.Effect().setParameter(0, start); });
    host->Dispatch(platform::vst::effSetEditKnobMode, 0, 2); // linear
    std::string error;
    X11EditorSession session(*host, error);
    ASSERT_TRUE(session.IsOpen()) << error;
    EXPECT_EQ(session.GetWidth(), 300);
    EXPECT_EQ(session.GetHeight(), 450);
    session.IdleFor(60);
    cairo_surface_t* grabbed = session.Grab();
    EXPECT_TRUE(x11test::SameImage(grabbed, expected, "plugin-editor-open"));
    cairo_surface_destroy(grabbed);
    cairo_surface_destroy(expected);

    // A drag upwards on the knob.
    host->ClearRequests();
    const ::Window child = session.GetChild();
    user.MoveTo(child, kKnobAt.Offset(5, 5));
    session.Idle();
    user.Button(1, true);
    session.Idle();
    for (int step = 1; step <= 4; ++step)
    {
        user.MoveTo(child, kKnobAt.Offset(5, 5 - 25 * step));
        session.Idle();
    }
    user.Button(1, false);
    session.Idle(2);
    std::vector<int32_t> gesture;
    for (const HostRequest& request : host->Requests())
        if (request.opcode == platform::vst::audioMasterBeginEdit ||
            request.opcode == platform::vst::audioMasterEndEdit ||
            request.opcode == platform::vst::audioMasterAutomate)
        {
            EXPECT_EQ(request.index, 0);
            gesture.push_back(request.opcode);
        }
    ASSERT_GE(gesture.size(), 3u);
    EXPECT_EQ(gesture.front(), platform::vst::audioMasterBeginEdit);
    EXPECT_EQ(gesture.back(), platform::vst::audioMasterEndEdit);
    for (size_t i = 1; i + 1 < gesture.size(); ++i)
        EXPECT_EQ(gesture[i], platform::vst::audioMasterAutomate);

    // The new knob frame shows, as the headless backend draws it for that value.
    const float value = host->GetParameter(0);
    EXPECT_GT(value, start);
    expected = x11test::HeadlessEditorImage([&](ZVBTest::EditorHost& headless)
                                            { headless.hosted.Effect().setParameter(0, value); });
    grabbed = session.Grab();
    EXPECT_TRUE(x11test::SameImage(grabbed, expected, "plugin-editor-dragged"));
    cairo_surface_destroy(grabbed);
    cairo_surface_destroy(expected);
    session.Close();
    session.Idle(); // after close: nothing reaches the editor
}

// An editor reaching past the screen's edge cannot be read back: the grab answers nothing
// and the host lives on (Xlib's default handler would end it on the error).
TEST(X11EditorPlugin, AGrabPastTheScreensEdgeAnswersNothing)
{
    x11test::Server user;
    ASSERT_NE(user.display, nullptr) << "no X display: run under xvfb-run";
    std::unique_ptr<VstHost> host = LoadEditorPlugin();
    ASSERT_NE(host, nullptr);
    std::string error;
    X11EditorSession session(*host, error, DisplayWidth(user.display, DefaultScreen(user.display)) - 100, 40);
    ASSERT_TRUE(session.IsOpen()) << error;
    session.Idle(2);
    EXPECT_EQ(session.Grab(), nullptr);
    EXPECT_FALSE(session.SavePng(testing::TempDir() + "/past-the-edge.png"));
}
