/*
 * Checks a block that passes parameter values on, either gathering several scalar inputs into one
 * vector or splitting one vector into scalars. CombinerRatio picks the mode and the count: above 1
 * it gathers, below 1 it splits. The block begins with 256 inputs and 256 outputs registered, and
 * an accepted ratio drops those it does not need, which is why it can be set once. Values travel
 * from a combiner input through its handler to the connected receivers, which record them for the
 * tests to compare. Refused settings must leave the block as it was and still usable.
 */
#include "engine/blocks/VXParmCombiner.h"

#include "BlockTestKit.h"

#include <cmath>

using namespace blocktest;

namespace
{

// Records every value it receives on "In".
class Receiver : public AlgoBase
{
public:
    Receiver() : AlgoBase(0, 0, 0, 0, "Receiver, version 2026-01-01.")
    {
        RegisterDataParm("In", VX_HANDLER(Receiver, OnIn));
    }
    const char* NotReadyReason() override { return nullptr; }
    void OnIn(DataParmEntry*, VXData* value)
    {
        // Copies the elements out, so the record does not depend on how long the value lives. A
        // scalar is stored as a vector of one.
        received.emplace_back(value->GetRealArray(), value->GetRealArray() + value->GetElementCount());
    }
    std::vector<Signal> received;
};

struct CombinerFixture
{
    CombinerFixture() : combiner(Make<VXParmCombiner_0in_0out>(0, 0))
    {
        for (auto& r : receivers)
            r = Make<Receiver>(0, 0);
    }
    // Members are destroyed in reverse order, so the receivers go before the combiner they are
    // connected to.
    std::unique_ptr<VXParmCombiner_0in_0out> combiner;
    std::unique_ptr<Receiver> receivers[3];
};

} // namespace

TEST(VXParmCombiner, GatheringSendsTheWholeVectorOnEveryChange)
{
    CombinerFixture fx;
    // Three inputs feed one output, so InputParm4 and OutputParm2 are gone afterwards.
    fx.combiner->SetDataParmReal("CombinerRatio", 3.0);
    fx.combiner->ConnectParm(fx.receivers[0].get(), "OutputParm1", "In");
    EXPECT_STREQ(fx.combiner->NotReadyReason(), nullptr);
    fx.combiner->SetDataParmReal("InputParm1", 1.0);
    fx.combiner->SetDataParmReal("InputParm2", 2.0);
    EXPECT_TRUE(fx.receivers[0]->received.empty()); // not all inputs hold values yet
    fx.combiner->SetDataParmReal("InputParm3", 3.0);
    ASSERT_FALSE(fx.receivers[0]->received.empty());
    // The last arrival is checked and not the number of them, since completing the set may send
    // the vector more than once.
    EXPECT_EQ(fx.receivers[0]->received.back(), (Signal{1, 2, 3}));
    fx.receivers[0]->received.clear();
    fx.combiner->SetDataParmReal("InputParm2", 5.0);
    // The inputs share one handler: the same vector arrives once per input.
    EXPECT_EQ(fx.receivers[0]->received, (std::vector<Signal>(3, Signal{1, 5, 3})));
    // Dropped parameters behave like names that were never registered, as the message below shows.
    EXPECT_FALSE(fx.combiner->HasDataParm("InputParm4"));
    EXPECT_FALSE(fx.combiner->HasTransmitterParm("OutputParm2"));
    EXPECT_STREQ(Text([&] { fx.combiner->SetDataParmReal("InputParm4", 1.0); }),
                 "No data-parameter named 'InputParm4' has been registered.");
}

