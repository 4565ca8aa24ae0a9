/*
 * Tests the host side of the audio unit layer: the event queue, loading a unit from a shared
 * library, parameter sets with their notifications, and the view's event listener. Events raised
 * by ParameterSet, by a property change during Render or by a view gesture wait in the host's
 * queue, and listeners hear them only when DispatchEvents runs. Most tests open ToyUnit through a
 * HostUnit; one calls the component entry directly to see what happens when no host knows the
 * instance.
 */
#include "AuToyUnit.h"

#include <gtest/gtest.h>

#include <vector>

using namespace toy;

TEST(EventQueue, KeepsOrderAndDropsWhatDoesNotFit)
{
    // A request for 3 cells gives 4, so pushes 0 to 3 fit while 4 and 5 are refused and counted as
    // dropped.
    EventQueue queue(3);
    EXPECT_EQ(queue.Capacity(), 4u);
    for (int i = 0; i < 6; ++i)
    {
        QueuedEvent event{};
        event.value = static_cast<float>(i);
        EXPECT_EQ(queue.Push(event), i < 4);
    }
    EXPECT_EQ(queue.Dropped(), 2u);
    QueuedEvent event{};
    for (int i = 0; i < 4; ++i)
    {
        ASSERT_TRUE(queue.Pop(event));
        EXPECT_EQ(event.value, static_cast<float>(i));
    }
    EXPECT_FALSE(queue.Pop(event));
    // The cells are free again for the next lap.
    EXPECT_TRUE(queue.Push(event));
    EXPECT_TRUE(queue.Pop(event));
}

TEST(HostUnit, OpensAPluginLibraryThroughItsExportedEntry)
{
    std::string error;
    // A failed load answers null and puts the reason into error.
    EXPECT_FALSE(PluginLibrary::Load("/nonexistent/unit.so", error));
    EXPECT_FALSE(error.empty());

    const std::unique_ptr<PluginLibrary> library = PluginLibrary::Load(ZVB_TOY_UNIT_MODULE, error);
    ASSERT_TRUE(library) << error;
    EXPECT_EQ(library->Entry("NoSuchEntry"), nullptr);
    OSStatus status = kNoErr;
    // A null entry, as the lookup of an unknown name returns, is refused with kParamErr instead of
    // being called.
    EXPECT_FALSE(HostUnit::Open(library->Entry("NoSuchEntry"), &status));
    EXPECT_EQ(status, kParamErr);

    std::unique_ptr<HostUnit> unit = HostUnit::Open(library->Entry("ToyAUEntry"), &status);
    ASSERT_TRUE(unit);
    EXPECT_EQ(unit->Description().subType, FourCC("toyg"));
    ASSERT_EQ(unit->Set(kPropertySetRenderCallback, kScopeInput, 0, RenderCallback{RampInput, nullptr}),
              kNoErr);
    ASSERT_EQ(unit->SetParameter(kGain, kScopeGlobal, 0, 0.5f), kNoErr);
    ASSERT_EQ(unit->Initialize(), kNoErr);
    OwnedBufferList out(2, 8);
    uint32_t flags = 0;
    ASSERT_EQ(unit->Render(flags, TimeStamp{}, 0, 8, out.List()), kNoErr);
    // RampInput gives 8 on frame 7, and the gain of 0.5 makes it 4.
    EXPECT_EQ(out.Channel(0)[7], 4.0f);
    EXPECT_EQ(unit->MidiEvent(0x90, 60, 100, 0), kNoErr);
    unit.reset(); // closes before the library goes
}

