/*
 * Moves commands from many producers to one consumer through a ring of numbered slots, and
 * recycles the parameter records that such commands can point to. The two classes never call each
 * other: the ring copies a payload pointer without looking at it, while the pool links its free
 * records by index. In both, plain fields are written before a release operation and read after
 * the matching acquire, so the order of those steps must be kept. Heap records from an empty pool
 * go onto a second list until FreeRetired deletes them.
 */
#include "engine/VXRingBuffer.h"

#include <cstring>
#include <utility>

#include "engine/VXData.h"
#include "engine/VXErrorTexts.h"

ParameterUpdate::~ParameterUpdate()
{
    delete value;
}

ParameterUpdatePool::ParameterUpdatePool(int records)
    : m_pRecords(new ParameterUpdate[static_cast<size_t>(records)]),
      m_pNext(new std::atomic<uint32_t>[static_cast<size_t>(records)]),
      m_nRecords(static_cast<uint32_t>(records))
{
    for (uint32_t i = 0; i < m_nRecords; ++i)
    {
        ParameterUpdate& record = m_pRecords[i];
        record.block.reserve(kNameCapacity);
        record.parameter.reserve(kNameCapacity);
        record.value = new VXData({kValueCapacity}, VXData::REAL);
        record.value->m_Dims.reserve(4); // room for the dimensions of any small value
        // Chains the records in index order: with 3 records the links are 1, 2, kNone and the head
        // starts at 0. With no records the head is kNone, and Take goes straight to the heap.
        m_pNext[i].store(i + 1 < m_nRecords ? i + 1 : kNone, std::memory_order_relaxed);
    }
    m_nHead.store(m_nRecords > 0 ? 0 : kNone, std::memory_order_release);
}

ParameterUpdatePool::~ParameterUpdatePool()
{
    FreeRetired();
}

bool ParameterUpdatePool::Owns(const ParameterUpdate* update) const noexcept
{
    const ParameterUpdate* first = m_pRecords.get();
    return update >= first && update < first + m_nRecords;
}

ParameterUpdate* ParameterUpdatePool::Take()
{
    uint64_t head = m_nHead.load(std::memory_order_acquire);
    for (;;)
    {
        const uint32_t index = static_cast<uint32_t>(head);
        if (index == kNone)
            break;
        // Another thread may take this record meanwhile, which makes the link stale. The count in
        // the head has then changed, so the exchange below fails, reloads head and the loop starts
        // over.
        const uint32_t next = m_pNext[index].load(std::memory_order_relaxed);
        // Raises the count in the high half and puts the new index in the low half: count 5, index
        // 2 with a link to 7 becomes count 6, index 7.
        const uint64_t newHead = ((head >> 32) + 1) << 32 | next;
        if (m_nHead.compare_exchange_weak(head, newHead, std::memory_order_acquire,
                                          std::memory_order_acquire))
            return &m_pRecords[index];
    }
    auto update = std::make_unique<ParameterUpdate>();
    update->value = new VXData(0.0);
    return update.release();
}

void ParameterUpdatePool::Give(ParameterUpdate* update) noexcept
{
    if (!update)
        return;
    if (!Owns(update))
    {
        // This list needs no count: records are only pushed one at a time or removed all together
        // by FreeRetired, so linking to whatever top is current stays correct.
        ParameterUpdate* top = m_pRetired.load(std::memory_order_relaxed);
        do
            update->retiredNext = top;
        while (!m_pRetired.compare_exchange_weak(top, update, std::memory_order_release,
                                                 std::memory_order_relaxed));
        return;
    }
    const uint32_t index = static_cast<uint32_t>(update - m_pRecords.get());
    uint64_t head = m_nHead.load(std::memory_order_relaxed);
    for (;;)
    {
        // The link has to be in place before the exchange makes the record visible, and is
        // rewritten on each retry because head has been reloaded.
        m_pNext[index].store(static_cast<uint32_t>(head), std::memory_order_relaxed);
        const uint64_t newHead = ((head >> 32) + 1) << 32 | index;
        if (m_nHead.compare_exchange_weak(head, newHead, std::memory_order_release,
                                          std::memory_order_relaxed))
            return;
    }
}

void ParameterUpdatePool::FreeRetired() noexcept
{
    ParameterUpdate* update = m_pRetired.exchange(nullptr, std::memory_order_acquire);
    while (update)
    {
        ParameterUpdate* next = update->retiredNext;
        delete update;
        update = next;
    }
}

