// The class table of the block library: channel counts the graphs build each class with, the
// class's channel limits and its version text; and the audio-thread contract of every step.
#include "engine/blocks/VXBlocks.h"

#include "tests/support/AllocationCounter.h"
#include "BlockTestKit.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace blocktest;

namespace
{

// Ties a class to the counts it is built with, its inclusive channel limits and its version text.
// make takes the counts as arguments, so one row can build both the accepted block and the refused
// ones.
struct ClassRow
{
    const char* name;
    int inputs, outputs; // as the graphs build it
    int minIn, maxIn, minOut, maxOut;
    const char* version;
    std::function<std::unique_ptr<AlgoBase>(int, int)> make;
};

// Hides the concrete class behind AlgoBase, so that rows of different classes fit into one vector.
// The counts are passed at call time and not captured, which lets the table test ask for counts
// outside the limits.
template <class T> std::function<std::unique_ptr<AlgoBase>(int, int)> Maker()
{
    return [](int in, int out) -> std::unique_ptr<AlgoBase> { return Make<T>(in, out); };
}

// The table is a function-local static: it is built on the first call, and the returned reference
// stays valid for later callers.
const std::vector<ClassRow>& Rows()
{
    static const std::vector<ClassRow> rows{
        {"VXNoiseInjector_2in_2out", 2, 2, 0, 1024, 0, 1024, "NoiseInjector, version 2008-03-03.",
         Maker<VXNoiseInjector_2in_2out>()},
        {"VXDownFir_2in_2out", 2, 2, 1, 128, 1, 128, "DownFir, version 2009-04-20.",
         Maker<VXDownFir_2in_2out>()},
        {"VXReverbFilter_1in_1out", 1, 1, 1, 1, 1, 1, "ReverbFilter, version 2008-04-14.",
         Maker<VXReverbFilter_1in_1out>()},
        {"VXParms2Audio_0in_2out", 0, 2, 0, 0, 1, 256, "Parms2Audio, version 2008-02-07.",
         Maker<VXParms2Audio_0in_2out>()},
        {"VXMultitapDelay_3in_3out", 3, 3, 2, 512, 2, 512, "MultitapDelay, version 2008-04-14.",
         Maker<VXMultitapDelay_3in_3out>()},
        {"VXAllpassSparse_1in_1out", 1, 1, 1, 1, 1, 1, "AllpassSparse, version 2009-02-09.",
         Maker<VXAllpassSparse_1in_1out>()},
        {"VXDelay_1in_1out", 1, 1, 1, 1024, 1, 1024, "Delay, version 2006-07-11.", Maker<VXDelay_1in_1out>()},
        {"VXOscil_0in_2out", 0, 2, 0, 2, 1, 1024, "Oscil, version 2008-07-29.", Maker<VXOscil_0in_2out>()},
        {"VXMultitapDelay_2in_2out", 2, 2, 2, 512, 2, 512, "MultitapDelay, version 2008-04-14.",
         Maker<VXMultitapDelay_2in_2out>()},
        {"VXGainMatrix_3in_1out", 3, 1, 1, 256, 1, 256, "GainMatrix, version 2008-07-17.",
         Maker<VXGainMatrix_3in_1out>()},
        {"VXGainMatrix_2in_1out", 2, 1, 1, 256, 1, 256, "GainMatrix, version 2008-07-17.",
         Maker<VXGainMatrix_2in_1out>()},
        {"VXIirFilter_1in_1out", 1, 1, 1, 1024, 1, 1024, "IirFilter, version 2008-08-18.",
         Maker<VXIirFilter_1in_1out>()},
        {"VXGain_4in_4out", 4, 4, 1, 1024, 1, 1024, "Gain, version 2008-09-15.", Maker<VXGain_4in_4out>()},
        {"VXParmCombiner_0in_0out", 0, 0, 0, 0, 0, 0, "ParmCombiner, version 2008-03-04.",
         Maker<VXParmCombiner_0in_0out>()},
        {"VXUpFir_2in_2out", 2, 2, 1, 128, 1, 128, "UpFir, version 2008-03-31.", Maker<VXUpFir_2in_2out>()},
        {"VXMemoryStream_2in_2out", 2, 2, 0, 1024, 0, 1024, "MemoryStream, version 2008-03-11.",
         Maker<VXMemoryStream_2in_2out>()},
    };
    return rows;
}

const char* kOutOfRange = "Number of input/output channels out of range.";

} // namespace

