// The audio thread drains the command ring every 128 samples after a stream start while
// another thread keeps pushing changes.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "EngineTestGraph.h"

using enginetest::TestFactory;
using enginetest::TestGraph;

TEST(CommandQueueThreadingTest, DrainsEvery128SamplesWhileAProducerPushes)
{
    VXAlgorithmManager* manager = VXAlgorithmManager::CreateWith(std::make_unique<TestFactory>(), nullptr, 0);
    manager->SetParameterUpdateStrategy(1);
    manager->SetAlgorithm("TestGraph");
    manager->SetSampleRate(48000.0);
    manager->StartStreaming();
    auto& graph = *static_cast<TestGraph*>(manager->GetAlgorithm());
    // Room for more than the 3000 changes pushed below, so appending a note during processing
    // never has to reallocate.
    graph.gain->notes.reserve(4096);

    constexpr int kChanges = 3000;
    std::atomic<bool> done{false};
    std::thread producer(
        [&]
        {
            for (int i = 1; i <= kChanges; ++i)
            {
                manager->SetParameter("Gain", "Note", new VXData(static_cast<double>(i)));
                if (i % 64 == 0)
                    std::this_thread::yield();
            }
            // Set after the last push. The loop reads it before asking whether the ring is empty,
            // so once both hold, no command can still arrive; testing in the other order could
            // miss a late push.
            done.store(true);
        });

    // 128 is no multiple of 7: sample 128 is the third of the 19th call (samples 126 to 132), so
    // that drain has to happen inside a block.
    std::vector<float> l(7, 0.25f), r(7, 0.25f), ol(7), orr(7);
    float* in[2] = {l.data(), r.data()};
    float* out[2] = {ol.data(), orr.data()};
    // Blocks of 7 samples: drains fall wherever sample 128k lands in a call.
    while (!done.load() || !manager->GetCommandRing().IsEmpty())
        manager->Process(in, out, 7);
    producer.join();

    ASSERT_FALSE(graph.drainSamples.empty());
    for (size_t k = 0; k < graph.drainSamples.size(); ++k)
        ASSERT_EQ(graph.drainSamples[k], static_cast<long>(128 * k));
    // Exact count and order: no change may be lost, doubled or overtaken on its way through the
    // ring.
    ASSERT_EQ(graph.gain->notes.size(), static_cast<size_t>(kChanges));
    for (int i = 0; i < kChanges; ++i)
        ASSERT_EQ(graph.gain->notes[static_cast<size_t>(i)], static_cast<double>(i + 1));
    VXAlgorithmManager::Destroy(manager);
}
