// Chunk steps against frame steps: for each block class with a StepChunk, two identical blocks
// get the same random input and settings; one runs Step frame by frame, the other StepChunk,
// and every chunk's output buffer and the block's state must be the same to the bit.
#include "engine/blocks/VXDownFir.h"
#include "engine/blocks/VXGain.h"
#include "engine/blocks/VXGainMatrix.h"
#include "engine/blocks/VXMemoryStream.h"
#include "engine/blocks/VXNoiseInjector.h"
#include "engine/blocks/VXOscil.h"
#include "engine/blocks/VXParms2Audio.h"
#include "engine/blocks/VXUpFir.h"

#include "BlockTestKit.h"

#include "tests/support/TestSeed.h"
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>

using namespace blocktest;

namespace
{

// Base seed that goes through TestSeed before use. In the chunk comparison the result seeds both
// settings engines and the result plus one seeds the input signal, so one value fixes the whole
// run.
constexpr unsigned kSeed = 20261218u;

// Draws n values in [-1, 1) from the caller's engine and advances it, so the order of calls
// decides which signal each channel or setting gets.
Signal Noise(std::mt19937& random, std::size_t n)
{
    std::uniform_real_distribution<double> d(-1.0, 1.0);
    Signal s(n);
    for (double& x : s)
        x = d(random);
    return s;
}

// Returns a heap object holding n random values. The tests hand it straight to SetDataParm and do
// not delete it themselves.
VXData* RandomVector(std::mt19937& random, std::size_t n)
{
    return new VXData(Noise(random, n));
}

// Compares representations, not values: 0.0 and -0.0 count as different, while two NaNs with the
// same bits count as equal. The test for n == 0 comes first because data() of an empty vector may
// be null, which memcmp must not be given even for a length of zero.
bool SameBits(const double* a, const double* b, std::size_t n)
{
    return n == 0 || std::memcmp(a, b, n * sizeof(double)) == 0;
}

struct Case
{
    const char* name;
    // Zero for blocks that only generate. The comparison then builds no input signal and skips the
    // check on input runs.
    int inputs;
    int outputs;
    int blockSize;
    bool hold; // the graph holds the outputs to the chunk end after each chunk
    double sampleRate = 44100.0;
    // 1.5: the block runs 3 frames to the source's 2, so its inputs do not form runs of one
    // stride and the chunk step reads them through the per-frame pointers.
    double executionRate = 1.0;
    bool crossedInputs = false; // input c fed from the source's channel inputs + 1 - c
};

// Settings given to both blocks before the start, and again (changed) in the middle of the run,
// drawn from the same seed for both; the block's inner state as numbers.
template <class T> struct Behaviour
{
    // The int is the phase: 0 before Start, 1 before chunk 6 of 12. It is called once for each
    // block with that block's own engine, so it must draw the same number of values in the same
    // order both times and keep nothing between calls.
    std::function<void(T&, std::mt19937&, int)> set;
    // Called after each chunk without a test for an empty function, so a block with nothing to
    // compare passes NoState, not nullptr.
    std::function<std::vector<double>(T&)> state;
    // May be empty. It runs after the settings change in mid-run and before the source is stepped,
    // again once per block with that block's engine.
    std::function<void(T&, std::mt19937&)> beforeChunk; // e.g. the host filling an input chunk
};

// Runs both rigs in lockstep, one chunk at a time, and compares them after each chunk, so a
// failure names the first chunk that differs. The ASSERT macros return from this function only; a
// caller that loops over cases goes on with the next one.
template <class T> void ExpectChunkStepMatchesFrameSteps(const Case& c, const Behaviour<T>& behaviour)
{
    SCOPED_TRACE(c.name);
    const unsigned seed = zvb::test::TestSeed(kSeed);
    Rig<T> framewise(c.inputs, c.outputs, c.sampleRate, c.blockSize, c.executionRate, c.crossedInputs);
    Rig<T> chunkwise(c.inputs, c.outputs, c.sampleRate, c.blockSize, c.executionRate, c.crossedInputs);
    // Two engines with one seed give both blocks equal draws. With a single shared engine the
    // second block would get the values that follow the first block's.
    std::mt19937 randomA(seed), randomB(seed);
    behaviour.set(*framewise.block, randomA, 0);
    behaviour.set(*chunkwise.block, randomB, 0);
    framewise.Start();
    chunkwise.Start();
    if (c.executionRate != 1.0 && c.inputs > 0)
    {
        // Proves that the case really tests reading through the per-frame pointers. If the inputs
        // did form a run, the comparison could still pass without ever reaching that path.
        ASSERT_EQ(chunkwise.block->GetInputRun(0).base, nullptr) << "the inputs form a run";
    }

    constexpr int kChunks = 12;
    // A different seed from the settings engines, so that the input samples do not repeat the
    // values drawn for the settings.
    std::mt19937 random(seed + 1);
    Signals input;
    for (int ch = 0; ch < c.inputs; ++ch)
        input.push_back(Noise(random, static_cast<std::size_t>(kChunks * c.blockSize)));
    framewise.source->signal = input;
    chunkwise.source->signal = input;

    // Taken from the block and not from the case, because at an execution rate other than 1 the
    // block and its source run different numbers of frames per chunk. The source loop below asks
    // the source for its own count.
    const int frames = framewise.block->GetFramesPerCall();
    const auto size = static_cast<std::size_t>(frames * c.outputs);
    for (int chunk = 0; chunk < kChunks; ++chunk)
    {
        // Chunks 0 to 5 run with the first settings and 6 to 11 with the second, so the change
        // meets blocks that already carry history.
        if (chunk == kChunks / 2)
        {
            behaviour.set(*framewise.block, randomA, 1);
            behaviour.set(*chunkwise.block, randomB, 1);
        }
        if (behaviour.beforeChunk)
        {
            behaviour.beforeChunk(*framewise.block, randomA);
            behaviour.beforeChunk(*chunkwise.block, randomB);
        }
        // Each source finishes its whole chunk before either block runs, since StepChunk takes all
        // frames in one call and needs the inputs of the last frame as well as the first.
        for (Rig<T>* rig : {&framewise, &chunkwise})
            for (int f = 0; f < rig->source->GetFramesPerCall(); ++f)
            {
                rig->source->SetCurrentFrame(f);
                rig->source->Step();
            }
        for (int f = 0; f < frames; ++f)
        {
            framewise.block->SetCurrentFrame(f);
            framewise.block->Step();
        }
        chunkwise.block->StepChunk(frames);
        // Holding comes before the comparison, so the compared buffers include what the hold
        // wrote.
        if (c.hold)
        {
            framewise.block->HoldOutputsToChunkEnd();
            chunkwise.block->HoldOutputsToChunkEnd();
        }
        ASSERT_TRUE(SameBits(framewise.block->GetOutputBuffer(), chunkwise.block->GetOutputBuffer(), size))
            << "chunk " << chunk;
        // Code that runs after the chunk may depend on the current frame, so StepChunk has to
        // leave it where the frame loop and any hold left it.
        ASSERT_EQ(framewise.block->GetCurrentFrame(), chunkwise.block->GetCurrentFrame());
        const std::vector<double> a = behaviour.state(*framewise.block);
        const std::vector<double> b = behaviour.state(*chunkwise.block);
        // The sizes must agree first, because SameBits reads a.size() values from both vectors.
        ASSERT_EQ(a.size(), b.size());
        ASSERT_TRUE(SameBits(a.data(), b.data(), a.size())) << "state after chunk " << chunk;
        // The gliders advance only here, one tick per frame after the chunk. Both blocks therefore
        // see gains that stand still within a chunk and move between chunks, by 32 ticks for a
        // chunk of 32 frames.
        for (int f = 0; f < frames; ++f)
        {
            framewise.gliders.Tick();
            chunkwise.gliders.Tick();
        }
    }
}

// The empty vector makes the state check pass through the n == 0 branch of SameBits, leaving the
// output buffer and current frame as the things compared.
template <class T> std::vector<double> NoState(T&)
{
    return {};
}

} // namespace