TEST(VXBlocks, ClassTableRows)
{
    for (const ClassRow& row : Rows())
    {
        SCOPED_TRACE(row.name);
        // The counts in the row must lie within its own limits, or this construction is refused
        // before anything is compared.
        std::unique_ptr<AlgoBase> block = row.make(row.inputs, row.outputs);
        EXPECT_STREQ(block->GetVersionText(), row.version);
        EXPECT_EQ(block->GetNumInputs(), row.inputs);
        EXPECT_EQ(block->GetNumOutputs(), row.outputs);
        EXPECT_EQ(block->GetState(), AlgoBase::kNew);
        // One channel beyond each limit is refused by the block base.
        EXPECT_STREQ(Text([&] { row.make(row.maxIn + 1, row.outputs); }), kOutOfRange);
        // Only one count leaves its range at a time, so the refusal can be tied to that limit. For
        // VXDelay this asks for 1 input and 1025 outputs: the counts also differ, yet the range
        // text is expected, so the range has to be checked before the equality of the counts.
        EXPECT_STREQ(Text([&] { row.make(row.inputs, row.maxOut + 1); }), kOutOfRange);
        // A minimum of 0 has no count below it worth asking for, so the lower check is skipped
        // there, as for the inputs of VXOscil.
        if (row.minIn > 0)
        {
            EXPECT_STREQ(Text([&] { row.make(row.minIn - 1, row.outputs); }), kOutOfRange);
        }
        if (row.minOut > 0)
        {
            EXPECT_STREQ(Text([&] { row.make(row.inputs, row.minOut - 1); }), kOutOfRange);
        }
    }
}

TEST(VXBlocks, RateDependentHandlersWaitForTheSampleRate)
{
    // Each of these values is stored and pending until the block has a sample rate.
    struct Case
    {
        // A factory instead of a finished block, so that a case starts with a fresh block that has
        // no sample rate yet.
        std::function<std::unique_ptr<AlgoBase>()> make;
        const char* parm;
        double value;
    };
    const std::vector<Case> cases{
        {[] { return Make<VXDelay_1in_1out>(1, 1); }, "DelayTime", 0.01},
        {[] { return Make<VXMultitapDelay_3in_3out>(3, 3); }, "MaxDelayTime", 0.01},
        {[] { return Make<VXMultitapDelay_2in_2out>(2, 2); }, "MaxDelayTime", 0.01},
        {[] { return Make<VXAllpassSparse_1in_1out>(1, 1); }, "N", 0.01},
        {[] { return Make<VXOscil_0in_2out>(0, 2); }, "Freq", 1.0},
    };
    for (const Case& c : cases)
    {
        auto block = c.make();
        block->SetDataParmReal(c.parm, c.value);
        // Setting the value must succeed without a rate; the block only notes that its handler
        // still has to run.
        EXPECT_TRUE(block->IsDataParmPending(c.parm)) << c.parm;
        block->SetBlockId(1);
        // Giving the rate must run the waiting handler and clear the mark. Only then can 0.01 s
        // become a length, 441 samples at 44100 Hz.
        block->SetSampleRate(44100.0);
        EXPECT_FALSE(block->IsDataParmPending(c.parm)) << c.parm;
    }
}

