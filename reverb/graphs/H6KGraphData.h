/*
 * Expands two macro tables into enumerations and lookup arrays, and lists the wiring by Member
 * value. That value is both the index into kMembers and the place in the schedule, so table order
 * decides which connections deliver a current sample and which one a chunk late. Info and ClassOf
 * find a member's row; BlockId, ExecutionRate and FramesPerRun combine it with a GraphKind.
 * H6KGraph's constructor walks the two connection lists. RightTwinOf and RunsWithLeftTwin reorder
 * the schedule by kMemberPairs, and a compile-time check rejects a pair that would alter what a
 * block reads.
 */
#pragma once
// The member map and the wiring of the two reverb graphs, written once for both.
//
// H6KAlgorithm44100 and H6KAlgorithm88200 hold the same 100 blocks in the same order,
// wired by the same audio and parameter connections; they differ only in the block ids
// (the 88.2/96 kHz graph adds 100) and in the execution rates (its reverb core runs at
// half the host rate). Everything here is constant data with no dependency on the block
// classes, so the structure can be checked without building a graph.
//
// Thread: read-only, any thread.

#include <array>
#include <cstdint>
#include <limits>

// The members in member order (declaration, construction, execution and schedule order):
//   X(block class, instance name, block id in H6KAlgorithm44100, rate, chunk step)
// rate: Host runs at the host rate in both graphs, Core at half the host rate in
//       H6KAlgorithm88200 (and at the host rate in H6KAlgorithm44100).
// chunk step: None for the blocks without an audio step (parameter combiners and the
//       coefficient block), Step for a plain chunk of steps, StepHold for the blocks that
//       write sparsely and are held to the chunk end after their last frame.
// The instance name doubles as the C++ member name, so it is written only here.
#define ZVB_H6K_MEMBERS(X)                                                                                   \
    X(VXNoiseInjector_2in_2out, NoiseInjection, 33, Host, Step)                                              \
    X(VXDownFir_2in_2out, Downsample, 100, Host, StepHold)                                                   \
    X(VXReverbFilter_1in_1out, HiCut_L, 34, Core, Step)                                                      \
    X(VXParms2Audio_0in_2out, FEED_DELAY_VALUES_L, 3, Core, StepHold)                                        \
    X(VXMultitapDelay_3in_3out, FEED_DELAY_L, 15, Core, Step)                                                \
    X(VXReverbFilter_1in_1out, LP1_L, 36, Core, Step)                                                        \
    X(VXAllpassSparse_1in_1out, AP1_L, 44, Core, Step)                                                       \
    X(VXParms2Audio_0in_2out, DELAY1_VALUES_L, 5, Core, StepHold)                                            \
    X(VXMultitapDelay_3in_3out, DELAY1_L, 17, Core, Step)                                                    \
    X(VXReverbFilter_1in_1out, LP2_L, 38, Core, Step)                                                        \
    X(VXAllpassSparse_1in_1out, AP2_L, 46, Core, Step)                                                       \
    X(VXAllpassSparse_1in_1out, AP3_L, 48, Core, Step)                                                       \
    X(VXDelay_1in_1out, DELAY2_L, 23, Core, Step)                                                            \
    X(VXReverbFilter_1in_1out, HiCut_R, 35, Core, Step)                                                      \
    X(VXParms2Audio_0in_2out, FEED_DELAY_VALUES_R, 4, Core, StepHold)                                        \
    X(VXMultitapDelay_3in_3out, FEED_DELAY_R, 16, Core, Step)                                                \
    X(VXReverbFilter_1in_1out, LP1_R, 37, Core, Step)                                                        \
    X(VXAllpassSparse_1in_1out, AP1_R, 45, Core, Step)                                                       \
    X(VXParms2Audio_0in_2out, DELAY1_VALUES_R, 6, Core, StepHold)                                            \
    X(VXMultitapDelay_3in_3out, DELAY1_R, 18, Core, Step)                                                    \
    X(VXReverbFilter_1in_1out, LP2_R, 39, Core, Step)                                                        \
    X(VXAllpassSparse_1in_1out, AP2_R, 47, Core, Step)                                                       \
    X(VXAllpassSparse_1in_1out, AP3_R, 49, Core, Step)                                                       \
    X(VXDelay_1in_1out, DELAY2_R, 24, Core, Step)                                                            \
    X(VXOscil_0in_2out, MOD3, 7, Core, Step)                                                                 \
    X(VXOscil_0in_2out, MOD4, 8, Core, Step)                                                                 \
    X(VXMultitapDelay_2in_2out, DELAY3_L, 19, Core, Step)                                                    \
    X(VXReverbFilter_1in_1out, RtFilt2_L, 42, Core, Step)                                                    \
    X(VXMultitapDelay_2in_2out, DELAY3_R, 20, Core, Step)                                                    \
    X(VXReverbFilter_1in_1out, RtFilt2_R, 43, Core, Step)                                                    \
    X(VXGainMatrix_3in_1out, Sum_RtFilt2_L, 91, Core, Step)                                                  \
    X(VXAllpassSparse_1in_1out, AP4_L, 50, Core, Step)                                                       \
    X(VXAllpassSparse_1in_1out, AP5_L, 52, Core, Step)                                                       \
    X(VXGainMatrix_2in_1out, Sum_AP5_L, 75, Core, Step)                                                      \
    X(VXReverbFilter_1in_1out, RtFilt1_L, 40, Core, Step)                                                    \
    X(VXMultitapDelay_2in_2out, DELAY4_L, 21, Core, Step)                                                    \
    X(VXGainMatrix_3in_1out, Sum_RtFilt2_R, 93, Core, Step)                                                  \
    X(VXAllpassSparse_1in_1out, AP4_R, 51, Core, Step)                                                       \
    X(VXAllpassSparse_1in_1out, AP5_R, 53, Core, Step)                                                       \
    X(VXGainMatrix_2in_1out, Sum_AP5_R, 77, Core, Step)                                                      \
    X(VXReverbFilter_1in_1out, RtFilt1_R, 41, Core, Step)                                                    \
    X(VXMultitapDelay_2in_2out, DELAY4_R, 22, Core, Step)                                                    \
    X(VXGainMatrix_2in_1out, Inverter, 95, Core, Step)                                                       \
    X(VXAllpassSparse_1in_1out, AP6_L, 54, Core, Step)                                                       \
    X(VXGainMatrix_2in_1out, Sum_AP6_L, 79, Core, Step)                                                      \
    X(VXAllpassSparse_1in_1out, AP7_L, 56, Core, Step)                                                       \
    X(VXAllpassSparse_1in_1out, AP8_L, 58, Core, Step)                                                       \
    X(VXGainMatrix_2in_1out, Sum_AP8_L, 83, Core, Step)                                                      \
    X(VXAllpassSparse_1in_1out, AP9_L, 60, Core, Step)                                                       \
    X(VXGainMatrix_2in_1out, Sum_AP9_L, 87, Core, Step)                                                      \
    X(VXGainMatrix_2in_1out, SumDly, 97, Core, Step)                                                         \
    X(VXAllpassSparse_1in_1out, AP6_R, 55, Core, Step)                                                       \
    X(VXGainMatrix_2in_1out, Sum_AP6_R, 81, Core, Step)                                                      \
    X(VXAllpassSparse_1in_1out, AP7_R, 57, Core, Step)                                                       \
    X(VXAllpassSparse_1in_1out, AP8_R, 59, Core, Step)                                                       \
    X(VXGainMatrix_2in_1out, Sum_AP8_R, 85, Core, Step)                                                      \
    X(VXAllpassSparse_1in_1out, AP9_R, 61, Core, Step)                                                       \
    X(VXGainMatrix_2in_1out, Sum_AP9_R, 89, Core, Step)                                                      \
    X(VXGainMatrix_3in_1out, EARLY_SUM_L, 63, Core, Step)                                                    \
    X(VXGainMatrix_3in_1out, EARLY_SUM_R, 65, Core, Step)                                                    \
    X(VXGainMatrix_2in_1out, TAIL_SUM_L, 67, Core, Step)                                                     \
    X(VXGainMatrix_2in_1out, TAIL_SUM_R, 69, Core, Step)                                                     \
    X(VXIirFilter_1in_1out, SHL1_L, 26, Core, Step)                                                          \
    X(VXIirFilter_1in_1out, EQ1_L, 30, Core, Step)                                                           \
    X(VXIirFilter_1in_1out, SHL1_R, 28, Core, Step)                                                          \
    X(VXIirFilter_1in_1out, EQ1_R, 32, Core, Step)                                                           \
    X(VXGainMatrix_3in_1out, OUT_SUM_L, 71, Core, Step)                                                      \
    X(VXGain_4in_4out, WET_GAIN, 98, Core, Step)                                                             \
    X(VXGainMatrix_3in_1out, OUT_SUM_R, 73, Core, Step)                                                      \
    X(VXParmCombiner_0in_0out, SHL1_L_COMB, 25, Core, None)                                                  \
    X(VXParmCombiner_0in_0out, SHL1_R_COMB, 27, Core, None)                                                  \
    X(VXParmCombiner_0in_0out, EQ1_L_COMB, 29, Core, None)                                                   \
    X(VXParmCombiner_0in_0out, EQ1_R_COMB, 31, Core, None)                                                   \
    X(VXParmCombiner_0in_0out, MOD3_AMPL_COMB, 9, Core, None)                                                \
    X(VXParmCombiner_0in_0out, MOD3_OFFSET_COMB, 10, Core, None)                                             \
    X(VXParmCombiner_0in_0out, MOD3_STRTPHS_COMB, 11, Core, None)                                            \
    X(VXParmCombiner_0in_0out, MOD4_AMPL_COMB, 12, Core, None)                                               \
    X(VXParmCombiner_0in_0out, MOD4_OFFSET_COMB, 13, Core, None)                                             \
    X(VXParmCombiner_0in_0out, MOD4_STRTPHS_COMB, 14, Core, None)                                            \
    X(VXParmCombiner_0in_0out, EARLY_SUM_L_COMB, 62, Core, None)                                             \
    X(VXParmCombiner_0in_0out, EARLY_SUM_R_COMB, 64, Core, None)                                             \
    X(VXParmCombiner_0in_0out, TAIL_SUM_L_COMB, 66, Core, None)                                              \
    X(VXParmCombiner_0in_0out, TAIL_SUM_R_COMB, 68, Core, None)                                              \
    X(VXParmCombiner_0in_0out, OUT_SUM_L_COMB, 70, Core, None)                                               \
    X(VXParmCombiner_0in_0out, OUT_SUM_R_COMB, 72, Core, None)                                               \
    X(VXParmCombiner_0in_0out, Sum_AP5_L_COMB, 74, Core, None)                                               \
    X(VXParmCombiner_0in_0out, Sum_AP5_R_COMB, 76, Core, None)                                               \
    X(VXParmCombiner_0in_0out, Sum_AP6_L_COMB, 78, Core, None)                                               \
    X(VXParmCombiner_0in_0out, Sum_AP6_R_COMB, 80, Core, None)                                               \
    X(VXParmCombiner_0in_0out, Sum_AP8_L_COMB, 82, Core, None)                                               \
    X(VXParmCombiner_0in_0out, Sum_AP8_R_COMB, 84, Core, None)                                               \
    X(VXParmCombiner_0in_0out, Sum_AP9_L_COMB, 86, Core, None)                                               \
    X(VXParmCombiner_0in_0out, Sum_AP9_R_COMB, 88, Core, None)                                               \
    X(VXParmCombiner_0in_0out, Sum_RtFilt2_L_COMB, 90, Core, None)                                           \
    X(VXParmCombiner_0in_0out, Sum_RtFilt2_R_COMB, 92, Core, None)                                           \
    X(VXParmCombiner_0in_0out, Inverter_COMB, 94, Core, None)                                                \
    X(VXParmCombiner_0in_0out, SumDly_COMB, 96, Core, None)                                                  \
    X(VXUpFir_2in_2out, Upsample, 99, Host, Step)                                                            \
    X(VXMemoryStream_2in_2out, MemoryIO, 1, Host, Step)                                                      \
    X(VXOrm3CoefficientComputing_0in_0out, CoeffComput, 2, Core, None)

