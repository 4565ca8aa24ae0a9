// Two threads on one instance of the test plug-in, as a host runs it: the audio thread
// renders blocks without pause while the main thread sets parameters, changes programs,
// saves and restores chunks, bypasses and idles the editor. The output stays finite and,
// under ThreadSanitizer, nothing races.
#include <atomic>
#include <thread>

#include "tests/ZVBLibrary/plugin/PluginTestSupport.h"

using namespace zvb::plugintest;
using namespace platform::vst;

// An audio thread renders one 512-frame noise block over and over while the main thread makes 400
// rounds of host requests on the same instance. Besides the host they share two atomics: stop ends
// the audio loop, and finite records a bad block. The results are judged only after the audio
// thread has been joined.
TEST(PluginThreading, AudioBlocksRunAgainstTheMainThreadsRequests)
{
    zvb::test::XdgSandbox sandbox;
    auto host = LoadPlugin();
    ASSERT_NE(host, nullptr);
    Start(*host, 44100.0f, 512);
    const int32_t params = host->Effect()->numParams;
    const int32_t programs = host->Effect()->numPrograms;
    const uint32_t seed = zvb::test::TestSeed(20261219);

    std::atomic<bool> stop{false};
    std::atomic<bool> finite{true};
    std::thread audio(
        [&]
        {
            Stereo block = Noise(512, seed);
            Stereo out = block;
            while (!stop.load())
            {
                // Copied afresh for every block, since the effect may write into its inputs.
                Stereo in = block;
                float* inputs[2] = {in.left.data(), in.right.data()};
                float* outputs[2] = {out.left.data(), out.right.data()};
                host->ProcessReplacing(inputs, outputs, 512);
                // The flag is only ever cleared, so a single bad block is remembered to the end.
                if (!AllFinite(out))
                    finite.store(false);
            }
        });

    std::mt19937 random(seed);
    std::vector<unsigned char> chunk = host->GetChunk(false);
    for (int i = 0; i < 400; ++i)
    {
        // The maximum avoids a division by zero when the effect has no parameters.
        const int32_t index = static_cast<int32_t>(random() % static_cast<uint32_t>(std::max(params, 1)));
        host->SetParameter(index, static_cast<float>(random() % 1000) / 999.0f);
        host->GetParameter(index);
        host->GetText(effGetParamDisplay, index, kVstMaxParamStrLen);
        switch (i % 8)
        {
        case 0:
            host->Dispatch(effSetProgram, 0,
                           static_cast<intptr_t>(random() % static_cast<uint32_t>(programs)));
            break;
        case 1:
            // The flag alternates, true in rounds 1 and 17, false in 9 and 25. The restore one
            // round later uses the matching flag, so a chunk goes back as the kind it was saved
            // as.
            chunk = host->GetChunk(i % 16 == 1);
            break;
        case 2:
            host->SetChunk(chunk, i % 16 == 2);
            break;
        case 3:
            // Alternates between 0 (round 3) and 1 (round 11).
            host->Dispatch(effSetBypass, 0, (i / 8) % 2);
            break;
        case 4:
            host->Dispatch(effEditIdle);
            break;
        case 5:
            host->Dispatch(effBeginSetProgram);
            host->SetParameter(index, 0.5f);
            host->Dispatch(effEndSetProgram);
            break;
        default:
            break;
        }
    }
    // Must come before the join, as the audio loop has no other way to end.
    stop.store(true);
    audio.join();
    EXPECT_TRUE(finite.load());
    EXPECT_TRUE(host->TextFaults().empty());
}
