// The reverb's processing cost through the algorithm manager, at the four host rates,
// with 512-frame host blocks of noise and the tables' own settings (no parameter changes).
// Reports time_per_frame (one stereo frame, in seconds with an SI prefix) and heap_bytes, the heap in use by
// one running instance (after StartStreaming). BM_ReverbProcessAutomated is the same with host automation:
// all 17 inputs of the coefficient block changed before every block, from the audio thread.
#include "engine/VXAlgorithmManager.h"
#include "reverb/graphs/AlgorithmRegistry.h"
#include "reverb/graphs/H6KAlgorithm.h"
#include "reverb/graphs/ModeTables.h"
#include "tools/callgrind/AutomatedInputs.h"
#include "tools/reverb-render/RenderTarget.h"
#include "tools/reverb-render/TestSignals.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{

constexpr int kBlockFrames = 512;

std::size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// input: noise, or silence after one second of noise (the tail decaying towards the
// noise floor, where denormal numbers would slow the recursions down).
void RunReverb(benchmark::State& state, bool silence)
{
    const double rate = static_cast<double>(state.range(0));
    const std::size_t heapBefore = HeapInUse();
    auto target = zvb::render::MakeEngineTarget();
    target->Open(rate, kBlockFrames);
    target->Start();
    const std::size_t heapRunning = HeapInUse() - heapBefore;

    // 128 blocks of noise per channel, looped, so the caches see an audio-like working set.
    constexpr int kLoopBlocks = 128;
    const double loopSeconds = kLoopBlocks * kBlockFrames / rate;
    std::vector<float> left = zvb::render::MakeSignal(zvb::render::Signal::Noise, loopSeconds, rate, 1);
    std::vector<float> right = zvb::render::MakeSignal(zvb::render::Signal::Noise, loopSeconds, rate, 2);
    left.resize(kLoopBlocks * kBlockFrames);
    right.resize(kLoopBlocks * kBlockFrames);
    std::vector<float> outL(kBlockFrames), outR(kBlockFrames);
    std::size_t block = 0;
    if (silence)
    {
        for (std::size_t b = 0; b < kLoopBlocks; ++b)
        {
            float* in[2] = {left.data() + b * kBlockFrames, right.data() + b * kBlockFrames};
            float* out[2] = {outL.data(), outR.data()};
            target->Process(in, out, kBlockFrames);
        }
        std::fill(left.begin(), left.end(), 0.0f);
        std::fill(right.begin(), right.end(), 0.0f);
    }
    for (auto _ : state)
    {
        float* in[2] = {left.data() + block * kBlockFrames, right.data() + block * kBlockFrames};
        float* out[2] = {outL.data(), outR.data()};
        target->Process(in, out, kBlockFrames);
        benchmark::DoNotOptimize(outL.data());
        benchmark::DoNotOptimize(outR.data());
        block = (block + 1) % kLoopBlocks;
    }
    target->Stop();
    // Seconds per stereo frame, shown with an SI prefix ("150n" is 150 ns).
    state.counters["time_per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBlockFrames,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["heap_bytes"] = static_cast<double>(heapRunning);
}

void BM_ReverbProcessAutomated(benchmark::State& state)
{
    const double rate = static_cast<double>(state.range(0));
    RegisterH6KAlgorithms();
    RegisterH6KModes();
    VXAlgorithmManager* manager = VXAlgorithmManager::Create();
    manager->SetParameterUpdateStrategy(1);
    manager->SetAlgorithm(rate < 80000.0 ? "H6KAlgorithm44100" : "H6KAlgorithm88200");
    manager->SetMode("Mode" + std::to_string(static_cast<int>(rate)));
    manager->SetSampleRate(rate);
    manager->StartStreaming();
    constexpr int kLoopBlocks = 128;
    std::vector<float> left =
        zvb::render::MakeSignal(zvb::render::Signal::Noise, kLoopBlocks * kBlockFrames / rate, rate, 1);
    std::vector<float> right =
        zvb::render::MakeSignal(zvb::render::Signal::Noise, kLoopBlocks * kBlockFrames / rate, rate, 2);
    left.resize(kLoopBlocks * kBlockFrames);
    right.resize(kLoopBlocks * kBlockFrames);
    std::vector<float> outL(kBlockFrames), outR(kBlockFrames);
    const std::vector<std::string> names = zvb::automation::InputNames();
    const std::string block = "CoeffComput";
    std::size_t b = 0;
    long step = 0;
    for (auto _ : state)
    {
        zvb::automation::QueueStep(*manager, block, names, step++);
        float* in[2] = {left.data() + b * kBlockFrames, right.data() + b * kBlockFrames};
        float* out[2] = {outL.data(), outR.data()};
        manager->Process(in, out, kBlockFrames);
        benchmark::DoNotOptimize(outL.data());
        b = (b + 1) % kLoopBlocks;
    }
    manager->StopStreaming();
    VXAlgorithmManager::Destroy(manager);
    state.counters["time_per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBlockFrames,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ReverbProcess(benchmark::State& state)
{
    RunReverb(state, false);
}
// The baseline x86-64 build of the schedule, also where the processor has AVX2.
void BM_ReverbProcessBaseline(benchmark::State& state)
{
    h6k::AllowAvx2(false);
    RunReverb(state, false);
    h6k::AllowAvx2(true);
}
void BM_ReverbProcessSilence(benchmark::State& state)
{
    RunReverb(state, true);
}

BENCHMARK(BM_ReverbProcess)->Arg(44100)->Arg(48000)->Arg(88200)->Arg(96000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReverbProcessBaseline)
    ->Arg(44100)
    ->Arg(48000)
    ->Arg(88200)
    ->Arg(96000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReverbProcessSilence)->Arg(44100)->Arg(96000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReverbProcessAutomated)
    ->Arg(44100)
    ->Arg(48000)
    ->Arg(88200)
    ->Arg(96000)
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