TEST(StepChunk, GainMatrices)
{
    // A glide over the chunks (the gains change between chunks) and an immediate jump.
    auto matrix = [](int inputs)
    {
        // The count is captured by value because the returned lambda outlives the call that made
        // it. It takes the base class, so the same setter serves both the 3-input and the 2-input
        // matrix.
        return [inputs](VXGainMatrixBase& b, std::mt19937& random, int phase)
        {
            if (phase == 0)
                b.SetGlider(VXGainMatrixBase::kGliderName, 1, 0.002, 1e-9);
            // One gain per input for the single output. It is drawn anew in both phases, while the
            // glider settings stay as given in phase 0.
            b.SetDataParm("Matrix", RandomVector(random, static_cast<std::size_t>(inputs)));
        };
    };
    auto gains = [](int inputs)
    {
        return [inputs](VXGainMatrixBase& b)
        {
            std::vector<double> s;
            // Reads the gains as they stand in the glide, not their targets, so gliders that drift
            // apart show up in the state as well as in the sound.
            for (int i = 0; i < inputs; ++i)
                s.push_back(b.GetGainGlider(0, i).GetValue());
            return s;
        };
    };
    ExpectChunkStepMatchesFrameSteps<VXGainMatrix_3in_1out>({"3 in, 1 out", 3, 1, 32, false},
                                                            {matrix(3), gains(3), nullptr});
    ExpectChunkStepMatchesFrameSteps<VXGainMatrix_2in_1out>({"2 in, 1 out", 2, 1, 16, false},
                                                            {matrix(2), gains(2), nullptr});
    // Other shapes take the general path.
    ExpectChunkStepMatchesFrameSteps<VXGainMatrix_2in_1out>(
        {"2 in, 2 out", 2, 2, 32, false},
        {[](VXGainMatrixBase& b, std::mt19937& random, int)
         {
             // Two rows by two columns, filled through the flat index 0 to 3. The phase is
             // ignored, so a new matrix also arrives in mid-run.
             auto* m = new VXData(std::vector<uint32_t>{2, 2}, VXData::REAL);
             for (uint32_t k = 0; k < 4; ++k)
             {
                 const double x = std::uniform_real_distribution<double>(-1, 1)(random);
                 m->SetRealAt(&x, k);
             }
             b.SetDataParm("Matrix", m);
         },
         NoState<VXGainMatrixBase>, nullptr});
}