TEST(VXParmCombiner, SplittingSendsTheScalarsInOrder)
{
    CombinerFixture fx;
    // 1 / 0.5 = 2 outputs, fed from the single input that remains.
    fx.combiner->SetDataParmReal("CombinerRatio", 0.5);
    fx.combiner->ConnectParm(fx.receivers[0].get(), "OutputParm1", "In");
    fx.combiner->ConnectParm(fx.receivers[1].get(), "OutputParm2", "In");
    fx.combiner->ConnectParm(fx.receivers[1].get(), "OutputParm2", "In"); // repeated send
    fx.combiner->SetDataParm("InputParm1", Real({7, 8}));
    EXPECT_EQ(fx.receivers[0]->received, (std::vector<Signal>{{7}}));
    // Connecting the same pair twice makes two connections, so the 8 arrives twice.
    EXPECT_EQ(fx.receivers[1]->received, (std::vector<Signal>{{8}, {8}}));
    // A vector shorter than the split is refused; the earlier one stays.
    EXPECT_STREQ(Text([&] { fx.combiner->SetDataParm("InputParm1", Real({9})); }),
                 VXParmCombiner_0in_0out::kShortVector);
    // Two elements are still stored, so the refused vector {9} did not replace {7, 8}.
    EXPECT_EQ(fx.combiner->GetDataParm("InputParm1")->GetElementCount(), 2u);
    EXPECT_FALSE(fx.combiner->HasDataParm("InputParm2"));
    EXPECT_FALSE(fx.combiner->HasTransmitterParm("OutputParm3"));
}

TEST(VXParmCombiner, RatiosAndTheirCounts)
{
    struct Case
    {
        double ratio;
        bool splitting;
        int32_t count;
    };
    // When gathering, the fraction is cut off: 2.9 gives 2. When splitting, the inverse is rounded
    // to nearest: 1 / 0.4 = 2.5 gives 3, and 1 / 0.9 = 1.11 gives 1.
    for (const Case c : {Case{2.9, false, 2}, Case{1.5, false, 1}, Case{256, false, 256}, Case{0.5, true, 2},
                         Case{0.4, true, 3}, Case{0.9, true, 1}, Case{1.0 / 256, true, 256}})
    {
        // A fresh fixture per ratio, because a combiner does not accept a second, different one.
        CombinerFixture fx;
        fx.combiner->SetDataParmReal("CombinerRatio", c.ratio);
        EXPECT_EQ(fx.combiner->IsSplitting(), c.splitting) << c.ratio;
        EXPECT_EQ(fx.combiner->GetCount(), c.count) << c.ratio;
    }
    // 300 and 1 / 0.001 = 1000 exceed the 256 parameters available, and exactly 1 neither gathers
    // nor splits.
    for (double bad : {300.0, 0.001, 1.0, 0.0, -2.0, std::nan("")})
    {
        CombinerFixture fx;
        EXPECT_STREQ(Text([&] { fx.combiner->SetDataParmReal("CombinerRatio", bad); }),
                     VXParmCombiner_0in_0out::kBadRatio);
        EXPECT_STREQ(fx.combiner->NotReadyReason(), "CombinerRatio must first be set.");
        // Still usable: a good ratio is taken afterwards.
        fx.combiner->SetDataParmReal("CombinerRatio", 2.0);
        EXPECT_EQ(fx.combiner->GetCount(), 2);
    }
}

TEST(VXParmCombiner, RatioIsSetOnce)
{
    CombinerFixture fx;
    EXPECT_EQ(fx.combiner->GetParmProperty("CombinerRatio", "UpdateOrder")->GetRealValue(), 1.0);
    // This has to be read before the ratio is set, while input 256 still exists.
    EXPECT_EQ(fx.combiner->GetParmProperty("InputParm256", "UpdateOrder")->GetRealValue(), 5000.0);
    fx.combiner->SetDataParmReal("CombinerRatio", 2.0);
    // Repeating the same ratio is accepted; a different one is refused further down.
    fx.combiner->SetDataParmReal("CombinerRatio", 2.0);
    // The inputs that the ratio dropped take their properties with them.
    EXPECT_EQ(fx.combiner->GetParmProperty("InputParm2", "UpdateOrder")->GetRealValue(), 5000.0);
    EXPECT_FALSE(fx.combiner->HasParmProperty("InputParm3", "UpdateOrder"));
    EXPECT_FALSE(fx.combiner->HasParmProperty("InputParm256", "UpdateOrder"));
    EXPECT_STREQ(Text([&] { fx.combiner->SetDataParmReal("CombinerRatio", 3.0); }),
                 "CombinerRatio must not change value once set.");
    EXPECT_EQ(fx.combiner->GetCount(), 2);
    EXPECT_STREQ(Text([&] { fx.combiner->SetDataParm("CombinerRatio", Texts({"2"})); }),
                 "Data type mismatch.");
}

