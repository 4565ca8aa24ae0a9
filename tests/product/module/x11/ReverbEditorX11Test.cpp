// The plug-in module's editor in a real X11 window, opened by our test host as Linux hosts
// open it (the window's id as the parent), against the headless render of the same state.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/gui/GuiBitmap.h"
#include "tests/platform/gui/GuiTestSupport.h"
#include "tests/support/Shell.h"
#include "tests/support/TempFolder.h"
#include "tools/vst-host/VstHost.h"

// Last: Xlib's macros (None, Bool) would break the headers above.
#include <X11/Xlib.h>

namespace gui = platform::gui;
namespace vst = platform::vst;
using zvb::vsthost::VstHost;

namespace
{

gui::BitmapRef ReadPng(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    return gui::BitmapRef::Adopt(gui::Bitmap::FromPng(bytes.data(), bytes.size()));
}

// A top-level window of the host's own on the test's connection.
class HostWindow
{
public:
    HostWindow() : m_display(XOpenDisplay(nullptr))
    {
        if (m_display == nullptr)
            return;
        m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 300, 450, 0, 0, 0);
        XMapWindow(m_display, m_window);
        XSync(m_display, False);
    }
    ~HostWindow()
    {
        if (m_display == nullptr)
            return;
        if (m_window != 0)
            XDestroyWindow(m_display, m_window);
        XCloseDisplay(m_display);
    }
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    bool Exists() const { return m_display != nullptr && m_window != 0; }
    void* Handle() const { return reinterpret_cast<void*>(static_cast<uintptr_t>(m_window)); }
    // Destroys the window and answers the id it had.
    void* Destroy()
    {
        void* handle = Handle();
        XDestroyWindow(m_display, m_window);
        XSync(m_display, False);
        m_window = 0;
        return handle;
    }

private:
    Display* m_display;
    Window m_window = 0;
};

class ReverbEditorX11 : public testing::Test
{
protected:
    std::unique_ptr<VstHost> LoadEffect()
    {
        std::string error;
        auto host = VstHost::Load(REVERB_MODULE_PATH, {}, error);
        EXPECT_NE(host, nullptr) << error;
        if (host == nullptr)
            return nullptr;
        host->Open();
        host->SetSampleRate(44100.0f);
        host->SetBlockSize(256);
        host->Resume();
        return host;
    }
    static void IdleFor(VstHost& host, int times)
    {
        for (int i = 0; i < times; ++i)
        {
            host.Dispatch(vst::effEditIdle);
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
    }

    zvb::test::XdgSandbox m_sandbox;
    zvb::test::TempFolder m_folder;
};

// What the host grabs from its window is, pixel for pixel, what the headless backend draws
// for the same program with silence playing.
TEST_F(ReverbEditorX11, ScreenGrabEqualsTheHeadlessRender)
{
    const std::string grab = m_folder.Path() + "/grab.png";
    const std::string headless = m_folder.Path() + "/headless.png";
    ASSERT_EQ(zvb::test::RunShell(std::string(VST_HOST_PATH) + " " + REVERB_MODULE_PATH +
                                  " --program 14 --seconds 0.5 --editor " + grab),
              0);
    ASSERT_EQ(zvb::test::RunShell(std::string(EDITOR_RENDER_PATH) + " --program 14 --idles 10 " + headless),
              0);
    const gui::BitmapRef a = ReadPng(grab);
    const gui::BitmapRef b = ReadPng(headless);
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    ASSERT_EQ(a->GetWidth(), b->GetWidth());
    ASSERT_EQ(a->GetHeight(), b->GetHeight());
    int32_t differing = 0;
    for (int32_t y = 0; y < a->GetHeight(); ++y)
        for (int32_t x = 0; x < a->GetWidth(); ++x)
            differing += a->GetPixel(x, y) != b->GetPixel(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0);
    std::ifstream in(grab, std::ios::binary);
    std::ofstream(guitest::SnapshotPath("reverb-editor-x11"), std::ios::binary) << in.rdbuf();
}

// Without a display the editor mode says so and fails, writing no picture.
TEST_F(ReverbEditorX11, TheEditorModeWithoutADisplayFailsAndWritesNothing)
{
    const std::string grab = m_folder.Path() + "/none.png";
    EXPECT_EQ(zvb::test::RunShell("env -u DISPLAY " + std::string(VST_HOST_PATH) + " " + REVERB_MODULE_PATH +
                                  " --seconds 0.1 --editor " + grab + " 2>/dev/null"),
              1);
    EXPECT_FALSE(std::ifstream(grab).good());
}

TEST_F(ReverbEditorX11, OpeningWithoutAWindowOrOnAGoneOneAnswersZero)
{
    auto host = LoadEffect();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->Dispatch(vst::effEditOpen, 0, 0, nullptr), 0);
    HostWindow gone;
    ASSERT_TRUE(gone.Exists());
    void* handle = gone.Destroy();
    EXPECT_EQ(host->Dispatch(vst::effEditOpen, 0, 0, handle), 0);
    EXPECT_EQ(host->Dispatch(vst::effEditIdle), 1);
    host->Dispatch(vst::effEditClose);

    // The editor still opens on a live window afterwards, twice in a row, and closes twice.
    HostWindow live;
    ASSERT_TRUE(live.Exists());
    EXPECT_EQ(host->Dispatch(vst::effEditOpen, 0, 0, live.Handle()), 1);
    IdleFor(*host, 3);
    EXPECT_EQ(host->Dispatch(vst::effEditOpen, 0, 0, live.Handle()), 1);
    IdleFor(*host, 3);
    host->Dispatch(vst::effEditClose);
    host->Dispatch(vst::effEditClose);
    EXPECT_EQ(host->Dispatch(vst::effEditIdle), 1);
}

// Hosts often destroy their window before they close the editor.
TEST_F(ReverbEditorX11, WindowDestroyedUnderTheOpenEditorIsSurvived)
{
    auto host = LoadEffect();
    ASSERT_NE(host, nullptr);
    HostWindow window;
    ASSERT_TRUE(window.Exists());
    ASSERT_EQ(host->Dispatch(vst::effEditOpen, 0, 0, window.Handle()), 1);
    IdleFor(*host, 3);
    window.Destroy();
    IdleFor(*host, 3);
    host->Dispatch(vst::effEditClose);
}

TEST_F(ReverbEditorX11, TwoEditorsInOneProcessAndTheModuleLoadsAgain)
{
    for (int round = 0; round < 2; ++round)
    {
        auto first = LoadEffect();
        auto second = LoadEffect();
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        HostWindow a;
        HostWindow b;
        ASSERT_EQ(first->Dispatch(vst::effEditOpen, 0, 0, a.Handle()), 1);
        ASSERT_EQ(second->Dispatch(vst::effEditOpen, 0, 0, b.Handle()), 1);
        for (int i = 0; i < 5; ++i)
        {
            IdleFor(*first, 1);
            IdleFor(*second, 1);
        }
        first->Dispatch(vst::effEditClose);
        second->Dispatch(vst::effEditClose);
    }
}

} // namespace
