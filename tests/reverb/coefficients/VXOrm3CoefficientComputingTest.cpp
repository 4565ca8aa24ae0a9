/*
 * Tests the coefficient block from outside, through its named data-parameters, with a Recorder
 * connected to its outputs. An input set before the first sample rate is only held; SetSampleRate
 * sends all 142 outputs and then reruns the inputs that hold values, and after that each accepted
 * input sends its own outputs at once. The tests read the recorded names to check what was sent
 * and in which order, and the module state to see whether a handler has run. The values are
 * compared with ComputeCoefficientOutputs, which needs no block.
 */
#include "reverb/coefficients/VXOrm3CoefficientComputing_0in_0out.h"
#include "tests/engine/EngineTestBlocks.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{

using namespace Orm3Module;
using Block = VXOrm3CoefficientComputing_0in_0out;

// One arrival at the recorder. Arrivals are kept as a list, not by name, because the tests check
// order and repetition.
struct Received
{
    std::string name;
    double value;
};

// A receiver with one data-parameter per coefficient output, each with a handler of its own that
// records what arrives.
class Recorder : public AlgoBase
{
public:
    Recorder() : AlgoBase(0, 0, 0, 0, "Recorder, version 2026-01-01.")
    {
        // The parameters carry the same names as the block's outputs, so a connection can use one
        // name for both ends.
        for (const char* name : kCoefficientOutputNames)
            GetDataParms().RegisterDataParm(
                name, new DataParmEntry(name, nullptr, nullptr, new Handler(this, name)));
    }
    const char* NotReadyReason() override { return nullptr; }

    std::vector<Received> received;

private:
    // All handlers return the same Recorder from GetBlock, so only the key, built from the
    // parameter name, tells them apart.
    class Handler : public DataParmFunctorBase
    {
    public:
        Handler(Recorder* owner, const std::string& name) : m_pOwner(owner), m_Key("Record_" + name) {}
        void operator()(DataParmEntry* entry, VXData* value) override
        {
            // Appends even when the value equals the previous one, so a repeated send stays
            // visible.
            m_pOwner->received.push_back({entry->m_Name, value->GetRealAt(0)});
        }
        const HandlerKey& GetKey() const override { return m_Key; }
        const void* GetBlock() const override { return m_pOwner; }

    private:
        Recorder* m_pOwner;
        HandlerKey m_Key;
    };
};

template <class T> std::unique_ptr<T> Make()
{
    // The construction parameters are set on the AlgoBase class, not passed to the constructor, so
    // this call has to come before the object is made.
    AlgoBase::SetConstructionParameters(0, 0, 32);
    return std::make_unique<T>();
}

using enginetest::Text;

class CoefficientBlockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // No sample rate is set here: several tests depend on the state before the first one.
        block = Make<Block>();
        recorder = Make<Recorder>();
        for (const char* name : kCoefficientOutputNames)
            block->ConnectParm(recorder.get(), name, name);
    }
    void Set(const char* input, double value) { block->SetDataParm(input, new VXData(value)); }
    // Empties the log as it reads it, so the next call returns only what arrived in between.
    std::vector<std::string> TakeNames()
    {
        std::vector<std::string> names;
        for (const Received& r : recorder->received)
            names.push_back(r.name);
        recorder->received.clear();
        return names;
    }
    // A later arrival overwrites an earlier one of the same name, leaving the final value of each
    // output. Unlike TakeNames, it leaves the log as it is.
    std::map<std::string, double> Latest() const
    {
        std::map<std::string, double> latest;
        for (const Received& r : recorder->received)
            latest[r.name] = r.value;
        return latest;
    }
    // Reads the module's own copy of a parameter, which changes only once the input's handler has
    // run.
    int Param(int index) const { return block->GetModuleState().parameters[index]; }

    std::unique_ptr<Block> block;
    std::unique_ptr<Recorder> recorder;
};

