// The command ring: fixed-capacity records that carry parameter and mode changes from any
// number of producer threads to the one consumer, the audio thread.
//
// Producers serialise on the mutex; the consumer never locks. The indices are atomics: a
// producer fills the slot before it publishes the new write index (release), and the
// consumer reads the write index (acquire) before it reads the slot. One slot always stays
// empty, so a ring of 10000 slots holds 9999 records. The ring never owns or frees a
// payload; whoever drains it does (VXAlgorithmManager).
//
// The slots are compact (24 bytes): a name of up to 11 characters is kept in the slot itself,
// and so is the fixed text "CMD_UPDATEPARAM" that every parameter record carries, as a mark.
// Only a longer name is copied to the heap by the push (on the producer's thread) and handed
// over by the pop without a copy.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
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

// A queued change of one data-parameter. It owns its value until the value is handed to
// the block; a value still held when it is destroyed is freed with it.
struct ParameterUpdate
{
    ParameterUpdate() = default;
    ParameterUpdate(const ParameterUpdate&) = delete;
    ParameterUpdate& operator=(const ParameterUpdate&) = delete;
    ~ParameterUpdate();

    std::string block;
    std::string parameter;
    VXData* value = nullptr;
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
    // not written." when full. Any thread; takes the mutex.
    void push_back(const VXCommandRecord& record);
    // As push_back, for a caller that already holds GetMutex().
    void PushLocked(const VXCommandRecord& record);
    // Removes and returns the oldest record. Consumer only, and only after IsEmpty() was
    // false; no lock, no allocation for the short names the engine queues.
    VXCommandRecord pop_front();
    // Consumer's empty test.
    bool IsEmpty() const;
    int GetCapacity() const { return m_nCapacity; }
    std::mutex& GetMutex() { return m_Mutex; }

private:
    struct Slot
    {
        static constexpr int kInlineName = 11;
        static constexpr uint8_t kUpdateText = 0xFE; // the name is "CMD_UPDATEPARAM"
        static constexpr uint8_t kHeldName = 0xFF;   // name holds a std::string* (heap)
        void* payload = nullptr;
        int32_t kind = 0;
        uint8_t nameForm = 0; // 0 .. kInlineName: an inline name of that many characters
        char name[kInlineName] = {};
    };
    static_assert(sizeof(Slot) == 24, "a slot is 24 bytes");
    static std::string* HeldName(const Slot& slot);

    std::unique_ptr<Slot[]> m_pRecords;
    int32_t m_nCapacity;
    std::atomic<int32_t> m_nReadIndex{0};
    std::atomic<int32_t> m_nWriteIndex{0};
    std::mutex m_Mutex;
};
