// Counts heap allocations made by the calling thread while a function runs (the test executable
// replaces the global operator new to count them).
#pragma once

#include <cstddef>
#include <functional>

namespace allocationcounter
{
std::size_t CountIn(const std::function<void()>& f);
}
