/*
 * Manages the storage of a ring of doubles whose write index marks both the oldest sample and the
 * next slot to overwrite. Resizing either rearranges the samples within the storage held or moves
 * them to a larger block, while the clearing variant just refills the ring. A new block is
 * obtained before any member changes, so a failed allocation leaves the ring as it was.
 */
#include "engine/blocks/CircularBuffer.h"

#include <algorithm>
#include <utility>

namespace vx::dsp
{

CircularBuffer::CircularBuffer(CircularBuffer&& other) noexcept
    : m_pData(std::move(other.m_pData)), m_nCapacity(std::exchange(other.m_nCapacity, 0)),
      m_nReserved(std::exchange(other.m_nReserved, 0)), m_nWriteIndex(std::exchange(other.m_nWriteIndex, 0)),
      m_nIndexBias(std::exchange(other.m_nIndexBias, 0)), m_dFill(other.m_dFill)
{
}

CircularBuffer& CircularBuffer::operator=(CircularBuffer&& other) noexcept
{
    m_pData = std::move(other.m_pData);
    m_nCapacity = std::exchange(other.m_nCapacity, 0);
    m_nReserved = std::exchange(other.m_nReserved, 0);
    m_nWriteIndex = std::exchange(other.m_nWriteIndex, 0);
    m_nIndexBias = std::exchange(other.m_nIndexBias, 0);
    m_dFill = other.m_dFill;
    return *this;
}

void CircularBuffer::Resize(int32_t size, double fill)
{
    if (size < 1 || size > static_cast<int32_t>(kMaxSamples))
        throw kAllocationFailed;
    ResizeTo(size, fill);
}

void CircularBuffer::ResizePow2(int32_t requested, double fill)
{
    if (requested > static_cast<int32_t>(kMaxSamples))
        throw kAllocationFailed;
    // A request of 5 steps through 1, 2 and 4 to 8; zero or a negative request stays at 1.
    int32_t capacity = 1;
    while (requested > capacity)
        capacity *= 2;
    ResizeTo(capacity, fill);
}

void CircularBuffer::ResizeCleared(int32_t size, double fill)
{
    if (size < 1 || size > static_cast<int32_t>(kMaxSamples))
        throw kAllocationFailed;
    if (size > m_nReserved)
        Reserve(size);
    std::fill(m_pData.get(), m_pData.get() + size, fill);
    m_nWriteIndex = 0;
    m_nCapacity = size;
    m_nIndexBias = 100 * size;
    m_dFill = fill;
}

void CircularBuffer::Reserve(int32_t samples)
{
    if (samples > static_cast<int32_t>(kMaxSamples))
        throw kAllocationFailed;
    if (samples <= m_nReserved)
        return;
    std::unique_ptr<double[]> data(new (std::nothrow) double[static_cast<std::size_t>(samples)]);
    if (!data)
        throw kAllocationFailed;
    // Slots keep their positions, so the write index stays valid; the elements beyond the capacity
    // hold no defined value until a resize fills them.
    if (m_pData)
        std::copy(m_pData.get(), m_pData.get() + m_nCapacity, data.get());
    m_pData = std::move(data);
    m_nReserved = samples;
}

void CircularBuffer::ResizeTo(int32_t capacity, double fill)
{
    if (m_pData && capacity <= m_nReserved)
    {
        // In place: the ring turned oldest first, the newest k samples moved to the front.
        const int32_t k = std::min(capacity, m_nCapacity);
        double* const data = m_pData.get();
        // With slots [d, a, b, c] and write index 1, the rotation gives [a, b, c, d]; shrinking to
        // 2 then copies [c, d] to the front, and the write index becomes 2 % 2 = 0, the slot of
        // the older one.
        std::rotate(data, data + m_nWriteIndex, data + m_nCapacity);
        std::copy(data + (m_nCapacity - k), data + m_nCapacity, data);
        std::fill(data + k, data + capacity, fill);
        m_nWriteIndex = k % capacity;
        m_nCapacity = capacity;
        // A whole number of turns, so the mask in AtPow2 cancels it for a power-of-two capacity.
        m_nIndexBias = 100 * capacity;
        m_dFill = fill;
        return;
    }
    std::unique_ptr<double[]> data(new (std::nothrow) double[static_cast<std::size_t>(capacity)]);
    if (!data)
        throw kAllocationFailed;

    // Keep the newest k samples, oldest first. Wrapping by compare serves both forms: for a
    // power-of-two ring it picks the same slots as masking.
    const int32_t k = m_pData ? std::min(capacity, m_nCapacity) : 0;
    for (int32_t i = 0; i < k; ++i)
    {
        // With capacity 4, write index 1 and k = 4, i = 0 gives -3, wrapped to slot 1, the oldest
        // sample.
        int32_t r = m_nWriteIndex - k + i;
        if (r < 0)
            r += m_nCapacity;
        data[i] = m_pData[r];
    }
    std::fill(data.get() + k, data.get() + capacity, fill);

    m_pData = std::move(data);
    m_nWriteIndex = k % capacity;
    m_nCapacity = capacity;
    m_nReserved = capacity;
    m_nIndexBias = 100 * capacity;
    m_dFill = fill;
}

void CircularBuffer::Free() noexcept
{
    m_pData.reset();
    m_nCapacity = 0;
    m_nReserved = 0;
    m_nWriteIndex = 0;
    m_nIndexBias = 0;
}

void CircularBuffer::Reset() noexcept
{
    // The write index can stay because all slots of the ring now hold the same value.
    if (m_pData)
        std::fill(m_pData.get(), m_pData.get() + m_nCapacity, m_dFill);
}

} // namespace vx::dsp
