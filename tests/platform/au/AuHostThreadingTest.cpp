// The render thread announces properties, sets parameters through the host and takes MIDI
// while the main thread registers listeners, sets parameters and drains the events.

#include "AuToyUnit.h"

#include <gtest/gtest.h>

#include <thread>

using namespace toy;

TEST(HostUnitThreading, RenderThreadEventsAreQueuedWithoutLossOrRace)
{
    constexpr int kRenders = 2000;
    std::unique_ptr<HostUnit> host = HostUnit::Open(ToyEntry, nullptr, 256);
    ASSERT_TRUE(host);
    size_t heard = 0;
    host->AddEventListener([&](const QueuedEvent&) { ++heard; });
    ASSERT_EQ(host->ListenToProperty(kPropertyTailTime), kNoErr);
    ASSERT_EQ(host->Set(kPropertySetRenderCallback, kScopeInput, 0, RenderCallback{RampInput, nullptr}),
              kNoErr);
    ASSERT_EQ(host->Initialize(), kNoErr);

    std::atomic<bool> done{false};
    std::thread render(
        [&]
        {
            OwnedBufferList out(2, 64);
            uint32_t flags = 0;
            for (int i = 0; i < kRenders; ++i)
            {
                // A new tail every render: one property change each.
                host->SetParameter(kTailSeconds, kScopeGlobal, 0, static_cast<float>(i + 1));
                host->Render(flags, TimeStamp{}, 0, 64, out.List());
                ParameterSet(AudioUnitParameter{host->Instance(), kSpare, kScopeGlobal, 0},
                             static_cast<float>(i));
                host->MidiEvent(0xB0, 7, static_cast<uint32_t>(i & 0x7F), 0);
            }
            done.store(true);
        });
    // Listeners come and go while the render thread announces.
    static auto noop = [](void*, ComponentInstance*, PropertyId, Scope, Element) {};
    // At least one round, however fast the render thread is done on a busy machine.
    int rounds = 0;
    do
    {
        host->Instance()->calls->addPropertyListener(host->Instance(), kPropertyTailTime, noop, nullptr);
        host->SetParameter(kGain, kScopeGlobal, 0, 0.5f);
        host->DispatchEvents();
        host->Instance()->calls->removePropertyListener(host->Instance(), kPropertyTailTime, noop, nullptr);
        ++rounds;
    } while (!done.load());
    render.join();
    host->DispatchEvents();
    // Two events per render: the tail's change and the spare's value.
    EXPECT_EQ(heard + host->Events().Dropped(), 2u * kRenders);
    EXPECT_EQ(UnitOf(*host).midiEvents.load(), kRenders);
    EXPECT_GT(rounds, 0);
}
