#pragma once
// A stream over bytes that belong to someone else (a host's chunk): reads only. The bytes are
// not copied and must outlive the stream; writing and resizing are refused, so a caller's
// buffer is never changed, even when it is the effect's own chunk handed back. One thread.

#include <cstdint>

#include "common/CommonStream.h"

namespace ZVBLibrary
{

class ZVBReadOnlyStream : public CommonStream
{
public:
    // A new stream holding one reference, in *stream; kCommonErrNoMemory when it cannot be
    // made, kCommonErrInvalidArgument for null bytes with a size or a negative size.
    static CommonResult Create(const void* bytes, int64_t size, ZVBReadOnlyStream** stream);

    int32_t GetStreamKind() override { return kCommonStreamKindClassic; }
    // Past the end: the count is cut to what is left, kCommonErrEndOfStream.
    CommonResult Read(void* buffer, uint32_t* count) override;
    // kCommonErrNotSupported, nothing written.
    CommonResult Write(const void* buffer, uint32_t* count) override;
    // kCommonErrNotSupported, the size stays.
    CommonResult SetSize(int64_t size) override;

protected:
    ZVBReadOnlyStream(const void* bytes, int64_t size);
    ~ZVBReadOnlyStream() override = default;

private:
    const unsigned char* m_bytes;
};

// Holds one reference to a read-only stream for a scope.
class ZVBReadOnlyStreamRef
{
public:
    ZVBReadOnlyStreamRef(const void* bytes, int64_t size)
    {
        ZVBReadOnlyStream::Create(bytes, size, &m_stream);
    }
    ~ZVBReadOnlyStreamRef()
    {
        if (m_stream != nullptr)
            m_stream->Release();
    }
    ZVBReadOnlyStreamRef(const ZVBReadOnlyStreamRef&) = delete;
    ZVBReadOnlyStreamRef& operator=(const ZVBReadOnlyStreamRef&) = delete;
    // Null when it could not be made.
    ZVBReadOnlyStream* Get() const { return m_stream; }

private:
    ZVBReadOnlyStream* m_stream = nullptr;
};

} // namespace ZVBLibrary
