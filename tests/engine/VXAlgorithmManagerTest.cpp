/*
 * Exercises a manager that holds one algorithm graph and passes parameter and mode changes on to
 * it. Under strategy 1 a change made while streaming goes into a command ring, which the graph
 * drains every 128 samples; when stopped, or under strategy 2, it is applied at once. The fixture
 * follows the usual order of calls: choose a strategy, set the algorithm, set the sample rate,
 * start streaming. Algorithm and rate cannot be changed during a stream. Failures are thrown as
 * texts, while SetParameterReal returns them, and one kept from a drain is printed by a later
 * call.
 */
#include "engine/VXAlgorithmManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "EngineTestGraph.h"

using enginetest::RealBlob;
using enginetest::TestFactory;
using enginetest::TestGraph;
using enginetest::Text;

namespace
{
// Modes for the test graph: "ModeA" sets Gain 0.5; "ModeB" sets Gain 2 and Note 7;
// "Stray" sets Gain 3, then names a block the graph lacks, then Gain 4.
struct TestModes
{
    // The descriptors and entries point into this object's own arrays and vectors, so it must stay
    // where it was built: a copy would still point into the original. The vectors must not be
    // resized afterwards either, since the records hold their data pointers and sizes.
    TestModes()
    {
        half = RealBlob(0.5);
        two = RealBlob(2.0);
        seven = RealBlob(7.0);
        three = RealBlob(3.0);
        four = RealBlob(4.0);
        a[0] = {"Gain", "Gain", static_cast<uint32_t>(half.size()), half.data()};
        b[0] = {"Gain", "Gain", static_cast<uint32_t>(two.size()), two.data()};
        b[1] = {"Gain", "Note", static_cast<uint32_t>(seven.size()), seven.data()};
        s[0] = {"Gain", "Gain", static_cast<uint32_t>(three.size()), three.data()};
        s[1] = {"Nowhere", "Gain", static_cast<uint32_t>(half.size()), half.data()};
        s[2] = {"Gain", "Gain", static_cast<uint32_t>(four.size()), four.data()};
        modeA = {1, a};
        modeB = {2, b};
        stray = {3, s};
        entries[0] = {"ModeB", &modeB};
        entries[1] = {"ModeA", &modeA};
        entries[2] = {"Stray", &stray};
    }
    std::vector<unsigned char> half, two, seven, three, four;
    ModeRecord a[1], b[2], s[3];
    ModeDescriptor modeA, modeB, stray;
    ModeTableEntry entries[3];
};

struct ManagerTest : ::testing::Test
{
    // The manager gets a pointer to the entries, not the TestModes object, so the modes have to
    // live as long as the manager does.
    ManagerTest() : manager(VXAlgorithmManager::CreateWith(std::make_unique<TestFactory>(), modes.entries, 3))
    {
    }
    ~ManagerTest() override { VXAlgorithmManager::Destroy(manager); }

    // Call this only while a TestGraph is set, because the cast does not check what the manager
    // holds.
    TestGraph& graph() { return *static_cast<TestGraph*>(manager->GetAlgorithm()); }
    // GetParameter returns null when there is no graph, so this too needs an algorithm to be set
    // first.
    double gain() { return manager->GetParameter("Gain", "Gain")->GetRealValue(); }
    // Strategy 1 is the default here because most of the fixture's tests look at queued changes.
    // It is chosen before the algorithm, since setting an algorithm without a strategy fails.
    void Ready(int strategy = 1)
    {
        manager->SetParameterUpdateStrategy(strategy);
        manager->SetAlgorithm("TestGraph");
        manager->SetSampleRate(44100.0);
    }
    void Streaming(int strategy = 1)
    {
        Ready(strategy);
        manager->StartStreaming();
    }
    // Moves the stream on by the given number of samples and drops the output. A text thrown by a
    // drain on the way passes through to the caller.
    void Run(int frames)
    {
        std::vector<float> l(static_cast<size_t>(frames), 0.5f), r(static_cast<size_t>(frames), -0.5f);
        std::vector<float> ol(static_cast<size_t>(frames)), orr(static_cast<size_t>(frames));
        float* in[2] = {l.data(), r.data()};
        float* out[2] = {ol.data(), orr.data()};
        manager->Process(in, out, frames);
    }

