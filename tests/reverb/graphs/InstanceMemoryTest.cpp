// The heap one running reverb instance holds: everything allocated with operator new from
// the manager's creation to the end of StartStreaming (graph, mode, sample rate) and not yet
// freed, at each host rate, as the allocation counter keeps it (the sizes malloc gives, so
// allocator rounding counts).

#include "engine/VXAlgorithmManager.h"
#include "reverb/graphs/AlgorithmRegistry.h"
#include "reverb/graphs/ModeTables.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "tests/support/AllocationCounter.h"

namespace
{
struct Rate
{
    double hz;
    const char* graph;
    const char* mode;
};

// Creates a manager running the reverb at the rate; the caller destroys it.
VXAlgorithmManager* StartInstance(const Rate& rate)
{
    VXAlgorithmManager* manager = VXAlgorithmManager::Create();
    manager->SetParameterUpdateStrategy(1);
    manager->SetAlgorithm(rate.graph);
    manager->SetMode(rate.mode);
    manager->SetSampleRate(rate.hz);
    manager->StartStreaming();
    return manager;
}

void StopInstance(VXAlgorithmManager* manager)
{
    manager->StopStreaming();
    VXAlgorithmManager::Destroy(manager);
}
} // namespace

TEST(InstanceMemory, OneRunningReverbHoldsLessThanFourMebibytes)
{
    constexpr long long kLimitBytes = 4ll << 20;
    RegisterH6KAlgorithms();
    RegisterH6KModes();
    for (const Rate& rate : {Rate{44100, "H6KAlgorithm44100", "Mode44100"}, Rate{48000, "H6KAlgorithm44100", "Mode48000"},
                             Rate{88200, "H6KAlgorithm88200", "Mode88200"}, Rate{96000, "H6KAlgorithm88200", "Mode96000"}})
    {
        // A first instance makes whatever the process keeps once (registries, tables).
        StopInstance(StartInstance(rate));
        const long long before = zvb::test::BytesInUse();
        VXAlgorithmManager* manager = StartInstance(rate);
        const long long inUse = zvb::test::BytesInUse() - before;
        std::printf("%.0f Hz: %lld bytes in use after StartStreaming\n", rate.hz, inUse);
        EXPECT_LT(inUse, kLimitBytes) << rate.mode;
        StopInstance(manager);
        EXPECT_EQ(zvb::test::BytesInUse(), before) << rate.mode << ": the instance left memory behind";
    }
}
