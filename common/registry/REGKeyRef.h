#pragma once
// REGKeyRef: the client through which the framework reads and writes its keys. It stands
// on one key of a store (the user root after construction) and reads and writes float
// and stream values by path below it, or by decimal index. Lives on the stack of one
// operation; its handle becomes invalid when the store reloads that root.
// Main thread only.

#include "common/CommonStream.h"
#include "common/registry/KVRegistry.h"

#include <cstdint>

class REGKeyRef
{
public:
    // Holds a reference on the store; null throws kCommonErrNoMemory (as CommonResult).
    explicit REGKeyRef(IKVRegistry* registry);
    ~REGKeyRef();
    REGKeyRef(const REGKeyRef&) = delete;
    REGKeyRef& operator=(const REGKeyRef&) = delete;

    REGHandle GetHandle() const { return m_key; }

    // Without a path: moves to parent. Otherwise opens the folder key at path below parent
    // and moves there; on failure stays and returns the store's code.
    CommonResult OpenKey(REGHandle parent, const char* path);
    // Create-or-open of a folder key below the held key; the reference does not move.
    CommonResult CreateKey(const char* path);
    bool KeyExists(const char* path);
    // Children of the held key that are not deleted; 0 on any error.
    int32_t GetSubKeyCount();

    CommonResult SetFloat(const char* path, const float* value);
    CommonResult GetFloat(const char* path, float* value);
    // The whole content of the stream into the 'KStm' key at path; the stream's position
    // is kept.
    CommonResult SetStream(const char* path, ICommonStream* stream);
    // Empties the stream and fills it with the key's value, position 0.
    CommonResult GetStream(const char* path, ICommonStream* stream);
    CommonResult SetStreamByIndex(int32_t index, ICommonStream* stream);
    CommonResult GetStreamByIndex(int32_t index, ICommonStream* stream);
    // Deletes the folder key at path; the reference then stands on the user root (when the
    // key does not open, it does not move).
    CommonResult DeleteKey(const char* path);

private:
    REGHandle m_key = kREGUserRoot;
    IKVRegistry* m_registry = nullptr;
};