    // Must be declared before the manager, whose initialiser already uses the entries. The
    // destructor's body destroys the manager while the modes still exist.
    TestModes modes;
    VXAlgorithmManager* manager;
};

enum class State
{
    Empty,
    Ready,
    Streaming
};
} // namespace

TEST_F(ManagerTest, NewManagerAnswersWithoutAGraph)
{
    EXPECT_EQ(manager->GetNumInputChannels(), -1);
    EXPECT_EQ(manager->GetNumOutputChannels(), -1);
    EXPECT_EQ(manager->GetParameter("Gain", "Gain"), nullptr);
    // Without a graph the rate is accepted quietly; only a running stream or an invalid number
    // makes this call fail.
    manager->SetSampleRate(48000.0);
    std::vector<std::string> names{"first"};
    manager->GetAlgorithmNames(names);
    // The second call shows that names are appended: the pair appears twice and "first" stays in
    // front.
    manager->GetAlgorithmNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"first", "Broken", "TestGraph", "Broken", "TestGraph"}));
    names.clear();
    manager->GetModeNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"ModeA", "ModeB", "Stray"}));
    VXAlgorithmManager::Destroy(nullptr);
}

// Every operation in every state, strategy 1: nullptr means it succeeds.
TEST(ManagerStateTest, EveryOperationInEveryState)
{
    using Op = std::function<void(VXAlgorithmManager&)>;
    const char* kNoGraphParm =
        "ERROR: VXAlgorithmManager::SetParameter() no active (sub)algorithm has been set!";
    const char* kNoGraphMode = "ERROR: VXAlgorithmManager::SetMode() no active (sub)algorithm has been set!";
    // Without a graph the two direct calls meet the exchange lock, which is held until an
    // algorithm is set, whereas SetParameter and SetMode report the missing graph. That is why the
    // empty column holds different texts.
    const char* kLockedParm =
        "ERROR: VXAlgorithmManager::SetParameterDirect(): m_bAlgoExchangeLock enganged. "
        "Parameter changes not allowed.";
    const char* kLockedMode =
        "ERROR: VXAlgorithmManager::SetModeDirect() called while Algorithm is being changed";
    const char* kAlgoStreaming =
        "ERROR: VXAlgorithmManager::SetAlgorithm() called while Streaming. ->Not Allowed";
    const char* kRateStreaming =
        "ERROR: VXAlgorithmManager::SetSampleRate: SetSamplerate called while streaming. "
        "Call StopStreaming() first. ";
    const char* kStartExchanged =
        "ERROR: VXAlgorithmManager::StartStreaming() called while algorithm is exchanged";
    const char* kStartTwice =
        "ERROR: VXAlgorithmManager::StartStreaming() called while already streaming. call "
        "StopStreaming() first!";
    const char* kStopExchanged =
        "ERROR: VXAlgorithmManager::StopStreaming() called while algorithm is exchanged. "
        "this is VERY unlikely to happen.";
    const char* kStopNotStreaming = "ERROR: VXAlgorithmManager::StopStreaming() called while not streaming. "
                                    "call started streaming before?";
    // Each row gives one operation and the text expected in each state. SetSampleRate, for
    // example, succeeds without a graph and when ready, and fails only while streaming.
    const struct
    {
        const char* name;
        Op op;
        const char* empty;
        const char* ready;
        const char* streaming;
    } rows[] = {
        {"SetParameter", [](VXAlgorithmManager& m) { m.SetParameter("Gain", "Gain", new VXData(0.5)); },
         kNoGraphParm, nullptr, nullptr},
        {"SetMode", [](VXAlgorithmManager& m) { m.SetMode("ModeA"); }, kNoGraphMode, nullptr, nullptr},
        {"SetParameterDirect",
         [](VXAlgorithmManager& m) { m.SetParameterDirect("Gain", "Gain", new VXData(0.5)); }, kLockedParm,
         nullptr, nullptr},
        {"SetModeDirect", [](VXAlgorithmManager& m) { m.SetModeDirect("ModeA"); }, kLockedMode, nullptr,
         nullptr},
        {"SetAlgorithm", [](VXAlgorithmManager& m) { m.SetAlgorithm("TestGraph"); }, nullptr, nullptr,
         kAlgoStreaming},
        {"SetSampleRate", [](VXAlgorithmManager& m) { m.SetSampleRate(48000.0); }, nullptr, nullptr,
         kRateStreaming},
        {"StartStreaming", [](VXAlgorithmManager& m) { m.StartStreaming(); }, kStartExchanged, nullptr,
         kStartTwice},
        {"StopStreaming", [](VXAlgorithmManager& m) { m.StopStreaming(); }, kStopExchanged, kStopNotStreaming,
         nullptr},
    };
    TestModes modes;
    for (const auto& row : rows)
        for (State state : {State::Empty, State::Ready, State::Streaming})
        {
            // Every row and state gets a new manager, so an operation that succeeds cannot change
            // the starting point of the next case.
            VXAlgorithmManager* m =
                VXAlgorithmManager::CreateWith(std::make_unique<TestFactory>(), modes.entries, 3);
            m->SetParameterUpdateStrategy(1);
            if (state != State::Empty)
            {
                m->SetAlgorithm("TestGraph");
                m->SetSampleRate(44100.0);
            }
            if (state == State::Streaming)
                m->StartStreaming();
            const char* expected = state == State::Empty   ? row.empty
                                   : state == State::Ready ? row.ready
                                                           : row.streaming;
            // Checked before the operation runs: the starting state is as intended, with Gain
            // still at its initial 1.0.
            if (state == State::Empty)
            {
                EXPECT_EQ(m->GetParameter("Gain", "Gain"), nullptr);
                EXPECT_EQ(m->GetNumOutputChannels(), -1);
            }
            else
            {
                EXPECT_EQ(m->GetNumInputChannels(), 2);
                EXPECT_EQ(m->GetParameter("Gain", "Gain")->GetRealValue(), 1.0);
            }
            // Text gives the thrown text, or null when nothing was thrown. EXPECT_STREQ takes two
            // null pointers as equal, so success needs no branch of its own.
            const char* got = Text([&] { row.op(*m); });
            EXPECT_STREQ(got, expected) << row.name << " in state " << static_cast<int>(state);
            VXAlgorithmManager::Destroy(m);
        }
}