TEST(VXParmCombiner, RefusedRatioChangesNothing)
{
    // An input that the ratio would drop already holds a value (it waits, since the handler
    // runs only once all inputs have values): the ratio is refused and nothing is dropped.
    CombinerFixture fx;
    fx.combiner->SetDataParmReal("InputParm3", 1.0);
    EXPECT_STREQ(Text([&] { fx.combiner->SetDataParmReal("CombinerRatio", 2.0); }),
                 "A data-parameter may not be unregistered, after it has been given a value.");
    // A count of 0 means that no ratio has been taken yet.
    EXPECT_EQ(fx.combiner->GetCount(), 0);
    // The full range is checked because a refusal halfway through the dropping would leave some
    // names missing.
    for (int k = 1; k <= 256; ++k)
    {
        ASSERT_TRUE(fx.combiner->HasDataParm("InputParm" + std::to_string(k)));
        ASSERT_TRUE(fx.combiner->HasTransmitterParm("OutputParm" + std::to_string(k)));
    }
    // Still usable: a ratio that keeps input 3 is taken, and input 3's waiting value is sent
    // with the others once they arrive.
    fx.combiner->SetDataParmReal("CombinerRatio", 3.0);
    EXPECT_EQ(fx.combiner->GetCount(), 3);
    fx.combiner->ConnectParm(fx.receivers[0].get(), "OutputParm1", "In");
    fx.combiner->SetDataParmReal("InputParm1", 4.0);
    fx.combiner->SetDataParmReal("InputParm2", 5.0);
    ASSERT_FALSE(fx.receivers[0]->received.empty());
    // Input 3 keeps the 1 it was given before the ratio was known, so it ends up last in the
    // vector.
    EXPECT_EQ(fx.receivers[0]->received.back(), (Signal{4, 5, 1}));

    // An output that the ratio would drop is connected already: likewise.
    CombinerFixture connected;
    // A ratio of 2 gathers into OutputParm1 alone and would have to drop the connected
    // OutputParm2.
    connected.combiner->ConnectParm(connected.receivers[0].get(), "OutputParm2", "In");
    EXPECT_STREQ(Text([&] { connected.combiner->SetDataParmReal("CombinerRatio", 2.0); }),
                 "A transmit-parameter may not be unregistered, while connections exist.");
    // The obstacle is an output, yet the inputs must survive as well, so both sides have to be
    // checked before anything is dropped.
    EXPECT_TRUE(connected.combiner->HasDataParm("InputParm256"));
    connected.combiner->SetDataParmReal("CombinerRatio", 0.5); // splitting into 2 keeps output 2
    EXPECT_EQ(connected.combiner->GetCount(), 2);
}

TEST(VXParmCombiner, InputsMustBeReal)
{
    CombinerFixture fx;
    fx.combiner->SetDataParmReal("CombinerRatio", 2.0);
    fx.combiner->ConnectParm(fx.receivers[0].get(), "OutputParm1", "In");
    fx.combiner->SetDataParmReal("InputParm2", 2.0); // waits for input 1
    EXPECT_TRUE(fx.receivers[0]->received.empty());
    // The type is refused at once, although the set of inputs is not complete yet.
    EXPECT_STREQ(Text([&] { fx.combiner->SetDataParm("InputParm1", Texts({"x"})); }), "Data type mismatch.");
    EXPECT_STREQ(Text([&] { fx.combiner->SetDataParm("InputParm1", new VXData(std::vector<double>{})); }),
                 "Data type mismatch.");
    // Had a refused value been kept, input 1 would count as filled and the set would be complete.
    EXPECT_TRUE(fx.receivers[0]->received.empty());
    // The first valid value for input 1 completes the set, and the waiting 2 goes out with it.
    fx.combiner->SetDataParmReal("InputParm1", 1.0);
    ASSERT_FALSE(fx.receivers[0]->received.empty());
    EXPECT_EQ(fx.receivers[0]->received.back(), (Signal{1, 2}));
}
