#include "engine/VXRingBuffer.h"

#include <utility>

#include "engine/VXData.h"
#include "engine/VXErrorTexts.h"

ParameterUpdate::~ParameterUpdate()
{
    delete value;
}

VXRingBuffer::VXRingBuffer(int capacity) : m_nCapacity(capacity)
{
    if (capacity < 2)
        throw VXErr::kRingCapacity;
    m_pRecords.reset(new VXCommandRecord[static_cast<size_t>(capacity)]);
}

VXRingBuffer::~VXRingBuffer() = default;

void VXRingBuffer::push_back(const VXCommandRecord& record)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    PushLocked(record);
}

void VXRingBuffer::PushLocked(const VXCommandRecord& record)
{
    const int32_t write = m_nWriteIndex.load(std::memory_order_relaxed);
    const int32_t next = write + 1 == m_nCapacity ? 0 : write + 1;
    if (next == m_nReadIndex.load(std::memory_order_acquire))
        throw VXErr::kRingFull;
    m_pRecords[static_cast<size_t>(write)] = record;
    m_nWriteIndex.store(next, std::memory_order_release);
}

VXCommandRecord VXRingBuffer::pop_front()
{
    const int32_t read = m_nReadIndex.load(std::memory_order_relaxed);
    VXCommandRecord record = std::move(m_pRecords[static_cast<size_t>(read)]);
    m_pRecords[static_cast<size_t>(read)].payload = nullptr;
    m_nReadIndex.store(read + 1 == m_nCapacity ? 0 : read + 1, std::memory_order_release);
    return record;
}

bool VXRingBuffer::IsEmpty() const
{
    return m_nReadIndex.load(std::memory_order_relaxed) == m_nWriteIndex.load(std::memory_order_acquire);
}
