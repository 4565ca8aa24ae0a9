// Counts heap allocations made by the calling thread while a function runs (the test executable
// replaces the global operator new to count them).
#pragma once

#include <cstddef>
#include <functional>

namespace allocationcounter
{
std::size_t CountIn(const std::function<void()>& f);
// Runs f with every allocation of at least minBytes failing (bad_alloc, or null for nothrow).
void FailLargeAllocationsIn(std::size_t minBytes, const std::function<void()>& f);
} // namespace allocationcounter
