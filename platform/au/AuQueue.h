#pragma once
// A bounded queue of many producers and many consumers that never blocks or allocates after
// construction: Push and Pop may run on the render thread. Cells carry a sequence number
// each: a cell is free for position p when it holds p and full when it holds p + 1.

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform::au
{

template <typename T> class BoundedQueue
{
public:
    // The capacity is rounded up to a power of two. Main thread.
    explicit BoundedQueue(size_t capacity)
    {
        const size_t size = std::bit_ceil(capacity < 2 ? size_t{2} : capacity);
        m_cells = std::make_unique<Cell[]>(size);
        for (size_t i = 0; i < size; ++i)
            m_cells[i].sequence.store(i, std::memory_order_relaxed);
        m_mask = size - 1;
    }
    BoundedQueue(const BoundedQueue&) = delete;
    BoundedQueue& operator=(const BoundedQueue&) = delete;

    // False when full: the item is dropped and counted.
    bool Push(const T& item) noexcept
    {
        size_t position = m_enqueue.load(std::memory_order_relaxed);
        for (;;)
        {
            Cell& cell = m_cells[position & m_mask];
            const size_t sequence = cell.sequence.load(std::memory_order_acquire);
            const intptr_t difference = static_cast<intptr_t>(sequence) - static_cast<intptr_t>(position);
            if (difference == 0)
            {
                if (m_enqueue.compare_exchange_weak(position, position + 1, std::memory_order_relaxed))
                {
                    cell.item = item;
                    cell.sequence.store(position + 1, std::memory_order_release);
                    return true;
                }
            }
            else if (difference < 0)
            {
                m_dropped.fetch_add(1, std::memory_order_relaxed);
                return false;
            }
            else
            {
                position = m_enqueue.load(std::memory_order_relaxed);
            }
        }
    }

    bool Pop(T& item) noexcept
    {
        size_t position = m_dequeue.load(std::memory_order_relaxed);
        for (;;)
        {
            Cell& cell = m_cells[position & m_mask];
            const size_t sequence = cell.sequence.load(std::memory_order_acquire);
            const intptr_t difference = static_cast<intptr_t>(sequence) - static_cast<intptr_t>(position + 1);
            if (difference == 0)
            {
                if (m_dequeue.compare_exchange_weak(position, position + 1, std::memory_order_relaxed))
                {
                    item = cell.item;
                    cell.sequence.store(position + m_mask + 1, std::memory_order_release);
                    return true;
                }
            }
            else if (difference < 0)
            {
                return false;
            }
            else
            {
                position = m_dequeue.load(std::memory_order_relaxed);
            }
        }
    }

    uint64_t Dropped() const noexcept { return m_dropped.load(std::memory_order_relaxed); }
    size_t Capacity() const noexcept { return m_mask + 1; }

private:
    struct Cell
    {
        std::atomic<size_t> sequence;
        T item;
    };
    std::unique_ptr<Cell[]> m_cells;
    size_t m_mask = 0;
    alignas(64) std::atomic<size_t> m_enqueue{0};
    alignas(64) std::atomic<size_t> m_dequeue{0};
    std::atomic<uint64_t> m_dropped{0};
};

} // namespace platform::au
