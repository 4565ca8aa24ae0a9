/*
 * Holds a stream's bytes in one heap array, which is replaced by a new one whenever it must grow
 * or take an exact size. The base class keeps position and size, this class the array and its
 * capacity; between calls position <= size <= capacity holds, and the copies rely on it. A pointer
 * from GetBuffer goes stale when Write grows the array or SetSize gets a size above 0. The wrapper
 * at the end creates such a stream and keeps a typed pointer to it.
 */
#include "common/CommonMemStream.h"

#include <cstring>
#include <new>

namespace
{
constexpr int64_t kMemoryStreamLimit = 0x7FFFFFFF;
}

CommonResult CommonMemStream::Create(CommonMemStream** stream, bool growable, uint32_t growthStep)
{
    CommonMemStream* made = new (std::nothrow) CommonMemStream(growable, growthStep);
    if (made == nullptr)
    {
        CommonThrow(kCommonErrNoMemory);
    }
    made->AddRef();
    if (stream != nullptr)
    {
        *stream = made;
    }
    else
    {
        made->Release();
    }
    return kCommonOK;
}

// A step of 0 becomes 1, because Write divides by it.
CommonMemStream::CommonMemStream(bool growable, uint32_t growthStep)
    : m_growable(growable), m_growthStep(growthStep == 0 ? 1 : growthStep)
{
}

CommonMemStream::~CommonMemStream()
{
    delete[] m_buffer;
    m_buffer = nullptr;
    m_capacity = 0;
    m_position = 0;
    m_size = 0;
}

CommonResult CommonMemStream::Read(void* buffer, uint32_t* count)
{
    return ReadFromMemory(m_buffer, buffer, count);
}

CommonResult CommonMemStream::Write(const void* buffer, uint32_t* count)
{
    if (count == nullptr)
    {
        return kCommonErrInvalidArgument;
    }
    const int64_t end = m_position + *count;
    CommonResult result = kCommonOK;
    int64_t copied = *count;
    if (end > m_capacity)
    {
        unsigned char* grown = nullptr;
        int64_t grownCapacity = 0;
        if (m_growable && end <= kMemoryStreamLimit)
        {
            // A full step is added before rounding down, so the result always exceeds end: with a
            // step of 2048, an end of 100 gives 2048 and an end of 2048 gives 4096.
            grownCapacity = (end + m_growthStep) / m_growthStep * m_growthStep;
            if (grownCapacity > kMemoryStreamLimit)
            {
                grownCapacity = kMemoryStreamLimit;
            }
            grown = new (std::nothrow) unsigned char[static_cast<size_t>(grownCapacity)]();
        }
        if (grown == nullptr)
        {
            // Only the room left is filled: at position 4000 of a fixed 4096 bytes, a write of 200
            // stores 96 and reports 96.
            copied = m_capacity - m_position;
            result = kCommonErrStreamFull;
        }
        else
        {
            if (m_size > 0)
            {
                std::memcpy(grown, m_buffer, static_cast<size_t>(m_size));
            }
            delete[] m_buffer;
            m_buffer = grown;
            m_capacity = grownCapacity;
        }
    }
    if (copied > 0)
    {
        std::memcpy(m_buffer + m_position, buffer, static_cast<size_t>(copied));
        m_position += copied;
        if (m_position > m_size)
        {
            m_size = m_position;
        }
    }
    *count = static_cast<uint32_t>(copied);
    return result;
}

CommonResult CommonMemStream::SetSize(int64_t size)
{
    if (size < 0 || size > kMemoryStreamLimit)
    {
        return kCommonErrOutOfRange;
    }
    if (size > 0)
    {
        // The buffer goes first because ResizeBuffer needs the old size to know what to keep; the
        // base then sets the new size and pulls back a position beyond it.
        const CommonResult resized = ResizeBuffer(size);
        if (CommonFailed(resized))
        {
            return resized;
        }
    }
    return CommonStream::SetSize(size);
}

CommonResult CommonMemStream::ResizeBuffer(int64_t size)
{
    unsigned char* replaced = new (std::nothrow) unsigned char[static_cast<size_t>(size)]();
    if (replaced == nullptr)
    {
        delete[] m_buffer;
        m_buffer = nullptr;
        m_capacity = 0;
        m_size = 0;
        m_position = 0;
        return kCommonErrNoMemory;
    }
    // Keep what fits: callers cut a stream at the end of what they wrote.
    const int64_t kept = m_size < size ? m_size : size;
    if (kept > 0)
    {
        std::memcpy(replaced, m_buffer, static_cast<size_t>(kept));
    }
    delete[] m_buffer;
    m_buffer = replaced;
    m_capacity = size;
    return kCommonOK;
}

CommonResult CommonMemStream::CopyFrom(ICommonStream* source, int64_t sourcePosition,
                                       int64_t destinationPosition, int64_t count)
{
    return CopyFromSource(source, sourcePosition, destinationPosition, count, CopyRules::Memory);
}

CommonMemStreamWrapper::CommonMemStreamWrapper(bool growable, uint32_t growthStep)
{
    CommonMemStream* stream = nullptr;
    CommonMemStream::Create(&stream, growable, growthStep);
    const CommonResult attached = Attach(static_cast<IUnknown*>(stream));
    // The creation reference is given back before the check, so neither outcome of Attach leaks
    // it.
    stream->Release();
    if (CommonFailed(attached))
    {
        CommonThrow(attached);
    }
}

CommonResult CommonMemStreamWrapper::Attach(IUnknown* object)
{
    const CommonResult result = CommonStreamWrapper::Attach(object);
    // Null for a stream of another class, which makes GetBuffer give null and GetCapacity 0. It is
    // refreshed after a failed Attach too, so it matches what Get returns.
    m_memStream = dynamic_cast<CommonMemStream*>(Get());
    return result;
}
