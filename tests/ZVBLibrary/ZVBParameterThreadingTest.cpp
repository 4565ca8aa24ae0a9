// Host automation sets values on one thread while the audio thread and the editor read
// them on others; the value, the changed and pending words and the program's changed
// flag are shared without locks.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ZVBLibrary/ZVBPreset.h"
#include "ZVBPresetTestSupport.h"

using namespace ZVBLibrary;

TEST(ZVBParameterThreading, AutomationWhileOthersRead)
{
    ZVBVstPresetBank bank;
    bank.AddProgram(ZVBTest::MakeTemplate({{1, 7, 290}, {1}}));
    ZVBVstPreset* program = bank.GetProgram(0);
    ZVBParameterBase* p = program->GetParameter(0);
    std::atomic<bool> done{false};
    std::thread automation(
        [&]
        {
            for (int i = 0; i < 20000; ++i)
            {
                p->SetNormalized(static_cast<float>(i % 100) / 99.0f);
                p->SetPending(1);
            }
            done = true;
        });
    float lowest = 1e9f;
    float highest = -1e9f;
    while (!done)
    {
        const float v = p->GetValue();
        lowest = v < lowest ? v : lowest;
        highest = v > highest ? v : highest;
        program->IsChanged();
        p->IsPending();
        p->SetChanged(0);
    }
    automation.join();
    EXPECT_GE(lowest, 7.0f);
    EXPECT_LE(highest, 290.0f);
}
