// The chunk steps of the delay, allpass and filter blocks against their per-frame steps: two
// blocks set up alike get the same random input, one run Step by Step, the other a chunk at a
// time, and their output buffers and states must agree bit for bit after every chunk.
#include "engine/blocks/VXAllpassSparse.h"
#include "engine/blocks/VXDelay.h"
#include "engine/blocks/VXIirFilter.h"
#include "engine/blocks/VXMultitapDelay.h"
#include "engine/blocks/VXReverbFilter.h"

#include "BlockTestKit.h"
#include "MultitapChains.h"

#include "tests/support/TestSeed.h"
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>

using namespace blocktest;

namespace
{

// The frames a source produces per chunk, and the longest chunk any test here asks of a block.
constexpr int kBlockSize = 32;
// With 32 frames a chunk this makes 384 frames, enough to go round a 64-sample line six times.
constexpr int kChunks = 12;
// At 1000 frames a second a millisecond is one sample, so a delay of 0.047 s reads as 47 samples
// throughout these tests.
constexpr double kRate = 1000.0;

// What a channel of the random input holds.
enum class Feed
{
    Audio,       // noise in [-1, 1]
    Tap,         // tap delays in seconds: mostly within the line, some beyond it, negative or not finite
    HeldTap,     // as Tap, one value held over each chunk (taps fed by parameters)
    Sweep,       // tap delays gliding between 33 and 57 samples, as an oscillator drives them
    SweepShort,  // gliding between 18 and 46 samples: across the chunk length
    SweepLong,   // gliding between 51 and 65 samples: across the end of the 64-sample line
    NearZero,    // tap delays between -1.4 and -0.1 samples (negative), for lines of one or two samples
    HeldShort,   // tap delays between 0 and 3.5 samples, one value held over each chunk
    NearChunk,   // tap delays between 31.05 and 31.95 samples, moving every frame: just under a chunk
    HeldNearEnd, // tap delays between 59.5 and 63.5 samples, one value held over each chunk: the
                 // oldest samples of the 64-sample line
};

// Builds one channel of input. All draws come from the caller's generator, so the result depends
// on its state at entry, and channels made one after the other from the same generator get
// different values.
Signal MakeFeed(Feed feed, std::size_t frames, std::mt19937& random)
{
    std::uniform_real_distribution<double> audio(-1.0, 1.0);
    // Reaches 70 samples, so that about one ordinary draw in twelve lies beyond the 64-sample
    // line.
    std::uniform_real_distribution<double> delay(0.0, 0.07);
    // Five of the forty outcomes select a special value below, the other 35 an ordinary delay. A
    // Tap channel therefore meets about four special values in every 32 frames, mixed with
    // ordinary ones inside the same kernel steps.
    std::uniform_int_distribution<int> pick(0, 39);
    Signal s(frames);
    for (std::size_t f = 0; f < frames; ++f)
    {
        double& x = s[f];
        // Held feeds draw only on the first frame of a block and copy it over the rest, without
        // touching the generator. Frame 0 is a multiple of the block size, so s[f - 1] never reads
        // before the start.
        if ((feed == Feed::HeldTap || feed == Feed::HeldShort || feed == Feed::HeldNearEnd) &&
            f % kBlockSize != 0)
        {
            x = s[f - 1];
            continue;
        }
        if (feed == Feed::Audio)
        {
            x = audio(random);
            continue;
        }
        if (feed == Feed::HeldShort || feed == Feed::HeldNearEnd)
        {
            x = feed == Feed::HeldShort ? std::uniform_real_distribution<double>(0.0, 0.0035)(random)
                                        : std::uniform_real_distribution<double>(0.0595, 0.0635)(random);
            continue;
        }
        if (feed == Feed::NearZero || feed == Feed::NearChunk)
        {
            x = feed == Feed::NearZero ? std::uniform_real_distribution<double>(-0.0014, -0.0001)(random)
                                       : std::uniform_real_distribution<double>(0.03105, 0.03195)(random);
            continue;
        }
        if (feed == Feed::Sweep || feed == Feed::SweepShort || feed == Feed::SweepLong)
        {
            const double centre = feed == Feed::Sweep ? 0.045 : feed == Feed::SweepShort ? 0.032 : 0.058;
            const double depth = feed == Feed::Sweep ? 0.012 : feed == Feed::SweepShort ? 0.014 : 0.007;
            // The sine turns once in about 126 frames, or four blocks, and moves a Sweep tap by at
            // most 12 * 0.05 = 0.6 samples a frame. At f = 31 the sine is close to 1 and Sweep is
            // close to its upper end, 0.045 + 0.012 = 0.057 s, or 57 samples.
            x = centre + depth * std::sin(0.05 * static_cast<double>(f));
            continue;
        }
        // Only Tap and the first frame of each HeldTap block get here, as every other feed has
        // continued above.
        switch (pick(random))
        {
        case 0:
            x = std::numeric_limits<double>::quiet_NaN();
            break;
        case 1:
            x = std::numeric_limits<double>::infinity();
            break;
        case 2:
            x = -0.005;
            break;
        case 3:
            x = 1e12;
            break; // folded into the ring
        case 4:
            x = 0.0;
            break;
        default:
            x = delay(random);
            break;
        }
    }
    return s;
}

// A Setup sets the parameters of a block before its rig starts. A State flattens what the block
// remembers between chunks into doubles, so that one bitwise comparison serves every block type.
template <class T> using Setup = std::function<void(T&)>;
template <class T> using State = std::function<std::vector<double>(const T&)>;

// Bit for bit, so that a NaN compares equal to the same NaN.
bool SameBits(const double* a, const double* b, std::size_t n)
{
    // The test for zero keeps memcmp away from the pointers of empty vectors, which may be null.
    // Comparing bytes is also stricter than ==, since it tells 0.0 from -0.0.
    return n == 0 || std::memcmp(a, b, n * sizeof(double)) == 0;
}

// The write index goes in behind the samples, so a line with the right contents but a wrong
// position also counts as different. A 64-sample line gives 65 values.
std::vector<double> LineState(const vx::dsp::CircularBuffer& line)
{
    std::vector<double> s(line.GetData(), line.GetData() + line.GetCapacity());
    s.push_back(line.GetWriteIndex());
    return s;
}

// The chunk step as the graphs' AVX2 schedule builds it: a block that offers four-lane kernels
// runs them, compiled for AVX2.
template <class T> __attribute__((target("avx2"), flatten)) void StepChunkFourLanes(T& block, int frames)
{
    // Blocks without a StepChunkWide fall back to their ordinary chunk step, which flatten still
    // pulls into this AVX2 function where it can be inlined. Callers must first make sure that the
    // processor has AVX2, or the call may stop on an illegal instruction.
    if constexpr (requires { block.template StepChunkWide<4>(frames); })
        block.template StepChunkWide<4>(frames);
    else
        block.StepChunk(frames);
}

// Runs the case once per frame and once per chunk, for chunks of `frames` frames (the block size
// or fewer, as for a half-rate part of a graph), and compares after every chunk.
template <class T>
void ExpectChunksMatchSteps(int inputs, int outputs, const std::vector<Feed>& feeds, const Setup<T>& setup,
                            const State<T>& state, uint32_t seed, bool fourLanes)
{
    // 13 is no multiple of two or four, so kernels of either width are left with a remainder (13 =
    // 3 * 4 + 1), and 1 is less than a single kernel step. Each length starts with fresh rigs.
    for (const int frames : {kBlockSize, 13, 1})
    {
        SCOPED_TRACE("frames per chunk " + std::to_string(frames));
        Rig<T> steps(inputs, outputs, kRate, kBlockSize);
        Rig<T> chunks(inputs, outputs, kRate, kBlockSize);
        for (Rig<T>* rig : {&steps, &chunks})
        {
            // Parameters go in before Start, the same way for both rigs, so that the two blocks
            // begin from equal states.
            setup(*rig->block);
            rig->Start();
            // Seeded anew for each rig, so both sources get the same signals. A generator shared
            // by the two would give them different input, and the comparison would mean nothing.
            std::mt19937 random(seed);
            rig->source->signal.clear();
            // One channel per entry, in the order of the block's inputs. The generator runs on
            // from feed to feed, so two Audio channels differ from each other.
            for (const Feed feed : feeds)
                rig->source->signal.push_back(
                    MakeFeed(feed, static_cast<std::size_t>(kChunks * kBlockSize), random));
        }
        // Covers the whole block even when a chunk has only 13 frames or one, so a chunk step that
        // writes beyond its last frame shows up as a difference.
        const auto bufferSize = static_cast<std::size_t>(kBlockSize * outputs);
        for (int k = 0; k < kChunks; ++k)
        {
            for (Rig<T>* rig : {&steps, &chunks})
            {
                // The source fills a whole block even for shorter chunks, and the frames past
                // `frames` go unused. This keeps every chunk at the start of a feed block, so a
                // held feed has one value over a chunk of 13 frames as well.
                for (int f = 0; f < kBlockSize; ++f)
                {
                    rig->source->SetCurrentFrame(f);
                    rig->source->Step();
                }
                // The reference rig sets the frame before each Step. The other rig gets the whole
                // chunk in one call.
                if (rig == &steps)
                    for (int f = 0; f < frames; ++f)
                    {
                        rig->block->SetCurrentFrame(f);
                        rig->block->Step();
                    }
                else if (fourLanes)
                    StepChunkFourLanes(*rig->block, frames);
                else
                    rig->block->StepChunk(frames);
                // Gliders advance by the same number of frames in both rigs, and only after the
                // block has run. Ticking between the single steps would move the reference's
                // parameters within a chunk, where the chunk step has no chance to follow.
                for (int f = 0; f < frames; ++f)
                    rig->gliders.Tick();
            }
            ASSERT_TRUE(SameBits(steps.block->GetOutputBuffer(), chunks.block->GetOutputBuffer(), bufferSize))
                << "output buffers differ after chunk " << k;
            // States are compared after every chunk and not just at the end, so a failure names
            // the first chunk at which the two part.
            const std::vector<double> a = state(*steps.block);
            const std::vector<double> b = state(*chunks.block);
            // The sizes must agree first, because the comparison below reads a.size() values from
            // both vectors.
            ASSERT_EQ(a.size(), b.size());
            ASSERT_TRUE(SameBits(a.data(), b.data(), a.size())) << "states differ after chunk " << k;
        }
    }
}

// Hides the block type behind a function, so that cases for different blocks fit into one vector.
// The name serves only to identify a failure.
struct Case
{
    std::string name;
    std::function<void(uint32_t seed, bool fourLanes)> run;
};

// The lambda copies everything it needs, because it runs long after the arguments are gone. A
// setup that captures a pointer copies only that pointer, so what it points to must live on, as
// string literals do.
template <class T>
Case MakeCase(std::string name, int inputs, int outputs, std::vector<Feed> feeds, Setup<T> setup,
              State<T> state)
{
    return {std::move(name), [=](uint32_t seed, bool fourLanes)
            { ExpectChunksMatchSteps<T>(inputs, outputs, feeds, setup, state, seed, fourLanes); }};
}

// Appends the ring of each input channel in turn and stops at the first channel without one. A
// block with no rings gives an empty state, and then the output buffers alone decide.
State<VXDelay_1in_1out> DelayState()
{
    return [](const VXDelay_1in_1out& block)
    {
        std::vector<double> s;
        for (int32_t c = 0; c < block.GetNumInputs() && block.GetRing(c) != nullptr; ++c)
        {
            const auto ring = LineState(*block.GetRing(c));
            s.insert(s.end(), ring.begin(), ring.end());
        }
        return s;
    };
}

Setup<VXDelay_1in_1out> DelayOf(double seconds)
{
    return [seconds](VXDelay_1in_1out& block) { block.SetDataParmReal("DelayTime", seconds); };
}

// A 64-sample line unless `maxDelay` asks for another.
template <class T> Setup<T> Multitap(const char* method, double maxDelay = 0.063)
{
    // Keeps `method` as a bare pointer until the case runs, so it has to be a string literal or
    // something else that lives as long.
    return [method, maxDelay](T& block)
    {
        block.SetDataParmReal("MaxDelayTime", maxDelay);
        block.SetDataParmText("InterpolationMethod", method);
    };
}

// All taps read the one line, so its samples and write index are the whole state compared here,
// whatever the number of taps.
template <class T> State<T> MultitapState()
{
    return [](const T& block) { return LineState(block.GetLine()); };
}

Setup<VXAllpassSparse_1in_1out> Allpass(double gain, double seconds, const char* form)
{
    // `form` is held as a pointer as well and needs the same lifetime as the interpolation method
    // above.
    return [=](VXAllpassSparse_1in_1out& block)
    {
        block.SetDataParmReal("G", gain);
        block.SetDataParmReal("N", seconds);
        block.SetDataParmText("Function", form);
    };
}

State<VXAllpassSparse_1in_1out> AllpassState()
{
    return [](const VXAllpassSparse_1in_1out& block) { return LineState(block.GetAllpass().GetLine()); };
}

// Values are matched to the parameter names by position, so the vector must hold at least kCount
// of them. A shorter one would be read past its end.
Setup<VXReverbFilter_1in_1out> Damping(std::vector<double> coefficients)
{
    return [coefficients](VXReverbFilter_1in_1out& block)
    {
        for (int32_t k = 0; k < vx::dsp::DampingFilter::kCount; ++k)
            block.SetDataParmReal(VXReverbFilter_1in_1out::kNames[k],
                                  coefficients[static_cast<std::size_t>(k)]);
    };
}

State<VXReverbFilter_1in_1out> DampingState()
{
    return [](const VXReverbFilter_1in_1out& block)
    {
        const auto& f = block.GetFilter();
        return std::vector<double>{f.GetPreviousInput(), f.GetLp(), f.GetHp()};
    };
}

// Coefficients given as `value`; with a glide time, they move from zero towards them over the
// run, so the chunk step sees new coefficients at every chunk.
Setup<VXIirFilter_1in_1out> Iir(std::vector<uint32_t> dims, std::vector<double> values, double glideSeconds)
{
    return [=](VXIirFilter_1in_1out& block)
    {
        auto* zero = new VXData(dims, VXData::REAL);
        auto* value = new VXData(dims, VXData::REAL);
        // Values are stored by flat index, so there must be no more of them than the product of
        // the dimensions: 6 for {6}, and 2 * 6 * 2 = 24 for {2, 6, 2}.
        for (uint32_t i = 0; i < values.size(); ++i)
        {
            const double z = 0.0;
            zero->SetRealAt(&z, i);
            value->SetRealAt(&values[i], i);
        }
        // The order matters: zero is in place before the glider is set, so that it is the start of
        // the glide, and the value set last is its target. Without a glide the second call simply
        // replaces the zeros.
        block.SetDataParm("Coefficients", zero);
        // A glide time of 0.2 s is 200 frames at kRate. A run in chunks of 32 ticks 384 times and
        // one in chunks of 13 only 156 times, so the runs cover moving coefficients with and
        // without reaching that time.
        if (glideSeconds > 0.0)
            block.SetGlider(VXIirFilter_1in_1out::kGliderName, 1, glideSeconds, 1e-9);
        block.SetDataParm("Coefficients", value);
    };
}

State<VXIirFilter_1in_1out> IirState()
{
    return [](const VXIirFilter_1in_1out& block)
    {
        // Two values for each section and two more, for every channel. One section on one channel
        // gives 4, two sections on two channels give (2 * 2 + 2) * 2 = 12.
        const auto count =
            static_cast<std::size_t>((2 * block.GetBiquads() + 2) * block.GetCoefficientChannels());
        return std::vector<double>(block.GetStates(), block.GetStates() + count);
    };
}

// Builds the table that both kernel tests run. The delays are chosen against the chunk and the
// line: shorter than a chunk, a read meets samples written in the same chunk; longer, it finds
// only older ones; near the end of the line, it meets the slots about to be overwritten.
std::vector<Case> Cases()
{
    using F = Feed;
    // Two sections of a low-pass shelf and a resonance per channel, first index fastest.
    const std::vector<double> twoByTwo = {0.2, 0.9, 0.4, -0.3, 0.2, 0.1, 1.0, 1.0, -0.9, 0.5, 0.1, 0.6,
                                          0.3, 0.8, 0.1, 0.2,  0.3, 0.5, 1.0, 1.0, -0.5, 0.1, 0.2, 0.3};
    // The two numbers are the inputs and outputs of the rig, and there is one feed for each input.
    // For a multitap the first feed is the audio and each further one drives a tap. The channel
    // counts come from here and not from the class name, as the cases with 4 inputs or 2 outputs
    // of the 3in_3out class show.
    return {
        MakeCase<VXDelay_1in_1out>("delay shorter than a chunk", 1, 1, {F::Audio}, DelayOf(0.005),
                                   DelayState()),
        MakeCase<VXDelay_1in_1out>("delay longer than a chunk", 1, 1, {F::Audio}, DelayOf(0.047),
                                   DelayState()),
        MakeCase<VXDelay_1in_1out>("delay of three channels", 3, 3, {F::Audio, F::Audio, F::Audio},
                                   DelayOf(0.047), DelayState()),
        MakeCase<VXDelay_1in_1out>("delay passing through", 2, 2, {F::Audio, F::Audio}, DelayOf(0.0),
                                   DelayState()),
        MakeCase<VXMultitapDelay_3in_3out>("multitap two taps linear", 3, 3, {F::Audio, F::Tap, F::Tap},
                                           Multitap<VXMultitapDelay_3in_3out>("Linear"),
                                           MultitapState<VXMultitapDelay_3in_3out>()),
        MakeCase<VXMultitapDelay_3in_3out>("multitap two taps nearest", 3, 3, {F::Audio, F::Tap, F::Tap},
                                           Multitap<VXMultitapDelay_3in_3out>("Nearest"),
                                           MultitapState<VXMultitapDelay_3in_3out>()),
        MakeCase<VXMultitapDelay_3in_3out>(
            "multitap held taps linear", 3, 3, {F::Audio, F::HeldTap, F::HeldTap},
            Multitap<VXMultitapDelay_3in_3out>("Linear"), MultitapState<VXMultitapDelay_3in_3out>()),
        MakeCase<VXMultitapDelay_3in_3out>(
            "multitap held taps near the line end linear", 3, 3, {F::Audio, F::HeldNearEnd, F::HeldNearEnd},
            Multitap<VXMultitapDelay_3in_3out>("Linear"), MultitapState<VXMultitapDelay_3in_3out>()),
        MakeCase<VXMultitapDelay_2in_2out>(
            "multitap held tap near the line end nearest", 2, 2, {F::Audio, F::HeldNearEnd},
            Multitap<VXMultitapDelay_2in_2out>("Nearest"), MultitapState<VXMultitapDelay_2in_2out>()),
        MakeCase<VXMultitapDelay_2in_2out>(
            "multitap tap sweeping across the line end nearest", 2, 2, {F::Audio, F::SweepLong},
            Multitap<VXMultitapDelay_2in_2out>("Nearest"), MultitapState<VXMultitapDelay_2in_2out>()),
        MakeCase<VXMultitapDelay_3in_3out>(
            "multitap held and moving taps", 3, 3, {F::Audio, F::HeldTap, F::Tap},
            Multitap<VXMultitapDelay_3in_3out>("Linear"), MultitapState<VXMultitapDelay_3in_3out>()),
        MakeCase<VXMultitapDelay_2in_2out>("multitap held tap nearest", 2, 2, {F::Audio, F::HeldTap},
                                           Multitap<VXMultitapDelay_2in_2out>("Nearest"),
                                           MultitapState<VXMultitapDelay_2in_2out>()),
        MakeCase<VXMultitapDelay_2in_2out>("multitap one tap linear", 2, 2, {F::Audio, F::Tap},
                                           Multitap<VXMultitapDelay_2in_2out>("Linear"),
                                           MultitapState<VXMultitapDelay_2in_2out>()),
        MakeCase<VXMultitapDelay_2in_2out>("multitap one tap nearest", 2, 2, {F::Audio, F::Tap},
                                           Multitap<VXMultitapDelay_2in_2out>("Nearest"),
                                           MultitapState<VXMultitapDelay_2in_2out>()),
        MakeCase<VXMultitapDelay_2in_2out>("multitap sweeping tap linear", 2, 2, {F::Audio, F::Sweep},
                                           Multitap<VXMultitapDelay_2in_2out>("Linear"),
                                           MultitapState<VXMultitapDelay_2in_2out>()),
        MakeCase<VXMultitapDelay_3in_3out>(
            "multitap sweeping short and long taps linear", 3, 3, {F::Audio, F::SweepShort, F::SweepLong},
            Multitap<VXMultitapDelay_3in_3out>("Linear"), MultitapState<VXMultitapDelay_3in_3out>()),
        MakeCase<VXMultitapDelay_2in_2out>(
            "multitap sweeping short tap nearest", 2, 2, {F::Audio, F::SweepShort},
            Multitap<VXMultitapDelay_2in_2out>("Nearest"), MultitapState<VXMultitapDelay_2in_2out>()),
        MakeCase<VXMultitapDelay_3in_3out>(
            "multitap sweeping and held taps nearest", 3, 3, {F::Audio, F::Sweep, F::HeldTap},
            Multitap<VXMultitapDelay_3in_3out>("Nearest"), MultitapState<VXMultitapDelay_3in_3out>()),
        MakeCase<VXMultitapDelay_2in_2out>("multitap one-sample line nearest", 2, 2, {F::Audio, F::NearZero},
                                           Multitap<VXMultitapDelay_2in_2out>("Nearest", 0.0005),
                                           MultitapState<VXMultitapDelay_2in_2out>()),
        MakeCase<VXMultitapDelay_2in_2out>("multitap two-sample line linear", 2, 2, {F::Audio, F::NearZero},
                                           Multitap<VXMultitapDelay_2in_2out>("Linear", 0.0015),
                                           MultitapState<VXMultitapDelay_2in_2out>()),
        MakeCase<VXMultitapDelay_2in_2out>(
            "multitap tap just under a chunk nearest", 2, 2, {F::Audio, F::NearChunk},
            Multitap<VXMultitapDelay_2in_2out>("Nearest"), MultitapState<VXMultitapDelay_2in_2out>()),
        MakeCase<VXMultitapDelay_3in_3out>(
            "multitap taps just under a chunk linear", 3, 3, {F::Audio, F::NearChunk, F::NearChunk},
            Multitap<VXMultitapDelay_3in_3out>("Linear"), MultitapState<VXMultitapDelay_3in_3out>()),
        MakeCase<VXMultitapDelay_3in_3out>("multitap three taps", 4, 4, {F::Audio, F::Tap, F::Tap, F::Tap},
                                           Multitap<VXMultitapDelay_3in_3out>("Linear"),
                                           MultitapState<VXMultitapDelay_3in_3out>()),
        MakeCase<VXMultitapDelay_3in_3out>(
            "multitap fewer outputs than inputs", 3, 2, {F::Audio, F::Tap, F::Tap},
            Multitap<VXMultitapDelay_3in_3out>("Nearest"), MultitapState<VXMultitapDelay_3in_3out>()),
        MakeCase<VXAllpassSparse_1in_1out>("allpass ordinary", 1, 1, {F::Audio},
                                           Allpass(0.6180339887, 0.003, "Ordinary"), AllpassState()),
        MakeCase<VXAllpassSparse_1in_1out>("allpass alternative", 1, 1, {F::Audio},
                                           Allpass(-0.46000009298325695, 0.041, "Alternative"),
                                           AllpassState()),
        MakeCase<VXReverbFilter_1in_1out>("damping filter", 1, 1, {F::Audio},
                                          Damping({0.7, 0.3, 0.25, 0.75, 0.9, 0.5, -0.45, 0.1}),
                                          DampingState()),
        MakeCase<VXIirFilter_1in_1out>("iir one section", 1, 1, {F::Audio},
                                       Iir({6}, {0.3, -0.2, 0.1, 1.0, -0.5, 0.25}, 0.0), IirState()),
        MakeCase<VXIirFilter_1in_1out>("iir two sections of two channels gliding", 2, 2, {F::Audio, F::Audio},
                                       Iir({2, 6, 2}, twoByTwo, 0.2), IirState()),
    };
}

} // namespace

