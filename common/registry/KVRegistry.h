#pragma once
// KVRegistry: the preferences store. Two trees of typed keys, the user's and the
// machine-wide (local) one, addressed by handles and by '/'-separated key paths, with
// raw-byte values that must fit the key's type. A counted object (it can be aggregated
// into an outer object) with two interfaces: IKVRegistry for the keys and
// IKVRegistryAccess for loading and saving.
//
// Handles: 0 is the user root, 1 the local root; any other handle is an index into the
// store's table of keys it has handed out. A load that replaces a root retires the
// handles into the old tree, so they answer kREGErrDeleted instead of reaching freed
// keys; a handle of a deleted key stays valid and answers kREGErrDeleted to value
// operations. A failed load leaves the store as it was.
//
// No lock: one plug-in object uses its store from the host's main thread.

#include "common/CommonClassTable.h"
#include "common/CommonStream.h"
#include "common/CommonUnknown.h"
#include "common/registry/REGKey.h"

#include <cstdint>
#include <vector>

using REGHandle = uint32_t;
inline constexpr REGHandle kREGUserRoot = 0;
inline constexpr REGHandle kREGLocalRoot = 1;
// Both roots together; accepted only by the root reset.
inline constexpr REGHandle kREGBothRoots = 0x7FFFFFFF;

class IKVRegistry : public virtual IUnknown
{
public:
    static constexpr CommonInterfaceId kInterfaceId = IID_IKVRegistry;

    // Create-or-open of the key at path below parent (only the last component is made):
    // 0x80000003 without path, kREGErrCannotCreate when it cannot be made, kREGErrWrongType
    // when it exists with another type.
    virtual CommonResult CreateKey(REGHandle parent, const char* path, CommonFourCC type, REGHandle* key) = 0;
    // kREGErrNotFound when missing, kREGErrWrongType for another type.
    virtual CommonResult OpenKey(REGHandle parent, const char* path, CommonFourCC type, REGHandle* key) = 0;
    virtual CommonResult GetSubKey(REGHandle key, int32_t index, REGHandle* subKey) = 0;
    virtual CommonResult GetSubKeyCount(REGHandle key, int32_t* count) = 0;
    virtual CommonResult DeleteKey(REGHandle key) = 0;
    // size must equal the value's size (else kREGErrValueSize, nothing copied).
    virtual CommonResult GetValue(REGHandle key, void* buffer, uint32_t size) = 0;
    virtual CommonResult SetValue(REGHandle key, const void* buffer, uint32_t size) = 0;
    virtual CommonResult GetValueSize(REGHandle key, uint32_t* size) = 0;

protected:
    ~IKVRegistry() = default;
};

class IKVRegistryAccess : public virtual IUnknown
{
public:
    static constexpr CommonInterfaceId kInterfaceId = IID_IKVRegistryAccess;

    // Registers the key classes and makes both roots; call once, first.
    virtual CommonResult Init() = 0;
    // The user root from or to a stream, in the binary or the text form.
    virtual CommonResult LoadBinary(ICommonStream* stream) = 0;
    virtual CommonResult SaveBinary(ICommonStream* stream) = 0;
    virtual CommonResult LoadText(ICommonStream* stream) = 0;
    virtual CommonResult SaveText(ICommonStream* stream) = 0;
    // Both roots from or to the preferences files of that name (text form for a non-zero
    // flag); the plain store answers kREGErrRead and kREGErrWrite.
    virtual CommonResult LoadFile(const char* fileName, int32_t text) = 0;
    virtual CommonResult SaveFile(const char* fileName, int32_t text) = 0;
    virtual CommonResult SetPathSeparator(char separator) = 0;

protected:
    ~IKVRegistryAccess() = default;
};

class KVRegistry : public IKVRegistry,
                   public IKVRegistryAccess,
                   public IREGKeyConstructor,
                   public CommonUnknownAggregate
{
public:
    // With an outer object the id must be IUnknown's (else 0x8000000A) and *out is the
    // inner object's non-delegating face; without one *out is the asked interface. The
    // platform build makes a KVRegistryMac.
    static CommonResult CreateInstance(IUnknown* outer, CommonInterfaceId iid, void** out);

    explicit KVRegistry(IUnknown* outer = nullptr);
    ~KVRegistry() override;

    // IUnknown of every face: the aggregate's delegating operations.
    CommonResult QueryInterface(CommonInterfaceId iid, void** out) override
    {
        return OuterQueryInterface(iid, out);
    }
    uint32_t AddRef() override { return OuterAddRef(); }
    uint32_t Release() override { return OuterRelease(); }
    CommonResult NonDelegatingQueryInterface(CommonInterfaceId iid, void** out) override;

    // IKVRegistry
    CommonResult CreateKey(REGHandle parent, const char* path, CommonFourCC type, REGHandle* key) override;
    CommonResult OpenKey(REGHandle parent, const char* path, CommonFourCC type, REGHandle* key) override;
    CommonResult GetSubKey(REGHandle key, int32_t index, REGHandle* subKey) override;
    CommonResult GetSubKeyCount(REGHandle key, int32_t* count) override;
    CommonResult DeleteKey(REGHandle key) override;
    CommonResult GetValue(REGHandle key, void* buffer, uint32_t size) override;
    CommonResult SetValue(REGHandle key, const void* buffer, uint32_t size) override;
    CommonResult GetValueSize(REGHandle key, uint32_t* size) override;

    // IKVRegistryAccess
    CommonResult Init() override;
    CommonResult LoadBinary(ICommonStream* stream) override;
    CommonResult SaveBinary(ICommonStream* stream) override;
    CommonResult LoadText(ICommonStream* stream) override;
    CommonResult SaveText(ICommonStream* stream) override;
    CommonResult LoadFile(const char* fileName, int32_t text) override;
    CommonResult SaveFile(const char* fileName, int32_t text) override;
    CommonResult SetPathSeparator(char separator) override;

    // IREGKeyConstructor
    CommonResult CreateKeyOfType(CommonFourCC type, REGKeyBase** out) override;

    // One root (kREGUserRoot or kREGLocalRoot) from or to a stream; a failed load leaves
    // the root as it was.
    CommonResult LoadRoot(REGHandle root, ICommonStream* stream, bool text);
    CommonResult SaveRoot(REGHandle root, ICommonStream* stream, bool text);

    // The key of a handle; null for a handle that is not (or no longer) valid.
    REGKeyBase* KeyOf(REGHandle handle) const;

protected:
    // Replaces one root (or both) by a new empty one.
    CommonResult ResetRoot(REGHandle which);

private:
    enum class Resolve
    {
        Open,
        Create
    };
    REGKeyBase* ResolvePath(REGHandle parent, const char* path, CommonFourCC type, Resolve mode);
    // CreateKey and OpenKey: the resolution, then the type check.
    CommonResult FindKey(REGHandle parent, const char* path, CommonFourCC type, Resolve mode, REGHandle* key);
    REGHandle HandleOf(REGKeyBase* key);
    // A new empty root named for its tree.
    CommonResult MakeRoot(REGHandle which, REGKeyBase** root);
    // Puts root in place of the old one, retiring the handles into the old tree.
    void ReplaceRoot(REGHandle which, REGKeyBase* root);
    REGKeyBase*& RootSlot(REGHandle which) { return which == kREGUserRoot ? m_userRoot : m_localRoot; }

    char m_separator = '/';
    REGKeyBase* m_userRoot = nullptr;
    REGKeyBase* m_localRoot = nullptr;
    CommonClassTable m_classTable;
    std::vector<REGKeyBase*> m_handles; // handle h >= 2 is m_handles[h - 2]
};