// The block classes the graphs use: X(block class, type name, inputs, outputs).
#define ZVB_H6K_CLASSES(X)                                                                                   \
    X(VXNoiseInjector_2in_2out, "NoiseInjector", 2, 2)                                                       \
    X(VXDownFir_2in_2out, "DownFir", 2, 2)                                                                   \
    X(VXReverbFilter_1in_1out, "ReverbFilter", 1, 1)                                                         \
    X(VXParms2Audio_0in_2out, "Parms2Audio", 0, 2)                                                           \
    X(VXMultitapDelay_3in_3out, "MultitapDelay", 3, 3)                                                       \
    X(VXAllpassSparse_1in_1out, "AllpassSparse", 1, 1)                                                       \
    X(VXDelay_1in_1out, "Delay", 1, 1)                                                                       \
    X(VXOscil_0in_2out, "Oscil", 0, 2)                                                                       \
    X(VXMultitapDelay_2in_2out, "MultitapDelay", 2, 2)                                                       \
    X(VXGainMatrix_3in_1out, "GainMatrix", 3, 1)                                                             \
    X(VXGainMatrix_2in_1out, "GainMatrix", 2, 1)                                                             \
    X(VXIirFilter_1in_1out, "IirFilter", 1, 1)                                                               \
    X(VXGain_4in_4out, "Gain", 4, 4)                                                                         \
    X(VXParmCombiner_0in_0out, "ParmCombiner", 0, 0)                                                         \
    X(VXUpFir_2in_2out, "UpFir", 2, 2)                                                                       \
    X(VXMemoryStream_2in_2out, "MemoryStream", 2, 2)                                                         \
    X(VXOrm3CoefficientComputing_0in_0out, "Orm3CoefficientComputing", 0, 0)

