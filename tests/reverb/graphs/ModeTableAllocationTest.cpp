// Steady-state processing through the manager allocates nothing and takes no lock:
// operator new, malloc and the mutex calls are counted while a counting section is open.

#include "ModeTableReverbHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include <dlfcn.h>
#include <malloc.h>
#include <pthread.h>

namespace {

std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
std::atomic<long> g_locks{0};

void Count(std::atomic<long>& counter)
{
    if (g_counting.load(std::memory_order_relaxed))
        counter.fetch_add(1, std::memory_order_relaxed);
}

struct CountingSection {
    CountingSection()
    {
        g_allocations = 0;
        g_locks = 0;
        g_counting = true;
    }
    ~CountingSection() { g_counting = false; }
};

} // namespace

void* operator new(std::size_t size)
{
    Count(g_allocations);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    Count(g_allocations);
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void* operator new(std::size_t size, std::align_val_t align)
{
    Count(g_allocations);
    if (void* p = std::aligned_alloc(static_cast<std::size_t>(align), (size + static_cast<std::size_t>(align) - 1) &
                                                                          ~(static_cast<std::size_t>(align) - 1)))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) { return operator new(size, align); }
// The replaced operator new takes its memory from malloc, so free is the matching release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

// malloc and the mutex entry points are interposed only where no sanitizer owns them.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* malloc(std::size_t size)
{
    Count(g_allocations);
    return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size)
{
    Count(g_allocations);
    return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t size)
{
    Count(g_allocations);
    return __libc_realloc(p, size);
}
}

namespace {
using MutexCall = int (*)(pthread_mutex_t*);
MutexCall g_realLock = nullptr;
MutexCall g_realTryLock = nullptr;
// Resolved before main, while the process has one thread.
__attribute__((constructor)) void ResolveMutexCalls()
{
    g_realLock = reinterpret_cast<MutexCall>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
    g_realTryLock = reinterpret_cast<MutexCall>(dlsym(RTLD_NEXT, "pthread_mutex_trylock"));
}
} // namespace

extern "C" {
int pthread_mutex_lock(pthread_mutex_t* m)
{
    Count(g_locks);
    return g_realLock ? g_realLock(m) : 0;
}
int pthread_mutex_trylock(pthread_mutex_t* m)
{
    Count(g_locks);
    return g_realTryLock ? g_realTryLock(m) : 0;
}
}
#endif

namespace {

using namespace zvb::modes::testing;

class SteadyState : public ::testing::TestWithParam<double> {};

TEST_P(SteadyState, ProcessAllocatesNothingAndTakesNoLock)
{
    const double rate = GetParam();
    Reverb reverb(rate);
    constexpr int kBlock = 512;
    std::vector<float> inL = Noise(kBlock, 1), inR = Noise(kBlock, 2), outL(kBlock), outR(kBlock);
    // Warm-up: the first drains of the command ring and the first glides.
    for (int i = 0; i < 200; ++i)
        reverb.Process(inL.data(), inR.data(), outL.data(), outR.data(), kBlock);
    long allocations = 0;
    long locks = 0;
    {
        CountingSection section;
        for (int i = 0; i < 400; ++i)
            reverb.Process(inL.data(), inR.data(), outL.data(), outR.data(), i % 2 ? kBlock : 37);
        allocations = g_allocations;
        locks = g_locks;
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(locks, 0);

    // The counters do count: one allocation inside a section is seen.
    {
        CountingSection section;
        static int* volatile p;
        p = new int(3);
        delete p;
        EXPECT_GE(g_allocations.load(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(FourRates, SteadyState, ::testing::Values(44100.0, 48000.0, 88200.0, 96000.0),
                         [](const auto& info) { return std::to_string(static_cast<int>(info.param)); });

} // namespace