TEST(HostUnit, ParameterSetsAndNotificationsReachListenersOnlyWhenDispatched)
{
    std::unique_ptr<HostUnit> host = HostUnit::Open(ToyEntry);
    ASSERT_TRUE(host);
    std::vector<QueuedEvent> heard;
    host->AddEventListener([&](const QueuedEvent& event) { heard.push_back(event); });

    const AudioUnitParameter gain{host->Instance(), kGain, kScopeGlobal, 0};
    ASSERT_EQ(ParameterSet(gain, 1.25f), kNoErr);
    float value = 0.0f;
    ASSERT_EQ(host->GetParameter(kGain, kScopeGlobal, 0, value), kNoErr);
    EXPECT_EQ(value, 1.25f);    // set at once
    EXPECT_TRUE(heard.empty()); // heard only on the main thread's turn
    // Id 99 does not exist. The refused set queues no event either, otherwise the dispatch below
    // would count three.
    EXPECT_EQ(ParameterSet(AudioUnitParameter{host->Instance(), 99, kScopeGlobal, 0}, 1.0f),
              kErrInvalidParameter);

    ASSERT_EQ(host->ListenToProperty(kPropertyTailTime), kNoErr);
    ASSERT_EQ(host->Set(kPropertySetRenderCallback, kScopeInput, 0, RenderCallback{RampInput, nullptr}),
              kNoErr);
    ASSERT_EQ(host->Initialize(), kNoErr);
    // A set through the host object queues no value event. The tail is heard only as a property
    // change, which the next Render announces when it sees that the value differs from the last
    // announced one.
    ASSERT_EQ(host->SetParameter(kTailSeconds, kScopeGlobal, 0, 2.0f), kNoErr);
    OwnedBufferList out(2, 16);
    uint32_t flags = 0;
    ASSERT_EQ(host->Render(flags, TimeStamp{}, 0, 16, out.List()), kNoErr);

    // The two events are the gain set and the tail change, delivered in the order in which they
    // happened.
    EXPECT_EQ(host->DispatchEvents(), 2u);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].event.type, EventType::ParameterValueChange);
    EXPECT_EQ(heard[0].event.argument.parameter.parameter, kGain);
    EXPECT_EQ(heard[0].value, 1.25f);
    EXPECT_EQ(heard[1].event.type, EventType::PropertyChange);
    EXPECT_EQ(heard[1].event.argument.property.property, kPropertyTailTime);
    double tail = 0.0;
    // ToyUnit reports the tail it last announced, so 2.0 can be read only after the render above.
    ASSERT_EQ(host->Get(kPropertyTailTime, kScopeGlobal, 0, tail), kNoErr);
    EXPECT_EQ(tail, 2.0);
}

TEST(HostUnit, WithoutAHostAParameterSetGoesStraightToTheUnit)
{
    // The instance is opened through its entry with no HostUnit around it, so ParameterSet has no
    // queue to use and the new value must be readable from the unit at once.
    ComponentInstance instance{};
    ASSERT_EQ(ToyEntry(&instance, kComponentOpenSelect), kNoErr);
    ASSERT_EQ(ParameterSet(AudioUnitParameter{&instance, kGain, kScopeGlobal, 0}, 3.0f), kNoErr);
    float value = 0.0f;
    ASSERT_EQ(instance.calls->getParameter(&instance, kGain, kScopeGlobal, 0, &value), kNoErr);
    EXPECT_EQ(value, 3.0f);
    AudioUnitEvent event{};
    event.argument.parameter.unit = &instance;
    // With no host to take the event, the notification still answers kNoErr.
    EXPECT_EQ(EventListenerNotify(event), kNoErr);
    EXPECT_EQ(ParameterSet(AudioUnitParameter{nullptr, kGain, kScopeGlobal, 0}, 3.0f), kParamErr);
    // No HostUnit owns this instance, so the test has to close it itself.
    ToyEntry(&instance, kComponentCloseSelect);
}

namespace
{

struct HeardByView
{
    std::vector<ViewEventId> events;
    ParameterId parameter = 0;
};

void ViewListener(void* userData, ComponentInstance*, const AudioUnitParameter* parameter, ViewEventId event,
                  const void*)
{
    auto* heard = static_cast<HeardByView*>(userData);
    heard->events.push_back(event);
    // Reads through parameter without a check, so this listener needs events that belong to a
    // parameter.
    heard->parameter = parameter->parameter;
}

} // namespace

TEST(ViewBase, TellListenerCallsTheHostsViewListenerAndQueuesTheGesture)
{
    std::unique_ptr<HostUnit> host = HostUnit::Open(ToyEntry);
    ASSERT_TRUE(host);
    std::vector<EventType> gestures;
    host->AddEventListener([&](const QueuedEvent& event) { gestures.push_back(event.event.type); });

    ViewBase view;
    view.SetEditedUnit(host->Instance());
    const AudioUnitParameter tail{host->Instance(), kTailSeconds, kScopeGlobal, 0};
    // The view has no listener at this point, yet the gesture is still queued for the host. That
    // is why two gestures arrive below while heard holds only the mouse-up event.
    view.TellListener(tail, ViewEventId::MouseDownInControl, nullptr); // no view listener yet
    HeardByView heard;
    view.SetEventListener(ViewListener, &heard);
    view.TellListener(tail, ViewEventId::MouseUpInControl, nullptr);

    ASSERT_EQ(heard.events.size(), 1u);
    EXPECT_EQ(heard.events[0], ViewEventId::MouseUpInControl);
    EXPECT_EQ(heard.parameter, kTailSeconds);
    host->DispatchEvents();
    EXPECT_EQ(gestures, (std::vector<EventType>{EventType::BeginParameterChangeGesture,
                                                EventType::EndParameterChangeGesture}));
}