TEST(StepChunkDelays, ChunkStepsMatchFrameSteps)
{
    const uint32_t seed = zvb::test::TestSeed(20261218u);
    // Puts the seed into every failure message, so that a failing input can be produced again.
    SCOPED_TRACE(seed);
    // A failed ASSERT inside a case returns from that case only, so the remaining ones still run
    // and report.
    for (const Case& c : Cases())
    {
        SCOPED_TRACE(c.name);
        c.run(seed, false);
    }
}

TEST(StepChunkDelays, FourLaneChunkStepsMatchFrameSteps)
{
    // Has to come before any case runs, since StepChunkFourLanes is compiled for AVX2 whatever the
    // processor. Blocks without a four-lane kernel take part too, through their ordinary chunk
    // step.
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "no AVX2 on this processor";
    const uint32_t seed = zvb::test::TestSeed(20261218u);
    SCOPED_TRACE(seed);
    for (const Case& c : Cases())
    {
        SCOPED_TRACE(c.name);
        c.run(seed, true);
    }
}

namespace
{

// A multitap fed as the graphs feed it: the audio from a block of one channel (a contiguous
// run), the taps from one block each or from one two-channel block (two taps from its two
// channels, one tap from its second). Lines from four samples (the four-lane kernels' width) to
// twice the chunk; the taps alternate by chunk between held values and sweeps, both anywhere
// from just beyond the newest sample to just beyond the oldest, so that reads cross the line's
// end and the quads' range limits in every chunk form.
template <class T>
void ExpectContiguousFeedsMatchSteps(int taps, bool tapsFromOneBlock, const char* method, int capacity,
                                     int frames, bool fourLanes, uint32_t seed)
{
    constexpr int kRuns = 24;
    std::mt19937 random(seed);
    // Unlike the feeds above, these signals hold exactly `frames` frames per chunk, with no unused
    // rest between chunks.
    const std::size_t length = static_cast<std::size_t>(kRuns * frames);
    Signal audio(length);
    Signals tapSignals(static_cast<std::size_t>(taps), Signal(length));
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    // In samples, not seconds; the division by kRate below converts both kinds of tap. For a line
    // of 64 the range is -1.5 to 65.5.
    std::uniform_real_distribution<double> anywhere(-1.5, capacity + 1.5);
    for (std::size_t f = 0; f < length; ++f)
        audio[f] = noise(random);
    for (int t = 0; t < taps; ++t)
    {
        Signal& s = tapSignals[static_cast<std::size_t>(t)];
        for (std::size_t f = 0; f < length; ++f)
        {
            const std::size_t k = f / static_cast<std::size_t>(frames);
            // Neighbouring taps are out of step: in chunk 0 the first tap is held and the second
            // sweeps, in chunk 1 it is the other way round. With two taps, each chunk therefore
            // has one of each kind.
            const bool held = (k + static_cast<std::size_t>(t)) % 2 == 0;
            if (held && f % static_cast<std::size_t>(frames) != 0)
                s[f] = s[f - 1];
            else
                s[f] = (held ? anywhere(random)
                             : 0.5 * capacity +
                                   (0.5 * capacity + 1.5) * std::sin(0.37 * static_cast<double>(f) + t)) /
                       kRate;
        }
    }
    MultitapChains<T> chains(taps + 1, kBlockSize);
    // Channel numbers count from 1, here the source's first output to the block's first input, the
    // audio.
    chains.AddSource({audio}, {1}, {1});
    // A single block has two channels, so with tapsFromOneBlock `taps` must be 1 or 2; a third tap
    // would get no source.
    const int sources = tapsFromOneBlock ? 1 : taps;
    for (int s = 0; s < sources; ++s)
    {
        const int channels = tapsFromOneBlock ? 2 : 1;
        Signals signals;
        std::vector<int> from;
        std::vector<int> to;
        for (int ch = 0; ch < channels; ++ch)
        {
            // One tap from a two-channel block (an oscillator's form) reads its second channel;
            // the first holds delays too, backwards, so that a read of the wrong channel still
            // lands in the line.
            const int t = taps == 1 && channels == 2 ? ch - 1 : s + ch;
            // The unused channel adds a signal but no connection. Its place in `signals` still
            // counts, which makes the tap's own signal channel 2 of the source.
            if (t < 0)
            {
                signals.emplace_back(tapSignals[0].rbegin(), tapSignals[0].rend());
                continue;
            }
            signals.push_back(tapSignals[static_cast<std::size_t>(t)]);
            from.push_back(ch + 1);
            // Input 1 is the audio, so tap 0 goes to input 2 and tap 1 to input 3.
            to.push_back(t + 2);
        }
        chains.AddSource(signals, from, to);
    }
    chains.Start(kRate, capacity / kRate, method);
    // The tap range was computed from `capacity`. With a line of another length the reads would no
    // longer reach just past both of its ends, and the test would miss those cases without
    // failing.
    ASSERT_EQ(capacity, chains.steps.block->GetLine().GetCapacity());
    // One value for each output and frame of the chunk, so a chunk of 13 frames with two taps
    // compares 39 values.
    const auto outputs = static_cast<std::size_t>((taps + 1) * frames);
    for (int k = 0; k < kRuns; ++k)
    {
        // The chunk step is handed in as a function, so the same chains serve the two-lane and the
        // four-lane kernels.
        chains.RunChunk(frames,
                        [fourLanes](T& block, int n)
                        {
                            if (fourLanes)
                                StepChunkFourLanes(block, n);
                            else
                                block.StepChunk(n);
                        });
        ASSERT_TRUE(
            SameBits(chains.steps.block->GetOutputBuffer(), chains.chunks.block->GetOutputBuffer(), outputs))
            << "output buffers differ after chunk " << k;
        const std::vector<double> a = LineState(chains.steps.block->GetLine());
        const std::vector<double> b = LineState(chains.chunks.block->GetLine());
        ASSERT_TRUE(SameBits(a.data(), b.data(), a.size())) << "lines differ after chunk " << k;
    }
}

} // namespace

