// Counts heap allocations (operator new, malloc, calloc, realloc) and mutex acquisitions made
// by the thread that holds an open counting section.
#include "AllocationLockCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include <dlfcn.h>
#include <malloc.h>
#include <pthread.h>

namespace
{

// The flag is per thread while the counters are shared, so other threads running during a section
// add nothing.
thread_local bool t_counting = false;
std::atomic<long> g_allocations{0};
std::atomic<long> g_locks{0};

// Runs inside malloc and the mutex calls, so it must neither allocate nor lock, or it would call
// itself without end. Relaxed order is enough because only the totals are read.
void Count(std::atomic<long>& counter)
{
    if (t_counting)
        counter.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

void* operator new(std::size_t size)
{
    // Where malloc is interposed below, one new adds 2: one here and one in malloc. Under a
    // sanitizer this is the only count.
    Count(g_allocations);
    // malloc(0) may return null, which would look like a failure, so a size of 0 asks for 1 byte.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    Count(g_allocations);
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}
void* operator new(std::size_t size, std::align_val_t align)
{
    Count(g_allocations);
    // aligned_alloc wants a multiple of the alignment, so the size is rounded up: 20 bytes at
    // alignment 16 give (20 + 15) & ~15 = 32.
    if (void* p =
            std::aligned_alloc(static_cast<std::size_t>(align), (size + static_cast<std::size_t>(align) - 1) &
                                                                    ~(static_cast<std::size_t>(align) - 1)))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align)
{
    return operator new(size, align);
}
// The replaced operator new takes its memory from malloc, so free is the matching release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
#pragma GCC diagnostic pop

// malloc and the mutex entry points are interposed only where no sanitizer owns them.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
extern "C"
{
    // The C library's own entry points. Calling malloc by its plain name from the replacement
    // would recurse.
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
    // RTLD_NEXT skips the replacements below and finds the library's functions.
    g_realLock = reinterpret_cast<MutexCall>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
    g_realTryLock = reinterpret_cast<MutexCall>(dlsym(RTLD_NEXT, "pthread_mutex_trylock"));
}
} // namespace

extern "C"
{
    int pthread_mutex_lock(pthread_mutex_t* m)
    {
        Count(g_locks);
        // Until ResolveMutexCalls has run, the pointer is null and the call reports success
        // without locking.
        return g_realLock ? g_realLock(m) : 0;
    }
    int pthread_mutex_trylock(pthread_mutex_t* m)
    {
        // Counts the attempt, even if the mutex turns out to be taken.
        Count(g_locks);
        return g_realTryLock ? g_realTryLock(m) : 0;
    }
}
#endif

CountingSection::CountingSection()
{
    // The counters are reset before counting starts. They are shared, so opening a second section
    // would wipe the counts of the first.
    g_allocations = 0;
    g_locks = 0;
    t_counting = true;
}

CountingSection::~CountingSection()
{
    // Clears the flag of the current thread, so a section must end on the thread that opened it.
    t_counting = false;
}

long CountingSection::Allocations() const
{
    return g_allocations.load();
}

long CountingSection::Locks() const
{
    return g_locks.load();
}