namespace h6k
{

// The value is the row number in ZVB_H6K_MEMBERS, from 0 for NoiseInjection to 99 for CoeffComput.
// It also indexes the pointer array that H6KGraph::Members fills from the same table. The block id
// is a separate number: NoiseInjection has index 0 and id 33. Moving a row renumbers the members
// it passes and can change the audio, while the ids stay.
enum class Member : std::uint8_t
{
// The macro must accept all five columns although it uses just the name; a new column means
// changing each macro that is handed to ZVB_H6K_MEMBERS, in the graph sources too.
#define ZVB_H6K_MEMBER_ENUM(cls, name, id, rate, step) name,
    ZVB_H6K_MEMBERS(ZVB_H6K_MEMBER_ENUM)
#undef ZVB_H6K_MEMBER_ENUM
};

// The row number in ZVB_H6K_CLASSES, used as the index into kClasses. The enumerators are spelled
// like the C++ block classes but are scoped here, so this header needs no declaration of those
// classes. A member row whose class is not in the class table fails to compile.
enum class BlockClass : std::uint8_t
{
#define ZVB_H6K_CLASS_ENUM(cls, type, in, out) cls,
    ZVB_H6K_CLASSES(ZVB_H6K_CLASS_ENUM)
#undef ZVB_H6K_CLASS_ENUM
};

// The enumerators must be spelled exactly as in the rate column of ZVB_H6K_MEMBERS, because
// kMembers puts that column behind Rate::.
enum class Rate : std::uint8_t
{
    Host,
    // Held by 96 members, including the 29 without an audio step: those still get this rate
    // through ExecutionRate, though they step no frames.
    Core
};
// RunMember and RunPair take this as a template argument, so skipping, stepping or holding is
// chosen at compile time, not per chunk.
enum class ChunkStep : std::uint8_t
{
    // Held by the 28 combiners and CoeffComput, whose classes have no audio channels. RunMember
    // has an empty body for them.
    None,
    Step,
    // Held by five members: Downsample and the four VALUES blocks. HoldOutputsToChunkEnd is called
    // after their last frame, before the next place in the schedule runs, so readers further on
    // find the outputs already held.
    StepHold
};

// Size of kMembers and of the block arrays in H6KGraph. A table row too many fails to compile; a
// row too few would leave a last entry with a null instance name and no error from the array
// itself, so change this together with the table.
inline constexpr int kMemberCount = 100;
// Must stay even, since the half-rate core steps kChunkFrames / 2, here 16 frames. It is also the
// delay, in host frames, of a connection that feeds an earlier member, so another value would
// change the length of the reverb's feedback loops too.
inline constexpr int kChunkFrames = 32;       // host frames per schedule run
// Equal to the number of members, so the ids 1 to 100 of one graph and 101 to 200 of the other do
// not overlap.
inline constexpr int kHighRateIdOffset = 100; // block ids of H6KAlgorithm88200

// One row of the class table as data, for lookups by BlockClass at places where the table macro is
// not expanded. The strings are literals and live as long as the program.
struct ClassInfo
{
    const char* className;
    // Passed to SetName beside the instance name. Two rows share "MultitapDelay" and two share
    // "GainMatrix", so this text does not identify a class; className does.
    const char* typeName;
    // The highest destinationChannel a wire may use on such a block, as outputs is the highest
    // sourceChannel. BlockShape in H6KAlgorithm.h takes both columns as template arguments, so
    // changing them in the table changes the block that is built.
    int inputs;
    int outputs;
};

// One row of the member table as data. Its position in kMembers says which member it describes, so
// it holds no Member value of its own.
struct MemberInfo
{
    BlockClass blockClass;
    // The same spelling as the Member enumerator and, behind m_, the data member of H6KGraph,
    // since all three come from one token.
    const char* instanceName;
    // Unique in the table but not in table order: Downsample, the second member, has 100.
    int blockId; // in H6KAlgorithm44100
    // Core means half rate only in a graph whose GraphKind sets halfRateCore.
    Rate rate;
    ChunkStep step;
};

// Indexed by BlockClass. The size is written out, so a class added to the table needs 18 here or
// the build fails; a removed class would leave a last entry with null names.
inline constexpr std::array<ClassInfo, 17> kClasses = {{
#define ZVB_H6K_CLASS_INFO(cls, type, in, out) ClassInfo{#cls, type, in, out},
    ZVB_H6K_CLASSES(ZVB_H6K_CLASS_INFO)
#undef ZVB_H6K_CLASS_INFO
}};

// Indexed by Member, which works because both expand the same table in the same order. The rows
// are constant expressions: RunPlace reads a member's rate and step from here as template
// arguments.
inline constexpr std::array<MemberInfo, kMemberCount> kMembers = {{
#define ZVB_H6K_MEMBER_INFO(cls, name, id, rate, step)                                                       \
    MemberInfo{BlockClass::cls, #name, id, Rate::rate, ChunkStep::step},
    ZVB_H6K_MEMBERS(ZVB_H6K_MEMBER_INFO)
#undef ZVB_H6K_MEMBER_INFO
}};

// The two graphs as data: which ids and rates a member gets in each.
struct GraphKind
{
    // The name under which AlgorithmRegistry lists and builds the graph, also printed when a
    // queued change failed while streaming.
    const char* name;
    int idOffset;
    // When set, members with Rate::Core execute at 0.5 and step 16 frames per run instead of 32.
    bool halfRateCore;
};
// Passed to H6KGraph as a template argument by reference. As an inline variable it is one object
// in the whole program, so the graph type over k44100 is the same type in each source file.
inline constexpr GraphKind k44100{"H6KAlgorithm44100", 0, false};
// Differs from k44100 in all three fields. Downsample gets id 200 here and still runs at the full
// rate, while HiCut_L gets id 134 and runs at half of it.
inline constexpr GraphKind k88200{"H6KAlgorithm88200", kHighRateIdOffset, true};

constexpr const MemberInfo& Info(Member m)
{
    // Precondition: m is one of the enumerators, as the cast is used as an array index without a
    // range check.
    return kMembers[static_cast<int>(m)];
}
constexpr const ClassInfo& ClassOf(Member m)
{
    // Two lookups: the member's row gives its BlockClass, whose value is the row in kClasses. For
    // DELAY3_L that is VXMultitapDelay_2in_2out, index 8, with type name "MultitapDelay" and two
    // channels each way.
    return kClasses[static_cast<int>(Info(m).blockClass)];
}
constexpr int BlockId(Member m, const GraphKind& g)
{
    // MemoryIO is 1 in k44100 and 1 + 100 = 101 in k88200. The constructor sets this id on the
    // block and also pushes it into the execution sequence, so the two agree.
    return Info(m).blockId + g.idOffset;
}
constexpr double ExecutionRate(Member m, const GraphKind& g)
{
    // Both conditions must hold for 0.5. HiCut_L gets 0.5 in k88200 and 1.0 in k44100; MemoryIO
    // gets 1.0 in both.
    return g.halfRateCore && Info(m).rate == Rate::Core ? 0.5 : 1.0;
}
// Frames a member steps per schedule run (0 for the members without an audio step).
constexpr int FramesPerRun(Member m, const GraphKind& g)
{
    // Tested before the rate, because the combiners and CoeffComput carry Rate::Core and would
    // otherwise count 16 or 32 frames.
    if (Info(m).step == ChunkStep::None)
        return 0;
    // Must agree with ExecutionRate: 0.5 goes with 16 frames and 1.0 with 32, so that each stepped
    // block covers the same stretch of time in a run. kRunFrames in H6KAlgorithm.cpp states the
    // same rule for the schedule and has to change with it.
    return g.halfRateCore && Info(m).rate == Rate::Core ? kChunkFrames / 2 : kChunkFrames;
}

// One audio connection: output sourceChannel of source feeds input destinationChannel
// of destination (channels from 1). In the order in which the constructor makes them.
struct AudioWire
{
    // If it runs before destination, the sample read is from the current chunk; if after, from the
    // previous one. The order of the two members decides this, not the position of the wire in the
    // list.
    Member source;
    // One output may feed several inputs: channel 1 of Downsample goes to HiCut_L and to
    // OUT_SUM_L.
    int sourceChannel;
    Member destination;
    // Named by one wire only, since the list gives each input a single source. Signals are mixed
    // by a GainMatrix block that has one input for each of them.
    int destinationChannel;
};

// One parameter connection: the transmitter-parameter of transmitter feeds the
// data-parameter receiverParm of receiver. In the order in which the constructor makes them:
// the coefficient block's outputs by the byte order of their names (a name with two
// receivers in table order), then the combiner outputs in the order of kCombiners.
struct ParmConnection
{
    // ConnectParm is called on this block, whereas for an audio wire Connect is called on the
    // receiving one.
    Member transmitter;
    // For CoeffComput, a name that Orm3Module::CoefficientOutputIndex looks up; ReserveDelayLines
    // passes over a row whose index comes back negative. The combiners send "OutputParm1".
    const char* transmitterParm;
    Member receiver;
    // Compared as text by ReserveDelayLines: "N" on an allpass and "DelayTime" on a fixed delay
    // mark the rows whose storage is reserved ahead. Another spelling would skip the reservation
    // without an error.
    const char* receiverParm;
};

// A parameter combiner's layout: its ratio (given by the mode tables) and the values that
// its inputs without a connection take from the mode tables; kNoInitial where an input is
// fed by the coefficient block, lies beyond the ratio, or (Inverter_COMB, SumDly_COMB) has
// no source at all.
inline constexpr double kNoInitial = std::numeric_limits<double>::quiet_NaN();
// One row for each of the 28 combiners. An input within the ratio has either a connection in
// kParmConnections or a value here, never both; the two combiners named above have neither.
struct CombinerLayout
{
    Member combiner;
    // Number of inputs in use: 2, 3 or 6. For a combiner that feeds a "Matrix" it equals the input
    // count of the receiving GainMatrix block, such as 3 for EARLY_SUM_L.
    int ratio;
    // Entry i belongs to InputParm(i + 1): in MOD3_STRTPHS_COMB entry 0 is 0.0 for InputParm1,
    // while InputParm2 comes from "Mod3_startphase". Six entries cover the largest ratio.
    // kNoInitial is a NaN and compares unequal even to itself, so test for it with isnan, not with
    // ==.
    std::array<double, 6> initial;
};

namespace wiring
{
using M = Member;

// The signal runs from MemoryIO through NoiseInjection and Downsample into the core and back
// through Upsample to MemoryIO. The 108 rows equal the audio inputs of all members added up: each
// input has one source and none is left open. Six rows go against member order and arrive one
// chunk late: 1 and 2 from MemoryIO, 31 and 34, which close the loops through DELAY3_L and
// DELAY3_R, and 95 and 96 from WET_GAIN. Rows 60, 64 and 67 feed left sums from right blocks, and
// 72, 76 and 79 the reverse; keep them crossed.
inline constexpr std::array<AudioWire, 108> kAudioConnections = {{
    {M::MemoryIO, 1, M::NoiseInjection, 1},          // 1
    {M::MemoryIO, 2, M::NoiseInjection, 2},          // 2
    {M::NoiseInjection, 1, M::Downsample, 1},        // 3
    {M::NoiseInjection, 2, M::Downsample, 2},        // 4
    {M::Downsample, 1, M::HiCut_L, 1},               // 5
    {M::HiCut_L, 1, M::FEED_DELAY_L, 1},             // 6
    {M::FEED_DELAY_VALUES_L, 1, M::FEED_DELAY_L, 2}, // 7
    {M::FEED_DELAY_VALUES_L, 2, M::FEED_DELAY_L, 3}, // 8
    {M::FEED_DELAY_L, 2, M::LP1_L, 1},               // 9
    {M::LP1_L, 1, M::AP1_L, 1},                      // 10
    {M::AP1_L, 1, M::DELAY1_L, 1},                   // 11
    {M::DELAY1_VALUES_L, 1, M::DELAY1_L, 2},         // 12
    {M::DELAY1_VALUES_L, 2, M::DELAY1_L, 3},         // 13
    {M::DELAY1_L, 3, M::LP2_L, 1},                   // 14
    {M::LP2_L, 1, M::AP2_L, 1},                      // 15
    {M::AP2_L, 1, M::AP3_L, 1},                      // 16
    {M::AP3_L, 1, M::DELAY2_L, 1},                   // 17
    {M::Downsample, 2, M::HiCut_R, 1},               // 18
    {M::HiCut_R, 1, M::FEED_DELAY_R, 1},             // 19
    {M::FEED_DELAY_VALUES_R, 1, M::FEED_DELAY_R, 2}, // 20
    {M::FEED_DELAY_VALUES_R, 2, M::FEED_DELAY_R, 3}, // 21
    {M::FEED_DELAY_R, 2, M::LP1_R, 1},               // 22
    {M::LP1_R, 1, M::AP1_R, 1},                      // 23
    {M::AP1_R, 1, M::DELAY1_R, 1},                   // 24
    {M::DELAY1_VALUES_R, 1, M::DELAY1_R, 2},         // 25
    {M::DELAY1_VALUES_R, 2, M::DELAY1_R, 3},         // 26
    {M::DELAY1_R, 3, M::LP2_R, 1},                   // 27
    {M::LP2_R, 1, M::AP2_R, 1},                      // 28
    {M::AP2_R, 1, M::AP3_R, 1},                      // 29
    {M::AP3_R, 1, M::DELAY2_R, 1},                   // 30
    {M::Sum_AP9_L, 1, M::DELAY3_L, 1},               // 31
    {M::MOD3, 1, M::DELAY3_L, 2},                    // 32
    {M::DELAY3_L, 2, M::RtFilt2_L, 1},               // 33
    {M::Sum_AP9_R, 1, M::DELAY3_R, 1},               // 34
    {M::MOD3, 2, M::DELAY3_R, 2},                    // 35
    {M::DELAY3_R, 2, M::RtFilt2_R, 1},               // 36
    {M::DELAY2_L, 1, M::Sum_RtFilt2_L, 1},           // 37
    {M::RtFilt2_L, 1, M::Sum_RtFilt2_L, 2},          // 38
    {M::RtFilt2_R, 1, M::Sum_RtFilt2_L, 3},          // 39
    {M::Sum_RtFilt2_L, 1, M::AP4_L, 1},              // 40
    {M::AP4_L, 1, M::AP5_L, 1},                      // 41
    {M::DELAY1_L, 2, M::Sum_AP5_L, 1},               // 42
    {M::AP5_L, 1, M::Sum_AP5_L, 2},                  // 43
    {M::Sum_AP5_L, 1, M::RtFilt1_L, 1},              // 44
    {M::RtFilt1_L, 1, M::DELAY4_L, 1},               // 45
    {M::MOD4, 1, M::DELAY4_L, 2},                    // 46
    {M::DELAY2_R, 1, M::Sum_RtFilt2_R, 1},           // 47
    {M::RtFilt2_R, 1, M::Sum_RtFilt2_R, 2},          // 48
    {M::RtFilt2_L, 1, M::Sum_RtFilt2_R, 3},          // 49
    {M::Sum_RtFilt2_R, 1, M::AP4_R, 1},              // 50
    {M::AP4_R, 1, M::AP5_R, 1},                      // 51
    {M::DELAY1_R, 2, M::Sum_AP5_R, 1},               // 52
    {M::AP5_R, 1, M::Sum_AP5_R, 2},                  // 53
    {M::Sum_AP5_R, 1, M::RtFilt1_R, 1},              // 54
    {M::RtFilt1_R, 1, M::DELAY4_R, 1},               // 55
    {M::MOD4, 2, M::DELAY4_R, 2},                    // 56
    {M::DELAY4_L, 2, M::Inverter, 1},                // 57
    {M::DELAY4_R, 2, M::Inverter, 2},                // 58
    {M::Inverter, 1, M::AP6_L, 1},                   // 59
    {M::AP3_R, 1, M::Sum_AP6_L, 1},                  // 60
    {M::AP6_L, 1, M::Sum_AP6_L, 2},                  // 61
    {M::Sum_AP6_L, 1, M::AP7_L, 1},                  // 62
    {M::AP7_L, 1, M::AP8_L, 1},                      // 63
    {M::AP3_R, 1, M::Sum_AP8_L, 1},                  // 64
    {M::AP8_L, 1, M::Sum_AP8_L, 2},                  // 65
    {M::Sum_AP8_L, 1, M::AP9_L, 1},                  // 66
    {M::DELAY1_R, 2, M::Sum_AP9_L, 1},               // 67
    {M::AP9_L, 1, M::Sum_AP9_L, 2},                  // 68
    {M::DELAY4_R, 2, M::SumDly, 1},                  // 69
    {M::DELAY4_L, 2, M::SumDly, 2},                  // 70
    {M::SumDly, 1, M::AP6_R, 1},                     // 71
    {M::AP3_L, 1, M::Sum_AP6_R, 1},                  // 72
    {M::AP6_R, 1, M::Sum_AP6_R, 2},                  // 73
    {M::Sum_AP6_R, 1, M::AP7_R, 1},                  // 74
    {M::AP7_R, 1, M::AP8_R, 1},                      // 75
    {M::AP3_L, 1, M::Sum_AP8_R, 1},                  // 76
    {M::AP8_R, 1, M::Sum_AP8_R, 2},                  // 77
    {M::Sum_AP8_R, 1, M::AP9_R, 1},                  // 78
    {M::DELAY1_L, 2, M::Sum_AP9_R, 1},               // 79
    {M::AP9_R, 1, M::Sum_AP9_R, 2},                  // 80
    {M::FEED_DELAY_L, 3, M::EARLY_SUM_L, 1},         // 81
    {M::AP1_L, 1, M::EARLY_SUM_L, 2},                // 82
    {M::AP2_L, 1, M::EARLY_SUM_L, 3},                // 83
    {M::FEED_DELAY_R, 3, M::EARLY_SUM_R, 1},         // 84
    {M::AP1_R, 1, M::EARLY_SUM_R, 2},                // 85
    {M::AP2_R, 1, M::EARLY_SUM_R, 3},                // 86
    {M::RtFilt1_L, 1, M::TAIL_SUM_L, 1},             // 87
    {M::Sum_AP9_L, 1, M::TAIL_SUM_L, 2},             // 88
    {M::RtFilt1_R, 1, M::TAIL_SUM_R, 1},             // 89
    {M::Sum_AP9_R, 1, M::TAIL_SUM_R, 2},             // 90
    {M::TAIL_SUM_L, 1, M::SHL1_L, 1},                // 91
    {M::SHL1_L, 1, M::EQ1_L, 1},                     // 92
    {M::TAIL_SUM_R, 1, M::SHL1_R, 1},                // 93
    {M::SHL1_R, 1, M::EQ1_R, 1},                     // 94
    {M::WET_GAIN, 1, M::OUT_SUM_L, 1},               // 95
    {M::WET_GAIN, 2, M::OUT_SUM_L, 2},               // 96
    {M::Downsample, 1, M::OUT_SUM_L, 3},             // 97
    {M::EARLY_SUM_L, 1, M::WET_GAIN, 1},             // 98
    {M::EQ1_L, 1, M::WET_GAIN, 2},                   // 99
    {M::EARLY_SUM_R, 1, M::WET_GAIN, 3},             // 100
    {M::EQ1_R, 1, M::WET_GAIN, 4},                   // 101
    {M::WET_GAIN, 3, M::OUT_SUM_R, 1},               // 102
    {M::WET_GAIN, 4, M::OUT_SUM_R, 2},               // 103
    {M::Downsample, 2, M::OUT_SUM_R, 3},             // 104
    {M::OUT_SUM_L, 1, M::Upsample, 1},               // 105
    {M::OUT_SUM_R, 1, M::Upsample, 2},               // 106
    {M::Upsample, 1, M::MemoryIO, 1},                // 107
    {M::Upsample, 2, M::MemoryIO, 2},                // 108
}};

// 142 rows leave CoeffComput and 28 leave the combiners, one for each. Byte order puts capitals
// before small letters, hence "EQ1_Left_a1" before "EarlySum_Left_LER1". Six names occur twice,
// either for two receivers, as "Gain_LRT5", or for two inputs of one receiver, as "Wet_Gain_Left".
// A new row needs the count 170 raised with it; a removed row without a lower count would leave an
// entry with null names that the constructor still tries to connect.
inline constexpr std::array<ParmConnection, 170> kParmConnections = {{
    {M::CoeffComput, "AP1_Left_Dly", M::AP1_L, "N"},
    {M::CoeffComput, "AP1_Left_Gain", M::AP1_L, "G"},
    {M::CoeffComput, "AP1_Right_Dly", M::AP1_R, "N"},
    {M::CoeffComput, "AP1_Right_Gain", M::AP1_R, "G"},
    {M::CoeffComput, "AP2_Left_Dly", M::AP2_L, "N"},
    {M::CoeffComput, "AP2_Left_Gain", M::AP2_L, "G"},
    {M::CoeffComput, "AP2_Right_Dly", M::AP2_R, "N"},
    {M::CoeffComput, "AP2_Right_Gain", M::AP2_R, "G"},
    {M::CoeffComput, "AP3_Left_Dly", M::AP3_L, "N"},
    {M::CoeffComput, "AP3_Left_Gain", M::AP3_L, "G"},
    {M::CoeffComput, "AP3_Right_Dly", M::AP3_R, "N"},
    {M::CoeffComput, "AP3_Right_Gain", M::AP3_R, "G"},
    {M::CoeffComput, "AP4_Left_Dly", M::AP4_L, "N"},
    {M::CoeffComput, "AP4_Left_Gain", M::AP4_L, "G"},
    {M::CoeffComput, "AP4_Right_Dly", M::AP4_R, "N"},
    {M::CoeffComput, "AP4_Right_Gain", M::AP4_R, "G"},
    {M::CoeffComput, "AP5_Left_Dly", M::AP5_L, "N"},
    {M::CoeffComput, "AP5_Left_Gain", M::AP5_L, "G"},
    {M::CoeffComput, "AP5_Right_Dly", M::AP5_R, "N"},
    {M::CoeffComput, "AP5_Right_Gain", M::AP5_R, "G"},
    {M::CoeffComput, "AP6_Left_Dly", M::AP6_L, "N"},
    {M::CoeffComput, "AP6_Left_Gain", M::AP6_L, "G"},
    {M::CoeffComput, "AP6_Right_Dly", M::AP6_R, "N"},
    {M::CoeffComput, "AP6_Right_Gain", M::AP6_R, "G"},
    {M::CoeffComput, "AP7_Left_Dly", M::AP7_L, "N"},
    {M::CoeffComput, "AP7_Left_Gain", M::AP7_L, "G"},
    {M::CoeffComput, "AP7_Right_Dly", M::AP7_R, "N"},
    {M::CoeffComput, "AP7_Right_Gain", M::AP7_R, "G"},
    {M::CoeffComput, "AP8_Left_Dly", M::AP8_L, "N"},
    {M::CoeffComput, "AP8_Left_Gain", M::AP8_L, "G"},
    {M::CoeffComput, "AP8_Right_Dly", M::AP8_R, "N"},
    {M::CoeffComput, "AP8_Right_Gain", M::AP8_R, "G"},
    {M::CoeffComput, "AP9_Left_Dly", M::AP9_L, "N"},
    {M::CoeffComput, "AP9_Left_Gain", M::AP9_L, "G"},
    {M::CoeffComput, "AP9_Right_Dly", M::AP9_R, "N"},
    {M::CoeffComput, "AP9_Right_Gain", M::AP9_R, "G"},
    {M::CoeffComput, "Delay1_Left_A", M::DELAY1_VALUES_L, "Chan1"},
    {M::CoeffComput, "Delay1_Left_B", M::DELAY1_VALUES_L, "Chan2"},
    {M::CoeffComput, "Delay1_Right_A", M::DELAY1_VALUES_R, "Chan1"},
    {M::CoeffComput, "Delay1_Right_B", M::DELAY1_VALUES_R, "Chan2"},
    {M::CoeffComput, "Delay2_Left", M::DELAY2_L, "DelayTime"},
    {M::CoeffComput, "Delay2_Right", M::DELAY2_R, "DelayTime"},
    {M::CoeffComput, "Dry_Gain_Left", M::OUT_SUM_L_COMB, "InputParm3"},
    {M::CoeffComput, "Dry_Gain_Right", M::OUT_SUM_R_COMB, "InputParm3"},
    {M::CoeffComput, "EQ1_Left_a1", M::EQ1_L_COMB, "InputParm5"},
    {M::CoeffComput, "EQ1_Left_a2", M::EQ1_L_COMB, "InputParm6"},
    {M::CoeffComput, "EQ1_Left_b0", M::EQ1_L_COMB, "InputParm1"},
    {M::CoeffComput, "EQ1_Left_b1", M::EQ1_L_COMB, "InputParm2"},
    {M::CoeffComput, "EQ1_Left_b2", M::EQ1_L_COMB, "InputParm3"},
    {M::CoeffComput, "EQ1_Right_a1", M::EQ1_R_COMB, "InputParm5"},
    {M::CoeffComput, "EQ1_Right_a2", M::EQ1_R_COMB, "InputParm6"},
    {M::CoeffComput, "EQ1_Right_b0", M::EQ1_R_COMB, "InputParm1"},
    {M::CoeffComput, "EQ1_Right_b1", M::EQ1_R_COMB, "InputParm2"},
    {M::CoeffComput, "EQ1_Right_b2", M::EQ1_R_COMB, "InputParm3"},
    {M::CoeffComput, "EarlySum_Left_LER1", M::EARLY_SUM_L_COMB, "InputParm1"},
    {M::CoeffComput, "EarlySum_Left_LER2", M::EARLY_SUM_L_COMB, "InputParm2"},
    {M::CoeffComput, "EarlySum_Left_LER4", M::EARLY_SUM_L_COMB, "InputParm3"},
    {M::CoeffComput, "EarlySum_Right_RER1", M::EARLY_SUM_R_COMB, "InputParm1"},
    {M::CoeffComput, "EarlySum_Right_RER2", M::EARLY_SUM_R_COMB, "InputParm2"},
    {M::CoeffComput, "EarlySum_Right_RER4", M::EARLY_SUM_R_COMB, "InputParm3"},
    {M::CoeffComput, "FeedDelay_Left_A", M::FEED_DELAY_VALUES_L, "Chan1"},
    {M::CoeffComput, "FeedDelay_Left_B", M::FEED_DELAY_VALUES_L, "Chan2"},
    {M::CoeffComput, "FeedDelay_Right_A", M::FEED_DELAY_VALUES_R, "Chan1"},
    {M::CoeffComput, "FeedDelay_Right_B", M::FEED_DELAY_VALUES_R, "Chan2"},
    {M::CoeffComput, "Gain_LRT3_1", M::Sum_AP5_L_COMB, "InputParm1"},
    {M::CoeffComput, "Gain_LRT3_2", M::Sum_AP9_L_COMB, "InputParm1"},
    {M::CoeffComput, "Gain_LRT5", M::Sum_AP6_L_COMB, "InputParm1"},
    {M::CoeffComput, "Gain_LRT5", M::Sum_AP8_L_COMB, "InputParm1"},
    {M::CoeffComput, "Gain_LRT6", M::Sum_RtFilt2_L_COMB, "InputParm1"},
    {M::CoeffComput, "Gain_RRT3_1", M::Sum_AP5_R_COMB, "InputParm1"},
    {M::CoeffComput, "Gain_RRT3_2", M::Sum_AP9_R_COMB, "InputParm1"},
    {M::CoeffComput, "Gain_RRT5", M::Sum_AP6_R_COMB, "InputParm1"},
    {M::CoeffComput, "Gain_RRT5", M::Sum_AP8_R_COMB, "InputParm1"},
    {M::CoeffComput, "Gain_RRT6", M::Sum_RtFilt2_R_COMB, "InputParm1"},
    {M::CoeffComput, "HighCut_Left_dir", M::HiCut_L, "dir"},
    {M::CoeffComput, "HighCut_Left_hpfb", M::HiCut_L, "hpfb"},
    {M::CoeffComput, "HighCut_Left_hpin", M::HiCut_L, "hpin"},
    {M::CoeffComput, "HighCut_Right_dir", M::HiCut_R, "dir"},
    {M::CoeffComput, "HighCut_Right_hpfb", M::HiCut_R, "hpfb"},
    {M::CoeffComput, "HighCut_Right_hpin", M::HiCut_R, "hpin"},
    {M::CoeffComput, "LP1_Left_dir", M::LP1_L, "dir"},
    {M::CoeffComput, "LP1_Left_hpfb", M::LP1_L, "hpfb"},
    {M::CoeffComput, "LP1_Left_hpin", M::LP1_L, "hpin"},
    {M::CoeffComput, "LP1_Right_dir", M::LP1_R, "dir"},
    {M::CoeffComput, "LP1_Right_hpfb", M::LP1_R, "hpfb"},
    {M::CoeffComput, "LP1_Right_hpin", M::LP1_R, "hpin"},
    {M::CoeffComput, "LP2_Left_hpfb", M::LP2_L, "hpfb"},
    {M::CoeffComput, "LP2_Left_hpin", M::LP2_L, "hpin"},
    {M::CoeffComput, "LP2_Right_hpfb", M::LP2_R, "hpfb"},
    {M::CoeffComput, "LP2_Right_hpin", M::LP2_R, "hpin"},
    {M::CoeffComput, "Mod3_ampl", M::MOD3_AMPL_COMB, "InputParm1"},
    {M::CoeffComput, "Mod3_ampl", M::MOD3_AMPL_COMB, "InputParm2"},
    {M::CoeffComput, "Mod3_freq", M::MOD3, "Freq"},
    {M::CoeffComput, "Mod3_offset_left", M::MOD3_OFFSET_COMB, "InputParm1"},
    {M::CoeffComput, "Mod3_offset_right", M::MOD3_OFFSET_COMB, "InputParm2"},
    {M::CoeffComput, "Mod3_startphase", M::MOD3_STRTPHS_COMB, "InputParm2"},
    {M::CoeffComput, "Mod4_ampl", M::MOD4_AMPL_COMB, "InputParm1"},
    {M::CoeffComput, "Mod4_ampl", M::MOD4_AMPL_COMB, "InputParm2"},
    {M::CoeffComput, "Mod4_freq", M::MOD4, "Freq"},
    {M::CoeffComput, "Mod4_offset_left", M::MOD4_OFFSET_COMB, "InputParm1"},
    {M::CoeffComput, "Mod4_offset_right", M::MOD4_OFFSET_COMB, "InputParm2"},
    {M::CoeffComput, "Mod4_startphase", M::MOD4_STRTPHS_COMB, "InputParm2"},
    {M::CoeffComput, "RtFilt1_Left_C0", M::RtFilt1_L, "C0"},
    {M::CoeffComput, "RtFilt1_Left_C1", M::RtFilt1_L, "C1"},
    {M::CoeffComput, "RtFilt1_Left_dir", M::RtFilt1_L, "dir"},
    {M::CoeffComput, "RtFilt1_Left_hpfb", M::RtFilt1_L, "hpfb"},
    {M::CoeffComput, "RtFilt1_Left_hpin", M::RtFilt1_L, "hpin"},
    {M::CoeffComput, "RtFilt1_Left_lpfb", M::RtFilt1_L, "lpfb"},
    {M::CoeffComput, "RtFilt1_Left_lpin", M::RtFilt1_L, "lpin"},
    {M::CoeffComput, "RtFilt1_Left_lpout", M::RtFilt1_L, "lpout"},
    {M::CoeffComput, "RtFilt1_Right_C0", M::RtFilt1_R, "C0"},
    {M::CoeffComput, "RtFilt1_Right_C1", M::RtFilt1_R, "C1"},
    {M::CoeffComput, "RtFilt1_Right_dir", M::RtFilt1_R, "dir"},
    {M::CoeffComput, "RtFilt1_Right_hpfb", M::RtFilt1_R, "hpfb"},
    {M::CoeffComput, "RtFilt1_Right_hpin", M::RtFilt1_R, "hpin"},
    {M::CoeffComput, "RtFilt1_Right_lpfb", M::RtFilt1_R, "lpfb"},
    {M::CoeffComput, "RtFilt1_Right_lpin", M::RtFilt1_R, "lpin"},
    {M::CoeffComput, "RtFilt1_Right_lpout", M::RtFilt1_R, "lpout"},
    {M::CoeffComput, "RtFilt2_Left_dir", M::RtFilt2_L, "dir"},
    {M::CoeffComput, "RtFilt2_Left_hpfb", M::RtFilt2_L, "hpfb"},
    {M::CoeffComput, "RtFilt2_Left_hpin", M::RtFilt2_L, "hpin"},
    {M::CoeffComput, "RtFilt2_Right_dir", M::RtFilt2_R, "dir"},
    {M::CoeffComput, "RtFilt2_Right_hpfb", M::RtFilt2_R, "hpfb"},
    {M::CoeffComput, "RtFilt2_Right_hpin", M::RtFilt2_R, "hpin"},
    {M::CoeffComput, "SHL1_Left_a1", M::SHL1_L_COMB, "InputParm5"},
    {M::CoeffComput, "SHL1_Left_a2", M::SHL1_L_COMB, "InputParm6"},
    {M::CoeffComput, "SHL1_Left_b0", M::SHL1_L_COMB, "InputParm1"},
    {M::CoeffComput, "SHL1_Left_b1", M::SHL1_L_COMB, "InputParm2"},
    {M::CoeffComput, "SHL1_Left_b2", M::SHL1_L_COMB, "InputParm3"},
    {M::CoeffComput, "SHL1_Right_a1", M::SHL1_R_COMB, "InputParm5"},
    {M::CoeffComput, "SHL1_Right_a2", M::SHL1_R_COMB, "InputParm6"},
    {M::CoeffComput, "SHL1_Right_b0", M::SHL1_R_COMB, "InputParm1"},
    {M::CoeffComput, "SHL1_Right_b1", M::SHL1_R_COMB, "InputParm2"},
    {M::CoeffComput, "SHL1_Right_b2", M::SHL1_R_COMB, "InputParm3"},
    {M::CoeffComput, "TailSum_Left_LER7", M::TAIL_SUM_L_COMB, "InputParm1"},
    {M::CoeffComput, "TailSum_Left_LER8", M::TAIL_SUM_L_COMB, "InputParm2"},
    {M::CoeffComput, "TailSum_Right_RER7", M::TAIL_SUM_R_COMB, "InputParm1"},
    {M::CoeffComput, "TailSum_Right_RER8", M::TAIL_SUM_R_COMB, "InputParm2"},
    {M::CoeffComput, "Wet_Gain_Left", M::OUT_SUM_L_COMB, "InputParm1"},
    {M::CoeffComput, "Wet_Gain_Left", M::OUT_SUM_L_COMB, "InputParm2"},
    {M::CoeffComput, "Wet_Gain_Right", M::OUT_SUM_R_COMB, "InputParm1"},
    {M::CoeffComput, "Wet_Gain_Right", M::OUT_SUM_R_COMB, "InputParm2"},
    {M::MOD3_AMPL_COMB, "OutputParm1", M::MOD3, "Ampl"},
    {M::MOD3_OFFSET_COMB, "OutputParm1", M::MOD3, "Offset"},
    {M::MOD3_STRTPHS_COMB, "OutputParm1", M::MOD3, "StartPhase"},
    {M::MOD4_AMPL_COMB, "OutputParm1", M::MOD4, "Ampl"},
    {M::MOD4_OFFSET_COMB, "OutputParm1", M::MOD4, "Offset"},
    {M::MOD4_STRTPHS_COMB, "OutputParm1", M::MOD4, "StartPhase"},
    {M::SHL1_L_COMB, "OutputParm1", M::SHL1_L, "Coefficients"},
    {M::SHL1_R_COMB, "OutputParm1", M::SHL1_R, "Coefficients"},
    {M::EQ1_L_COMB, "OutputParm1", M::EQ1_L, "Coefficients"},
    {M::EQ1_R_COMB, "OutputParm1", M::EQ1_R, "Coefficients"},
    {M::EARLY_SUM_L_COMB, "OutputParm1", M::EARLY_SUM_L, "Matrix"},
    {M::EARLY_SUM_R_COMB, "OutputParm1", M::EARLY_SUM_R, "Matrix"},
    {M::TAIL_SUM_L_COMB, "OutputParm1", M::TAIL_SUM_L, "Matrix"},
    {M::TAIL_SUM_R_COMB, "OutputParm1", M::TAIL_SUM_R, "Matrix"},
    {M::OUT_SUM_L_COMB, "OutputParm1", M::OUT_SUM_L, "Matrix"},
    {M::OUT_SUM_R_COMB, "OutputParm1", M::OUT_SUM_R, "Matrix"},
    {M::Sum_AP5_L_COMB, "OutputParm1", M::Sum_AP5_L, "Matrix"},
    {M::Sum_AP5_R_COMB, "OutputParm1", M::Sum_AP5_R, "Matrix"},
    {M::Sum_AP6_L_COMB, "OutputParm1", M::Sum_AP6_L, "Matrix"},
    {M::Sum_AP6_R_COMB, "OutputParm1", M::Sum_AP6_R, "Matrix"},
    {M::Sum_AP8_L_COMB, "OutputParm1", M::Sum_AP8_L, "Matrix"},
    {M::Sum_AP8_R_COMB, "OutputParm1", M::Sum_AP8_R, "Matrix"},
    {M::Sum_AP9_L_COMB, "OutputParm1", M::Sum_AP9_L, "Matrix"},
    {M::Sum_AP9_R_COMB, "OutputParm1", M::Sum_AP9_R, "Matrix"},
    {M::Sum_RtFilt2_L_COMB, "OutputParm1", M::Sum_RtFilt2_L, "Matrix"},
    {M::Sum_RtFilt2_R_COMB, "OutputParm1", M::Sum_RtFilt2_R, "Matrix"},
    {M::Inverter_COMB, "OutputParm1", M::Inverter, "Matrix"},
    {M::SumDly_COMB, "OutputParm1", M::SumDly, "Matrix"},
}};

// The rows have the order of the combiner rows that end kParmConnections. Left and right are not
// always equal: inputs 2 and 3 are 1.0 and 1.0 in Sum_RtFilt2_L_COMB but -1.0 and 1.0 in
// Sum_RtFilt2_R_COMB, the only negative value here. In the SHL1 and EQ1 rows the input without a
// connection is InputParm4, so entry 3 holds the value, and that value is not exactly 1.0.
inline constexpr std::array<CombinerLayout, 28> kCombiners = {{
    {M::MOD3_AMPL_COMB, 2, {kNoInitial, kNoInitial, kNoInitial, kNoInitial, kNoInitial, kNoInitial}},
    {M::MOD3_OFFSET_COMB, 2, {kNoInitial, kNoInitial, kNoInitial, kNoInitial, kNoInitial, kNoInitial}},
    {M::MOD3_STRTPHS_COMB, 2, {0.0, kNoInitial, kNoInitial, kNoInitial, kNoInitial, kNoInitial}},
    {M::MOD4_AMPL_COMB, 2, {kNoInitial, kNoInitial, kNoInitial, kNoInitial, kNoInitial, kNoInitial}},
    {M::MOD4_OFFSET_COMB, 2, {kNoInitial, kNoInitial, kNoInitial, kNoInitial, kNoInitial, kNoInitial}},
    {M::MOD4_STRTPHS_COMB, 2, {0.0, kNoInitial, kNoInitial, kNoInitial, kNoInitial, kNoInitial}},
    {M::SHL1_L_COMB, 6, {kNoInitial, kNoInitial, kNoInitial, 0.9999998807907104, kNoInitial, kNoInitial}},
    {M::SHL1_R_COMB, 6, {kNoInitial, kNoInitial, kNoInitial, 0.9999998807907104, kNoInitial, kNoInitial}},
    {M::EQ1_L_COMB, 6, {kNoInitial, kNoInitial, kNoInitial, 0.9999998807907104, kNoInitial, kNoInitial}},
    {M::EQ1_R_COMB, 6, {kNoInitial, kNoInitial, kNoInitial, 0.9999998807907104, kNoInitial, kNoInitial}},
    {M::EARLY_SUM_L_COMB, 3, {kNoInitial, kNoInitial, kNoInitial, kNoInitial, kNoInitial, kNoInitial}},
    {M::EARLY_SUM_R_COMB, 3, {kNoInitial, kNoInitial, kNoInitial, kNoInitial, kNoInitial, kNoInitial}},
    {M::TAIL_SUM_L_COMB, 2, {kNoInitial, kNoInitial, kNoInitial, kNoInitial, kNoInitial, kNoInitial}},
    {M::TAIL_SUM_R_COMB, 2, {kNoInitial, kNoInitial, kNoInitial, kNoInitial, kNoInitial, kNoInitial}},
    {M::OUT_SUM_L_COMB, 3, {kNoInitial, kNoInitial, kNoInitial, kNoInitial, kNoInitial, kNoInitial}},
    {M::OUT_SUM_R_COMB, 3, {kNoInitial, kNoInitial, kNoInitial, kNoInitial, kNoInitial, kNoInitial}},
    {M::Sum_AP5_L_COMB, 2, {kNoInitial, 1.0, kNoInitial, kNoInitial, kNoInitial, kNoInitial}},
    {M::Sum_AP5_R_COMB, 2, {kNoInitial, 1.0, kNoInitial, kNoInitial, kNoInitial, kNoInitial}},
    {M::Sum_AP6_L_COMB, 2, {kNoInitial, 1.0, kNoInitial, kNoInitial, kNoInitial, kNoInitial}},
    {M::Sum_AP6_R_COMB, 2, {kNoInitial, 1.0, kNoInitial, kNoInitial, kNoInitial, kNoInitial}},
    {M::Sum_AP8_L_COMB, 2, {kNoInitial, 1.0, kNoInitial, kNoInitial, kNoInitial, kNoInitial}},
    {M::Sum_AP8_R_COMB, 2, {kNoInitial, 1.0, kNoInitial, kNoInitial, kNoInitial, kNoInitial}},
    {M::Sum_AP9_L_COMB, 2, {kNoInitial, 1.0, kNoInitial, kNoInitial, kNoInitial, kNoInitial}},
    {M::Sum_AP9_R_COMB, 2, {kNoInitial, 1.0, kNoInitial, kNoInitial, kNoInitial, kNoInitial}},
    {M::Sum_RtFilt2_L_COMB, 3, {kNoInitial, 1.0, 1.0, kNoInitial, kNoInitial, kNoInitial}},
    {M::Sum_RtFilt2_R_COMB, 3, {kNoInitial, -1.0, 1.0, kNoInitial, kNoInitial, kNoInitial}},
    {M::Inverter_COMB, 2, {kNoInitial, kNoInitial, kNoInitial, kNoInitial, kNoInitial, kNoInitial}},
    {M::SumDly_COMB, 2, {kNoInitial, kNoInitial, kNoInitial, kNoInitial, kNoInitial, kNoInitial}},
}};
} // namespace wiring

using wiring::kAudioConnections;

// Whether a member feeds a member that runs before it (a connection delayed by one chunk).
constexpr bool FeedsBackward(Member m)
{
    // One backward wire is enough: Sum_AP9_L also feeds TAIL_SUM_L, which runs later, but its wire
    // to DELAY3_L, index 49 to 26, decides. The test uses plain member order; it holds for the
    // paired schedule as well because PairsKeepEveryRead demands the same order for each wire.
    for (const AudioWire& w : wiring::kAudioConnections)
        if (w.source == m && static_cast<int>(w.source) > static_cast<int>(w.destination))
            return true;
    // The members that do not get here are MemoryIO, Sum_AP9_L, Sum_AP9_R and WET_GAIN, and
    // H6KGraph::Reset zeroes their outputs. For the others a stale output does no harm, since they
    // write their chunk before a later member reads it.
    return false;
}
using wiring::kCombiners;
using wiring::kParmConnections;

// Left/right twins that the schedule runs side by side: the right block is stepped at its left
// twin's place, right after it (in one kernel where the class has one), and skipped at its own.
struct MemberPair
{
    Member left;
    // Has the higher index, so pairing moves it forward: SumDly goes from index 50 to directly
    // behind Inverter at 42, ahead of AP6_L.
    Member right;
};

// OUT_SUM_L/OUT_SUM_R are not among them: WET_GAIN runs between the two, after OUT_SUM_L, which
// reads it one chunk late, and before OUT_SUM_R, which reads it at once; neither can move.
inline constexpr std::array<MemberPair, 32> kMemberPairs = {{
    {Member::HiCut_L, Member::HiCut_R},
    {Member::FEED_DELAY_VALUES_L, Member::FEED_DELAY_VALUES_R},
    {Member::FEED_DELAY_L, Member::FEED_DELAY_R},
    {Member::LP1_L, Member::LP1_R},
    {Member::AP1_L, Member::AP1_R},
    {Member::DELAY1_VALUES_L, Member::DELAY1_VALUES_R},
    {Member::DELAY1_L, Member::DELAY1_R},
    {Member::LP2_L, Member::LP2_R},
    {Member::AP2_L, Member::AP2_R},
    {Member::AP3_L, Member::AP3_R},
    {Member::DELAY2_L, Member::DELAY2_R},
    {Member::MOD3, Member::MOD4},
    {Member::DELAY3_L, Member::DELAY3_R},
    {Member::RtFilt2_L, Member::RtFilt2_R},
    {Member::Sum_RtFilt2_L, Member::Sum_RtFilt2_R},
    {Member::AP4_L, Member::AP4_R},
    {Member::AP5_L, Member::AP5_R},
    {Member::Sum_AP5_L, Member::Sum_AP5_R},
    {Member::RtFilt1_L, Member::RtFilt1_R},
    {Member::DELAY4_L, Member::DELAY4_R},
    {Member::Inverter, Member::SumDly},
    {Member::AP6_L, Member::AP6_R},
    {Member::Sum_AP6_L, Member::Sum_AP6_R},
    {Member::AP7_L, Member::AP7_R},
    {Member::AP8_L, Member::AP8_R},
    {Member::Sum_AP8_L, Member::Sum_AP8_R},
    {Member::AP9_L, Member::AP9_R},
    {Member::Sum_AP9_L, Member::Sum_AP9_R},
    {Member::EARLY_SUM_L, Member::EARLY_SUM_R},
    {Member::TAIL_SUM_L, Member::TAIL_SUM_R},
    {Member::SHL1_L, Member::SHL1_R},
    {Member::EQ1_L, Member::EQ1_R},
}};

// The twin that runs with m at m's place, or m itself when m leads no pair.
constexpr Member RightTwinOf(Member m)
{
    // A linear search over 32 pairs, but RunPlace uses the result as a constant, so it costs
    // nothing while streaming. One match at most, as the check below allows a member in one pair
    // only.
    for (const MemberPair& p : kMemberPairs)
        if (p.left == m)
            return p.right;
    // RunPlace takes the member itself as the sign for no pair. A right twin gets this answer too,
    // so RunPlace must ask RunsWithLeftTwin first; otherwise HiCut_R would be stepped a second
    // time at its own place.
    return m;
}
// Whether m runs at its left twin's place instead of its own.
constexpr bool RunsWithLeftTwin(Member m)
{
    // The same search by the other side. HiCut_R matches the first pair, and RunPlace then does
    // nothing at that place.
    for (const MemberPair& p : kMemberPairs)
        if (p.right == m)
            return true;
    // Reached by left twins and by members without a pair. Seven members with an audio step have
    // none: NoiseInjection, Downsample, OUT_SUM_L, WET_GAIN, OUT_SUM_R, Upsample and MemoryIO.
    return false;
}

// Whether the paired schedule lets every block read what it reads in member order: for each
// audio connection the source runs before its destination in both orders (a current sample)
// or after it in both (a sample one chunk late). Within a pair the two blocks share a kernel, so
// neither may feed the other; and each pair joins two blocks of one class, the left first.
template <std::size_t N, std::size_t W = kAudioConnections.size()>
constexpr bool PairsKeepEveryRead(const std::array<MemberPair, N>& pairs,
                                  const std::array<AudioWire, W>& wires = kAudioConnections)
{
    // The pairs are checked by themselves first, because the placing further down relies on a
    // right twin having exactly one left twin with a lower index.
    for (const MemberPair& p : pairs)
    {
        // RunPair takes both blocks as one type with one rate and one chunk step, so all three
        // must match. MOD3 and MOD4 pass: both are VXOscil_0in_2out, Core and Step.
        if (Info(p.left).blockClass != Info(p.right).blockClass || Info(p.left).rate != Info(p.right).rate ||
            Info(p.left).step != Info(p.right).step)
            return false;
        // Refuses a member paired with itself as well. With the left twin first in member order,
        // the right block can only move to an earlier place.
        if (static_cast<int>(p.left) >= static_cast<int>(p.right))
            return false;
        int uses = 0;
        // The pair p itself adds 2, one for each side. If HiCut_R were also the left of another
        // pair the sum would be 3, and a pair entered twice gives 4.
        for (const MemberPair& q : pairs)
            uses += (q.left == p.left) + (q.right == p.left) + (q.left == p.right) + (q.right == p.right);
        // A shared member would break the schedule: as the right of two pairs it would be stepped
        // twice in a run, and as the left of two pairs its second twin would not be stepped at
        // all.
        if (uses != 2)
            return false;
    }
    // A right twin's place is directly after its left twin's, the others keep their own.
    auto place = [&pairs](Member m)
    {
        // Doubling the index leaves an odd slot behind each member for its right twin, so no two
        // members share a place. HiCut_L has index 2 and place 4; HiCut_R has index 13 and gets 2
        // * 2 + 1 = 5, ahead of FEED_DELAY_VALUES_L at 6.
        for (const MemberPair& p : pairs)
            if (p.right == m)
                return 2 * static_cast<int>(p.left) + 1;
        // Doubling keeps the relative order of left twins and unpaired members. The slot a right
        // twin leaves, 26 for HiCut_R, stays empty.
        return 2 * static_cast<int>(m);
    };
    // Now each wire is held against the new order. Pairs and wires are both parameters of any
    // length, so the check also works on a small made-up list.
    for (const AudioWire& w : wires)
    {
        // Rules out a wire inside a pair in either direction. The place test alone would accept
        // one from left to right, as the left twin comes first in both orders, yet a shared kernel
        // need not finish the source's chunk before the destination reads it.
        for (const MemberPair& p : pairs)
            if ((w.source == p.left && w.destination == p.right) ||
                (w.source == p.right && w.destination == p.left))
                return false;
        // True for a current sample in member order, false for one that arrives a chunk late.
        const bool before = static_cast<int>(w.source) < static_cast<int>(w.destination);
        // DELAY2_R to Sum_RtFilt2_R passes: indices 23 and 36 become places 25 and 61, still
        // before. Pairing OUT_SUM_L with OUT_SUM_R would fail: OUT_SUM_R would move to 2 * 66 + 1
        // = 133, ahead of WET_GAIN at 134, and its current read would become a late one.
        if (before != (place(w.source) < place(w.destination)))
            return false;
    }
    // This covers audio wires only. An influence between two blocks by another way, such as a
    // parameter connection, is not looked at here.
    return true;
}
// Evaluated whenever this header is compiled, so an edit that breaks the rule stops the build
// instead of changing the sound. The message speaks of a pair, but a moved member row or a new
// wire can cause the failure just as well.
static_assert(PairsKeepEveryRead(kMemberPairs),
              "a member pair would change what a block reads: drop it from kMemberPairs");

} // namespace h6k
