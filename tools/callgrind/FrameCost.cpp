// frame-cost: runs the reverb through the algorithm manager over noise, in 256-frame host
// blocks, so that callgrind can count the instructions of VXAlgorithmManager::Process alone.
//   frame-cost RATE SECONDS baseline|avx2 [automate]
// "baseline" makes the graph run the baseline x86-64 build of its schedule; "avx2" the AVX2
// build where the processor has it. "automate" runs 512-frame blocks with all 17 inputs of the
// coefficient block changed before each, as the automated benchmark does: the changes are applied
// inside Process. Prints the frames processed and the build that ran.
#include "engine/VXAlgorithmManager.h"
#include "reverb/graphs/AlgorithmRegistry.h"
#include "reverb/graphs/H6KAlgorithm.h"
#include "reverb/graphs/ModeTables.h"
#include "tools/callgrind/AutomatedInputs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const bool automate = argc == 5 && std::strcmp(argv[4], "automate") == 0;
    if ((argc != 4 && !automate) ||
        (std::strcmp(argv[3], "baseline") != 0 && std::strcmp(argv[3], "avx2") != 0))
    {
        std::fprintf(stderr, "usage: frame-cost RATE SECONDS baseline|avx2 [automate]\n");
        return 2;
    }
    const double rate = std::atof(argv[1]);
    const long frames = static_cast<long>(rate * std::atof(argv[2]));
    h6k::AllowAvx2(std::strcmp(argv[3], "avx2") == 0);
    try
    {
        RegisterH6KAlgorithms();
        RegisterH6KModes();
        VXAlgorithmManager* manager = VXAlgorithmManager::Create();
        manager->SetParameterUpdateStrategy(1);
        manager->SetAlgorithm(rate < 80000.0 ? "H6KAlgorithm44100" : "H6KAlgorithm88200");
        manager->SetMode("Mode" + std::to_string(static_cast<int>(rate)));
        manager->SetSampleRate(rate);
        manager->StartStreaming();
        const int blockFrames = automate ? 512 : 256;
        const std::vector<std::string> names = zvb::automation::InputNames();
        const std::string block = "CoeffComput";
        long step = 0;
        std::mt19937 random(20261219u);
        std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
        std::vector<float> left(blockFrames), right(blockFrames), outL(blockFrames), outR(blockFrames);
        for (long done = 0; done < frames; done += blockFrames)
        {
            if (automate)
                zvb::automation::QueueStep(*manager, block, names, step++);
            const int n = frames - done < blockFrames ? static_cast<int>(frames - done) : blockFrames;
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
        std::fprintf(stderr, "frame-cost: %s\n", text);
        return 1;
    }
    std::printf("%ld frames, %s build\n", frames, h6k::UsesAvx2() ? "AVX2" : "baseline");
    return 0;
}