TEST(VXBlocks, GliderGroupsHaveTheirParameters)
{
    // The parameter name is the glider group's name with GLD_ in front. The temporary block lives
    // until the end of the full expression, so calling through it is valid.
    EXPECT_TRUE(Make<VXIirFilter_1in_1out>(1, 1)->HasDataParm("GLD_IirCoefGlider"));
    EXPECT_TRUE(Make<VXGainMatrix_3in_1out>(3, 1)->HasDataParm("GLD_GainMatrixGlider"));
    auto gain = Make<VXGain_4in_4out>(4, 4);
    const VXData* setting = gain->GetDataParm("GLD_GainFactor");
    // An assertion and not an expectation: the lines below dereference the pointer, so the test
    // has to stop here if the parameter is absent.
    ASSERT_NE(setting, nullptr);
    EXPECT_EQ(setting->GetStringAt(0), "Linear");
    // The settings are held as texts, so the spelling counts: 1e-06 matches, while 0.000001 would
    // not.
    EXPECT_EQ(setting->GetStringAt(1), "0.1");
    EXPECT_EQ(setting->GetStringAt(2), "1e-06");
    EXPECT_EQ(gain->GetParmProperty("GLD_GainFactor", "IsGlider")->GetRealValue(), 1.0);
}

namespace
{

// Builds, configures and starts one block of every class in a rig, then runs chunks of its step.
struct Stepper
{
    const char* name;
    std::function<void()> setup; // builds and configures (may allocate)
    std::function<void()> run;   // runs chunks (must not allocate)
};

// Runs 8 chunks in three passes: the source fills its chunk, the block steps through its frames,
// then the gliders tick once per frame. The source comes first so that the block finds this
// chunk's input. This function is what the allocation count covers, so nothing in it may allocate,
// including the source's Step.
template <class T> void StepChunks(Rig<T>& rig, bool hold)
{
    T& block = *rig.block;
    for (int chunk = 0; chunk < 8; ++chunk)
    {
        for (int f = 0; f < block.GetFramesPerCall(); ++f)
        {
            rig.source->SetCurrentFrame(f);
            rig.source->Step();
        }
        for (int f = 0; f < block.GetFramesPerCall(); ++f)
        {
            block.SetCurrentFrame(f);
            block.Step();
        }
        // Comes after the frame loop, since the last stepped frame has to exist before it can be
        // held. It is asked for with DownFir and Parms2Audio.
        if (hold)
            block.HoldOutputsToChunkEnd();
        for (int f = 0; f < block.GetFramesPerCall(); ++f)
            rig.gliders.Tick();
    }
}

// Splits the work into two closures, so that building and configuring stay outside the allocation
// count and only the chunks fall inside it. Both capture by value and therefore outlive this call.
// setup has to run before run, because the rig does not exist until then.
template <class T>
Stepper MakeStepper(const char* name, int in, int out, std::function<void(Rig<T>&)> configure,
                    bool hold = false)
{
    // The shared outer pointer gives both closures the same slot, which setup fills and run reads.
    // A std::function needs a copyable closure, so a unique_ptr could not be captured directly,
    // and copying a Stepper into the vector still leaves both halves on one rig.
    auto rig = std::make_shared<std::unique_ptr<Rig<T>>>();
    return Stepper{name,
                   [=]
                   {
                       *rig = std::make_unique<Rig<T>>(in, out, 44100.0);
                       // Parameters go in before Start, so the block is configured when it begins
                       // to run. After it, each input gets 256 samples of 0.25; a class built with
                       // 0 inputs gets an empty list.
                       configure(**rig);
                       (*rig)->Start();
                       (*rig)->source->signal.assign(static_cast<std::size_t>(in), Signal(256, 0.25));
                   },
                   [=] { StepChunks(**rig, hold); }};
}

} // namespace