TEST_F(CoefficientBlockTest, InputsOutputsAndProperties)
{
    EXPECT_STREQ(block->GetVersionText(), "Orm3CoefficientComputing, version 2007-12-17.");
    EXPECT_EQ(block->NotReadyReason(), nullptr);
    // A null unit means that the Unit property must be absent, not empty.
    struct Row
    {
        const char* name;
        double min, max, def;
        const char* unit;
    };
    const Row rows[] = {{"inLevel", -240, 0, 0, "dB"},     {"byPass", 0, 1, 0, nullptr},
                        {"killWet", 0, 1, 0, nullptr},     {"killDry", 0, 1, 1, nullptr},
                        {"outLevel", -240, 120, 0, "dB"},  {"decay", 1, 290, 1, "ms"},
                        {"preDelay", 0, 100, 0, "ms"},     {"diffuse", -50, 50, 0, nullptr},
                        {"loColor", -50, 50, 0, nullptr},  {"hiColor", -50, 50, 0, nullptr},
                        {"hiFactor", -25, 25, 0, nullptr}, {"modRate", -25, 25, 0, nullptr},
                        {"modDepth", -25, 25, 0, nullptr}, {"early", -49, 0, 0, "dB"},
                        {"reverb", -49, 0, 0, "dB"},       {"dry", -49, 0, 0, "dB"},
                        {"revType", 0, 13, 0, "Type"}};
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.name);
        // Stops the test if the input is missing, since the lines below dereference its
        // properties.
        ASSERT_TRUE(block->HasDataParm(r.name));
        EXPECT_EQ(block->GetParmProperty(r.name, "DataType")->GetRealValue(), 2.0);
        EXPECT_EQ(block->GetParmProperty(r.name, "Min")->GetRealValue(), r.min);
        EXPECT_EQ(block->GetParmProperty(r.name, "Max")->GetRealValue(), r.max);
        EXPECT_EQ(block->GetParmProperty(r.name, "Default")->GetRealValue(), r.def);
        EXPECT_EQ(block->GetParmProperty(r.name, "Scale")->GetStringAt(0), "lin");
        EXPECT_EQ(block->HasParmProperty(r.name, "Unit"), r.unit != nullptr);
        if (r.unit != nullptr)
        {
            EXPECT_EQ(block->GetParmProperty(r.name, "Unit")->GetStringAt(0), r.unit);
        }
    }
    for (const char* name : kCoefficientOutputNames)
        EXPECT_TRUE(block->HasTransmitterParm(name)) << name;
    // Construction starts the module (defaults, 44.1 kHz) and sends nothing.
    EXPECT_TRUE(recorder->received.empty());
    // The module starts from its own defaults, not from the Default properties: decay is 114 here
    // while its property says 1.
    EXPECT_EQ(Param(kDecay), 114);
    EXPECT_EQ(block->GetModuleState().work.coreRate, 44100.0);
}

TEST_F(CoefficientBlockTest, InputsWaitForTheFirstSampleRateThenFollowTheForcedSend)
{
    Set("preDelay", 20);
    EXPECT_TRUE(recorder->received.empty());
    EXPECT_EQ(Param(kPreDelay), 6); // the handler has not run yet

    block->SetSampleRate(48000.0);
    const std::vector<std::string> names = TakeNames();
    // The forced send gives 142 names. Then the held preDelay runs and sends the four feed delays
    // a second time, which makes 146.
    ASSERT_EQ(names.size(), 142u + 4u);
    EXPECT_EQ(names.front(), "Delay4_Right");
    EXPECT_EQ(names[141], "FeedDelay_Right_B");
    EXPECT_EQ(std::vector<std::string>(names.begin() + 142, names.end()),
              (std::vector<std::string>{"FeedDelay_Left_A", "FeedDelay_Left_B", "FeedDelay_Right_A",
                                        "FeedDelay_Right_B"}));
    EXPECT_EQ(Param(kPreDelay), 20);
}

TEST_F(CoefficientBlockTest, LaterInputsSendOnlyTheirWordsAndRepeatsSendAgain)
{
    block->SetSampleRate(44100.0);
    TakeNames();
    Set("killWet", 1);
    EXPECT_EQ(TakeNames(), (std::vector<std::string>{"In_Gain_Left", "In_Gain_Right", "Wet_Gain_Left",
                                                     "Dry_Gain_Left", "Wet_Gain_Right", "Dry_Gain_Right"}));
    // Setting the same value again sends all six outputs again: inputs are not compared with their
    // previous value.
    Set("killWet", 1);
    EXPECT_EQ(TakeNames().size(), 6u);
}

TEST_F(CoefficientBlockTest, EverySampleRateChangeSendsAllThenRerunsTheInputs)
{
    // Set before any rate, so both are only held. The first rate change is drained from the log,
    // and the second shows that held inputs run again on every change, not just the first.
    Set("early", -10);
    Set("dry", -3);
    block->SetSampleRate(44100.0);
    TakeNames();
    block->SetSampleRate(48000.0);
    const std::vector<std::string> names = TakeNames();
    ASSERT_GT(names.size(), 142u);
    // 142 different names among the first 142 arrivals mean that the forced send covers each
    // output exactly once.
    const std::set<std::string> forced(names.begin(), names.begin() + 142);
    EXPECT_EQ(forced.size(), 142u);
    // Then the two inputs that hold values run again, in their arrival order.
    EXPECT_EQ(std::vector<std::string>(names.begin() + 142, names.begin() + 148),
              (std::vector<std::string>{"In_Gain_Left", "In_Gain_Right", "Wet_Gain_Left", "Dry_Gain_Left",
                                        "Wet_Gain_Right", "Dry_Gain_Right"}));
}

