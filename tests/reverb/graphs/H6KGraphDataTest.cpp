// Structural checks of the reverb graphs' member map and wiring, on the data alone.

#include "reverb/graphs/H6KGraphData.h"
#include "reverb/coefficients/CoefficientOutputs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace h6k;

namespace
{

// Checks the static tables of the reverb graphs without building a graph: members, classes,
// schedule, audio wires, parameter connections, combiners and member pairs. The tests turn table
// rows into names or indices, gather them in maps and sets, and compare those with literal
// expectations, so that a changed row has to be matched by a deliberate change here. Small helpers
// compute the right-channel twin of a name or channel, which lets two tests prove the left and
// right wiring symmetric. The last test feeds made-up pairs and wires to the check behind the
// schedule.
std::string NameOf(Member m)
{
    return Info(m).instanceName;
}

// The enumeration value serves as the table index and as the position in the execution order, so
// comparing two indices tells which block runs first.
int Index(Member m)
{
    return static_cast<int>(m);
}

bool EndsWith(const std::string& s, const std::string& tail)
{
    // The size test has to come first: with a tail longer than s the unsigned subtraction would
    // wrap around and compare would throw.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Replaces every occurrence of a by b and b by a.
std::string SwapAll(const std::string& s, const std::string& a, const std::string& b)
{
    std::string out;
    // One pass from left to right, so text just exchanged is never looked at again. Two successive
    // replacements would turn every a into b and then back into a. Both a and b must be non-empty,
    // since an empty one would match without moving i and the loop would not end.
    for (size_t i = 0; i < s.size();)
    {
        if (s.compare(i, a.size(), a) == 0)
        {
            out += b;
            i += a.size();
        }
        else if (s.compare(i, b.size(), b) == 0)
        {
            out += a;
            i += b.size();
        }
        else
            out += s[i++];
    }
    return out;
}

// The right-channel twin of an instance name: "_L"/"_R" exchanged at the end of the name
// (also before "_COMB"), "Inverter" exchanged with "SumDly".
std::string MirrorBlock(const std::string& name)
{
    if (name == "Inverter")
        return "SumDly";
    if (name == "SumDly")
        return "Inverter";
    if (name == "Inverter_COMB")
        return "SumDly_COMB";
    if (name == "SumDly_COMB")
        return "Inverter_COMB";
    // The plain ending is tried first, then the one before "_COMB": HiCut_L gives HiCut_R in the
    // first round, Sum_RtFilt2_R_COMB gives Sum_RtFilt2_L_COMB in the second.
    for (const char* tail : {"", "_COMB"})
    {
        const std::string l = std::string("_L") + tail, r = std::string("_R") + tail;
        if (EndsWith(name, l))
            return name.substr(0, name.size() - l.size()) + r;
        if (EndsWith(name, r))
            return name.substr(0, name.size() - r.size()) + l;
    }
    // A name without a side, such as MemoryIO or WET_GAIN, is its own twin; for these blocks
    // MirrorChannel tells the sides apart.
    return name;
}

// Takes the block's own name, not the mirrored one. Blocks that carry both sides have their
// channels exchanged, while a block with a separate twin keeps its channel number, because the
// name already changes.
int MirrorChannel(const std::string& block, int channel)
{
    static const std::set<std::string> twoChannel = {"MemoryIO", "NoiseInjection", "Downsample",
                                                     "Upsample", "MOD3",           "MOD4"};
    if (twoChannel.count(block))
        return channel == 1 ? 2 : channel == 2 ? 1 : channel;
    // Four channels, two for each side: 1 and 3 are exchanged, and so are 2 and 4.
    if (block == "WET_GAIN")
        return channel <= 2 ? channel + 2 : channel - 2;
    return channel;
}

} // namespace

TEST(H6KGraphData, MembersMatchTheClassTable)
{
    std::map<std::string, int> perClass;
    std::set<std::string> names;
    std::set<int> ids;
    for (const MemberInfo& m : kMembers)
    {
        // The class enumeration doubles as the index into kClasses, so a reordering of either one
        // shows up as wrong counts here.
        perClass[kClasses[static_cast<int>(m.blockClass)].className]++;
        names.insert(m.instanceName);
        ids.insert(m.blockId);
    }
    const std::map<std::string, int> expected = {{"VXNoiseInjector_2in_2out", 1},
                                                 {"VXDownFir_2in_2out", 1},
                                                 {"VXReverbFilter_1in_1out", 10},
                                                 {"VXParms2Audio_0in_2out", 4},
                                                 {"VXMultitapDelay_3in_3out", 4},
                                                 {"VXAllpassSparse_1in_1out", 18},
                                                 {"VXDelay_1in_1out", 2},
                                                 {"VXOscil_0in_2out", 2},
                                                 {"VXMultitapDelay_2in_2out", 4},
                                                 {"VXGainMatrix_3in_1out", 6},
                                                 {"VXGainMatrix_2in_1out", 12},
                                                 {"VXIirFilter_1in_1out", 4},
                                                 {"VXGain_4in_4out", 1},
                                                 {"VXParmCombiner_0in_0out", 28},
                                                 {"VXUpFir_2in_2out", 1},
                                                 {"VXMemoryStream_2in_2out", 1},
                                                 {"VXOrm3CoefficientComputing_0in_0out", 1}};
    EXPECT_EQ(perClass, expected);
    // The sets drop duplicates, so 100 names means that no name occurs twice. For the ids, 100
    // distinct integers with smallest 1 and largest 100 must be exactly 1 to 100, without a gap.
    EXPECT_EQ(names.size(), 100u);
    ASSERT_EQ(ids.size(), 100u);
    EXPECT_EQ(*ids.begin(), 1);
    EXPECT_EQ(*ids.rbegin(), 100);

    // Channel counts follow the class names.
    for (const ClassInfo& c : kClasses)
    {
        const std::string n = c.className;
        // The last "in_" is the right one: VXGain_4in_4out already contains "in_" at the end of
        // "Gain_". The digit stands just before it, and the output digit is the fourth character
        // from the end. Both lookups rely on single-digit counts.
        const auto in = n.rfind("in_");
        EXPECT_EQ(n.substr(in - 1, 1), std::to_string(c.inputs)) << n;
        EXPECT_EQ(n.substr(n.size() - 4, 1), std::to_string(c.outputs)) << n;
    }

    // The two graphs share one id table and differ by an offset, 0 or 100. NoiseInjection, with id
    // 33 in the table, therefore becomes 133 in the 88200 graph.
    EXPECT_EQ(BlockId(Member::MemoryIO, k44100), 1);
    EXPECT_EQ(BlockId(Member::CoeffComput, k44100), 2);
    EXPECT_EQ(BlockId(Member::MemoryIO, k88200), 101);
    EXPECT_EQ(BlockId(Member::CoeffComput, k88200), 102);
    EXPECT_EQ(BlockId(Member::NoiseInjection, k88200), 133);
}

// Works out from the member table how many frames each block steps per run in both graphs. Blocks
// at the host rate step 32 frames, those at half rate 16.
TEST(H6KGraphData, RatesAndSchedules)
{
    std::set<std::string> host;
    int steps44 = 0, steps88 = 0, stepped = 0;
    std::set<std::string> held;
    for (int i = 0; i < kMemberCount; ++i)
    {
        const Member m = static_cast<Member>(i);
        EXPECT_EQ(ExecutionRate(m, k44100), 1.0);
        if (ExecutionRate(m, k88200) == 1.0)
            host.insert(NameOf(m));
        else
            EXPECT_EQ(ExecutionRate(m, k88200), 0.5);
        steps44 += FramesPerRun(m, k44100);
        steps88 += FramesPerRun(m, k88200);
        stepped += FramesPerRun(m, k44100) > 0;
        if (Info(m).step == ChunkStep::StepHold)
            held.insert(NameOf(m));
        // Combiners and the coefficient block handle parameters only and must have no step; every
        // other member must have one. The comparison of two truth values checks both directions at
        // once.
        const bool noStep =
            ClassOf(m).className == std::string("VXParmCombiner_0in_0out") || m == Member::CoeffComput;
        EXPECT_EQ(Info(m).step == ChunkStep::None, noStep) << NameOf(m);
        if (noStep)
        {
            // These members stand together in the execution order: the 28 combiners at 69 to 96
            // and the coefficient block last, at 99.
            EXPECT_TRUE((i >= 69 && i <= 96) || i == 99) << NameOf(m);
        }
    }
    EXPECT_EQ(host, (std::set<std::string>{"NoiseInjection", "Downsample", "Upsample", "MemoryIO"}));
    EXPECT_EQ(held, (std::set<std::string>{"Downsample", "FEED_DELAY_VALUES_L", "DELAY1_VALUES_L",
                                           "FEED_DELAY_VALUES_R", "DELAY1_VALUES_R"}));
    EXPECT_EQ(stepped, 71);
    // 71 stepped members times 32 frames give 2272. In the 88200 graph the four host-rate members
    // take 4 * 32 = 128 and the other 67 take 67 * 16 = 1072, together 1200.
    EXPECT_EQ(steps44, 2272);
    EXPECT_EQ(steps88, 1200);
}

TEST(H6KGraphData, EveryAudioInputIsFedExactlyOnce)
{
    std::map<std::pair<int, int>, int> fed;
    std::set<std::pair<int, int>> usedOutputs;
    for (const AudioWire& c : kAudioConnections)
    {
        // Channels in the wire table count from 1. A row outside its class's channel counts ends
        // the test here, before it can distort the tallies below.
        ASSERT_GE(c.sourceChannel, 1);
        ASSERT_LE(c.sourceChannel, ClassOf(c.source).outputs) << NameOf(c.source);
        ASSERT_GE(c.destinationChannel, 1);
        ASSERT_LE(c.destinationChannel, ClassOf(c.destination).inputs) << NameOf(c.destination);
        fed[{Index(c.destination), c.destinationChannel}]++;
        usedOutputs.insert({Index(c.source), c.sourceChannel});
    }
    int inputs = 0;
    for (int i = 0; i < kMemberCount; ++i)
    {
        const Member m = static_cast<Member>(i);
        for (int ch = 1; ch <= ClassOf(m).inputs; ++ch)
        {
            ++inputs;
            // Looking up an input that no wire reaches creates an entry of 0, so a missing wire
            // fails here just as a doubled one does.
            EXPECT_EQ(fed[std::make_pair(i, ch)], 1) << NameOf(m) << " input " << ch;
        }
        // Output 1 of the eight multitap delays is the only output left unconnected.
        const std::string cls = ClassOf(m).className;
        const bool multitap = cls.rfind("VXMultitapDelay", 0) == 0;
        // The two sides must agree: an output without a reader has to be channel 1 of a multitap
        // delay, and each such channel has to be without a reader.
        for (int ch = 1; ch <= ClassOf(m).outputs; ++ch)
            EXPECT_EQ(usedOutputs.count({i, ch}) == 0, multitap && ch == 1) << NameOf(m) << " output " << ch;
    }
    EXPECT_EQ(inputs, 108);
    EXPECT_EQ(fed.size(), 108u);
}

// A connection runs backward when its source comes later in the execution order than its
// destination. The reader then gets what the source wrote in the previous chunk, so a seventh such
// connection, or one less, would shift a signal by a chunk. The expected list follows the order of
// the wire table.
TEST(H6KGraphData, ExactlySixConnectionsRunBackward)
{
    std::vector<std::string> backward;
    for (const AudioWire& c : kAudioConnections)
        if (Index(c.source) > Index(c.destination))
            backward.push_back(NameOf(c.source) + " " + std::to_string(c.sourceChannel) + " -> " +
                               NameOf(c.destination) + " " + std::to_string(c.destinationChannel));
    EXPECT_EQ(backward,
              (std::vector<std::string>{"MemoryIO 1 -> NoiseInjection 1", "MemoryIO 2 -> NoiseInjection 2",
                                        "Sum_AP9_L 1 -> DELAY3_L 1", "Sum_AP9_R 1 -> DELAY3_R 1",
                                        "WET_GAIN 1 -> OUT_SUM_L 1", "WET_GAIN 2 -> OUT_SUM_L 2"}));
}

TEST(H6KGraphData, MembersThatFeedBackward)
{
    std::set<std::string> feeders;
    for (int i = 0; i < kMemberCount; ++i)
        if (FeedsBackward(static_cast<Member>(i)))
            feeders.insert(kMembers[i].instanceName);
    // The sources of the six backward connections, each named once: MemoryIO and WET_GAIN have two
    // such connections each.
    EXPECT_EQ(feeders, (std::set<std::string>{"MemoryIO", "Sum_AP9_L", "Sum_AP9_R", "WET_GAIN"}));
}

// Indexes each wire by source, destination and their channels, then looks up the mirrored key. The
// twin of WET_GAIN 1 -> OUT_SUM_L 1, for instance, is WET_GAIN 3 -> OUT_SUM_R 1, as WET_GAIN keeps
// its name and changes its channel.
TEST(H6KGraphData, RightAudioWiringMirrorsTheLeft)
{
    std::map<std::tuple<std::string, int, std::string, int>, int> index;
    for (int k = 0; k < static_cast<int>(kAudioConnections.size()); ++k)
    {
        const AudioWire& c = kAudioConnections[k];
        index[{NameOf(c.source), c.sourceChannel, NameOf(c.destination), c.destinationChannel}] = k;
    }
    // Two equal wires would share one key, and the later one would hide the earlier, so the size
    // has to be right before any twin is looked up.
    ASSERT_EQ(index.size(), 108u) << "a connection is made twice";
    std::set<int> paired;
    for (int k = 0; k < static_cast<int>(kAudioConnections.size()); ++k)
    {
        const AudioWire& c = kAudioConnections[k];
        const std::string s = MirrorBlock(NameOf(c.source)), d = MirrorBlock(NameOf(c.destination));
        const auto twin = index.find({s, MirrorChannel(NameOf(c.source), c.sourceChannel), d,
                                      MirrorChannel(NameOf(c.destination), c.destinationChannel)});
        ASSERT_NE(twin, index.end()) << "connection " << k + 1 << " has no twin";
        // A wire that mirrors onto itself would pass the lookup without proving anything about the
        // other side.
        EXPECT_NE(twin->second, k) << "connection " << k + 1 << " is its own twin";
        paired.insert(k);
    }
    EXPECT_EQ(paired.size(), 108u);
    // The first two connections are the host input pair, the last two the host output pair.
    EXPECT_EQ(NameOf(kAudioConnections[0].source), "MemoryIO");
    EXPECT_EQ(NameOf(kAudioConnections[107].destination), "MemoryIO");
    EXPECT_EQ(kAudioConnections[107].sourceChannel, 2);
}

// The connection table has two parts: rows 0 to 141 come from the coefficient block, sorted by
// parameter name, and the rest come from the combiners. Other tests here rely on that border at
// 142.
TEST(H6KGraphData, ParameterConnectionsFromTheCoefficientBlock)
{
    std::map<std::string, std::vector<std::string>> receivers;
    int fromCoeff = 0;
    std::string previous;
    for (int k = 0; k < static_cast<int>(kParmConnections.size()); ++k)
    {
        const ParmConnection& c = kParmConnections[k];
        if (k < 142)
        {
            ASSERT_EQ(c.transmitter, Member::CoeffComput) << k;
            // Equal neighbours are allowed, because one parameter may have several receivers. The
            // empty starting string sorts before every name, so the first row passes.
            ++fromCoeff;
            // Made in the byte order of the transmitter-parameter names.
            EXPECT_LE(std::strcmp(previous.c_str(), c.transmitterParm), 0) << c.transmitterParm;
            previous = c.transmitterParm;
            receivers[c.transmitterParm].push_back(NameOf(c.receiver) + "." + c.receiverParm);
        }
        else
        {
            EXPECT_EQ(ClassOf(c.transmitter).className, std::string("VXParmCombiner_0in_0out"));
            EXPECT_STREQ(c.transmitterParm, "OutputParm1");
        }
    }
    EXPECT_EQ(fromCoeff, 142);
    // 136 names serve 142 connections: 130 have one receiver and six have two, and 130 + 2 * 6 =
    // 142.
    EXPECT_EQ(receivers.size(), 136u);
    EXPECT_STREQ(kParmConnections[0].transmitterParm, "AP1_Left_Dly");
    EXPECT_STREQ(kParmConnections[141].transmitterParm, "Wet_Gain_Right");

    std::map<std::string, std::vector<std::string>> doubled;
    for (const auto& [name, list] : receivers)
        if (list.size() > 1)
            doubled[name] = list;
    // Gain_LRT5 and Gain_RRT5 each reach two different combiners. The other four names each feed
    // the first two inputs of a single combiner.
    const std::map<std::string, std::vector<std::string>> expected = {
        {"Gain_LRT5", {"Sum_AP6_L_COMB.InputParm1", "Sum_AP8_L_COMB.InputParm1"}},
        {"Gain_RRT5", {"Sum_AP6_R_COMB.InputParm1", "Sum_AP8_R_COMB.InputParm1"}},
        {"Mod3_ampl", {"MOD3_AMPL_COMB.InputParm1", "MOD3_AMPL_COMB.InputParm2"}},
        {"Mod4_ampl", {"MOD4_AMPL_COMB.InputParm1", "MOD4_AMPL_COMB.InputParm2"}},
        {"Wet_Gain_Left", {"OUT_SUM_L_COMB.InputParm1", "OUT_SUM_L_COMB.InputParm2"}},
        {"Wet_Gain_Right", {"OUT_SUM_R_COMB.InputParm1", "OUT_SUM_R_COMB.InputParm2"}}};
    EXPECT_EQ(doubled, expected);

    // The coefficient outputs that no block receives.
    for (const char* unused :
         {"Delay3_Left", "Delay3_Right", "Delay4_Left", "Delay4_Right", "In_Gain_Left", "In_Gain_Right"})
        EXPECT_EQ(receivers.count(unused), 0u) << unused;

    // Straight to a block: 84 in pairs plus the two oscillator frequencies; 56 into combiners.
    int straight = 0, intoCombiners = 0;
    // The conditional picks one of the two counters, and the increment outside the parentheses
    // applies to the one picked.
    for (int k = 0; k < 142; ++k)
        (ClassOf(kParmConnections[k].receiver).className == std::string("VXParmCombiner_0in_0out")
             ? intoCombiners
             : straight)++;
    EXPECT_EQ(straight, 86);
    EXPECT_EQ(intoCombiners, 56);
}

// The key is the receiving block with its parameter name. The first connection raises the count to
// 1; a second one to the same parameter would make it 2, and the value in effect would depend on
// which source sent last.
TEST(H6KGraphData, NoParameterReceiverHasTwoSources)
{
    std::map<std::pair<int, std::string>, int> sources;
    for (const ParmConnection& c : kParmConnections)
        EXPECT_EQ(++sources[std::make_pair(Index(c.receiver), std::string(c.receiverParm))], 1)
            << NameOf(c.receiver) << "." << c.receiverParm;
}

TEST(H6KGraphData, CombinerLayout)
{
    // The rows after the first 142 are the combiner outputs, one for each entry of kCombiners. The
    // sizes must match before 142 + k may be used as an index below.
    ASSERT_EQ(kParmConnections.size() - 142, kCombiners.size());
    std::set<int> combiners;
    for (size_t k = 0; k < kCombiners.size(); ++k)
    {
        const CombinerLayout& layout = kCombiners[k];
        const std::string name = NameOf(layout.combiner);
        combiners.insert(Index(layout.combiner));

        // Its output goes to the block named by the combiner's name without "_COMB", in the
        // order of this table.
        const ParmConnection& out = kParmConnections[142 + k];
        EXPECT_EQ(out.transmitter, layout.combiner);
        ASSERT_TRUE(EndsWith(name, "_COMB"));
        // Drops the five characters of "_COMB". The oscillator combiners carry a further word, so
        // only the first four characters count for them: MOD3_AMPL_COMB belongs to MOD3.
        const std::string target = name.substr(0, name.size() - 5);
        if (name.rfind("MOD", 0) == 0)
            EXPECT_EQ(NameOf(out.receiver), target.substr(0, 4)) << name;
        else
            EXPECT_EQ(NameOf(out.receiver), target) << name;

        // The ratio matches the receiving parameter's shape.
        const std::string rx = out.receiverParm;
        // The ratio is the number of values the combiner gathers into one parameter: six for
        // filter coefficients, one per input for a matrix row, otherwise two.
        const std::string rxClass = ClassOf(out.receiver).className;
        if (rx == "Coefficients")
            EXPECT_EQ(layout.ratio, 6) << name;
        else if (rx == "Matrix")
            EXPECT_EQ(layout.ratio, ClassOf(out.receiver).inputs) << name;
        else
            EXPECT_EQ(layout.ratio, 2) << name;

        // Each input up to the ratio is fed once or takes an initial value, never both;
        // the two fixed matrices' combiners have neither.
        const bool fixed = name == "Inverter_COMB" || name == "SumDly_COMB";
        // Goes through all six inputs, also those above the ratio, so that a stray connection or
        // initial value on an input not in use is found as well.
        for (int in = 1; in <= 6; ++in)
        {
            const std::string parm = "InputParm" + std::to_string(in);
            int feeds = 0;
            for (int c = 0; c < 142; ++c)
                feeds += kParmConnections[c].receiver == layout.combiner &&
                         parm == kParmConnections[c].receiverParm;
            // NaN in the table means that there is no initial value, so 0.0 remains usable as a
            // real one. The array counts from 0, while the parameter names count from 1.
            const bool initial = !std::isnan(layout.initial[in - 1]);
            if (in > layout.ratio || fixed)
            {
                EXPECT_EQ(feeds, 0) << name << " " << parm;
                EXPECT_FALSE(initial) << name << " " << parm;
            }
            else
                EXPECT_EQ(feeds + initial, 1) << name << " " << parm;
        }
    }
    // 28 distinct combiners with indices from 69 to 96 fill that range completely, so each
    // combiner member has exactly one layout.
    EXPECT_EQ(combiners.size(), 28u);
    EXPECT_EQ(*combiners.begin(), 69);
    EXPECT_EQ(*combiners.rbegin(), 96);
    // Spot checks of single entries, compared exactly. Index 1 is InputParm2 and index 3 is
    // InputParm4; a missing value would be NaN and fail, since NaN equals nothing.
    const auto& sumRt2R = kCombiners[25];
    EXPECT_EQ(NameOf(sumRt2R.combiner), "Sum_RtFilt2_R_COMB");
    EXPECT_EQ(sumRt2R.initial[1], -1.0);
    EXPECT_EQ(kCombiners[6].initial[3], 0.9999998807907104);
}

// Records which parameters of each reverb filter receive a connection. The ten filters fall into
// three groups: six take three parameters, LP2_L and LP2_R take two, and RtFilt1_L and RtFilt1_R
// take all eight. A filter without any connection would compare as an empty set and fail.
TEST(H6KGraphData, ReverbFilterCoefficientsThatTheConnectionsSet)
{
    std::map<std::string, std::set<std::string>> set;
    for (const ParmConnection& c : kParmConnections)
        if (ClassOf(c.receiver).className == std::string("VXReverbFilter_1in_1out"))
            set[NameOf(c.receiver)].insert(c.receiverParm);
    const std::set<std::string> three = {"dir", "hpfb", "hpin"};
    const std::set<std::string> all = {"C0", "C1", "lpin", "lpfb", "lpout", "hpin", "hpfb", "dir"};
    for (const char* n : {"HiCut_L", "HiCut_R", "LP1_L", "LP1_R", "RtFilt2_L", "RtFilt2_R"})
        EXPECT_EQ(set[n], three) << n;
    for (const char* n : {"LP2_L", "LP2_R"})
        EXPECT_EQ(set[n], (std::set<std::string>{"hpfb", "hpin"})) << n;
    for (const char* n : {"RtFilt1_L", "RtFilt1_R"})
        EXPECT_EQ(set[n], all) << n;
}

TEST(H6KGraphData, RightParameterWiringMirrorsTheLeft)
{
    // Parameter names mark the side in three ways, so three exchanges follow one another:
    // AP1_Left_Dly becomes AP1_Right_Dly through the first, Gain_LRT5 becomes Gain_RRT5 through
    // the second.
    auto mirrorParm = [](std::string s)
    {
        s = SwapAll(s, "_Left", "_Right");
        s = SwapAll(s, "LRT", "RRT");
        return SwapAll(s, "LER", "RER");
    };
    // The separator keeps the four fields apart, so that two different connections cannot run
    // together into the same key.
    auto key = [](const std::string& t, const std::string& tp, const std::string& r, const std::string& rp)
    { return t + "|" + tp + "|" + r + "|" + rp; };

    std::map<std::string, int> index;
    for (int k = 0; k < static_cast<int>(kParmConnections.size()); ++k)
    {
        const ParmConnection& c = kParmConnections[k];
        index[key(NameOf(c.transmitter), c.transmitterParm, NameOf(c.receiver), c.receiverParm)] = k;
    }
    // 142 connections from the coefficient block plus 28 from the combiners. A smaller index would
    // mean that a connection is listed twice.
    ASSERT_EQ(index.size(), 170u);

    int oscillator = 0, pairs = 0;
    for (int k = 0; k < static_cast<int>(kParmConnections.size()); ++k)
    {
        const ParmConnection& c = kParmConnections[k];
        const std::string rx = NameOf(c.receiver), tx = NameOf(c.transmitter);
        // The prefix covers the two oscillators and their combiners alike, so connections into the
        // combiners are skipped too.
        if (rx.rfind("MOD3", 0) == 0 || rx.rfind("MOD4", 0) == 0)
        {
            ++oscillator; // serve both channels: no twin
            continue;
        }
        // Only the coefficient block's parameter names carry a side. A combiner sends OutputParm1
        // on both sides, so there the block name alone makes the difference.
        const auto twin =
            index.find(key(MirrorBlock(tx),
                           c.transmitter == Member::CoeffComput ? mirrorParm(c.transmitterParm)
                                                                : std::string(c.transmitterParm),
                           MirrorBlock(rx), c.receiverParm));
        ASSERT_NE(twin, index.end()) << tx << "." << c.transmitterParm << " -> " << rx << "."
                                     << c.receiverParm;
        EXPECT_NE(twin->second, k);
        ++pairs;
    }
    // 18 skipped and 152 mirrored connections make up all 170. Each mirrored connection is counted
    // from its own side, so 152 stands for 76 left and right pairs.
    EXPECT_EQ(oscillator, 18);
    EXPECT_EQ(pairs, 152);
}

// Ties the connection table to the names that the coefficient module publishes. The two counts of
// 142 are different things: there are 142 distinct outputs and 142 connections from them, but the
// connections use only 136 of the outputs.
TEST(H6KGraphData, TransmitterNamesAreTheCoefficientOutputs)
{
    std::set<std::string> outputs(Orm3Module::kCoefficientOutputNames.begin(),
                                  Orm3Module::kCoefficientOutputNames.end());
    ASSERT_EQ(outputs.size(), 142u);
    std::set<std::string> used;
    for (int k = 0; k < 142; ++k)
        used.insert(kParmConnections[k].transmitterParm);
    // Checked one by one, because the difference below only finds outputs that are not connected;
    // a misspelt name in the connection table would not appear there.
    for (const std::string& name : used)
        EXPECT_EQ(outputs.count(name), 1u) << name;
    std::set<std::string> unused;
    // set_difference needs both ranges sorted, which std::set provides.
    std::set_difference(outputs.begin(), outputs.end(), used.begin(), used.end(),
                        std::inserter(unused, unused.end()));
    EXPECT_EQ(unused, (std::set<std::string>{"Delay3_Left", "Delay3_Right", "Delay4_Left", "Delay4_Right",
                                             "In_Gain_Left", "In_Gain_Right"}));
}

// The check behind the schedule's pairs refuses every pair that would change what a block reads
// or that the schedule could not run as one step.
TEST(H6KGraphData, PairCheckRefusesPairsThatChangeReads)
{
    // AP1_L runs at 6, LP2_L at 9, AP1_R at 17.
    const std::array<MemberPair, 1> ap1{{{Member::AP1_L, Member::AP1_R}}};
    struct Case
    {
        const char* what;
        AudioWire wire;
        bool kept;
    };
    // Running as a pair moves AP1_R from 17 up to AP1_L at 6. LP2_L at 9 would then write too late
    // for AP1_R, or read this chunk's output of AP1_R instead of the last one's. HiCut_L comes
    // before both places and DELAY1_R after both, so what is read stays the same.
    const Case cases[] = {
        {"a source between the two", {Member::LP2_L, 1, Member::AP1_R, 1}, false},
        {"a reader between the two", {Member::AP1_R, 1, Member::LP2_L, 1}, false},
        {"the left one feeding the right one", {Member::AP1_L, 1, Member::AP1_R, 1}, false},
        {"the right one feeding the left one", {Member::AP1_R, 1, Member::AP1_L, 1}, false},
        {"a source before both", {Member::HiCut_L, 1, Member::AP1_R, 1}, true},
        {"a reader after both", {Member::AP1_R, 1, Member::DELAY1_R, 1}, true},
        {"a reader before both, a chunk late", {Member::AP1_R, 1, Member::HiCut_L, 1}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PairsKeepEveryRead(ap1, std::array<AudioWire, 1>{{c.wire}}), c.kept) << c.what;

    // Without any wires no read can change, so the refusals below must come from the pairs
    // themselves: their classes, their order, or a member used twice.
    const std::array<AudioWire, 0> none{};
    EXPECT_FALSE(PairsKeepEveryRead(std::array<MemberPair, 1>{{{Member::LP1_L, Member::AP1_R}}}, none))
        << "two classes";
    EXPECT_FALSE(PairsKeepEveryRead(std::array<MemberPair, 1>{{{Member::AP1_R, Member::AP1_L}}}, none))
        << "the right one first";
    EXPECT_FALSE(PairsKeepEveryRead(
        std::array<MemberPair, 2>{{{Member::AP1_L, Member::AP1_R}, {Member::AP1_R, Member::AP2_R}}}, none))
        << "a member in two pairs";
    // The graph's own output pair: WET_GAIN runs between them and feeds both.
    EXPECT_FALSE(PairsKeepEveryRead(std::array<MemberPair, 1>{{{Member::OUT_SUM_L, Member::OUT_SUM_R}}}));

    // The lookups must agree with the table of pairs: the left member leads to the right one, and
    // only the right one is marked as running with its twin. If both were marked, neither would
    // start the step.
    for (const MemberPair& p : kMemberPairs)
    {
        EXPECT_EQ(RightTwinOf(p.left), p.right);
        EXPECT_TRUE(RunsWithLeftTwin(p.right));
        EXPECT_FALSE(RunsWithLeftTwin(p.left));
    }
}
