/*
 * Exercises how a graph registers its blocks by id and by name, and how a helper takes them
 * through a stream's life. The sample rate goes to all blocks first; then an execution sequence of
 * ids is prepared, started, checked for readiness, run and finally stopped. Each step throws a
 * text if an earlier one is missing, and the tests check which state the blocks are left in.
 */
#include "engine/VXBlockAdmin.h"

#include <gtest/gtest.h>

#include <memory>

#include "EngineTestBlocks.h"

using enginetest::Make;
using enginetest::PlainBlock;
using enginetest::Text;

namespace
{
class Graph : public AlgorithmBase
{
public:
    void Reset() override {}
    int GetNumInputChannels() override { return 0; }
    int GetNumOutputChannels() override { return 0; }
    void Process(float**, float**, int) override {}
    void ProcessDouble(double**, double**, int) override {}
};

struct BlockAdminTest : ::testing::Test
{
    // An id of -1 lets AddBlock choose one, and an empty name leaves the block unnamed so that
    // AddBlock has to make a name up.
    PlainBlock* Block(const std::string& name = "", int id = -1, int inputs = 0, int outputs = 1)
    {
        blocks.emplace_back(Make<PlainBlock>(inputs, outputs, 32));
        PlainBlock* b = blocks.back().get();
        if (!name.empty())
            b->SetName(name, "Plain");
        b->SetBlockId(id);
        return b;
    }
    // The fixture owns the blocks and the graph gets plain pointers. Declared first, they are
    // destroyed after the graph.
    std::vector<std::unique_ptr<PlainBlock>> blocks;
    Graph graph;
    BlocksAux aux{&graph};
};
} // namespace

TEST_F(BlockAdminTest, IdsAndNames)
{
    // Slot 0 exists from the start and is not handed out, so the first chosen id is 1.
    EXPECT_EQ(graph.GetTableSize(), 1u);
    EXPECT_EQ(graph.AddBlock(Block("a")), 1);
    EXPECT_EQ(graph.AddBlock(Block("b")), 2);
    EXPECT_EQ(graph.AddBlock(Block("far", 150)), 150);
    // An id of 150 stretches the table to 151 slots, and the unused ones in between hold null.
    EXPECT_EQ(graph.GetTableSize(), 151u);
    EXPECT_EQ(graph.m_Blocks[120], nullptr);
    // A later block of the same name or id wins.
    PlainBlock* again = Block("a", 3);
    graph.AddBlock(again);
    EXPECT_EQ(graph.GetBlockIndex("a"), 3);
    PlainBlock* sameId = Block("c", 2);
    graph.AddBlock(sameId);
    EXPECT_EQ(graph.m_Blocks[2], sameId);
    // Slot 2 now holds "c", but the name "b" still leads to 2: replacing a block by id does not
    // remove the old name.
    EXPECT_EQ(graph.GetBlockIndex("b"), 2);
    graph.AddBlock(Block("zero", 0));
    // The block was accepted with id 0, yet looking up its name fails, because index 0 counts as
    // not found.
    EXPECT_STREQ(Text([&] { graph.GetBlockIndex("zero"); }), "The specified block (zero) does not exist.");
    EXPECT_STREQ(Text([&] { graph.GetBlockIndex("nope"); }), "The specified block (nope) does not exist.");
    EXPECT_STREQ(Text([&] { graph.AddBlock(nullptr); }), "An AlgoBase pointer must be provided.");
    EXPECT_STREQ(Text([&] { graph.AddBlock(Block("huge", 1 << 30)); }),
                 "A block id must be -1 or a number from 0 to 65535.");
}

TEST_F(BlockAdminTest, UniqueNames)
{
    PlainBlock* first = Block();
    first->SetName("", "Delay");
    graph.AddBlock(Block("Delay_1"));
    graph.AddBlock(first);
    // The name is made from the type name and a number; "Delay_1" is taken, so the next free one
    // is used.
    EXPECT_EQ(first->GetName(), "Delay_2");
    PlainBlock* unnamed = Block();
    graph.AddBlock(unnamed);
    EXPECT_EQ(unnamed->GetName(), "Plain_1");
    EXPECT_EQ(unnamed->GetTypeName(), "Plain");
}

