/*
 * Serves reads from a memory block it only points to: Create checks the arguments and hands out a
 * counted object, Read copies out through the base class's ReadFromMemory, and Write and SetSize
 * refuse.
 */
#include "ZVBLibrary/ZVBReadOnlyStream.h"

#include <new>

namespace ZVBLibrary
{

CommonResult ZVBReadOnlyStream::Create(const void* bytes, int64_t size, ZVBReadOnlyStream** stream)
{
    if (stream != nullptr)
        *stream = nullptr;
    if (size < 0 || (bytes == nullptr && size > 0))
        return kCommonErrInvalidArgument;
    ZVBReadOnlyStream* made = new (std::nothrow) ZVBReadOnlyStream(bytes, size);
    if (made == nullptr)
        return kCommonErrNoMemory;
    made->AddRef();
    // With no place to hand the stream over, its one reference is given back, so such a call only
    // checks the arguments and the allocation.
    if (stream != nullptr)
        *stream = made;
    else
        made->Release();
    return kCommonOK;
}

ZVBReadOnlyStream::ZVBReadOnlyStream(const void* bytes, int64_t size)
    : m_bytes(static_cast<const unsigned char*>(bytes))
{
    m_size = size;
}

CommonResult ZVBReadOnlyStream::Read(void* buffer, uint32_t* count)
{
    return ReadFromMemory(m_bytes, buffer, count);
}

CommonResult ZVBReadOnlyStream::Write(const void* buffer, uint32_t* count)
{
    if (count != nullptr)
        *count = 0;
    return kCommonErrNotSupported;
}

CommonResult ZVBReadOnlyStream::SetSize(int64_t size)
{
    return kCommonErrNotSupported;
}

} // namespace ZVBLibrary
