// Heap allocations and mutex acquisitions made by the thread that opened a CountingSection,
// while it is open; one section at a time (the test program replaces operator new and interposes malloc and
// pthread_mutex_lock; under a sanitizer only operator new is counted).
#pragma once

struct CountingSection
{
    CountingSection();
    ~CountingSection();
    CountingSection(const CountingSection&) = delete;
    CountingSection& operator=(const CountingSection&) = delete;
    long Allocations() const;
    long Locks() const;
};
