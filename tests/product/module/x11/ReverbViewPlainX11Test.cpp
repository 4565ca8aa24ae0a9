// The reverb's Audio Unit view in a window that does not composite, whose editor handle is a
// real X11 window: the view forwards the host's click and idles the editor, which tracks the
// real pointer (moved with XTest).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/au/AuHost.h"
#include "platform/ui/UiHost.h"
#include "tests/product/module/x11/ViewHostWindow.h"
#include "tests/support/TempFolder.h"

// Last: Xlib's macros (None, Bool) would break the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace au = platform::au;
namespace ui = platform::ui;

namespace
{

// A window that does not composite, whose editor handle is an X11 window: the view forwards
// the host's clicks, the editor tracks the real pointer (moved here with XTest) in its idles,
// and the host hears one gesture with the values between.
TEST(ReverbViewX11, APlainWindowForwardsTheClickAndTheDragIsOneGestureTheHostHears)
{
    zvb::test::XdgSandbox sandbox;
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "no X display";
    const Window parent = viewtest::MapParent(display, 300, 450);
    {
        std::string error;
        auto library = au::PluginLibrary::Load(REVERB_MODULE_PATH, error);
        ASSERT_NE(library, nullptr) << error;
        std::unique_ptr<au::HostUnit> unit = au::HostUnit::Open(library->Entry("ZVBAUEntry"));
        ASSERT_NE(unit, nullptr);
        std::vector<std::pair<au::EventType, float>> heard;
        unit->AddEventListener([&](const au::QueuedEvent& event)
                               { heard.emplace_back(event.event.type, event.value); });
        ui::HostUi host;
        ui::Window* window =
            host.CreateWindow(300, 450, 0, reinterpret_cast<void*>(static_cast<uintptr_t>(parent)));
        std::unique_ptr<au::HostView> view =
            au::HostView::Open(library->ViewEntry("ZVBAUViewEntry"), host.GetServices());
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->CreateUI(unit->Instance(), window, 0, 0), au::kNoErr);
        EXPECT_EQ(host.HandlerCount(), 2u);
        ui::Pane* pane = host.PanesOf(window).at(0);
        auto idle = [&](int times)
        {
            for (int i = 0; i < times; ++i)
            {
                host.AdvanceClock(20000);
                XSync(display, False);
                while (XPending(display) > 0)
                {
                    XEvent event;
                    XNextEvent(display, &event);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        };
        idle(5);
        float before = 0.0f;
        unit->GetParameter(0, au::kScopeGlobal, 0, before);
        unit->DispatchEvents();
        heard.clear();

        // "Decay Time": press on the knob's right, turn it over its top to the left.
        const int kKnobX = 117 + 21;
        const int kKnobY = 201 + 21;
        XTestFakeMotionEvent(display, DefaultScreen(display), kKnobX + 15, kKnobY, 0);
        XTestFakeButtonEvent(display, 1, True, 0);
        XSync(display, False);
        ui::Event click{};
        click.eventClass = ui::kEventClassControl;
        click.eventKind = ui::kEventControlClick;
        click.parameters = ui::kParamMouseLocation;
        click.mouseLocation = ui::Point{kKnobX + 15, kKnobY};
        EXPECT_EQ(host.Send(pane, click), au::kNoErr);
        for (const auto& step : {std::pair{10, -10}, std::pair{0, -15}, std::pair{-10, -10}})
        {
            XTestFakeMotionEvent(display, DefaultScreen(display), kKnobX + step.first, kKnobY + step.second,
                                 0);
            XSync(display, False);
            idle(2);
        }
        XTestFakeButtonEvent(display, 1, False, 0);
        XSync(display, False);
        idle(3);
        unit->DispatchEvents();

        float after = 0.0f;
        unit->GetParameter(0, au::kScopeGlobal, 0, after);
        EXPECT_NE(after, before);
        std::vector<au::EventType> gestures;
        float lastValue = -1.0f;
        for (const auto& [type, value] : heard)
        {
            if (type == au::EventType::ParameterValueChange)
                lastValue = value;
            else
                gestures.push_back(type);
        }
        EXPECT_EQ(gestures, (std::vector<au::EventType>{au::EventType::BeginParameterChangeGesture,
                                                        au::EventType::EndParameterChangeGesture}));
        EXPECT_FLOAT_EQ(lastValue, after);
        view.reset();
        unit.reset();
    }
    XDestroyWindow(display, parent);
    XCloseDisplay(display);
}

} // namespace
