// Counts what a piece of code takes from the heap and how often it locks a mutex. A test
// program links zvb_test_allocation_counter, which replaces the global operator new and
// delete (every form) and, outside the sanitizer builds (which own them), malloc, calloc,
// realloc, pthread_mutex_lock and pthread_mutex_trylock.
//
// Counting covers every thread of the process while a CountingSection is open; bytes in use
// are kept at all times (the sizes malloc gives, so allocator rounding counts).
#pragma once

#include <cstddef>
#include <functional>

namespace zvb::test
{

// Opens a counting section: allocations and locks from now until its end are counted.
// Sections do not nest.
class CountingSection
{
public:
    CountingSection();
    ~CountingSection();
    CountingSection(const CountingSection&) = delete;
    CountingSection& operator=(const CountingSection&) = delete;

    // Calls of operator new and of the malloc family so far (one operator new may count
    // twice, once for itself and once for the malloc under it).
    long Allocations() const;
    // Mutex lock and try-lock calls so far; always 0 in the sanitizer builds.
    long Locks() const;
};

// The allocations made while f runs.
long CountAllocationsIn(const std::function<void()>& f);

// Runs f with every operator new of at least minBytes on the calling thread failing
// (std::bad_alloc, or null for the nothrow forms).
void FailLargeAllocationsIn(std::size_t minBytes, const std::function<void()>& f);

// Bytes held through operator new and not yet given back, all threads.
long long BytesInUse();

// False in builds where malloc and the mutex calls cannot be interposed (sanitizers).
bool CountsMallocAndLocks();

} // namespace zvb::test
