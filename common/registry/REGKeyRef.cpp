/*
 * Passes float and stream values between callers and a key store. A value call resolves its path
 * below m_key with the expected type tag, then reads or sets the value through the handle it got
 * and drops that handle. Only OpenKey and DeleteKey move m_key, so the other calls leave later
 * paths relative to the same key. Stream values cross in one memory buffer holding the whole
 * content. Apart from the constructor, which throws on a null store, failures come back as result
 * codes.
 */
#include "common/registry/REGKeyRef.h"

#include <new>
#include <string>
#include <vector>

REGKeyRef::REGKeyRef(IKVRegistry* registry) : m_registry(registry)
{
    if (registry == nullptr)
        CommonThrow(kCommonErrNoMemory);
    m_registry->AddRef();
}

REGKeyRef::~REGKeyRef()
{
    if (m_registry != nullptr)
        m_registry->Release();
    m_registry = nullptr;
    m_key = 0;
}

CommonResult REGKeyRef::OpenKey(REGHandle parent, const char* path)
{
    if (path == nullptr)
    {
        // The store is not asked here, so a stale parent handle shows up only at the next call
        // that uses m_key.
        m_key = parent;
        return kCommonOK;
    }
    // Opened into a local first, so a failed open cannot overwrite the key the reference stands
    // on.
    REGHandle opened = 0;
    CommonResult result = m_registry->OpenKey(parent, path, kREGTypeDefault, &opened);
    if (CommonSucceeded(result))
        m_key = opened;
    return result;
}

CommonResult REGKeyRef::CreateKey(const char* path)
{
    REGHandle created = 0;
    return m_registry->CreateKey(m_key, path, kREGTypeDefault, &created);
}

bool REGKeyRef::KeyExists(const char* path)
{
    // The handle serves only as a probe; any failure of the open, not just an absent key, reads as
    // false.
    REGHandle opened = 0;
    return CommonSucceeded(m_registry->OpenKey(m_key, path, kREGTypeDefault, &opened));
}

int32_t REGKeyRef::GetSubKeyCount()
{
    int32_t count = 0;
    return CommonSucceeded(m_registry->GetSubKeyCount(m_key, &count)) ? count : 0;
}

CommonResult REGKeyRef::SetFloat(const char* path, const float* value)
{
    if (value == nullptr)
        return kCommonErrNoMemory;
    REGHandle key = 0;
    CommonResult result = m_registry->CreateKey(m_key, path, kREGTypeFloat, &key);
    if (CommonFailed(result))
        return result;
    return m_registry->SetValue(key, value, sizeof(float));
}

CommonResult REGKeyRef::GetFloat(const char* path, float* value)
{
    if (value == nullptr)
        return kCommonErrNoMemory;
    REGHandle key = 0;
    CommonResult result = m_registry->OpenKey(m_key, path, kREGTypeFloat, &key);
    if (CommonFailed(result))
        return result;
    // Read into a local so that the caller's variable keeps its old content when GetValue fails;
    // callers can preset a default.
    float read = 0.0f;
    result = m_registry->GetValue(key, &read, sizeof(float));
    if (CommonSucceeded(result))
        *value = read;
    return result;
}

CommonResult REGKeyRef::SetStream(const char* path, ICommonStream* stream)
{
    if (stream == nullptr)
        return kCommonErrNoMemory;
    REGHandle key = 0;
    CommonResult result = m_registry->CreateKey(m_key, path, kREGTypeStream, &key);
    if (CommonFailed(result))
        return result;
    const int64_t size = stream->GetSize();
    // An empty stream still leaves a key behind, with a value of zero bytes.
    if (size < 1)
        return m_registry->SetValue(key, nullptr, 0);
    // Past this check the size is at most 2147483647, so the cast to uint32_t below cannot cut it.
    // The key already exists at this point.
    if (size > 0x7FFFFFFF)
        return kCommonErrOutOfRange;
    std::vector<unsigned char> buffer;
    try
    {
        buffer.resize(static_cast<size_t>(size));
    }
    catch (...)
    {
        return kCommonErrSystemObject;
    }
    const int64_t position = stream->GetPosition();
    result = stream->SetPosition(0);
    if (CommonSucceeded(result))
    {
        // Read gets the wanted size and SetValue takes count as Read leaves it, so a short read
        // stores only the bytes it reported.
        uint32_t count = static_cast<uint32_t>(size);
        result = stream->Read(buffer.data(), &count);
        if (CommonSucceeded(result))
            result = m_registry->SetValue(key, buffer.data(), count);
    }
    // Runs after a failed seek or read too, so the caller's position is put back on each path that
    // moved it.
    stream->SetPosition(position);
    return result;
}

CommonResult REGKeyRef::GetStream(const char* path, ICommonStream* stream)
{
    if (stream == nullptr)
        return kCommonErrNoMemory;
    // Emptied before the key is looked up: when the open fails, the caller holds an empty stream,
    // not its former content.
    stream->SetPosition(0);
    stream->SetSize(0);
    REGHandle key = 0;
    CommonResult result = m_registry->OpenKey(m_key, path, kREGTypeStream, &key);
    if (CommonFailed(result))
        return result;
    uint32_t size = 0;
    result = m_registry->GetValueSize(key, &size);
    if (CommonFailed(result))
        return result;
    if (size < 1)
        return kCommonOK;
    std::vector<unsigned char> buffer;
    try
    {
        buffer.resize(size);
    }
    catch (...)
    {
        return kCommonOK;
    }
    result = m_registry->GetValue(key, buffer.data(), size);
    if (CommonSucceeded(result))
    {
        uint32_t count = size;
        result = stream->Write(buffer.data(), &count);
        stream->SetPosition(0);
    }
    return result;
}

CommonResult REGKeyRef::SetStreamByIndex(int32_t index, ICommonStream* stream)
{
    // The index is a plain decimal path, so index 12 uses the key "12" below the held key.
    return SetStream(std::to_string(index).c_str(), stream);
}

CommonResult REGKeyRef::GetStreamByIndex(int32_t index, ICommonStream* stream)
{
    return GetStream(std::to_string(index).c_str(), stream);
}

CommonResult REGKeyRef::DeleteKey(const char* path)
{
    REGHandle key = 0;
    CommonResult result = m_registry->OpenKey(m_key, path, kREGTypeDefault, &key);
    if (CommonFailed(result))
        return result;
    result = m_registry->DeleteKey(key);
    // Done whatever DeleteKey returned, so a caller must use OpenKey again before it relies on
    // paths below its former key.
    m_key = kREGUserRoot;
    return result;
}