TEST_F(CoefficientBlockTest, ValuesAreTruncatedOrRefused)
{
    block->SetSampleRate(44100.0);
    Set("decay", 114.9);
    EXPECT_EQ(Param(kDecay), 114);
    // Truncation goes towards zero: -9.9 becomes -9, where rounding down would give -10.
    Set("modDepth", -9.9);
    EXPECT_EQ(Param(kModDepth), -9);
    Set("revType", 12.7);
    EXPECT_EQ(Param(kRevType), 12);
    EXPECT_EQ(block->GetModuleState().work.typeIndex, 12);

    // Clearing the log here lets the empty check below prove that refused values send nothing.
    recorder->received.clear();
    // The range is tested before truncation: 13.5 is refused although it would truncate to the
    // valid 13, and 0.5 is below the minimum of 1. Text gives the message of the error raised, or
    // null if there was none.
    EXPECT_STREQ(Text([&] { Set("revType", 13.5); }), "Data above parameter maximum.");
    EXPECT_STREQ(Text([&] { Set("decay", 0.5); }), "Data below parameter minimum.");
    EXPECT_STREQ(Text([&] { block->SetDataParm("decay", new VXData("100")); }), "Data type mismatch.");
    // An empty value passes validation but carries nothing to read.
    EXPECT_EQ(Text([&] { block->SetDataParm("decay", new VXData(std::vector<double>{})); }), nullptr);
    EXPECT_EQ(Param(kRevType), 12);
    EXPECT_EQ(Param(kDecay), 114);
    EXPECT_TRUE(recorder->received.empty());

    // NaN passes the range test and reaches the module as the most negative integer: the minimum.
    Set("decay", std::nan(""));
    EXPECT_EQ(Param(kDecay), 1);
    for (const Received& r : recorder->received)
        EXPECT_TRUE(std::isfinite(r.value)) << r.name;
}

TEST_F(CoefficientBlockTest, ValuesMatchTheEngineFreeComputation)
{
    // The coefficient block's values of the initial parameter sets, in their order, before the rate.
    struct Input
    {
        const char* name;
        int index;
        double value;
    };
    const Input inputs[] = {{"killDry", kKillDry, 0},     {"killWet", kKillWet, 0},
                            {"loColor", kLoColor, -1},    {"modRate", kModRate, 10},
                            {"outLevel", kOutLevel, 120}, {"preDelay", kPreDelay, 6},
                            {"reverb", kReverb, 0},       {"byPass", kBypass, 0},
                            {"inLevel", kInLevel, 0},     {"revType", kRevType, 0},
                            {"modDepth", kModDepth, -9},  {"decay", kDecay, 114},
                            {"diffuse", kDiffuse, 0},     {"dry", kDry, 0},
                            {"early", kEarly, 0},         {"hiColor", kHiColor, 2},
                            {"hiFactor", kHiFactor, 3}};
    // The block gets its inputs by name in the order of the list, the direct computation gets them
    // by index, so agreement also shows that the order of arrival doesn't affect the result.
    std::array<double, kCoefficientInputCount> byIndex{};
    for (const Input& in : inputs)
    {
        Set(in.name, in.value);
        byIndex[in.index] = in.value;
    }
    // The inputs are not set again for the second rate; the block has to reuse the ones it holds.
    for (double rate : {44100.0, 48000.0})
    {
        recorder->received.clear();
        block->SetSampleRate(rate);
        // An output can arrive several times during one rate change, from the forced send and from
        // the reruns. Only its last value has to match, and it must match exactly, without a
        // tolerance.
        const std::map<std::string, double> latest = Latest();
        const CoefficientOutputs expected = ComputeCoefficientOutputs(byIndex, rate);
        ASSERT_EQ(latest.size(), 142u);
        for (const CoefficientOutput& e : expected)
            EXPECT_EQ(latest.at(e.name), e.value) << e.name << " at " << rate;
    }
}

TEST(CoefficientBlockHalfRate, ExpressesDelaysAtTheBlocksOwnRate)
{
    // In the 88.2 kHz graph the block runs at half the stream rate.
    auto block = Make<Block>();
    auto recorder = Make<Recorder>();
    // Only this output is connected and no input is set, so exactly one value arrives.
    block->ConnectParm(recorder.get(), "Delay2_Left", "Delay2_Left");
    block->SetSampleRate(44100.0);
    ASSERT_EQ(recorder->received.size(), 1u);
    // 1765 samples at 44100 Hz are about 0.0400 s. Dividing by the stream rate of 88200 would give
    // half of that.
    EXPECT_EQ(recorder->received[0].value, 1765.0 / 44100.0);
}

} // namespace