TEST(StepChunk, Gain)
{
    // The same class is run with 4 and with 3 channels; the count comes from the case, not from
    // the class name.
    for (const Case& c : {Case{"4 channels", 4, 4, 32, false}, Case{"3 channels", 3, 3, 16, false}})
        ExpectChunkStepMatchesFrameSteps<VXGain_4in_4out>(
            c,
            {[](VXGain_4in_4out& b, std::mt19937& random, int)
             { b.SetDataParmReal("GainDb", std::uniform_real_distribution<double>(-40, 10)(random)); },
             [](VXGain_4in_4out& b) { return std::vector<double>{b.GetGainFactor().GetValue()}; }, nullptr});
}

TEST(StepChunk, NoiseInjector)
{
    // Odd frame counts end on a single frame after the pairs of frames.
    for (const Case& c : {Case{"2 channels", 2, 2, 32, false},
                          Case{"2 channels, inputs not in runs", 2, 2, 32, false, 44100.0, 1.5},
                          Case{"2 channels, 7 frames", 2, 2, 7, false},
                          Case{"2 channels crossed, 7 frames", 2, 2, 7, false, 44100.0, 1.0, true}})
        ExpectChunkStepMatchesFrameSteps<VXNoiseInjector_2in_2out>(
            c, {[](VXNoiseInjector_2in_2out& b, std::mt19937& random, int)
                {
                    // Gain is drawn before offset in both phases. Any reordering must hold for
                    // both blocks, which it does as long as they share this lambda.
                    b.SetDataParmReal("NoiseGain", std::uniform_real_distribution<double>(0, 1e-3)(random));
                    b.SetDataParmReal("NoiseOffs",
                                      std::uniform_real_distribution<double>(-1e-6, 1e-6)(random));
                },
                NoState<VXNoiseInjector_2in_2out>, nullptr});
}

TEST(StepChunk, Parms2Audio)
{
    // Values arrive before the start and between chunks; the outputs are held to the chunk end.
    ExpectChunkStepMatchesFrameSteps<VXParms2Audio_0in_2out>(
        {"2 channels", 0, 2, 32, true},
        {[](VXParms2Audio_0in_2out& b, std::mt19937& random, int phase)
         {
             // Only the first channel changes in mid-run. The second keeps 0.25, so a value that
             // is not sent again must also come out the same from both step forms.
             b.SetDataParmReal("Chan1", std::uniform_real_distribution<double>(-1, 1)(random));
             if (phase == 0)
                 b.SetDataParmReal("Chan2", 0.25);
         },
         NoState<VXParms2Audio_0in_2out>, nullptr});
}

