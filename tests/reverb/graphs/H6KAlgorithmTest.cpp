// The registry and the graphs as built: names, ids, rates, the execution sequence and the
// wiring the constructors make, checked against the member map.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "H6KTestRig.h"
#include "reverb/graphs/AlgorithmRegistry.h"
#include "reverb/graphs/H6KAlgorithm.h"

using namespace h6k;

namespace
{

// Builds the two reverb graphs through the registry and compares the result with the static member
// and connection tables. The plain tests cover names, refusals and the building of separate
// graphs. The parameterised tests run once for each graph kind and walk members, audio wires and
// parameter connections, finding blocks by the id that BlockId derives. The last tests set sample
// rates on a graph or stream through the test rig. Thrown turns a thrown text into a return value,
// so that a refusal can be compared like any string.
std::string Thrown(const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (const char* text)
    {
        return text;
    }
    // A marker rather than an empty string, so that a call that wrongly succeeds shows up clearly
    // in the failure message. Exceptions of other types than const char* pass through to the test
    // framework.
    return "(nothing thrown)";
}

// Each test gets its own freshly built graph, so a test may change its state without affecting the
// next one. The parameter points to the graph kind, which supplies both the registry name and the
// id offset.
class H6KGraphBuilt : public ::testing::TestWithParam<const GraphKind*>
{
protected:
    void SetUp() override { m_pGraph.reset(AlgorithmRegistry().CreateAlgorithm(GetParam()->name)); }
    AlgorithmBase& Graph() { return *m_pGraph; }
    // Goes from member to id to block. The result is dereferenced unchecked, so a member absent
    // from the graph's table would crash the test instead of failing an expectation.
    AlgoBase& Block(Member m) { return *Graph().GetBlock(BlockId(m, *GetParam())); }

    std::unique_ptr<AlgorithmBase> m_pGraph;
};

} // namespace

TEST(AlgorithmRegistry, NamesAreAppendedInAscendingOrder)
{
    AlgorithmRegistry registry;
    std::vector<std::string> names;
    registry.GetAlgorithmNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"H6KAlgorithm44100", "H6KAlgorithm88200"}));
    // A list that already holds an entry tells appending from replacing: "Other" must stay in
    // front of the two graph names.
    names = {"Other"};
    registry.GetAlgorithmNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"Other", "H6KAlgorithm44100", "H6KAlgorithm88200"}));
}

TEST(AlgorithmRegistry, UnknownNamesAreRefused)
{
    AlgorithmRegistry registry;
    // Near misses of the real names: empty, one digit off, wrong case and one character short. The
    // lookup must therefore be an exact match. The delete matters only if a call returns a graph
    // after all.
    for (const char* name :
         {"", "H6KAlgorithm44101", "h6kalgorithm44100", "H6KALGORITHM88200", "H6KAlgorithm4410"})
        EXPECT_EQ(Thrown([&] { delete registry.CreateAlgorithm(name); }),
                  "The specified Algorithm does not exist.")
            << '"' << name << '"';
}

TEST(AlgorithmRegistry, EveryCallBuildsANewGraph)
{
    AlgorithmRegistry registry;
    std::unique_ptr<AlgorithmBase> a(registry.CreateAlgorithm("H6KAlgorithm44100"));
    std::unique_ptr<AlgorithmBase> b(registry.CreateAlgorithm("H6KAlgorithm44100"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a.get(), b.get());
    // Distinct graph objects are not enough: the blocks inside must be distinct too, or two graphs
    // would share state. Id 1 is MemoryIO in this graph.
    EXPECT_NE(a->GetBlock(1), b->GetBlock(1));
    EXPECT_NE(dynamic_cast<H6KAlgorithm44100*>(a.get()), nullptr);
    std::unique_ptr<AlgorithmBase> c(registry.CreateAlgorithm("H6KAlgorithm88200"));
    EXPECT_NE(dynamic_cast<H6KAlgorithm88200*>(c.get()), nullptr);
}

TEST(AlgorithmRegistry, IsTheDefaultFactoryOfTheManager)
{
    RegisterH6KAlgorithms();
    VXAlgorithmManager* manager = VXAlgorithmManager::Create();
    std::vector<std::string> names;
    manager->GetAlgorithmNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"H6KAlgorithm44100", "H6KAlgorithm88200"}));
    manager->SetParameterUpdateStrategy(1);
    // The common prefix of both names is no valid name. The successful call after it shows that a
    // refusal leaves the manager able to take another algorithm.
    EXPECT_EQ(Thrown([&] { manager->SetAlgorithm("H6KAlgorithm"); }),
              "The specified Algorithm does not exist.");
    manager->SetAlgorithm("H6KAlgorithm88200");
    EXPECT_EQ(manager->GetNumInputChannels(), 2);
    VXAlgorithmManager::Destroy(manager);
}

