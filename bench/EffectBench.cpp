// The reverb's processing cost through the effect's record, as a host pays it: the test
// product's effect (processing base with its meters, the bridge, the graph) at 44.1 and
// 96 kHz with 512-frame host blocks of noise, beside the same through the bypass (the graph
// runs on into scratch outputs). Reports time_per_frame (one stereo frame).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "ZVBTestProduct.h"

namespace
{

constexpr int kBlockFrames = 512;

void RunEffect(benchmark::State& state, bool bypassed)
{
    using namespace platform::vst;
    ZVBTestProduct::RegisterGraphs();
    AEffect* effect = ZVBTestProduct::LoadEffect();
    if (effect == nullptr)
    {
        state.SkipWithError("the effect did not load");
        return;
    }
    effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, static_cast<float>(state.range(0)));
    effect->dispatcher(effect, effSetBlockSize, 0, kBlockFrames, nullptr, 0.0f);
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    effect->dispatcher(effect, effSetBypass, 0, bypassed ? 1 : 0, nullptr, 0.0f);

    std::mt19937 random(1);
    std::uniform_real_distribution<float> sample(-0.5f, 0.5f);
    std::vector<float> left(kBlockFrames), right(kBlockFrames), outL(kBlockFrames), outR(kBlockFrames);
    for (int i = 0; i < kBlockFrames; ++i)
    {
        left[i] = sample(random);
        right[i] = sample(random);
    }
    float* in[2] = {left.data(), right.data()};
    float* out[2] = {outL.data(), outR.data()};
    for (auto _ : state)
    {
        effect->processReplacing(effect, in, out, kBlockFrames);
        benchmark::DoNotOptimize(outL.data());
        benchmark::DoNotOptimize(outR.data());
    }
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    state.counters["time_per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBlockFrames,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_EffectProcess(benchmark::State& state)
{
    RunEffect(state, false);
}
void BM_EffectProcessBypassed(benchmark::State& state)
{
    RunEffect(state, true);
}

BENCHMARK(BM_EffectProcess)->Arg(44100)->Arg(96000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EffectProcessBypassed)->Arg(44100)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