TEST(StepChunkDelays, MultitapFedByContiguousRunsMatchesFrameSteps)
{
    const uint32_t seed = zvb::test::TestSeed(20261219u);
    SCOPED_TRACE(seed);
    for (const bool fourLanes : {false, true})
    {
        // Passes over the four-lane half only. GTEST_SKIP would leave the test and report it as
        // skipped although the two-lane half has already run.
        if (fourLanes && !__builtin_cpu_supports("avx2"))
            continue;
        // Lines shorter than the chunk are overwritten while it runs: a line of 4 is written round
        // eight times in 32 frames. Such taps must read what earlier frames of the same chunk
        // wrote, and a kernel that loads too early would get old samples.
        for (const char* method : {"Linear", "Nearest"})
            for (const int capacity : {4, 8, 16, 32, 64})
                for (const int frames : {kBlockSize, 16, 13})
                {
                    SCOPED_TRACE(std::string(fourLanes ? "four lanes, " : "two lanes, ") + method +
                                 ", line of " + std::to_string(capacity) + ", " + std::to_string(frames) +
                                 " frames a chunk");
                    for (const bool oneBlock : {true, false})
                    {
                        SCOPED_TRACE(oneBlock ? "taps from a two-channel block" : "a block for each tap");
                        // The taps argument must fit the class's inputs, as the block gets one
                        // input more than there are taps: two here, three in the call below.
                        ExpectContiguousFeedsMatchSteps<VXMultitapDelay_2in_2out>(
                            1, oneBlock, method, capacity, frames, fourLanes, seed);
                        ExpectContiguousFeedsMatchSteps<VXMultitapDelay_3in_3out>(
                            2, oneBlock, method, capacity, frames, fourLanes, seed);
                    }
                }
    }
}
