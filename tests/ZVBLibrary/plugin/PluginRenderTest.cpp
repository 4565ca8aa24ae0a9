// The test plug-in's audio through its .so: every way of cutting the stream into blocks
// gives the same output, the four supported rates process and the others pass the audio
// through, a rate only takes effect at the next resume, and instances do not touch each
// other.
#include "tests/ZVBLibrary/plugin/PluginTestSupport.h"

using namespace zvb::plugintest;
using namespace platform::vst;

namespace
{

// Signals of up to 22050 frames, half a second at the default 44100 Hz, go through freshly loaded
// hosts, and outputs are compared exactly, without a tolerance. Output equal to the input means
// the audio was passed through; any difference means it was processed. An effect carries its state
// from one Render call to the next, so two hosts are only compared when both have been through the
// same calls.
constexpr size_t kFrames = 22050;

class PluginRender : public PluginTest
{
};

} // namespace

TEST_F(PluginRender, EveryBlockPartitionGivesTheSameOutput)
{
    const Stereo input = Noise(kFrames);
    auto reference = LoadPlugin();
    ASSERT_NE(reference, nullptr);
    Start(*reference);
    const Stereo expected = Render(*reference, input, {512});
    ASSERT_TRUE(AllFinite(expected));
    // An effect that merely passed the audio through would satisfy every partition below, so that
    // case is ruled out first.
    ASSERT_NE(expected, input);

    // Sizes are taken in turn: {1, 8192, 5} cuts the signal into 1, 8192, 5, 1, 8192, 5, 1 and a
    // last block of 5653. No size exceeds the 8192 frames that Start announces.
    std::vector<std::vector<int32_t>> partitions = {{1},    {7},    {32},   {333},
                                                    {1024}, {4096}, {8192}, {1, 8192, 5}};
    const uint32_t seed = zvb::test::TestSeed(20261219);
    for (uint32_t k = 0; k < 3; ++k)
        partitions.push_back(RandomPartition(seed + k, 8192));
    for (const auto& sizes : partitions)
    {
        // A new host for each partition, as the tail of an earlier render would change the output.
        auto host = LoadPlugin();
        ASSERT_NE(host, nullptr);
        Start(*host);
        EXPECT_TRUE(Render(*host, input, sizes) == expected) << "first block size " << sizes[0];
    }
}

TEST_F(PluginRender, SupportedRatesProcessAndOthersPassThrough)
{
    const Stereo input = Impulse(kFrames);
    auto host = LoadPlugin();
    ASSERT_NE(host, nullptr);
    Start(*host);
    const struct
    {
        float rateHz;
        bool processes;
    } rates[] = {{44100, true},   {22050, false}, {48000, true},  {88200, true},
                 {192000, false}, {96000, true},  {32000, false}, {44100, true}};
    // One host goes through all rates in this order, so processing must also come back after a
    // pass-through, and 44100 is tried again at the end.
    for (const auto& r : rates)
    {
        host->Suspend();
        host->SetSampleRate(r.rateHz);
        host->Resume();
        const Stereo output = Render(*host, input, {256});
        if (r.processes)
        {
            EXPECT_TRUE(AllFinite(output)) << r.rateHz;
            EXPECT_NE(output, input) << r.rateHz;
            // The impulse sits at frame 0, so the dry signal alone leaves nothing from frame 4096
            // on (about 43 ms at 96000 Hz, 93 ms at 44100 Hz).
            EXPECT_GT(Energy(output, 4096), 1e-6) << r.rateHz << ": no reverb tail";
        }
        else
        {
            EXPECT_TRUE(output == input) << r.rateHz;
        }
    }
}

TEST_F(PluginRender, ARateSetWhileRunningWaitsForTheNextResume)
{
    const Stereo input = Noise(kFrames);
    auto steady = LoadPlugin();
    auto changed = LoadPlugin();
    ASSERT_NE(steady, nullptr);
    ASSERT_NE(changed, nullptr);
    Start(*steady);
    Start(*changed);
    EXPECT_TRUE(Render(*steady, input, {512}) == Render(*changed, input, {512}));
    // An unsupported rate makes the moment of change visible: once it is taken up, the output
    // equals the input. Until then both hosts must go on sounding the same.
    changed->SetSampleRate(22050.0f);
    EXPECT_TRUE(Render(*steady, input, {512}) == Render(*changed, input, {512}));
    changed->Suspend();
    changed->Resume();
    EXPECT_TRUE(Render(*changed, input, {512}) == input);
}

TEST_F(PluginRender, SixteenInstancesEachSoundAsALoneOne)
{
    const Stereo input = Noise(kFrames / 2);
    std::vector<std::unique_ptr<VstHost>> hosts;
    for (int i = 0; i < 16; ++i)
    {
        hosts.push_back(LoadPlugin());
        ASSERT_NE(hosts.back(), nullptr);
        Start(*hosts.back());
        // Programs repeat over the instances: with four of them, instance 5 plays program 1. The
        // lone host below also changes program after Start, to keep the same order of calls.
        hosts.back()->Dispatch(effSetProgram, 0, i % hosts.back()->Effect()->numPrograms);
    }
    // Block by block across all instances, as a host's mixer runs them.
    std::vector<Stereo> outputs(
        hosts.size(), Stereo{std::vector<float>(input.Frames()), std::vector<float>(input.Frames())});
    Stereo scratch = input;
    for (size_t at = 0; at < input.Frames(); at += 512)
    {
        // The signal has 11025 frames, so 21 full blocks are followed by one of 273.
        const int32_t n = static_cast<int32_t>(std::min<size_t>(512, input.Frames() - at));
        for (size_t i = 0; i < hosts.size(); ++i)
        {
            // Each instance gets its own copy, so an effect that writes into its inputs cannot
            // alter what the next one hears.
            Stereo block{std::vector<float>(input.left.begin() + at, input.left.begin() + at + n),
                         std::vector<float>(input.right.begin() + at, input.right.begin() + at + n)};
            float* in[2] = {block.left.data(), block.right.data()};
            float* out[2] = {outputs[i].left.data() + at, outputs[i].right.data() + at};
            hosts[i]->ProcessReplacing(in, out, n);
        }
    }
    // Read before the hosts are destroyed. They go before the first lone one is loaded, so that it
    // really runs alone.
    const int32_t programs = hosts[0]->Effect()->numPrograms;
    hosts.clear();
    for (int32_t program = 0; program < std::min(programs, 16); ++program)
    {
        auto lone = LoadPlugin();
        ASSERT_NE(lone, nullptr);
        Start(*lone);
        lone->Dispatch(effSetProgram, 0, program);
        const Stereo expected = Render(*lone, input, {512});
        // Steps through the instances that share this program: with four programs, program 1 is
        // compared with instances 1, 5, 9 and 13.
        for (size_t i = static_cast<size_t>(program); i < outputs.size(); i += static_cast<size_t>(programs))
            EXPECT_TRUE(outputs[i] == expected) << "instance " << i;
    }
}
