#pragma once
// The stream over a heap buffer. Writes grow the buffer in whole steps (a growth step of 2048
// bytes for chunk data, 16384 for snapshots); reads past the end and writes beyond a buffer that
// cannot grow are short and say so. At most 2^31 - 1 bytes. One thread at a time.

#include "common/CommonStream.h"

class CommonMemStream : public CommonStream
{
public:
    // A new empty stream holding one reference, in *stream. Allocation failure throws
    // kCommonErrNoMemory; otherwise 0.
    static CommonResult Create(CommonMemStream** stream, bool growable, uint32_t growthStep);

    int32_t GetStreamKind() override { return kCommonStreamKindClassic; }
    // Past the end: the count is cut to what is left, kCommonErrEndOfStream.
    CommonResult Read(void* buffer, uint32_t* count) override;
    // Beyond the capacity: grows to (end + step) rounded down to a multiple of the step, the new
    // part zero-filled. A stream that cannot grow (not growable, no memory, the 2^31 - 1 limit)
    // writes what fits and gives kCommonErrStreamFull.
    CommonResult Write(const void* buffer, uint32_t* count) override;
    // 0: the size becomes 0, the buffer stays. Above 0: the buffer becomes exactly size bytes that
    // keep the first min(old size, size) bytes, the rest zero. Negative or 2^31 and more:
    // kCommonErrOutOfRange, nothing changes. A failure inside frees the buffer and empties the
    // stream.
    CommonResult SetSize(int64_t size) override;
    CommonResult CopyFrom(ICommonStream* source, int64_t sourcePosition, int64_t destinationPosition,
                          int64_t count) override;

    virtual unsigned char* GetBuffer() { return m_buffer; }
    // Bytes allocated (not the size).
    virtual int64_t GetCapacity() { return m_capacity; }

protected:
    CommonMemStream(bool growable, uint32_t growthStep);
    ~CommonMemStream() override;

private:
    CommonResult ResizeBuffer(int64_t size);

    unsigned char* m_buffer = nullptr;
    int64_t m_capacity = 0;
    bool m_growable;
    uint32_t m_growthStep;
};

// Creates a memory stream and holds it; gives the buffer directly. Failures of the creation are
// thrown as CommonResult.
class CommonMemStreamWrapper : public CommonStreamWrapper
{
public:
    CommonMemStreamWrapper(bool growable, uint32_t growthStep);

    // As the base; the direct access follows the new object when it is a memory stream.
    CommonResult Attach(IUnknown* object) override;

    virtual unsigned char* GetBuffer() { return m_memStream != nullptr ? m_memStream->GetBuffer() : nullptr; }
    virtual int64_t GetCapacity() { return m_memStream != nullptr ? m_memStream->GetCapacity() : 0; }
    // The stream, valid while the wrapper holds its reference.
    CommonMemStream* GetMemStream() const { return m_memStream; }

private:
    CommonMemStream* m_memStream = nullptr;
};
