// MIDI learn while the host delivers controller events on its audio thread: the panel's
// text is only set by the editor's idle, learning stops with the panel, and unassigning on
// the main thread meanwhile leaves the assignment table consistent.
#include <array>
#include <atomic>
#include <thread>
#include <vector>

#include "ZVBLibrary/ZVBAudioEffectX.h"
#include "ZVBLibrary/ZVBMidiAssignments.h"
#include "ZVBLibrary/gui/ZVBKeyAssignView.h"
#include "tests/ZVBLibrary/ZVBAudioBuffers.h"
#include "tests/ZVBLibrary/gui/ZVBKeysTestSupport.h"
#include "tests/support/AllocationCounter.h"

namespace ZVBTest
{
namespace
{

using platform::vst::effProcessEvents;
using platform::vst::kVstMidiType;
using platform::vst::VstEvent;
using platform::vst::VstEvents;
using platform::vst::VstMidiEvent;

// One controller message as a host's event list.
struct ControllerEvents
{
    ControllerEvents(unsigned char status, unsigned char controller)
    {
        midi.type = kVstMidiType;
        midi.byteSize = sizeof(VstMidiEvent);
        midi.midiData[0] = static_cast<char>(status);
        midi.midiData[1] = static_cast<char>(controller);
        midi.midiData[2] = 64;
        // The event list ends in an array of pointers, so the buffer has room for the structure
        // and one pointer more, enough for the single event.
        storage.resize(sizeof(VstEvents) + sizeof(VstEvent*));
        list()->numEvents = 1;
        // Points into this same object. A copy's list would still refer to the original's message,
        // so the object must stay in place while the list is in use.
        list()->events[0] = reinterpret_cast<VstEvent*>(&midi);
    }
    VstEvents* list() { return reinterpret_cast<VstEvents*>(storage.data()); }
    VstMidiEvent midi{};
    std::vector<unsigned char> storage;
};

TEST(ZVBVstEditorKeysThreading, LearnsControllersFromTheAudioThread)
{
    KeysHost host;
    host.hosted.Start();
    ASSERT_EQ(host.Open(), 1);
    ZVBLibrary::ZVBAudioEffectX& effect = host.hosted.Effect();

    std::atomic<bool> stop{false};
    // Plays the host's audio thread: it sends the same controller message before every block of 64
    // frames, without pause, while the main thread works on the panel.
    std::thread audio(
        [&]
        {
            ControllerEvents events(0xB2, 74);
            Buffers in(2, 64, 0.25f);
            Buffers out(2, 64, 0.0f);
            while (!stop.load())
            {
                host.hosted.Dispatch(effProcessEvents, 0, 0, events.list());
                host.hosted.Record()->processReplacing(host.hosted.Record(), in.Get(), out.Get(), 64);
            }
        });
    // Ten cycles of 20 rounds: learning starts at round 0, the assignment is removed at round 10
    // while learning goes on, and the panel closes at round 15. The last five rounds deliver
    // events with no panel open.
    for (int32_t round = 0; round < 200; ++round)
    {
        if (round % 20 == 0)
        {
            ASSERT_EQ(host.editor->AssignMidiController(ZVBTestProduct::kDecay), 1);
        }
        host.window.AdvanceClock(15);
        host.Idle();
        if (round % 20 == 10)
            host.editor->UnassignMidiController(ZVBTestProduct::kDecay);
        if (round % 20 == 15)
            host.editor->CloseMidiLearnView();
    }
    stop.store(true);
    // From here on a single thread touches the table, so the loops below read a settled state.
    audio.join();

    // Controller 74 drives Decay and nothing else, whatever the interleaving was.
    for (int32_t source = 0; source < ZVBLibrary::ZVBMidiAssignments::kSourceCount; ++source)
        for (int32_t slot = 0; slot < ZVBLibrary::ZVBMidiAssignments::kSlotCount; ++slot)
        {
            // Decay may also be missing from the table, depending on how the last cycle ran; only
            // an entry in the wrong place fails.
            if (effect.GetMidiAssignment(source, slot) == ZVBTestProduct::kDecay)
            {
                EXPECT_EQ(source, 74);
                EXPECT_EQ(slot, 0);
            }
        }

    // One event learned while the panel is open shows at the next idle.
    ASSERT_EQ(host.editor->AssignMidiController(ZVBTestProduct::kDecay), 1);
    std::thread once(
        [&]
        {
            ControllerEvents events(0xB2, 74);
            host.hosted.Dispatch(effProcessEvents, 0, 0, events.list());
        });
    // The event has been fully handled after the join, so the empty text below shows that only the
    // idle sets it.
    once.join();
    EXPECT_EQ(host.editor->GetMidiLearnView()->GetNewText(), "");
    host.Idle();
    EXPECT_EQ(host.editor->GetMidiLearnView()->GetNewText(), "CC 74");
    EXPECT_EQ(effect.GetMidiAssignment(74, 0), ZVBTestProduct::kDecay);
    EXPECT_EQ(host.Parameter(ZVBTestProduct::kDecay)->GetMidiAssignment(), 74);

    // Closing the GUI stops learning: later events assign nothing.
    host.Close();
    EXPECT_EQ(host.editor->GetMidiLearnParameter(), -1);
    // Clears controller 74 first. The late message uses 75, so an entry there could only come from
    // learning after the close.
    host.editor->UnassignMidiController(ZVBTestProduct::kDecay);
    ControllerEvents late(0xB2, 75);
    host.hosted.Dispatch(effProcessEvents, 0, 0, late.list());
    EXPECT_EQ(effect.GetMidiAssignment(75, 0), -1);
}

// Reaches the effect's writer flag as the main thread's unassigning holds it.
struct WriterFlag : ZVBLibrary::ZVBAudioEffectX
{
    using ZVBLibrary::ZVBAudioEffectX::m_midiAssignWriter;
};

TEST(ZVBVstEditorKeysThreading, AnEventSkippedWhileTheMainThreadWritesNeverShows)
{
    KeysHost host;
    host.hosted.Start();
    ASSERT_EQ(host.Open(), 1);
    ZVBLibrary::ZVBAudioEffectX& effect = host.hosted.Effect();
    ASSERT_EQ(host.editor->AssignMidiController(ZVBTestProduct::kDecay), 1);
    // Remembers the value from before the skipped event, to show that the parameter's own copy
    // stayed the same too.
    const int32_t before = host.Parameter(ZVBTestProduct::kDecay)->GetMidiAssignment();
    // Delivers one event on a thread of its own and waits for it, so the event is over when the
    // call returns.
    auto deliver = [&](unsigned char status, unsigned char controller)
    {
        std::thread audio(
            [&]
            {
                ControllerEvents events(status, controller);
                host.hosted.Dispatch(effProcessEvents, 0, 0, events.list());
            });
        audio.join();
    };

    // The using declaration makes the base member nameable, and the pointer still has the base
    // class's type. It can therefore be applied to effect, which is no WriterFlag.
    std::atomic_flag& writer = effect.*(&WriterFlag::m_midiAssignWriter);
    // A false answer means the flag was free and now belongs to the test, just as if the main
    // thread were changing the table.
    ASSERT_FALSE(writer.test_and_set(std::memory_order_acquire));
    // The audio thread has to skip the event and not wait: the flag is released only after the
    // join, so waiting would hang here.
    deliver(0xB2, 74);
    writer.clear(std::memory_order_release);
    host.Idle();
    EXPECT_EQ(host.editor->GetMidiLearnView()->GetNewText(), "");
    EXPECT_EQ(effect.GetMidiAssignment(74, 0), -1);
    EXPECT_EQ(host.Parameter(ZVBTestProduct::kDecay)->GetMidiAssignment(), before);

    // Skipping one event does not end the learning; the next one is assigned and shown as usual.
    deliver(0xB0, 20);
    host.Idle();
    EXPECT_EQ(host.editor->GetMidiLearnView()->GetNewText(), "CC 20");
    EXPECT_EQ(effect.GetMidiAssignment(20, 0), ZVBTestProduct::kDecay);
    EXPECT_EQ(host.Parameter(ZVBTestProduct::kDecay)->GetMidiAssignment(), 20);
}

TEST(ZVBVstEditorKeysThreading, LearningOnTheAudioThreadNeitherAllocatesNorLocks)
{
    KeysHost host;
    host.hosted.Start();
    ASSERT_EQ(host.Open(), 1);
    ASSERT_EQ(host.editor->AssignMidiController(ZVBTestProduct::kDecay), 1);
    ControllerEvents first(0xB2, 74);
    ControllerEvents second(0xB0, 20);
    host.hosted.Dispatch(effProcessEvents, 0, 0, first.list()); // anything made once, before
    {
        // Counts only within this scope. The events are dispatched on the test's own thread, and
        // each moves the assignment, first to 20 and then back to 74, so both run the full
        // learning path.
        zvb::test::CountingSection counting;
        host.hosted.Dispatch(effProcessEvents, 0, 0, second.list());
        host.hosted.Dispatch(effProcessEvents, 0, 0, first.list());
        EXPECT_EQ(counting.Allocations(), 0);
        EXPECT_EQ(counting.Locks(), 0);
    }
    EXPECT_EQ(host.hosted.Effect().GetMidiAssignment(74, 0), ZVBTestProduct::kDecay);
    EXPECT_EQ(host.hosted.Effect().GetMidiAssignment(20, 0), -1); // moved on to 74
    host.Idle();
    EXPECT_EQ(host.editor->GetMidiLearnView()->GetNewText(), "CC 74");
}

} // namespace
} // namespace ZVBTest