// Checks the step contract in two ways: the static assertions prove at compile time that Step is
// declared noexcept, and the steppers count allocations while the chunks run.
TEST(VXBlocks, StepsAllocateNothingAndThrowNothing)
{
    // declval names a block without building one; the operand of noexcept is never evaluated, so
    // no step runs here.
    static_assert(noexcept(std::declval<VXDelay_1in_1out&>().Step()));
    static_assert(noexcept(std::declval<VXMultitapDelay_3in_3out&>().Step()));
    static_assert(noexcept(std::declval<VXMultitapDelay_2in_2out&>().Step()));
    static_assert(noexcept(std::declval<VXAllpassSparse_1in_1out&>().Step()));
    static_assert(noexcept(std::declval<VXOscil_0in_2out&>().Step()));
    static_assert(noexcept(std::declval<VXNoiseInjector_2in_2out&>().Step()));
    static_assert(noexcept(std::declval<VXIirFilter_1in_1out&>().Step()));
    static_assert(noexcept(std::declval<VXReverbFilter_1in_1out&>().Step()));
    static_assert(noexcept(std::declval<VXGainMatrix_3in_1out&>().Step()));
    static_assert(noexcept(std::declval<VXGainMatrix_2in_1out&>().Step()));
    static_assert(noexcept(std::declval<VXGain_4in_4out&>().Step()));
    static_assert(noexcept(std::declval<VXDownFir_2in_2out&>().Step()));
    static_assert(noexcept(std::declval<VXUpFir_2in_2out&>().Step()));
    static_assert(noexcept(std::declval<VXMemoryStream_2in_2out&>().Step()));
    static_assert(noexcept(std::declval<VXParms2Audio_0in_2out&>().Step()));

    const std::vector<Stepper> steppers{
        MakeStepper<VXDelay_1in_1out>("Delay", 1, 1,
                                      [](auto& r) { r.block->SetDataParmReal("DelayTime", 0.01); }),
        MakeStepper<VXMultitapDelay_3in_3out>(
            "Multitap3", 3, 3, [](auto& r) { r.block->SetDataParmReal("MaxDelayTime", 0.01); }),
        MakeStepper<VXMultitapDelay_2in_2out>("Multitap2", 2, 2,
                                              [](auto& r)
                                              {
                                                  r.block->SetDataParmReal("MaxDelayTime", 0.01);
                                                  // Picks an interpolation method by name, where the
                                                  // three-channel entry above keeps the block's
                                                  // initial one.
                                                  r.block->SetDataParmText("InterpolationMethod", "Nearest");
                                              }),
        MakeStepper<VXAllpassSparse_1in_1out>("Allpass", 1, 1,
                                              [](auto& r)
                                              {
                                                  r.block->SetDataParmReal("G", 0.5);
                                                  // 0.001 s at 44100 Hz is 44.1 samples, rounded to
                                                  // 44. G is needed as well, as the block is not ready
                                                  // without it.
                                                  r.block->SetDataParmReal("N", 0.001);
                                              }),
        MakeStepper<VXOscil_0in_2out>("Oscil", 0, 2, [](auto& r) { r.block->SetDataParmReal("Freq", 3.0); }),
        MakeStepper<VXOscil_0in_2out>("OscilInputs", 2, 2, [](auto&) {}),
        MakeStepper<VXNoiseInjector_2in_2out>("Noise", 2, 2,
                                              [](auto& r)
                                              {
                                                  r.block->SetDataParmReal("NoiseGain", 1e-7);
                                                  r.block->SetDataParmReal("NoiseOffs", 6e-8);
                                              }),
        MakeStepper<VXIirFilter_1in_1out>(
            "Iir", 1, 1,
            [](auto& r)
            {
                // The glider is set up before the coefficients, so that it applies to them when
                // they change.
                r.block->SetGlider("IirCoefGlider", 1, 0.01, 1e-6);
                r.block->SetDataParm("Coefficients", Real({0.5, 0.1, 0.1, 1, -0.2, 0.05}));
                // The second set differs in two of its six values, 0.5 to 0.4 and -0.2 to -0.1,
                // which gives the gliders a way to go when the chunks run.
                r.block->SetDataParm("Coefficients", Real({0.4, 0.1, 0.1, 1, -0.1, 0.05}));
            }),
        MakeStepper<VXReverbFilter_1in_1out>("ReverbFilter", 1, 1,
                                             [](auto& r)
                                             {
                                                 // Walks the class's own list of names, so a
                                                 // parameter added to that list is set here too.
                                                 for (const char* n : VXReverbFilter_1in_1out::kNames)
                                                     r.block->SetDataParmReal(n, 0.3);
                                             }),
        MakeStepper<VXGainMatrix_3in_1out>("GainMatrix3", 3, 1,
                                           [](auto& r)
                                           {
                                               r.block->SetGlider("GainMatrixGlider", 1, 0.01, 1e-6);
                                               // One value per input, as the matrix has 3 inputs
                                               // and 1 output.
                                               r.block->SetDataParm("Matrix", Real({0.5, 0.25, 1}));
                                           }),
        MakeStepper<VXGainMatrix_2in_1out>("GainMatrix2", 2, 1,
                                           [](auto& r) {
                                               r.block->SetDataParm("Matrix", Real({0.5, 0.25}));
                                           }),
        MakeStepper<VXGain_4in_4out>("Gain", 4, 4, [](auto& r) { r.block->SetDataParmReal("GainDb", 12.0); }),
        MakeStepper<VXDownFir_2in_2out>(
            "DownFir", 2, 2,
            [](auto& r)
            {
                r.block->SetDataParm("Coefficients", Real({0.25, 0.5, 0.25}));
                r.block->SetDataParmReal("DownsamplingRate", 2.0);
            },
            true),
        MakeStepper<VXUpFir_2in_2out>("UpFir", 2, 2,
                                      [](auto& r)
                                      {
                                          r.block->SetDataParm("Coefficients", Real({0.25, 0.5, 0.25, 0.1}));
                                          // The four coefficients spread over two output phases,
                                          // two taps for each.
                                          r.block->SetDataParmReal("UpsamplingRate", 2.0);
                                      }),
        MakeStepper<VXMemoryStream_2in_2out>("MemoryStream", 2, 2,
                                             [](auto& r)
                                             {
                                                 r.block->SetState(AlgoBase::kNew);
                                                 r.block->SetDataParmReal("ChunkSize", 32.0);
                                             }),
        MakeStepper<VXParms2Audio_0in_2out>(
            "Parms2Audio", 0, 2, [](auto& r) { r.block->SetDataParmReal("Chan1", 0.5); }, true),
    };
    for (const Stepper& s : steppers)
    {
        s.setup();
        // Only run is passed to the counter; setup has already made its allocations. The stepper's
        // name tells which class broke the contract.
        EXPECT_EQ(zvb::test::CountAllocationsIn(s.run), 0) << s.name;
    }
}