TEST_F(BlockAdminTest, SampleRateReachesEveryBlockAtItsExecutionRate)
{
    PlainBlock* a = Block("a", 5);
    PlainBlock* b = Block("b", 7);
    b->SetExecutionRate(0.5);
    graph.AddBlock(a);
    graph.AddBlock(b);
    EXPECT_STREQ(Text([&] { aux.SetSampleRate(-1.0); }), "Invalid sample-rate.");
    // The refused rate reached no block: -1 is the value before any rate has been set.
    EXPECT_EQ(a->GetSampleRate(), -1.0);
    aux.SetSampleRate(96000.0);
    EXPECT_EQ(a->GetSampleRate(), 96000.0);
    // The block's own rate is the graph's times its execution rate: 96000 * 0.5 = 48000.
    EXPECT_EQ(b->GetSampleRate(), 48000.0);
}

TEST_F(BlockAdminTest, StreamStartSteps)
{
    PlainBlock* a = Block("a", 1);
    PlainBlock* b = Block("b", 2);
    graph.AddBlock(a);
    graph.AddBlock(b);
    const std::vector<int> sequence{1, 2};
    EXPECT_STREQ(Text([&] { aux.Prepare({}); }), "A non-empty execution-sequence must first be set.");
    // Only the first block gets a rate. Prepare goes through the sequence in order, so it is
    // already prepared when the second one fails, and it stays so.
    a->SetSampleRate(44100.0);
    EXPECT_STREQ(Text([&] { aux.Prepare(sequence); }),
                 "Block b's infrastructure is not ready (did you set the samplerate?)");
    EXPECT_EQ(a->GetState(), AlgoBase::kPrepared);
    EXPECT_STREQ(Text([&] { aux.Start(sequence); }),
                 "One or more blocks are not ready to run (did you use the Prepare command?)");
    // The first block could have started, but did not: one unprepared block keeps the whole
    // sequence from starting.
    EXPECT_EQ(a->GetState(), AlgoBase::kPrepared);
    aux.SetSampleRate(44100.0);
    aux.Prepare(sequence);
    aux.Start(sequence);
    b->notReady = "it is shy";
    EXPECT_STREQ(Text([&] { aux.CheckReady(sequence); }), "Block b is not ready because: it is shy");
    b->notReady = nullptr;
    aux.CheckReady(sequence);
    aux.RunBlocks(sequence);
    EXPECT_EQ(b->GetState(), AlgoBase::kRunning);
    aux.StopBlocks(sequence);
    EXPECT_EQ(a->GetState(), AlgoBase::kStopped);
    aux.StopBlocks(sequence); // nothing runs: nothing changes
    EXPECT_EQ(a->GetState(), AlgoBase::kStopped);
    // Stopped blocks are prepared again at the next start.
    aux.Prepare(sequence);
    EXPECT_EQ(b->GetState(), AlgoBase::kPrepared);
}

TEST_F(BlockAdminTest, StartNeedsTheSampleRateHandlerToHaveRun)
{
    // A block whose rate handler refused keeps "$SampleRate" pending.
    struct Picky : PlainBlock
    {
        void SampleRateChanged(DataParmEntry*, VXData* value) override
        {
            if (value->GetRealValue() > 50000.0)
                throw "too fast";
        }
    };
    // The block is built directly and not through Make, so the construction parameters must be set
    // beforehand.
    AlgoBase::SetConstructionParameters(0, 1, 32);
    Picky picky;
    picky.SetName("picky", "Picky");
    picky.SetBlockId(1);
    graph.AddBlock(&picky);
    EXPECT_STREQ(Text([&] { picky.SetSampleRate(96000.0); }), "too fast");
    // Prepare passes because the rate was stored although its handler threw; only Start notices
    // that the handler has not completed.
    aux.Prepare({1});
    EXPECT_STREQ(Text([&] { aux.Start({1}); }),
                 "The samplerate-callback of block picky has not yet executed; local fs = 96000 Hz");
}

TEST(AlgorithmBaseTest, SetManagerTurnsDrainingOn)
{
    Graph graph;
    EXPECT_FALSE(graph.m_bQueueCommands);
    graph.SetManager(nullptr);
    EXPECT_FALSE(graph.m_bQueueCommands);
    // Only a non-null address is needed here. The pointer is not a real manager, so nothing may be
    // called through it.
    VXAlgorithmInterface* fake = reinterpret_cast<VXAlgorithmInterface*>(&graph);
    graph.SetManager(fake);
    EXPECT_TRUE(graph.m_bQueueCommands);
    graph.SetManager(nullptr);
    // Taking the manager away clears the pointer but leaves draining on.
    EXPECT_TRUE(graph.m_bQueueCommands);
    EXPECT_EQ(graph.m_pManager, nullptr);
}
