/*
 * Replaces the global operator new and delete with malloc and free, so that a test can count
 * allocations or make large ones fail. CountIn and FailLargeAllocationsIn set thread-local
 * switches around a call, and Allocate reads them.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
// Thread-local, so allocations on other threads are neither counted nor made to fail.
thread_local bool t_counting = false;
thread_local std::size_t t_count = 0;
thread_local std::size_t t_failFrom = 0; // 0: nothing fails

void* Allocate(std::size_t size)
{
    // Counting comes before the failure check, so a refused request counts too.
    if (t_counting)
        ++t_count;
    if (t_failFrom != 0 && size >= t_failFrom)
        throw std::bad_alloc();
    // malloc(0) may return null, which would look like exhausted memory.
    if (void* p = std::malloc(size > 0 ? size : 1))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t size)
{
    return Allocate(size);
}
void* operator new[](std::size_t size)
{
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    // An exception leaving a noexcept function would end the program.
    try
    {
        return Allocate(size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return Allocate(size);
    }
    catch (...)
    {
        return nullptr;
    }
}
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

namespace allocationcounter
{
std::size_t CountIn(const std::function<void()>& f)
{
    t_count = 0;
    t_counting = true;
    f();
    t_counting = false;
    return t_count;
}

void FailLargeAllocationsIn(std::size_t minBytes, const std::function<void()>& f)
{
    t_failFrom = minBytes;
    try
    {
        f();
    }
    catch (...)
    {
        // Cleared before rethrowing, so that the caller's handlers can allocate again.
        t_failFrom = 0;
        throw;
    }
    t_failFrom = 0;
}
} // namespace allocationcounter
