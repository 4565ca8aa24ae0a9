// MIDI arrives on a thread of its own while the render thread renders and hands the events
// over: nothing is lost below the queue's capacity and nothing races.

#include "ZVBAUTestEffect.h"

#include <gtest/gtest.h>

#include <thread>

using namespace platform::au;

TEST(ZVBAUMidiThreading, EventsFromAnotherThreadReachTheEffectThroughRender)
{
    fake::g_config = fake::Config{};
    std::unique_ptr<HostUnit> host = HostUnit::Open(fake::TestEntry);
    ASSERT_TRUE(host);
    ASSERT_EQ(host->Set(kPropertyMaximumFramesPerSlice, kScopeGlobal, 0, uint32_t{4096}), kNoErr);
    ASSERT_EQ(host->Initialize(), kNoErr);
    constexpr int kEvents = 20000;
    std::atomic<bool> sent{false};
    std::thread midi(
        [&]
        {
            for (int i = 0; i < kEvents; ++i)
            {
                host->MidiEvent(0xB0, 1, static_cast<uint32_t>(i & 0x7F), 0);
                if (i % 64 == 0)
                    std::this_thread::yield();
            }
            sent.store(true);
        });
    OwnedBufferList out(2, 64);
    uint32_t flags = 0;
    fake::Effect& effect = fake::EffectOf(*host);
    while (!sent.load())
        ASSERT_EQ(host->Render(flags, TimeStamp{}, 0, 64, out.List()), kNoErr);
    midi.join();
    ASSERT_EQ(host->Render(flags, TimeStamp{}, 0, 64, out.List()), kNoErr); // the last ones
    // Only a full queue or a full slice drops (counted), and nothing is delivered twice.
    EXPECT_EQ(effect.midiEvents.load() + static_cast<int>(fake::AdaptorOf(*host).DroppedMidiEvents()),
              kEvents);
    EXPECT_GT(effect.midiEvents.load(), 0);
}
