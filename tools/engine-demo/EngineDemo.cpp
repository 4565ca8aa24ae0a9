// engine-demo: builds the engine tests' small graph (a host stream block feeding a gliding
// gain block) through the algorithm manager's factory seam, applies a mode, streams one
// second of a 440 Hz tone at 44.1 kHz in host buffers of 441 samples, raises the gain from
// another thread through the command ring while streaming, and prints a short summary.
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include "engine/VXAlgorithmManager.h"
#include "engine/VXSocket.h"
#include "tests/engine/EngineTestGraph.h"

namespace
{
constexpr double kSampleRate = 44100.0;
constexpr int kBufferFrames = 441;
constexpr int kBuffers = 100;

int Run()
{
    // The mode: the gain starts at 0.25 and glides "Linear" over 50 ms.
    const std::vector<unsigned char> glide = enginetest::StreamBytes()
                                                 .Num(VXData::STRING)
                                                 .Num(1)
                                                 .Num(3)
                                                 .Str("Linear")
                                                 .Str("0.05")
                                                 .Str("1e-006")
                                                 .bytes;
    const std::vector<unsigned char> quarter = enginetest::RealBlob(0.25);
    const ModeRecord records[] = {
        {"Gain", "GLD_Level", static_cast<uint32_t>(glide.size()), glide.data()},
        {"Gain", "Gain", static_cast<uint32_t>(quarter.size()), quarter.data()},
    };
    const ModeDescriptor mode = {2, records};
    const ModeTableEntry modes[] = {{"Demo44100", &mode}};

    VXAlgorithmManager* manager =
        VXAlgorithmManager::CreateWith(std::make_unique<enginetest::TestFactory>(), modes, 1);
    manager->SetParameterUpdateStrategy(VXAlgorithmManager::kQueueWhileStreaming);
    manager->SetAlgorithm("TestGraph");
    manager->SetMode("Demo44100");
    manager->SetSampleRate(kSampleRate);
    manager->StartStreaming();
    auto& graph = *static_cast<enginetest::TestGraph*>(manager->GetAlgorithm());

    std::printf("engine-demo: graph TestGraph, %d in / %d out, %zu blocks, %.0f Hz\n",
                manager->GetNumInputChannels(), manager->GetNumOutputChannels(),
                graph.m_ExecutionSequence.size(), kSampleRate);

    std::vector<float> inL(kBufferFrames), inR(kBufferFrames), outL(kBufferFrames), outR(kBufferFrames);
    float* in[2] = {inL.data(), inR.data()};
    float* out[2] = {outL.data(), outR.data()};
    long sample = 0;
    std::thread automation;
    for (int buffer = 0; buffer < kBuffers; ++buffer)
    {
        for (int n = 0; n < kBufferFrames; ++n, ++sample)
            inL[n] = inR[n] = static_cast<float>(std::sin(2.0 * M_PI * 440.0 * sample / kSampleRate));
        if (buffer == 40) // host automation on another thread, applied through the ring
            automation = std::thread([manager] { manager->SetParameter("Gain", "Gain", new VXData(1.0)); });
        manager->Process(in, out, kBufferFrames);
        if (buffer % 10 == 9)
        {
            float peak = 0.0f;
            for (float x : outL)
                peak = std::fmax(peak, std::fabs(x));
            std::printf("  %4.2f s  peak %.3f  gain %.3f\n", static_cast<double>(sample) / kSampleRate, peak,
                        graph.gain->level.GetValue());
        }
        if (automation.joinable() && buffer > 40)
            automation.join();
    }
    manager->StopStreaming();
    std::printf("engine-demo: %ld samples, %zu ring drains, final gain %.3f\n", sample,
                graph.drainSamples.size(), graph.gain->level.GetValue());
    VXAlgorithmManager::Destroy(manager);
    return 0;
}
} // namespace

int main()
{
    try
    {
        return Run();
    }
    catch (const char* text)
    {
        std::fprintf(stderr, "engine-demo: %s\n", text);
    }
    catch (const VXException& e)
    {
        std::fprintf(stderr, "engine-demo: %s: %s\n", e.GetOrigin(), e.what());
    }
    return 1;
}
