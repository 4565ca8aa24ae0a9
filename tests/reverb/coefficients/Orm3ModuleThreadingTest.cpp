// Two modules, as in two plug-in instances, recalculating on two threads at different rates at the same
// time: each must give exactly what it gives alone.
#include "reverb/coefficients/CoefficientOutputs.h"
#include "reverb/coefficients/Orm3Module.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace
{

using namespace Orm3Module;

// Runs a module through type changes at one rate and returns its final outputs.
CoefficientOutputs Churn(double rate, int rounds)
{
    auto s = std::make_unique<Orm3ModuleState>();
    Start(44100.0, *s);
    for (int r = 0; r < rounds; ++r)
    {
        SetParameter(*s, kRevType, r % kTypeCount);
        SetParameter(*s, kHiColor, (r * 7) % 101 - 50);
        ChangeSampleRate(rate, *s);
    }
    return ConvertImageToOutputs(s->image, rate);
}

TEST(Orm3ModuleThreads, InstancesOnTwoThreadsDoNotShareState)
{
    const int rounds = 200;
    const CoefficientOutputs alone44 = Churn(44100.0, rounds);
    const CoefficientOutputs alone48 = Churn(96000.0, rounds);
    CoefficientOutputs together44{};
    CoefficientOutputs together48{};
    std::thread a([&] { together44 = Churn(44100.0, rounds); });
    std::thread b([&] { together48 = Churn(96000.0, rounds); });
    a.join();
    b.join();
    for (int i = 0; i < kCoefficientOutputCount; ++i)
    {
        EXPECT_EQ(together44[i].value, alone44[i].value) << together44[i].name;
        EXPECT_EQ(together48[i].value, alone48[i].value) << together48[i].name;
    }
}

} // namespace