TEST_F(ManagerTest, WithoutAStrategyEverythingFails)
{
    // The manager has no graph here either, yet it is the strategy that is reported: that check
    // comes first.
    const char* kNoStrategy =
        "ERROR: VXAlgorithmManager::SetParameter() called without defining ParameterUpdate "
        "Strategy.";
    EXPECT_STREQ(Text([&] { manager->SetAlgorithm("TestGraph"); }), kNoStrategy);
    EXPECT_STREQ(Text([&] { manager->SetMode("ModeA"); }), kNoStrategy);
    EXPECT_STREQ(Text([&] { manager->SetParameter("Gain", "Gain", new VXData(1.0)); }), kNoStrategy);
    EXPECT_STREQ(
        Text([&] { manager->StartStreaming(); }),
        "ERROR: VXAlgorithmManager::StartStreaming() called without defining ParameterUpdate Strategy.");
}

TEST_F(ManagerTest, FailedExchangeLeavesTheManagerEmpty)
{
    Ready();
    // The counter is shared by all graphs of the class, so only its difference from this starting
    // value means anything.
    const int destroyed = TestGraph::destroyed;
    EXPECT_STREQ(Text([&] { manager->SetAlgorithm("testgraph"); }),
                 "The specified Algorithm does not exist.");
    // The old graph is destroyed although the new name turns out to be unknown. A failed exchange
    // does not bring it back: the lock stays on and the manager answers as if new.
    EXPECT_EQ(TestGraph::destroyed, destroyed + 1);
    EXPECT_TRUE(manager->IsExchangeLocked());
    EXPECT_EQ(manager->GetNumOutputChannels(), -1);
    // "Broken" is among the factory's names but yields no graph, so it fails later than an unknown
    // name does and with another text.
    EXPECT_STREQ(
        Text([&] { manager->SetAlgorithm("Broken"); }),
        "ERROR: VXAlgorithmManager::SetAlgorithmDirect: No Algorithm could be set with the specific name!");
    manager->SetAlgorithm("TestGraph");
    // A successful exchange releases the lock, and the new graph starts from its own initial
    // values.
    EXPECT_FALSE(manager->IsExchangeLocked());
    EXPECT_EQ(gain(), 1.0);
}