TEST_P(H6KGraphBuilt, MembersCarryTheirIdsNamesAndTypes)
{
    const GraphKind& kind = *GetParam();
    EXPECT_EQ(Graph().GetBlockIndex("MemoryIO"), kind.idOffset + 1);
    EXPECT_EQ(Graph().GetBlockIndex("CoeffComput"), kind.idOffset + 2);
    // The table is indexed by id, and the ids run from idOffset + 1 to idOffset + 100. With slot 0
    // that makes 101 entries for the 44100 graph and 201 for the 88200 graph, whose offset is 100.
    EXPECT_EQ(Graph().GetTableSize(), static_cast<size_t>(kind.idOffset + 101));
    // Ids up to the offset belong to no block: only id 0 in the 44100 graph, 0 to 100 in the 88200
    // graph.
    for (int id = 0; id <= kind.idOffset; ++id)
        EXPECT_EQ(Graph().GetBlock(id), nullptr) << id;

    // Collects the ids in the order of the Member enumeration, which must be the order of
    // execution. Ids do not follow that order: CoeffComput has id offset + 2 but comes last.
    std::vector<int> sequence;
    for (int i = 0; i < kMemberCount; ++i)
    {
        const Member m = static_cast<Member>(i);
        const int id = Graph().GetBlockIndex(Info(m).instanceName);
        EXPECT_EQ(id, BlockId(m, kind));
        AlgoBase& b = Block(m);
        EXPECT_EQ(b.GetBlockId(), id);
        EXPECT_EQ(b.GetName(), Info(m).instanceName);
        EXPECT_EQ(b.GetTypeName(), ClassOf(m).typeName);
        // The version text starts with the type name, followed by a comma and the rest. Without a
        // comma the whole text is compared.
        const std::string version = b.GetVersionText();
        EXPECT_EQ(version.substr(0, version.find(',')), ClassOf(m).typeName);
        EXPECT_EQ(b.GetNumInputs(), ClassOf(m).inputs);
        EXPECT_EQ(b.GetNumOutputs(), ClassOf(m).outputs);
        EXPECT_EQ(b.GetBlockSize(), 32);
        EXPECT_EQ(b.GetExecutionRate(), ExecutionRate(m, kind)) << Info(m).instanceName;
        sequence.push_back(id);
    }
    EXPECT_EQ(Graph().m_ExecutionSequence, sequence);
    EXPECT_EQ(Block(Member::MemoryIO).GetTypeName(), "MemoryStream");
    EXPECT_EQ(Block(Member::CoeffComput).GetTypeName(), "Orm3CoefficientComputing");
    EXPECT_EQ(Block(Member::MemoryIO).GetDataParm("ChunkSize")->GetRealValue(), 32.0);
    EXPECT_EQ(Graph().GetNumInputChannels(), 2);
    EXPECT_EQ(Graph().GetNumOutputChannels(), 2);
}

TEST_P(H6KGraphBuilt, AudioInputsAreWiredAsTheMapSays)
{
    const GraphKind& kind = *GetParam();
    std::set<std::pair<int, int>> checked;
    for (const AudioWire& w : kAudioConnections)
    {
        // The wire table counts channels from 1, while GetInputConnection counts from 0.
        const AudioConnection* c = Block(w.destination).GetInputConnection(w.destinationChannel - 1);
        ASSERT_NE(c, nullptr) << Info(w.destination).instanceName << " " << w.destinationChannel;
        EXPECT_EQ(c->sourceBlockId, BlockId(w.source, kind));
        EXPECT_EQ(c->sourceChannel, w.sourceChannel);
        // The connection keeps a pointer into the source's output buffer, where channel n starts n
        // - 1 elements in. Channel 2, for instance, is read from the buffer's second element.
        EXPECT_EQ(c->sourceSamples, Block(w.source).GetOutputBuffer() + (w.sourceChannel - 1));
        checked.insert({static_cast<int>(w.destination), w.destinationChannel});
    }
    // The loop above goes from table to graph; this one makes sure that no declared input was left
    // out of the table. Since the set drops duplicates, 108 is the number of distinct inputs
    // reached.
    for (int i = 0; i < kMemberCount; ++i)
        for (int in = 0; in < ClassOf(static_cast<Member>(i)).inputs; ++in)
            EXPECT_TRUE(checked.count({i, in + 1}));
    EXPECT_EQ(checked.size(), 108u);
}

TEST_P(H6KGraphBuilt, ParameterReceiversAreConnectedInOrder)
{
    // Receivers are grouped by transmitter and parameter but keep the table's order within a
    // group. Comparing vectors therefore checks the order of connection as well as the receivers
    // themselves.
    std::map<std::pair<int, std::string>, std::vector<std::pair<AlgoBase*, std::string>>> expected;
    for (const ParmConnection& w : kParmConnections)
        expected[{static_cast<int>(w.transmitter), w.transmitterParm}].push_back(
            {&Block(w.receiver), w.receiverParm});
    for (const auto& [key, receivers] : expected)
    {
        const auto* list =
            Block(static_cast<Member>(key.first)).GetTransmitterParms().GetConnections(key.second);
        ASSERT_NE(list, nullptr) << key.second;
        std::vector<std::pair<AlgoBase*, std::string>> actual;
        for (const auto& c : *list)
            actual.push_back({c.receiver, c.receiverParm});
        EXPECT_EQ(actual, receivers) << key.second;
    }
    // A parameter without receivers still has a list, and that list is empty; a null pointer would
    // be a different result.
    for (const char* unused : {"Delay3_Left", "Delay4_Right", "In_Gain_Left"})
    {
        const auto* list = Block(Member::CoeffComput).GetTransmitterParms().GetConnections(unused);
        ASSERT_NE(list, nullptr) << unused;
        EXPECT_TRUE(list->empty()) << unused;
    }
}

