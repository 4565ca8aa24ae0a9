#include "engine/VXRingBuffer.h"

#include <cstring>
#include <utility>

#include "engine/VXData.h"
#include "engine/VXErrorTexts.h"

ParameterUpdate::~ParameterUpdate()
{
    delete value;
}

namespace
{
constexpr char kUpdateText[] = "CMD_UPDATEPARAM";
}

VXRingBuffer::VXRingBuffer(int capacity) : m_nCapacity(capacity)
{
    if (capacity < 2)
        throw VXErr::kRingCapacity;
    m_pRecords.reset(new Slot[static_cast<size_t>(capacity)]);
}

VXRingBuffer::~VXRingBuffer()
{
    // Queued records go with their names; their payloads are not touched.
    for (int32_t i = m_nReadIndex.load(); i != m_nWriteIndex.load(); i = i + 1 == m_nCapacity ? 0 : i + 1)
        if (m_pRecords[static_cast<size_t>(i)].nameForm == Slot::kHeldName)
            delete HeldName(m_pRecords[static_cast<size_t>(i)]);
}

std::string* VXRingBuffer::HeldName(const Slot& slot)
{
    std::string* held;
    std::memcpy(&held, slot.name, sizeof held);
    return held;
}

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
    Slot& slot = m_pRecords[static_cast<size_t>(write)];
    if (record.kind == VXCommandRecord::kUpdateParameter && record.name == kUpdateText)
        slot.nameForm = Slot::kUpdateText;
    else if (record.name.size() <= static_cast<size_t>(Slot::kInlineName))
    {
        slot.nameForm = static_cast<uint8_t>(record.name.size());
        record.name.copy(slot.name, record.name.size());
    }
    else
    {
        std::string* held = new std::string(record.name);
        std::memcpy(slot.name, &held, sizeof held);
        slot.nameForm = Slot::kHeldName;
    }
    slot.kind = record.kind;
    slot.payload = record.payload;
    m_nWriteIndex.store(next, std::memory_order_release);
}

VXCommandRecord VXRingBuffer::pop_front()
{
    const int32_t read = m_nReadIndex.load(std::memory_order_relaxed);
    Slot& slot = m_pRecords[static_cast<size_t>(read)];
    VXCommandRecord record;
    record.kind = slot.kind;
    record.payload = slot.payload;
    if (slot.nameForm == Slot::kUpdateText)
        record.name.assign(kUpdateText, sizeof kUpdateText - 1);
    else if (slot.nameForm == Slot::kHeldName)
    {
        std::unique_ptr<std::string> held(HeldName(slot));
        record.name = std::move(*held);
    }
    else
        record.name.assign(slot.name, slot.nameForm);
    slot.nameForm = 0;
    slot.payload = nullptr;
    m_nReadIndex.store(read + 1 == m_nCapacity ? 0 : read + 1, std::memory_order_release);
    return record;
}

bool VXRingBuffer::IsEmpty() const
{
    return m_nReadIndex.load(std::memory_order_relaxed) == m_nWriteIndex.load(std::memory_order_acquire);
}