TEST_F(ManagerTest, SampleRatesMustBeFinitePositiveNumbers)
{
    Ready();
    // NaN and infinity are in the list because a plain test for zero or less would let both
    // through.
    for (double bad : {0.0, -44100.0, double(NAN), double(INFINITY)})
        EXPECT_STREQ(Text([&] { manager->SetSampleRate(bad); }), "Invalid sample-rate.") << bad;
    EXPECT_EQ(graph().gain->GetSampleRate(), 44100.0);
}

TEST_F(ManagerTest, QueuedChangesArriveWithTheNextDrain)
{
    Streaming();
    Run(1); // first drain at sample 0
    manager->SetParameter("Gain", "Gain", new VXData(0.25));
    EXPECT_EQ(gain(), 1.0);
    // Brings the total to 128 samples, numbered 0 to 127. The next drain belongs to sample 128, so
    // it happens only when one more sample is processed.
    Run(127);
    EXPECT_EQ(gain(), 1.0);
    Run(1);
    EXPECT_EQ(gain(), 0.25);
    EXPECT_EQ(graph().drainSamples, (std::vector<long>{0, 128}));
    // A second start fails and the stream keeps running.
    EXPECT_NE(Text([&] { manager->StartStreaming(); }), nullptr);
    EXPECT_STREQ(Text([&] { manager->SetAlgorithm("TestGraph"); }),
                 "ERROR: VXAlgorithmManager::SetAlgorithm() called while Streaming. ->Not Allowed");
    // 129 samples plus 256 make 385, which adds drains at 256 and 384 to those at 0 and 128.
    Run(256);
    EXPECT_EQ(graph().drainSamples.size(), 4u);
}

TEST_F(ManagerTest, OtherStrategiesApplyAtOnceAndNeverDrain)
{
    Streaming(2);
    manager->SetParameter("Gain", "Gain", new VXData(0.75));
    EXPECT_EQ(gain(), 0.75);
    Run(512);
    EXPECT_TRUE(graph().drainSamples.empty());
}

TEST_F(ManagerTest, StrategyChosenAfterTheGraphLeavesItUndrained)
{
    manager->SetParameterUpdateStrategy(2);
    manager->SetAlgorithm("TestGraph");
    manager->SetSampleRate(44100.0);
    // The manager queues from here on, but the graph was set under strategy 2 and does not drain.
    // The 0.125 therefore waits in the ring through all 1024 samples.
    manager->SetParameterUpdateStrategy(1);
    manager->StartStreaming();
    manager->SetParameter("Gain", "Gain", new VXData(0.125));
    Run(1024);
    EXPECT_TRUE(graph().drainSamples.empty());
    EXPECT_EQ(gain(), 1.0);
    manager->StopStreaming();
    manager->StartStreaming();
    // The restart itself applied what was queued, as nothing has been processed since.
    EXPECT_EQ(gain(), 0.125);
}