int ParameterUpdatePool::CountFree() const noexcept
{
    int count = 0;
    // Walks the live links without a snapshot, so the result is exact only while no other thread
    // takes or gives records.
    for (uint32_t i = static_cast<uint32_t>(m_nHead.load(std::memory_order_acquire)); i != kNone;
         i = m_pNext[i].load(std::memory_order_relaxed))
        ++count;
    return count;
}

namespace
{
constexpr char kUpdateText[] = "CMD_UPDATEPARAM";
}

VXRingBuffer::VXRingBuffer(int capacity) : m_nCapacity(capacity)
{
    if (capacity < 2)
        throw VXErr::kRingCapacity;
    m_nSlots = static_cast<uint64_t>(capacity - 1);
    m_pRecords.reset(new Slot[m_nSlots]);
    for (uint64_t i = 0; i < m_nSlots; ++i)
        m_pRecords[i].sequence.store(2 * i, std::memory_order_relaxed);
}

VXRingBuffer::~VXRingBuffer()
{
    // Queued records go with their names; their payloads are not touched.
    for (uint64_t p = m_nReadPosition.load();; ++p)
    {
        const Slot& slot = SlotAt(p);
        // Stops at the first slot that is not published for p. On a full ring, p + m_nSlots leads
        // back to the first slot, whose number no longer matches.
        if (slot.sequence.load(std::memory_order_acquire) != 2 * p + 1)
            break;
        if (slot.nameForm == Slot::kHeldName)
            delete HeldName(slot);
    }
}

std::string* VXRingBuffer::HeldName(const Slot& slot)
{
    std::string* held;
    // The name bytes are not aligned for a pointer, so it is copied out instead of being read
    // through a cast.
    std::memcpy(&held, slot.name, sizeof held);
    return held;
}

void VXRingBuffer::push_back(const VXCommandRecord& record)
{
    // A long name is copied before a slot is claimed: once claimed, a slot must be published.
    std::unique_ptr<std::string> held;
    const bool updateText = record.kind == VXCommandRecord::kUpdateParameter && record.name == kUpdateText;
    if (!updateText && record.name.size() > static_cast<size_t>(Slot::kInlineName))
        held = std::make_unique<std::string>(record.name);

    uint64_t position = m_nWritePosition.load(std::memory_order_relaxed);
    Slot* slot;
    for (;;)
    {
        slot = &SlotAt(position);
        const uint64_t sequence = slot->sequence.load(std::memory_order_acquire);
        // With 4 slots and position 4, a free slot holds 8 (lag 0). A 1 means the record of
        // position 0 is still unread (lag -7, full), and a 9 means another producer has already
        // published here (lag 1), so the position is reloaded.
        const int64_t lag = static_cast<int64_t>(sequence - 2 * position);
        if (lag == 0)
        {
            if (m_nWritePosition.compare_exchange_weak(position, position + 1, std::memory_order_relaxed))
                break;
        }
        else if (lag < 0)
            throw VXErr::kRingFull; // the slot still holds the record of the previous round
        else
            position = m_nWritePosition.load(std::memory_order_relaxed);
    }
    if (updateText)
        slot->nameForm = Slot::kUpdateText;
    else if (held)
    {
        // Ownership passes to the slot only once it is claimed; if the ring was full, the throw
        // above lets held free the copy.
        std::string* name = held.release();
        std::memcpy(slot->name, &name, sizeof name);
        slot->nameForm = Slot::kHeldName;
    }
    else
    {
        slot->nameForm = static_cast<uint8_t>(record.name.size());
        record.name.copy(slot->name, record.name.size());
    }
    slot->kind = record.kind;
    slot->payload = record.payload;
    slot->sequence.store(2 * position + 1, std::memory_order_release);
}

VXCommandRecord VXRingBuffer::pop_front()
{
    // Does not look at the sequence itself: the acquire load in the consumer's preceding IsEmpty
    // is what makes the slot's fields readable here.
    const uint64_t position = m_nReadPosition.load(std::memory_order_relaxed);
    Slot& slot = SlotAt(position);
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
    m_nReadPosition.store(position + 1, std::memory_order_relaxed);
    // Must come last, since a producer may refill the slot at once. With 4 slots, position 3
    // stores 14, the number that the producer of position 7 waits for.
    slot.sequence.store(2 * (position + m_nSlots), std::memory_order_release);
    return record;
}

bool VXRingBuffer::IsEmpty() const
{
    const uint64_t position = m_nReadPosition.load(std::memory_order_relaxed);
    return SlotAt(position).sequence.load(std::memory_order_acquire) != 2 * position + 1;
}