TEST(StepChunk, Oscillator)
{
    // In phase 1 the frequency lies between 8000 and 20000 Hz. At 8 kHz that is 1 to 2.5 table
    // lengths per frame; the wave table case below runs at 44.1 kHz, where the same settings stay
    // under one length.
    auto set = [](VXOscil_0in_2out& b, std::mt19937& random, int phase)
    {
        std::uniform_real_distribution<double> d(0, 1);
        // Braced lists evaluate from left to right, so the two draws go to the same outputs in
        // both blocks. Function arguments in parentheses would not give that order.
        b.SetDataParm("Ampl", new VXData(std::vector<double>{d(random), d(random)}));
        b.SetDataParm("Offset", new VXData(std::vector<double>{d(random), -d(random)}));
        // At 8 kHz, a frequency above the rate wraps the phases by more than one table length.
        b.SetDataParmReal("Freq", phase == 0 ? 1000.0 * d(random) : 8000.0 + 12000.0 * d(random));
        // Given before the start only. The second output may start up to three cycles in, so the
        // start phase has to be folded into the table.
        if (phase == 0)
            b.SetDataParm("StartPhase", new VXData(std::vector<double>{d(random), 3.0 * d(random)}));
    };
    auto phases = [](VXOscil_0in_2out& b) {
        return std::vector<double>{b.GetOscillator().GetPhase(0), b.GetOscillator().GetPhase(1)};
    };
    ExpectChunkStepMatchesFrameSteps<VXOscil_0in_2out>({"2 outputs", 0, 2, 32, false, 8000.0},
                                                       {set, phases, nullptr});
    ExpectChunkStepMatchesFrameSteps<VXOscil_0in_2out>(
        {"2 outputs, wave table", 0, 2, 16, false},
        {[set](VXOscil_0in_2out& b, std::mt19937& random, int phase)
         {
             set(b, random, phase);
             // A new table of 37 points comes in each phase, so the table is also replaced while
             // the oscillator is running. The shared setter runs first, which keeps its draws
             // ahead of these.
             b.SetDataParm("Wavetable", RandomVector(random, 37));
             b.SetDataParmText("Waveform", "WaveTable");
         },
         phases, nullptr});
    // One or more inputs (sync, frequency) and other output counts take the general path.
    ExpectChunkStepMatchesFrameSteps<VXOscil_0in_2out>(
        {"3 outputs, sync and frequency inputs", 2, 3, 32, false},
        {[](VXOscil_0in_2out& b, std::mt19937&, int) { b.SetDataParmReal("Freq", 300.0); },
         NoState<VXOscil_0in_2out>, nullptr});
}

TEST(StepChunk, FirConverters)
{
    auto taps = [](std::mt19937& random, std::size_t n) { return RandomVector(random, n); };
    // Chunks of the largest size the two-channel kernels take, whose last frames come closest to
    // the windows of their first; short histories that wrap several times in a chunk.
    for (const Case& c : {Case{"down, 2 channels", 2, 2, 32, true}, Case{"down, 3 channels", 3, 3, 32, true},
                          Case{"down, 2 channels, 64-frame chunks", 2, 2, 64, true},
                          Case{"down, 2 channels, inputs not in runs", 2, 2, 32, true, 44100.0, 1.5}})
        for (const char* mode : {"Normal", "Max"})
            for (double rate : {1.0, 2.0, 3.0})
                for (std::size_t n : {std::size_t{1}, std::size_t{5}, std::size_t{56}, std::size_t{150}})
                    ExpectChunkStepMatchesFrameSteps<VXDownFir_2in_2out>(
                        c, {[&](VXDownFir_2in_2out& b, std::mt19937& random, int phase)
                            {
                                // The filter keeps its first settings for the whole run. Returning
                                // before any draw is the same for both blocks, so their engines
                                // stay in step.
                                if (phase == 1)
                                    return;
                                // The loop variables are captured by reference, which holds
                                // because the comparison runs to its end inside the loop body and
                                // does not keep the lambda.
                                b.SetDataParm("Coefficients", taps(random, n));
                                b.SetDataParmReal("DownsamplingRate", rate);
                                b.SetDataParmText("Mode", mode);
                                b.SetDataParmReal("StartPhase", 1.0);
                            },
                            [](VXDownFir_2in_2out& b)
                            { return std::vector<double>{static_cast<double>(b.GetFir().GetPhase())}; },
                            nullptr});
    for (const Case& c :
         {Case{"up, 2 channels", 2, 2, 32, false}, Case{"up, 1 channel", 1, 1, 32, false},
          Case{"up, 2 channels, 64-frame chunks", 2, 2, 64, false},
          Case{"up, 2 channels, inputs not in runs", 2, 2, 32, false, 44100.0, 1.5},
          Case{"up, 2 channels, source at half the rate", 2, 2, 16, false, 44100.0, 2.0},
          Case{"up, 2 channels, source at a third of the rate", 2, 2, 16, false, 44100.0, 3.0}})
        for (double rate : {1.0, 2.0, 3.0})
            for (std::size_t n : {std::size_t{1}, std::size_t{46}, std::size_t{56}, std::size_t{400}})
                ExpectChunkStepMatchesFrameSteps<VXUpFir_2in_2out>(
                    c, {[&](VXUpFir_2in_2out& b, std::mt19937& random, int phase)
                        {
                            if (phase == 1)
                                return;
                            // The length is raised to at least 3, the largest rate in the loop: n
                            // = 1 runs with three coefficients, while 46, 56 and 400 are used as
                            // given.
                            b.SetDataParm("Coefficients", taps(random, std::max<std::size_t>(n, 3)));
                            b.SetDataParmReal("UpsamplingRate", rate);
                        },
                        [](VXUpFir_2in_2out& b)
                        { return std::vector<double>{static_cast<double>(b.GetFir().GetPhase())}; },
                        nullptr});
}