TEST_F(ManagerTest, ChangesQueuedBeforeStopWaitForTheNextStart)
{
    Streaming();
    Run(1);
    manager->SetParameter("Gain", "Gain", new VXData(0.5));
    // Stopping neither applies nor drops the queued 0.5. The Note sent after it is applied
    // directly and so overtakes it: order is kept within the ring, not between queued and direct
    // changes.
    manager->StopStreaming();
    manager->SetParameter("Gain", "Note", new VXData(3.0)); // direct while stopped
    EXPECT_EQ(gain(), 1.0);
    EXPECT_EQ(graph().gain->notes, std::vector<double>{3.0});
    manager->StartStreaming();
    // The start empties the ring before any samples are processed.
    EXPECT_EQ(gain(), 0.5);
}

TEST_F(ManagerTest, FailingRecordsStopTheDrainAndTheRestFollowNextTime)
{
    Streaming();
    Run(1);
    manager->SetParameter("Nowhere", "Gain", new VXData(0.5));
    manager->SetParameter("Gain", "Gain", new VXData(0.5));
    // Put straight into the ring, since SetParameter and SetMode would not make a record with a
    // command that the drain does not know.
    manager->GetCommandRing().push_back(VXCommandRecord{2, "bogus", nullptr});
    manager->SetParameter("Gain", "Gain", new VXData(0.75));
    // The drain at sample 128 takes the first record out and throws. The three behind it stay
    // queued, so Gain is still 1.0.
    EXPECT_STREQ(Text([&] { Run(127 + 1); }), "The specified block (Nowhere) does not exist.");
    EXPECT_EQ(gain(), 1.0);
    // This drain applies 0.5 and then throws at the unknown command, which is used up as well.
    // That leaves 0.75 for the third call.
    EXPECT_STREQ(
        Text([&] { manager->ProcessCommandQueue(); }),
        "ERROR: VXAlgorithmManager::ProcessCommandQueue(): unknown command while processing events!");
    EXPECT_EQ(gain(), 0.5);
    manager->ProcessCommandQueue();
    EXPECT_EQ(gain(), 0.75);
    manager->ProcessCommandQueue(); // empty: nothing
}

TEST_F(ManagerTest, ModeThenParameterLeavesTheParameterValue)
{
    Streaming();
    Run(1);
    manager->SetMode("ModeB");
    manager->SetParameter("Gain", "Gain", new VXData(-1.0));
    // One drain takes both changes in the order they were queued: the mode sets Gain to 2 and Note
    // to 7, then the single change sets Gain to -1.
    Run(128);
    EXPECT_EQ(gain(), -1.0);
    EXPECT_EQ(graph().gain->notes, std::vector<double>{7.0});
}

TEST_F(ManagerTest, ModesApplyRecordByRecord)
{
    EXPECT_STREQ(Text([&] { manager->SetModeDirect("Nope"); }),
                 "ERROR: VXAlgorithmManager::SetModeDirect() called while Algorithm is being changed");
    Ready();
    EXPECT_STREQ(Text([&] { manager->SetMode("modea"); }), "The specified Mode does not exist.");
    manager->SetMode("ModeA");
    // Setting the same mode again is allowed and simply writes the same values once more.
    manager->SetMode("ModeA");
    EXPECT_EQ(gain(), 0.5);
    EXPECT_STREQ(Text([&] { manager->SetMode("Stray"); }), "The specified block (Nowhere) does not exist.");
    // The mode's first record set Gain to 3, the second threw, and the third with 4 was never
    // reached. What was applied before the failure is not undone.
    EXPECT_EQ(gain(), 3.0);
}

