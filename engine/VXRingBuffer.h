// The command ring: fixed-capacity records that carry parameter and mode changes from any
// number of producer threads to the one consumer, the audio thread.
//
// Lock-free on both sides: a producer claims a slot by advancing the write position
// (compare-and-swap), fills it and publishes it with the slot's sequence number (release);
// the consumer reads a slot once its sequence says it is published (acquire) and hands it
// back with the next round's sequence. No side ever waits for the other: a producer that has
// claimed a slot but not yet published it only holds the records behind it back until the
// next drain. A ring of 10000 slots holds 9999 records. The ring never owns or frees a
// payload; whoever drains it does (VXAlgorithmManager).
//
// The slots are compact (32 bytes): a name of up to 11 characters is kept in the slot itself,
// and so is the fixed text "CMD_UPDATEPARAM" that every parameter record carries, as a mark.
// Only a longer name is copied to the heap by the push (on the producer's thread) and handed
// over by the pop without a copy.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class VXData;

// One queued command, copied by value (the payload pointer is copied, not what it points to).
struct VXCommandRecord
{
    enum Kind : int32_t
    {
        kSetMode = 1,
        kUpdateParameter = 3
    };
    int32_t kind = 0;
    std::string name;        // kSetMode: the mode name; kUpdateParameter: "CMD_UPDATEPARAM"
    void* payload = nullptr; // kUpdateParameter: a ParameterUpdate
};

// A queued change of one data-parameter. It owns its value; a value still held when it is
// destroyed is freed with it.
struct ParameterUpdate
{
    ParameterUpdate() = default;
    ParameterUpdate(const ParameterUpdate&) = delete;
    ParameterUpdate& operator=(const ParameterUpdate&) = delete;
    ~ParameterUpdate();

    std::string block;
    std::string parameter;
    VXData* value = nullptr;
    ParameterUpdate* retiredNext = nullptr; // ParameterUpdatePool's list of records to free
};

// Preallocated parameter records, so that queueing a change allocates nothing: each record
// has room for names of up to kNameCapacity characters and a REAL value of up to
// kValueCapacity elements. Take and Give are lock-free and may be called from any thread;
// when every record is out, Take makes one on the heap. Such a record, given back on the
// audio thread, is not freed there but kept on a list that FreeRetired (controlling thread)
// empties.
class ParameterUpdatePool
{
public:
    static constexpr int kNameCapacity = 63;
    static constexpr uint32_t kValueCapacity = 8;

    explicit ParameterUpdatePool(int records);
    ~ParameterUpdatePool();
    ParameterUpdatePool(const ParameterUpdatePool&) = delete;
    ParameterUpdatePool& operator=(const ParameterUpdatePool&) = delete;

    // A record with a value; never null. May allocate only when the pool is empty.
    ParameterUpdate* Take();
    // Back to the pool, or onto the list of records to free. Never allocates or frees.
    void Give(ParameterUpdate* update) noexcept;
    // Frees the heap records given back. Controlling thread.
    void FreeRetired() noexcept;
    // Records in the pool now (for tests).
    int CountFree() const noexcept;

private:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;
    bool Owns(const ParameterUpdate* update) const noexcept;

    std::unique_ptr<ParameterUpdate[]> m_pRecords;
    std::unique_ptr<std::atomic<uint32_t>[]> m_pNext;
    uint32_t m_nRecords;
    // The free list's first record index (low half) with a count that changes on every
    // update (high half), so that a record taken and given back between a reader's two
    // looks cannot fool its compare-and-swap.
    std::atomic<uint64_t> m_nHead;
    std::atomic<ParameterUpdate*> m_pRetired{nullptr};
};

class VXRingBuffer
{
public:
    // capacity slots (at least 2), all empty.
    explicit VXRingBuffer(int capacity);
    virtual ~VXRingBuffer();
    VXRingBuffer(const VXRingBuffer&) = delete;
    VXRingBuffer& operator=(const VXRingBuffer&) = delete;

    // Appends a copy; throws "VXRingBuffer::push_back: The ring buffer is full. Data was
    // not written." when full. Any thread; lock-free, and allocation-free for names of up to
    // 11 characters and the parameter records' fixed text.
    void push_back(const VXCommandRecord& record);
    // Removes and returns the oldest record. Consumer only, and only after IsEmpty() was
    // false; no lock, no allocation for the short names the engine queues.
    VXCommandRecord pop_front();
    // Consumer's empty test: no published record is waiting.
    bool IsEmpty() const;
    int GetCapacity() const { return m_nCapacity; }

private:
    struct Slot
    {
        static constexpr int kInlineName = 11;
        static constexpr uint8_t kUpdateText = 0xFE; // the name is "CMD_UPDATEPARAM"
        static constexpr uint8_t kHeldName = 0xFF;   // name holds a std::string* (heap)
        // 2 p: free for the record of write position p; 2 p + 1: that record is published.
        // The consumer frees it for position p + slot count. (Doubled so that the two states
        // differ also in a ring of one slot.)
        std::atomic<uint64_t> sequence{0};
        void* payload = nullptr;
        int32_t kind = 0;
        uint8_t nameForm = 0; // 0 .. kInlineName: an inline name of that many characters
        char name[kInlineName] = {};
    };
    static_assert(sizeof(Slot) == 32, "a slot is 32 bytes");
    static std::string* HeldName(const Slot& slot);
    Slot& SlotAt(uint64_t position) const { return m_pRecords[static_cast<size_t>(position % m_nSlots)]; }

    std::unique_ptr<Slot[]> m_pRecords;
    int32_t m_nCapacity;
    uint64_t m_nSlots; // m_nCapacity - 1
    std::atomic<uint64_t> m_nWritePosition{0};
    std::atomic<uint64_t> m_nReadPosition{0};
};