TEST_P(H6KGraphBuilt, ResetIsIdempotent)
{
    for (int i = 0; i < 3; ++i)
    {
        // Both counters are set to wrong values before every pass, so each Reset has to restore
        // them itself. The frame index must come back to -32, minus one block of 32 frames.
        Graph().m_nFrameIndex = 5;
        Graph().m_nQueueCountdown = -17;
        Graph().Reset();
        EXPECT_EQ(Graph().m_nFrameIndex, -32);
        EXPECT_EQ(Graph().m_nQueueCountdown, 0);
        EXPECT_EQ(Graph().m_GliderManager.GetStepInterval(), 8);
        EXPECT_EQ(Graph().m_GliderManager.GetSettleInterval(), 1000);
    }
}

TEST_P(H6KGraphBuilt, EveryInputReadsAsARunOverTheFramesItsBlockSteps)
{
    // Inputs from a slower block (the up-sampler's) read every source frame on consecutive frames.
    const GraphKind& kind = *GetParam();
    for (int i = 0; i < kMemberCount; ++i)
    {
        const Member m = static_cast<Member>(i);
        AlgoBase& b = Block(m);
        // An input passes if either form gives a base pointer: a run with one value for each frame
        // the block steps, or a held run for a slower source. Blocks without inputs skip the loop.
        for (int c = 0; c < b.GetNumInputs(); ++c)
            EXPECT_TRUE(b.GetInputRun(c, FramesPerRun(m, kind)).base || b.GetInputHeldRun(c).base)
                << Info(m).instanceName << " input " << c + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(BothGraphs, H6KGraphBuilt, ::testing::Values(&k44100, &k88200),
                         [](const auto& testInfo) { return std::string(testInfo.param->name); });

// The graph is chosen by name, not by sample rate, so the 88200 graph can also be set to 48000.
// Its core blocks then run at 24000, and at 48000 for a host rate of 96000. In the 44100 graph
// every block keeps the host rate.
TEST(H6KGraphRates, BlocksRunAtTheirShareOfTheHostRate)
{
    struct Case
    {
        const char* graph;
        double fs;
    };
    for (const Case& c : {Case{"H6KAlgorithm88200", 96000.0}, Case{"H6KAlgorithm88200", 48000.0},
                          Case{"H6KAlgorithm44100", 48000.0}})
    {
        std::unique_ptr<AlgorithmBase> graph(AlgorithmRegistry().CreateAlgorithm(c.graph));
        BlocksAux(graph.get()).SetSampleRate(c.fs);
        const bool high = std::string(c.graph) == "H6KAlgorithm88200";
        for (int i = 0; i < kMemberCount; ++i)
        {
            const Member m = static_cast<Member>(i);
            const double expected = high && Info(m).rate == Rate::Core ? c.fs / 2 : c.fs;
            EXPECT_EQ(graph->GetBlock(graph->GetBlockIndex(Info(m).instanceName))->GetSampleRate(), expected)
                << c.graph << " " << c.fs << " " << Info(m).instanceName;
        }
    }
}

TEST(H6KGraphStreaming, ChannelCountsStayTwoAcrossStreaming)
{
    H6KTestRig rig;
    EXPECT_EQ(rig.Manager().GetNumInputChannels(), 2);
    EXPECT_EQ(rig.Manager().GetNumOutputChannels(), 2);
    rig.Manager().StopStreaming();
    EXPECT_EQ(rig.Graph().GetNumInputChannels(), 2);
    EXPECT_EQ(rig.Graph().GetNumOutputChannels(), 2);
}

TEST(H6KGraphStreaming, RefusesToStreamWithAnotherChunkSize)
{
    H6KRigOptions options;
    // The stream must not be running yet, because the chunk size is checked by StartStreaming.
    options.start = false;
    H6KTestRig rig(options);
    rig.Set("MemoryIO", "ChunkSize", 16.0);
    EXPECT_EQ(Thrown([&] { rig.Manager().StartStreaming(); }),
              "The graph cannot stream: the ChunkSize of MemoryIO must be 32.");
    EXPECT_FALSE(rig.Manager().IsStreaming());
    // Nothing runs while the stream is refused: the entry gives silence.
    std::vector<std::vector<double>> input(2, std::vector<double>(64, 1.0));
    // The input is all ones, so a zero output cannot simply be silence passed through.
    const auto silent = rig.Run(input, false, {64});
    for (double s : silent[0])
        EXPECT_EQ(s, 0.0);
    // A refusal is not final: with the chunk size back at 32 the same manager starts.
    rig.Set("MemoryIO", "ChunkSize", 32.0);
    rig.Manager().StartStreaming();
    EXPECT_TRUE(rig.Manager().IsStreaming());
}