TEST_F(ManagerTest, RefusedValuesAndFullRingsFreeWhatTheyWereGiven)
{
    // Every path below takes the value over and frees it (AddressSanitizer finds a leak).
    EXPECT_NE(Text([&] { manager->SetParameter("Gain", "Gain", new VXData(1.0)); }), nullptr);
    Ready();
    // The value is refused while being applied, after the manager has taken it over, so the caller
    // must not free it.
    EXPECT_STREQ(Text([&] { manager->SetParameter("Gain", "Gain", new VXData(11.0)); }),
                 "Data above parameter maximum.");
    EXPECT_STREQ(Text([&] { manager->SetParameter("Gain", "Gain", nullptr); }),
                 "ERROR: VXAlgorithmManager::SetParameter() called without a value.");
    manager->StartStreaming();
    // The ring holds one record fewer than its capacity constant. Nothing is processed during the
    // loop, so no drain makes room and the next push must fail.
    for (int i = 0; i < VXAlgorithmManager::kCommandRingCapacity - 1; ++i)
        manager->SetParameter("Gain", "Note", new VXData(static_cast<double>(i)));
    EXPECT_STREQ(Text([&] { manager->SetParameter("Gain", "Note", new VXData(-1.0)); }),
                 "VXRingBuffer::push_back: The ring buffer is full. Data was not written.");
    // A mode change needs a place in the same ring, so it is refused just as a parameter change
    // is.
    EXPECT_STREQ(Text([&] { manager->SetMode("ModeA"); }),
                 "VXRingBuffer::push_back: The ring buffer is full. Data was not written.");
    // Destroying the manager with 9999 records queued frees their values.
}

TEST_F(ManagerTest, RealChangesReportFailuresAsTextsInsteadOfThrowing)
{
    // A null return means success here and any other result is the text of the failure, so a
    // caller needs no try block.
    EXPECT_STREQ(
        manager->SetParameterReal("Gain", "Gain", 0.5),
        "ERROR: VXAlgorithmManager::SetParameter() called without defining ParameterUpdate Strategy.");
    manager->SetParameterUpdateStrategy(1);
    EXPECT_STREQ(manager->SetParameterReal("Gain", "Gain", 0.5),
                 "ERROR: VXAlgorithmManager::SetParameter() no active (sub)algorithm has been set!");
    Ready();
    // Not streaming: at once, on the caller's thread.
    EXPECT_EQ(manager->SetParameterReal("Gain", "Gain", 0.5), nullptr);
    EXPECT_EQ(gain(), 0.5);
    EXPECT_STREQ(manager->SetParameterReal("Gain", "Gain", 11.0), "Data above parameter maximum.");
    EXPECT_NE(manager->SetParameterReal("NoSuchBlock", "Gain", 1.0), nullptr);
    EXPECT_EQ(gain(), 0.5);

    // Streaming: queued, applied by the next drain.
    manager->StartStreaming();
    // Uses up the drain at sample 0, so that the next change has to wait for the one at 128.
    Run(1);
    EXPECT_EQ(manager->SetParameterReal("Gain", "Gain", 0.25), nullptr);
    // While streaming, a null return says only that the change was queued; the old value holds
    // until the drain.
    EXPECT_EQ(gain(), 0.5);
    Run(128);
    EXPECT_EQ(gain(), 0.25);
    for (int i = 0; i < VXAlgorithmManager::kCommandRingCapacity - 1; ++i)
        ASSERT_EQ(manager->SetParameterReal("Gain", "Note", static_cast<double>(i)), nullptr);
    EXPECT_STREQ(manager->SetParameterReal("Gain", "Note", -1.0),
                 "VXRingBuffer::push_back: The ring buffer is full. Data was not written.");
    // More records than the pool holds went through the heap; draining and stopping frees them.
    Run(128);
    // The stream has passed sample 256, and the single drain there took out all 9999 records.
    EXPECT_TRUE(manager->GetCommandRing().IsEmpty());
    manager->StopStreaming();
}

