// automation-cost: as frame-cost, with host automation: before every 512-frame host block
// all 17 inputs of the coefficient block get a new value (the type stepping through all 14),
// queued through the manager and applied on the audio thread, so that callgrind counts what
// a parameter change costs inside VXAlgorithmManager::Process.
//   automation-cost RATE SECONDS baseline|avx2
#include "engine/VXAlgorithmManager.h"
#include "reverb/graphs/AlgorithmRegistry.h"
#include "reverb/graphs/H6KAlgorithm.h"
#include "reverb/graphs/ModeTables.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace
{
// An input and the two ends of its sweep; equal ends hold it at that value.
struct Input
{
    const char* name;
    double min;
    double max;
};
// byPass and killWet stay 0, so the reverb keeps running.
constexpr Input kInputs[] = {
    {"inLevel", -240, 0},    {"byPass", 0, 0},     {"killWet", 0, 0},     {"killDry", 0, 1},
    {"outLevel", -240, 120}, {"decay", 1, 290},    {"preDelay", 0, 100},  {"diffuse", -50, 50},
    {"loColor", -50, 50},    {"hiColor", -50, 50}, {"hiFactor", -25, 25}, {"modRate", -25, 25},
    {"modDepth", -25, 25},   {"early", -49, 0},    {"reverb", -49, 0},    {"dry", -49, 0},
    {"revType", 0, 13},
};
} // namespace

// Sets up one manager, then alternates between queueing a value for each input and processing a
// block of noise, so the cost of applying the changes falls inside Process. Returns 2 for a bad
// command line and 1 when the engine throws a text.
int main(int argc, char** argv)
{
    if (argc != 4 || (std::strcmp(argv[3], "baseline") != 0 && std::strcmp(argv[3], "avx2") != 0))
    {
        std::fprintf(stderr, "usage: automation-cost RATE SECONDS baseline|avx2\n");
        return 2;
    }
    const double rate = std::atof(argv[1]);
    // The product is cut to whole frames: 48000 for 0.5 seconds gives 24000.
    const long frames = static_cast<long>(rate * std::atof(argv[2]));
    h6k::AllowAvx2(std::strcmp(argv[3], "avx2") == 0);
    try
    {
        RegisterH6KAlgorithms();
        RegisterH6KModes();
        VXAlgorithmManager* manager = VXAlgorithmManager::Create();
        manager->SetParameterUpdateStrategy(1);
        // 44100 and 48000 fall below the limit and take the first algorithm; 88200 and 96000 take
        // the second. The mode name below carries the rate as a whole number, such as Mode44100.
        manager->SetAlgorithm(rate < 80000.0 ? "H6KAlgorithm44100" : "H6KAlgorithm88200");
        manager->SetMode("Mode" + std::to_string(static_cast<int>(rate)));
        manager->SetSampleRate(rate);
        manager->StartStreaming();
        constexpr int kBlock = 512;
        // The fixed seed gives repeated runs the same noise, so their instruction counts can be
        // compared.
        std::mt19937 random(20261219u);
        std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
        std::vector<float> left(kBlock), right(kBlock), outL(kBlock), outR(kBlock);
        // Built once outside the loop, so making these strings adds nothing to the count per
        // block.
        std::vector<std::string> names;
        for (const Input& input : kInputs)
            names.emplace_back(input.name);
        const std::string block = "CoeffComput";
        long step = 0;
        for (long done = 0; done < frames; done += kBlock, ++step)
        {
            for (std::size_t k = 0; k < std::size(kInputs); ++k)
            {
                const Input& input = kInputs[k];
                // Runs from 0 to 1 in 15 steps and then wraps. The offset of 3 per input staggers
                // the sweeps: decay, at k = 5, starts at 15 % 15 = 0 and so at 1, and a step later
                // is 1 + 289 / 14, about 21.6.
                const double t = static_cast<double>((step + 3 * static_cast<long>(k)) % 15) / 14.0;
                const double value = input.min + t * (input.max - input.min);
                // The last entry, revType, must be a whole number. At step 0 it has (3 * 16) % 15
                // = 3, so 13 * 3 / 14 is about 2.79 and becomes 2. Over 15 steps it reaches all of
                // 0 to 13, with 0 coming twice.
                manager->SetParameterReal(block, names[k],
                                          k + 1 == std::size(kInputs) ? std::floor(value) : value);
            }
            // The final block carries what is left: 1000 frames run as 512 and 488.
            const int n = frames - done < kBlock ? static_cast<int>(frames - done) : kBlock;
            for (int i = 0; i < n; ++i)
            {
                left[static_cast<std::size_t>(i)] = noise(random);
                right[static_cast<std::size_t>(i)] = noise(random);
            }
            float* in[2] = {left.data(), right.data()};
            float* out[2] = {outL.data(), outR.data()};
            manager->Process(in, out, n);
        }
        manager->StopStreaming();
        VXAlgorithmManager::Destroy(manager);
    }
    catch (const char* text)
    {
        std::fprintf(stderr, "automation-cost: %s\n", text);
        return 1;
    }
    // Prints what the engine reports in use, not what the argument asked for, so a run that did
    // not get AVX2 can be told apart.
    std::printf("%ld frames, %s build\n", frames, h6k::UsesAvx2() ? "AVX2" : "baseline");
    return 0;
}
