#pragma once
// Threads as the system sees them. Any thread.

#include <cstdint>

namespace platform::os
{

// Number of processors the system has online; at least 1.
uint32_t ProcessorCount();

// A number that identifies the calling thread for as long as the process lives; never 0 (0 stands
// for "no thread"), and never handed to two threads.
uint32_t CurrentThreadId();

} // namespace platform::os