TEST_F(ManagerTest, ProcessWithoutAStreamWritesSilence)
{
    // The outputs start at 9.0, so zeros afterwards prove that silence was written and not that
    // the buffers were left alone.
    std::vector<double> l(96, 0.5), r(96, 0.5), ol(96, 9.0), orr(96, 9.0);
    double* in[2] = {l.data(), r.data()};
    double* out[2] = {ol.data(), orr.data()};
    manager->ProcessDouble(in, out, 96);
    EXPECT_EQ(ol, std::vector<double>(96, 0.0));
    Ready();
    // The first call has already silenced this buffer. Without new contents the second check would
    // pass even if nothing were written.
    std::fill(orr.begin(), orr.end(), 9.0);
    manager->ProcessDouble(in, out, 96);
    EXPECT_EQ(orr, std::vector<double>(96, 0.0));
    manager->StartStreaming();
    manager->ProcessDouble(in, out, 96);
    EXPECT_EQ(ol[63], 0.0); // two chunks of delay, then the input
    EXPECT_EQ(ol[64], 0.5);
    EXPECT_EQ(orr[95], 0.5);
}

TEST_F(ManagerTest, FailedStartLeavesTheManagerReady)
{
    Ready();
    // Makes the block refuse the readiness check, which is part of starting a stream.
    graph().gain->notReady = "no coefficients";
    EXPECT_STREQ(Text([&] { manager->StartStreaming(); }),
                 "Block Gain is not ready because: no coefficients");
    EXPECT_FALSE(manager->IsStreaming());
    graph().gain->notReady = nullptr;
    // The failed start has left the graph and its rate in place, so a second try works without
    // setting either again.
    manager->StartStreaming();
    EXPECT_TRUE(manager->IsStreaming());
}

TEST(ManagerDefaultsTest, CreateUsesTheRegisteredFactoryAndModes)
{
    // Relies on no defaults being set yet: the lists are then empty, and setting an algorithm
    // gives a text of its own instead of the one for an unknown name.
    VXAlgorithmManager* bare = VXAlgorithmManager::Create();
    std::vector<std::string> names;
    bare->GetAlgorithmNames(names);
    bare->GetModeNames(names);
    EXPECT_TRUE(names.empty());
    bare->SetParameterUpdateStrategy(1);
    EXPECT_STREQ(Text([&] { bare->SetAlgorithm("TestGraph"); }),
                 "The specified Algorithm does not exist: no algorithms are registered.");
    VXAlgorithmManager::Destroy(bare);

    // Static because the defaults are given as a bare pointer that is used beyond the call; they
    // are set back to null at the end.
    static TestModes modes;
    VXAlgorithmManager::SetDefaultFactory([]() -> VXAlgorithmFactory* { return new TestFactory(); });
    VXAlgorithmManager::SetDefaultModes(modes.entries, 3);
    VXAlgorithmManager* manager = VXAlgorithmManager::Create();
    manager->GetAlgorithmNames(names);
    manager->GetModeNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"Broken", "TestGraph", "ModeA", "ModeB", "Stray"}));
    manager->SetParameterUpdateStrategy(1);
    manager->SetAlgorithm("TestGraph");
    // Works without a sample rate: with no stream running the mode is applied at once, and that
    // needs only a graph.
    manager->SetMode("ModeB");
    EXPECT_EQ(manager->GetParameter("Gain", "Gain")->GetRealValue(), 2.0);
    VXAlgorithmManager::Destroy(manager);
    // The defaults belong to the class and not to one manager, so left in place they would reach
    // any later Create in the same process.
    VXAlgorithmManager::SetDefaultFactory(nullptr);
    VXAlgorithmManager::SetDefaultModes(nullptr, 0);
}

TEST_F(ManagerTest, AFailureKeptWhileStreamingIsReportedOnceByTheNextCall)
{
    Streaming();
    // Plants the text that the graph would keep after a drain had failed, without having to cause
    // such a failure.
    graph().keptError = "Data above parameter maximum.";
    ::testing::internal::CaptureStderr();
    manager->SetParameter("Gain", "Gain", new VXData(0.5));
    manager->StopStreaming();
    const std::string printed = ::testing::internal::GetCapturedStderr();
    // Both calls ran during the capture, yet there is one line: the first prints the kept text and
    // clears it. The new change itself does not throw.
    EXPECT_EQ(printed, "ERROR: VXAlgorithmManager: a queued change failed while streaming: "
                       "Data above parameter maximum.\n");
}
