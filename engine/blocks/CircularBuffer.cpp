#include "engine/blocks/CircularBuffer.h"

#include <algorithm>
#include <utility>

namespace vx::dsp
{

CircularBuffer::CircularBuffer(CircularBuffer&& other) noexcept
    : m_pData(std::move(other.m_pData)), m_nCapacity(std::exchange(other.m_nCapacity, 0)),
      m_nWriteIndex(std::exchange(other.m_nWriteIndex, 0)),
      m_nIndexBias(std::exchange(other.m_nIndexBias, 0)), m_dFill(other.m_dFill)
{
}

CircularBuffer& CircularBuffer::operator=(CircularBuffer&& other) noexcept
{
    m_pData = std::move(other.m_pData);
    m_nCapacity = std::exchange(other.m_nCapacity, 0);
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
    int32_t capacity = 1;
    while (requested > capacity)
        capacity *= 2;
    ResizeTo(capacity, fill);
}

void CircularBuffer::ResizeTo(int32_t capacity, double fill)
{
    std::unique_ptr<double[]> data(new (std::nothrow) double[static_cast<std::size_t>(capacity)]);
    if (!data)
        throw kAllocationFailed;

    // Keep the newest k samples, oldest first. Wrapping by compare serves both forms: for a
    // power-of-two ring it picks the same slots as masking.
    const int32_t k = m_pData ? std::min(capacity, m_nCapacity) : 0;
    for (int32_t i = 0; i < k; ++i)
    {
        int32_t r = m_nWriteIndex - k + i;
        if (r < 0)
            r += m_nCapacity;
        data[i] = m_pData[r];
    }
    std::fill(data.get() + k, data.get() + capacity, fill);

    m_pData = std::move(data);
    m_nWriteIndex = k % capacity;
    m_nCapacity = capacity;
    m_nIndexBias = 100 * capacity;
    m_dFill = fill;
}

void CircularBuffer::Free() noexcept
{
    m_pData.reset();
    m_nCapacity = 0;
    m_nWriteIndex = 0;
    m_nIndexBias = 0;
}

void CircularBuffer::Reset() noexcept
{
    if (m_pData)
        std::fill(m_pData.get(), m_pData.get() + m_nCapacity, m_dFill);
}

} // namespace vx::dsp
