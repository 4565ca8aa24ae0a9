/*
 * Replaces the global allocation operators and, in builds without a sanitizer, malloc, calloc,
 * realloc and the mutex lock calls with versions that count and then forward. The operators meet
 * in TryAllocate and Release, which also keep the running total of bytes in use. Call counts move
 * only while a CountingSection has g_counting set, whereas the byte total is kept at all times.
 * This state is process-wide except t_failFrom, so a forced failure stays on the thread that asked
 * for it.
 */
#include "tests/support/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include <dlfcn.h>
#include <malloc.h>
#include <pthread.h>

namespace
{
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
std::atomic<long> g_locks{0};
std::atomic<long long> g_bytesInUse{0};
thread_local std::size_t t_failFrom = 0; // 0: nothing fails

void Count(std::atomic<long>& counter)
{
    if (g_counting.load(std::memory_order_relaxed))
        counter.fetch_add(1, std::memory_order_relaxed);
}

void* Held(void* p)
{
    // The usable size can be asked for again at release, so no size has to be stored beside the
    // block.
    if (p)
        g_bytesInUse.fetch_add(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
    return p;
}

// Null when the allocation fails or is made to fail.
void* TryAllocate(std::size_t size, std::size_t alignment)
{
    // Counted before the failure check, so a request made to fail counts too. The replaced malloc
    // counts a plain new a second time; the aligned_alloc path below is not counted again.
    Count(g_allocations);
    if (t_failFrom != 0 && size >= t_failFrom)
        return nullptr;
    // malloc(0) may return null, which Allocate would take for a failure.
    if (size == 0)
        size = 1;
    if (alignment <= alignof(std::max_align_t))
        return Held(std::malloc(size));
    // aligned_alloc gets a multiple of the alignment: 100 bytes at 64 become (100 + 63) / 64 * 64
    // = 128.
    return Held(std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment));
}

void* Allocate(std::size_t size, std::size_t alignment = 0)
{
    if (void* p = TryAllocate(size, alignment))
        return p;
    throw std::bad_alloc();
}

void Release(void* p) noexcept
{
    if (!p)
        return;
    // The size must be read before free, while the block is still valid.
    g_bytesInUse.fetch_sub(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
    std::free(p);
}
} // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t a) { return Allocate(size, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return Allocate(size, static_cast<std::size_t>(a)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return TryAllocate(size, 0); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return TryAllocate(size, 0); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return TryAllocate(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return TryAllocate(size, static_cast<std::size_t>(a));
}
// The replaced operator new takes its memory from malloc, so free is the matching release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { Release(p); }
#pragma GCC diagnostic pop

// malloc and the mutex entry points are interposed only where no sanitizer owns them.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define ZVB_COUNTS_MALLOC_AND_LOCKS 1
extern "C" {
// The C library's own entry points; calling malloc by name from its replacement would recurse
// without end.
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

namespace
{
using MutexCall = int (*)(pthread_mutex_t*);
MutexCall g_realLock = nullptr;
MutexCall g_realTryLock = nullptr;
// Resolved before main, while the process has one thread.
__attribute__((constructor)) void ResolveMutexCalls()
{
    // RTLD_NEXT finds the next definition in search order after this one, so the forwarded call
    // does not come back here.
    g_realLock = reinterpret_cast<MutexCall>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
    g_realTryLock = reinterpret_cast<MutexCall>(dlsym(RTLD_NEXT, "pthread_mutex_trylock"));
}
} // namespace

extern "C" {
int pthread_mutex_lock(pthread_mutex_t* m)
{
    Count(g_locks);
    // The pointer is null until ResolveMutexCalls has run; a call that early returns 0 without
    // locking.
    return g_realLock ? g_realLock(m) : 0;
}
int pthread_mutex_trylock(pthread_mutex_t* m)
{
    Count(g_locks);
    return g_realTryLock ? g_realTryLock(m) : 0;
}
}
#else
#define ZVB_COUNTS_MALLOC_AND_LOCKS 0
#endif

namespace zvb::test
{

CountingSection::CountingSection()
{
    // Zeroed before counting starts, so the section's own calls are not wiped. A second section
    // opened inside would reset these shared totals, and its end would stop the counting for both.
    g_allocations.store(0);
    g_locks.store(0);
    g_counting.store(true);
}

CountingSection::~CountingSection() { g_counting.store(false); }

long CountingSection::Allocations() const { return g_allocations.load(); }
long CountingSection::Locks() const { return g_locks.load(); }

long CountAllocationsIn(const std::function<void()>& f)
{
    // The caller has already built f, so its own storage is not counted. If f throws, the
    // destructor still stops the counting.
    CountingSection section;
    f();
    return section.Allocations();
}

void FailLargeAllocationsIn(std::size_t minBytes, const std::function<void()>& f)
{
    // Clears the limit even when f lets std::bad_alloc escape. With minBytes 1000, a request for
    // 1000 bytes fails and one for 999 goes through to malloc.
    struct Restore
    {
        ~Restore() { t_failFrom = 0; }
    } restore;
    t_failFrom = minBytes;
    f();
}

long long BytesInUse() { return g_bytesInUse.load(); }

bool CountsMallocAndLocks() { return ZVB_COUNTS_MALLOC_AND_LOCKS != 0; }

} // namespace zvb::test