// For seven blocks, sets a good value, then a much larger one while big allocations fail. The text
// must name the failure, and the getters must still show the first value: new memory has to be
// obtained before the old state is given up.
TEST(VXBlocks, AllocationFailuresAreRefusedWithTheirTextAndChangeNothing)
{
    using zvb::test::FailLargeAllocationsIn;
    const std::size_t kLarge = 64 * 1024; // values and registry nodes stay far below this
    // Limits the failures to the call of f, so that rigs and big values built outside it get their
    // memory. The text starts as null, which makes the string comparison fail if f was not run.
    auto refused = [&](const std::function<void()>& f)
    {
        const char* text = nullptr;
        FailLargeAllocationsIn(kLarge, [&] { text = Text(f); });
        return text;
    };

    Rig<VXDelay_1in_1out> delay(2, 2, 1000.0, 1);
    delay.block->SetDataParmReal("DelayTime", 0.004);
    // 100 s at 1000 Hz asks for 100000 samples, which exceeds 65536 bytes whatever the sample
    // type.
    EXPECT_STREQ(refused([&] { delay.block->SetDataParmReal("DelayTime", 100.0); }),
                 "CircularBuffer: Memory allocation failed!");
    EXPECT_EQ(delay.block->GetDelaySamples(), 4);
    EXPECT_EQ(delay.block->GetDataParm("DelayTime")->GetRealValue(), 0.004);
    delay.Start();
    // The delay must still work, not just report its old length: the impulse leaves 0.004 * 1000 =
    // 4 frames after it went in.
    EXPECT_EQ(delay.Run({{1.0}}, 5)[0], (Signal{0, 0, 0, 0, 1}));

    Rig<VXMultitapDelay_2in_2out> multitap(2, 2, 1000.0);
    multitap.block->SetDataParmReal("MaxDelayTime", 0.01);
    EXPECT_STREQ(refused([&] { multitap.block->SetDataParmReal("MaxDelayTime", 100.0); }),
                 "CircularBuffer: Memory allocation failed!");
    // 0.01 s at 1000 Hz is 10 samples, but the line holds 16, so its capacity is not the plain
    // sample count. A refused time must leave that size alone.
    EXPECT_EQ(multitap.block->GetLine().GetCapacity(), 16);

    Rig<VXAllpassSparse_1in_1out> allpass(1, 1, 1000.0);
    allpass.block->SetDataParmReal("G", 0.5);
    allpass.block->SetDataParmReal("N", 0.003);
    EXPECT_STREQ(refused([&] { allpass.block->SetDataParmReal("N", 100.0); }),
                 "CircularBuffer: Memory allocation failed!");
    EXPECT_EQ(allpass.block->GetAllpass().GetDelay(), 3);

    std::vector<double> big(20000, 0.5);
    Rig<VXOscil_0in_2out> osc(0, 2, 1000.0);
    osc.block->SetDataParmText("Waveform", "WaveTable");
    // Built outside refused, where its 20000 doubles, 160000 bytes, can be allocated. The failure
    // then strikes the block's own memory and yields the oscillator's text.
    auto* table = new VXData(big);
    EXPECT_STREQ(refused([&] { osc.block->SetDataParm("Wavetable", table); }),
                 "Oscil: Memory allocation failed!");
    // No wavetable was set before the refused one, so 2 is the length the oscillator already had.
    EXPECT_EQ(osc.block->GetOscillator().GetTableLength(), 2);

    Rig<VXIirFilter_1in_1out> iir(1, 1);
    iir.block->SetDataParm("Coefficients", Real({1, 0, 0, 1, 0, 0}));
    // The shape is 2000 rows of 6 coefficients, one row per section, against the single section
    // set above.
    auto* sections = new VXData(std::vector<uint32_t>{2000, 6}, VXData::REAL);
    EXPECT_STREQ(refused([&] { iir.block->SetDataParm("Coefficients", sections); }),
                 "IirFilter: Memory allocation failed!");
    EXPECT_EQ(iir.block->GetBiquads(), 1);
    // Reads back the first coefficient of the old section, to show that its gliders survived along
    // with the count.
    EXPECT_EQ(iir.block->GetCoefficientGlider(0, 0, 0)->GetValue(), 1.0);

    Rig<VXDownFir_2in_2out> down(2, 2);
    down.block->SetDataParm("Coefficients", Real({1.0}));
    auto* taps = new VXData(std::vector<double>(20000, 0.001));
    EXPECT_STREQ(refused([&] { down.block->SetDataParm("Coefficients", taps); }),
                 "DownFir: Memory allocation failed!");
    EXPECT_EQ(down.block->GetFir().GetTaps(), 1);

    Rig<VXUpFir_2in_2out> up(2, 2);
    // The rate comes before the coefficients; at rate 1 there is one phase, so one tap gives one
    // tap per phase.
    up.block->SetDataParmReal("UpsamplingRate", 1.0);
    up.block->SetDataParm("Coefficients", Real({1.0}));
    auto* upTaps = new VXData(std::vector<double>(20000, 0.001));
    EXPECT_STREQ(refused([&] { up.block->SetDataParm("Coefficients", upTaps); }),
                 "UpFir: Memory allocation failed!");
    EXPECT_EQ(up.block->GetFir().GetTaps(), 1);
    // Both counts are checked, as a half-done change could update the total and leave the split
    // into phases behind.
    EXPECT_EQ(up.block->GetFir().GetTapsPerPhase(), 1);

    Rig<VXMemoryStream_2in_2out> stream(2, 2);
    stream.block->SetDataParmReal("ChunkSize", 32.0);
    EXPECT_STREQ(refused([&] { stream.block->SetDataParmReal("ChunkSize", 100000.0); }),
                 "MemoryStream: Memory allocation failed!");
    EXPECT_EQ(stream.block->GetChunkSize(), 32);
}
