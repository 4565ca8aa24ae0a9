/*
 * Holds one thread inside the gate while another closes it, to show that Close waits for the call
 * inside and that later calls are refused until Open.
 */
#include "ZVBLibrary/ZVBProcessGate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace ZVBLibrary;

namespace
{

TEST(ProcessGateThreading, CloseWaitsForTheCallInsideAndTurnsLaterOnesAway)
{
    ZVBProcessGate gate;
    std::atomic<bool> inside{false};
    std::atomic<bool> release{false};
    std::atomic<bool> closed{false};
    std::thread audio(
        [&]
        {
            ZVBGatePass pass(gate);
            EXPECT_TRUE(static_cast<bool>(pass));
            inside = true;
            while (!release.load())
                std::this_thread::yield();
        });
    // Close must meet a call already inside; if it came first, the pass would be refused.
    while (!inside.load())
        std::this_thread::yield();
    std::thread main(
        [&]
        {
            gate.Close();
            closed = true;
        });
    // Gives Close time to return too early.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(closed.load()) << "Close returned while a call was inside";
    release = true;
    audio.join();
    main.join();
    EXPECT_TRUE(closed.load());
    EXPECT_TRUE(gate.IsClosed());
    EXPECT_FALSE(gate.Enter());
    gate.Open();
    EXPECT_TRUE(gate.Enter());
    gate.Leave();
}

} // namespace
