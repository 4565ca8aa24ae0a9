// The heap one running reverb instance holds: everything allocated with operator new from
// the manager's creation to the end of StartStreaming (graph, mode, sample rate) and not yet
// freed, at each host rate. The program replaces the global operator new and delete to
// keep the total (the sizes malloc gives, so allocator rounding counts).

#include "engine/VXAlgorithmManager.h"
#include "reverb/graphs/AlgorithmRegistry.h"
#include "reverb/graphs/ModeTables.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include <malloc.h>

namespace
{
std::atomic<long long> g_bytesInUse{0};

void* Counted(void* p)
{
    if (!p)
        throw std::bad_alloc();
    g_bytesInUse.fetch_add(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
    return p;
}

void Release(void* p) noexcept
{
    if (!p)
        return;
    g_bytesInUse.fetch_sub(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
    std::free(p);
}

void* Aligned(std::size_t size, std::align_val_t alignment)
{
    const auto align = static_cast<std::size_t>(alignment);
    return Counted(std::aligned_alloc(align, (size + align - 1) / align * align));
}

template <class F> void* NoThrow(F f) noexcept
{
    try
    {
        return f();
    }
    catch (...)
    {
        return nullptr;
    }
}
} // namespace

void* operator new(std::size_t size) { return Counted(std::malloc(size ? size : 1)); }
void* operator new[](std::size_t size) { return Counted(std::malloc(size ? size : 1)); }
void* operator new(std::size_t size, std::align_val_t a) { return Aligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return Aligned(size, a); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return NoThrow([&] { return operator new(size); });
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return NoThrow([&] { return operator new[](size); });
}
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Release(p); }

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
        const long long before = g_bytesInUse.load();
        VXAlgorithmManager* manager = StartInstance(rate);
        const long long inUse = g_bytesInUse.load() - before;
        std::printf("%.0f Hz: %lld bytes in use after StartStreaming\n", rate.hz, inUse);
        EXPECT_LT(inUse, kLimitBytes) << rate.mode;
        StopInstance(manager);
        EXPECT_EQ(g_bytesInUse.load(), before) << rate.mode << ": the instance left memory behind";
    }
}