TEST(StepChunk, MemoryStream)
{
    // Chunk sizes equal to the block size and smaller (the positions rewind inside a chunk).
    for (double chunkSize : {32.0, 7.0, 1.0})
        for (const Case& c : {Case{"2 channels", 2, 2, 32, false},
                              Case{"2 channels, inputs not in runs", 2, 2, 32, false, 44100.0, 1.5},
                              Case{"2 channels crossed, 7 frames", 2, 2, 7, false, 44100.0, 1.0, true}})
            ExpectChunkStepMatchesFrameSteps<VXMemoryStream_2in_2out>(
                c, {[chunkSize](VXMemoryStream_2in_2out& b, std::mt19937&, int phase)
                    {
                        // Set once, before the start. With 7 against 32 frames, four stream chunks
                        // end inside the first step and 4 frames carry over into the next; with 32
                        // against 7 frames, one stream chunk spans several steps.
                        if (phase == 0)
                            b.SetDataParmReal("ChunkSize", chunkSize);
                    },
                    [](VXMemoryStream_2in_2out& b)
                    {
                        // The buffer holds two channels, so a chunk size of 7 gives 14 values. The
                        // frame counter is added behind them, which catches a position that
                        // differs even when the stored samples agree.
                        const auto n = static_cast<std::size_t>(2 * b.GetChunkSize());
                        std::vector<double> s(b.GetOutputChunk(), b.GetOutputChunk() + n);
                        s.push_back(b.GetFrameCounter());
                        return s;
                    },
                    [](VXMemoryStream_2in_2out& b, std::mt19937& random)
                    {
                        std::uniform_real_distribution<double> d(-1, 1);
                        // Refills the whole input chunk before each step, even when the stream is
                        // partway through it. Both blocks get equal values because each has its
                        // own engine with the same seed.
                        for (int k = 0; k < 2 * b.GetChunkSize(); ++k)
                            b.GetInputChunk()[k] = d(random);
                    }});
}

TEST(StepChunk, GliderTicksInOneGoEqualSingleTicks)
{
    // Gliders of every law moving while the manager ticks runs of random lengths in one go.
    std::mt19937 random(zvb::test::TestSeed(kSeed));
    // Passes each law by its number, so a law added below kTypeCount is covered without a change
    // here.
    for (int law = 0; law < Glider::kTypeCount; ++law)
    {
        Rig<VXGain_4in_4out> single(4, 4, 8000.0), batched(4, 4, 8000.0);
        for (Rig<VXGain_4in_4out>* rig : {&single, &batched})
        {
            rig->block->SetGlider(VXGain_4in_4out::kGliderName, law, 0.05, 1e-4);
            rig->Start();
        }
        for (int step = 0; step < 60; ++step)
        {
            // New targets come at steps 0, 10, 20 and so on, with up to ten runs between them, so
            // targets can also change while a glide is still moving.
            if (step % 10 == 0)
            {
                // Drawn once and given to both blocks, so one engine is enough here.
                const double db = std::uniform_real_distribution<double>(-60, 6)(random);
                single.block->SetDataParmReal("GainDb", db);
                batched.block->SetDataParmReal("GainDb", db);
            }
            // Both ends are included: a run of 0 checks that Tick(0) leaves the gliders as they
            // are, just as a loop with no passes does.
            const int run = std::uniform_int_distribution<int>(0, 40)(random);
            for (int f = 0; f < run; ++f)
                single.gliders.Tick();
            batched.gliders.Tick(run);
            const double a = single.block->GetGainFactor().GetValue();
            const double b = batched.block->GetGainFactor().GetValue();
            ASSERT_TRUE(SameBits(&a, &b, 1)) << "law " << law << ", run " << step;
            // Equal values are not enough: a glider that finishes within a batched run must also
            // leave the active count by the end of that run, as it does with single ticks.
            ASSERT_EQ(single.gliders.GetActiveCount(), batched.gliders.GetActiveCount());
        }
    }
}
