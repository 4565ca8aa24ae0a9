// The plug-in's cost per stereo frame through processReplacing, loaded from its .so by the
// test host as a host would, beside the reverb engine alone (the same graph through the
// algorithm manager). 512-frame host blocks of noise at 44.1 and 96 kHz, the default
// program, no parameter changes. Reports time_per_frame (seconds per stereo frame with an SI
// prefix). The preferences file goes to a temporary folder.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "tools/reverb-render/RenderTarget.h"
#include "tools/reverb-render/TestSignals.h"
#include "tools/vst-host/VstHost.h"

namespace
{

constexpr int kBlockFrames = 512;
constexpr int kLoopBlocks = 128;

struct Noise
{
    explicit Noise(double rate)
        : left(zvb::render::MakeSignal(zvb::render::Signal::Noise, kLoopBlocks * kBlockFrames / rate, rate,
                                       1)),
          right(
              zvb::render::MakeSignal(zvb::render::Signal::Noise, kLoopBlocks * kBlockFrames / rate, rate, 2))
    {
        left.resize(kLoopBlocks * kBlockFrames);
        right.resize(kLoopBlocks * kBlockFrames);
    }
    std::vector<float> left, right;
};

template <class Process> void Run(benchmark::State& state, double rate, Process process)
{
    Noise noise(rate);
    std::vector<float> outL(kBlockFrames), outR(kBlockFrames);
    size_t block = 0;
    for (auto _ : state)
    {
        float* in[2] = {noise.left.data() + block * kBlockFrames, noise.right.data() + block * kBlockFrames};
        float* out[2] = {outL.data(), outR.data()};
        process(in, out);
        benchmark::DoNotOptimize(outL.data());
        block = (block + 1) % kLoopBlocks;
    }
    state.counters["time_per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBlockFrames,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PluginProcessReplacing(benchmark::State& state)
{
    const double rate = static_cast<double>(state.range(0));
    const std::string prefs =
        std::filesystem::temp_directory_path() / ("zvb-bench-" + std::to_string(::getpid()));
    ::setenv("XDG_CONFIG_HOME", prefs.c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", (prefs + "/machine").c_str(), 1);
    std::string error;
    auto host = zvb::vsthost::VstHost::Load(TEST_PLUGIN_PATH, zvb::vsthost::HostIdentity{}, error);
    if (host == nullptr)
    {
        state.SkipWithError(error.c_str());
        return;
    }
    host->Open();
    host->SetSampleRate(static_cast<float>(rate));
    host->SetBlockSize(kBlockFrames);
    host->Resume();
    Run(state, rate, [&](float** in, float** out) { host->ProcessReplacing(in, out, kBlockFrames); });
    host->Suspend();
    host.reset();
    std::filesystem::remove_all(prefs);
}

void BM_EngineAlone(benchmark::State& state)
{
    const double rate = static_cast<double>(state.range(0));
    auto target = zvb::render::MakeEngineTarget();
    target->Open(rate, kBlockFrames);
    target->Start();
    Run(state, rate, [&](float** in, float** out) { target->Process(in, out, kBlockFrames); });
    target->Stop();
}

BENCHMARK(BM_PluginProcessReplacing)->Arg(44100)->Arg(96000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineAlone)->Arg(44100)->Arg(96000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
