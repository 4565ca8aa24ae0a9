/*
 * Drives the host directly: a pane, handlers and timers are created through its Services table,
 * events are delivered with Send, and the clock is moved with AdvanceClock. Callbacks note what
 * reached them through their data pointer, so the tests can compare calling order and exact firing
 * times.
 */
#include "platform/ui/UiHost.h"

#include <gtest/gtest.h>

#include <vector>

using namespace platform::ui;

namespace
{

struct Recorder
{
    std::vector<int> fired;
    std::vector<uint64_t> times;
    // Set before any timer is installed, since the callbacks read the clock through it and one of
    // them rearms its timer with it.
    HostUi* host = nullptr;
    int answer = kEventNotHandledErr;
};

TEST(HostUi, EventsGoToThePanesNewestHandlerFirstThenToItsWindow)
{
    HostUi host;
    Window* window = host.CreateWindow(100, 100, 0);
    Pane* pane = host.GetServices()->createPane(host.GetServices()->context, window, Rect{10, 10, 20, 20});
    ASSERT_NE(pane, nullptr);
    std::vector<int> order;
    // One per handler: the callback appends id to the shared order and returns answer, which
    // decides whether the event travels on.
    struct Slot
    {
        std::vector<int>* order;
        int id;
        OSStatus answer;
    };
    Slot slots[] = {{&order, 1, kEventNotHandledErr}, {&order, 2, kEventNotHandledErr}, {&order, 3, kNoErr}};
    const EventTypeSpec click{kEventClassControl, kEventControlClick};
    // Captures nothing, so it can serve as a plain function pointer; what it needs comes through
    // data.
    auto proc = [](const Event*, void* data) -> OSStatus
    {
        auto* slot = static_cast<Slot*>(data);
        slot->order->push_back(slot->id);
        return slot->answer;
    };
    const Services& ui = *host.GetServices();
    EventHandler* handlers[3] = {};
    // The window's handler goes in first yet must run last: 2, 1, 3 comes from pane before window
    // and newest before oldest, with each not-handled answer passing the event on.
    ui.installHandler(ui.context, window, &click, 1, proc, &slots[2], &handlers[2]);
    ui.installHandler(ui.context, pane, &click, 1, proc, &slots[0], &handlers[0]);
    ui.installHandler(ui.context, pane, &click, 1, proc, &slots[1], &handlers[1]);
    Event event{kEventClassControl, kEventControlClick, 0, {}, 0, 0, 0, 0, {}};
    EXPECT_EQ(host.Send(pane, event), kNoErr);
    EXPECT_EQ(order, (std::vector<int>{2, 1, 3}));
    // Other kinds reach nobody; a removed handler is not called.
    event.eventKind = kEventControlDraw;
    EXPECT_EQ(host.Send(pane, event), kEventNotHandledErr);
    ui.removeHandler(ui.context, handlers[2]);
    order.clear();
    event.eventKind = kEventControlClick;
    // With the window's handler gone, both remaining answers are not-handled, and that becomes the
    // result of Send.
    EXPECT_EQ(host.Send(pane, event), kEventNotHandledErr);
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
    // Unknown targets are refused; disposing the window takes its panes and handlers along.
    int stranger = 0;
    EXPECT_EQ(host.Send(&stranger, event), kParamErr);
    EXPECT_EQ(ui.installHandler(ui.context, &stranger, &click, 1, proc, &slots[0], nullptr), kParamErr);
    host.DisposeWindow(window);
    EXPECT_EQ(host.HandlerCount(), 0u);
    EXPECT_FALSE(ui.isWindow(ui.context, window));
}

TEST(HostUi, TimersFireInTimeOrderAndFollowTheNextFireTheirCallbackSets)
{
    HostUi host;
    const Services& ui = *host.GetServices();
    Recorder recorder;
    recorder.host = &host;
    Timer* repeating = nullptr;
    ui.installTimer(
        ui.context, 0.05, 0.05,
        [](Timer* timer, void* data)
        {
            auto* self = static_cast<Recorder*>(data);
            self->times.push_back(self->host->NowMicroseconds());
            // Overrides the installed interval of 0.05 s: the next firing comes 20 ms after this
            // one, so 50000 is followed by 70000 and 90000, not by 100000.
            self->host->GetServices()->setTimerNextFire(self->host->GetServices()->context, timer, 0.02);
        },
        &recorder, &repeating);
    // An interval of 0 means no repeat: it fires at 60000 and is recorded once, as 60001.
    ui.installTimer(
        ui.context, 0.06, 0.0,
        [](Timer*, void* data)
        {
            auto* self = static_cast<Recorder*>(data);
            self->times.push_back(self->host->NowMicroseconds() + 1); // the one-shot, marked odd
        },
        &recorder, nullptr);
    host.AdvanceClock(100000);
    EXPECT_EQ(recorder.times, (std::vector<uint64_t>{50000, 60001, 70000, 90000}));
    EXPECT_EQ(host.NowMicroseconds(), 100000u);
    // Without the removal this timer would be due again at 110000, inside the next advance.
    ui.removeTimer(ui.context, repeating);
    host.AdvanceClock(100000);
    EXPECT_EQ(recorder.times.size(), 4u);
}

TEST(HostUi, ProcessNameIsCutToTheBufferAndAnswersItsLength)
{
    HostUi host;
    host.SetProcessName("Logic Pro");
    char text[6] = {'x', 'x', 'x', 'x', 'x', 'x'};
    // The answer is the full length 9, not the 5 characters that fit: the 6-byte buffer keeps one
    // byte for the terminator.
    EXPECT_EQ(host.GetServices()->processName(host.GetServices()->context, text, sizeof text), 9u);
    EXPECT_STREQ(text, "Logic");
}

} // namespace
