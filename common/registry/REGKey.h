#pragma once
// The keys of the preferences store: a four-character type code, a name, a parent, an
// ordered list of children (owned) and, depending on the type, one value. Each of the
// eleven key classes resets, sets and gets its value as raw bytes, reads and writes it
// in the binary record of the preferences file and turns it into text and back for the
// text file. Keys are made only through the store's class table (one creator per type).
//
// A deleted key keeps its place, name and children, all typed 'NULL'; searches, counts
// and both writers pass over it. Main thread only.

#include "common/CommonBaseObject.h"
#include "common/CommonFourCC.h"
#include "common/CommonList.h"
#include "common/CommonResult.h"
#include "common/CommonStream.h"
#include "common/CommonString.h"

#include <cstdint>
#include <vector>

// Result codes of the store (0x8015xxxx).
inline constexpr CommonResult kREGErrWrongType = CommonResultCode(0x80150002u);
inline constexpr CommonResult kREGErrValueSize = CommonResultCode(0x80150003u);
inline constexpr CommonResult kREGErrCannotCreate = CommonResultCode(0x80150005u);
inline constexpr CommonResult kREGErrNotFound = CommonResultCode(0x80150006u);
inline constexpr CommonResult kREGErrRead = CommonResultCode(0x80150007u);
inline constexpr CommonResult kREGErrWrite = CommonResultCode(0x80150008u);
inline constexpr CommonResult kREGErrNoType = CommonResultCode(0x80150009u);
inline constexpr CommonResult kREGErrNoValue = CommonResultCode(0x8015000Au);
inline constexpr CommonResult kREGErrNoOutput = CommonResultCode(0x8015000Bu);
inline constexpr CommonResult kREGErrDataSize = CommonResultCode(0x8015000Cu);
inline constexpr CommonResult kREGErrPlaced = CommonResultCode(0x8015000Du);
inline constexpr CommonResult kREGErrDeleted = CommonResultCode(0x8015000Eu);
inline constexpr CommonResult kREGErrDuplicate = CommonResultCode(0x8015000Fu);
// A NAME or KVREGBASE line without its opening double quote.
inline constexpr CommonResult kREGErrNoQuote = CommonResultCode(0x80000001u);

// Type codes of the key classes.
inline constexpr CommonFourCC kREGTypeDefault("KDef");
inline constexpr CommonFourCC kREGTypeBool("KBoo");
inline constexpr CommonFourCC kREGTypeByte("KByt");
inline constexpr CommonFourCC kREGTypeLong("KLng");
inline constexpr CommonFourCC kREGTypeInt32("KI32");
inline constexpr CommonFourCC kREGTypeFloat("KFlt");
inline constexpr CommonFourCC kREGTypeString("KStr");
inline constexpr CommonFourCC kREGTypeChunk("KCnk");
inline constexpr CommonFourCC kREGTypeClassID("CLID");
inline constexpr CommonFourCC kREGTypeStream("KStm");
inline constexpr CommonFourCC kREGTypeFileSpec("KFSp");
inline constexpr CommonFourCC kREGTypeDeleted("NULL");

// Size of the buffer ToText writes into, and the deepest key the file forms carry (the
// text form indents a key at depth d with 2d spaces from a 128-byte buffer).
inline constexpr int32_t kREGTextBufferSize = 1024;
inline constexpr int32_t kREGMaxDepth = 63;

class REGKeyBase;

// Makes keys by type code (the store).
class IREGKeyConstructor
{
public:
    virtual ~IREGKeyConstructor() = default;
    // A new key of the type, value cleared, not in a tree: 0x80000003 without out,
    // kREGErrCannotCreate for a type without a class, kREGErrNoType for a class that made
    // type 0, or the key's Clear code.
    virtual CommonResult CreateKeyOfType(CommonFourCC type, REGKeyBase** out) = 0;
};

class REGKeyHandle
{
public:
    virtual ~REGKeyHandle() = default;
};

class REGKeyBase : public REGKeyHandle, public CommonBaseObject
{
public:
    REGKeyBase() = default;
    REGKeyBase(const REGKeyBase&) = delete;
    REGKeyBase& operator=(const REGKeyBase&) = delete;
    // Deletes the whole subtree; a key does not unlink itself from its parent.
    ~REGKeyBase() override;

    // Value operations; the base class holds no value.
    virtual CommonResult Clear() { return kCommonOK; }
    virtual CommonResult SetData(const void* bytes, uint32_t size);
    // *bytes points into the key's own storage; either output may be null.
    virtual CommonResult GetData(const void** bytes, uint32_t* size);
    // Reads the value's binary form; available is the number of bytes the record still
    // holds, and nothing past it is read or allocated for.
    virtual CommonResult ReadBinary(CommonStreamWrapper& stream, int64_t available);
    virtual CommonResult WriteBinary(CommonStreamWrapper& stream);
    virtual CommonResult FromText(const char* text);
    // Writes the text form, NUL-terminated, into a zero-filled buffer of
    // kREGTextBufferSize bytes; kREGErrWrite when it does not fit.
    virtual CommonResult ToText(char* buffer);

    CommonFourCC GetType() const { return m_type; }
    bool IsDeleted() const { return m_type == kREGTypeDeleted; }
    const CommonString& GetName() const { return m_name; }
    void SetName(const char* name) { m_name = name; }
    REGKeyBase* GetParent() const { return m_parent; }

    // Tree operations. Only children that are not deleted are found, counted and indexed.
    REGKeyBase* FindChild(const char* name);
    // 0x80000003 for null; kREGErrDeleted when either is deleted; kREGErrPlaced when the
    // child has a parent; kREGErrDuplicate when a child of that name exists.
    CommonResult AddChild(REGKeyBase* child);
    REGKeyBase* GetChildByIndex(int32_t index);
    int32_t CountChildren();
    // Marks the subtree (children first) and then this key deleted; kREGErrDeleted when it
    // is deleted already.
    CommonResult MarkDeleted();
    // The children that are not deleted, in list order.
    template <class F> void ForEachChild(F&& visit)
    {
        for (auto* node = m_children.GetHead(); node != nullptr; node = node->m_next)
            if (!node->Get()->IsDeleted())
                visit(node->Get());
    }
    // Every key of the subtree, this one included (for the store's handle table).
    template <class F> void ForEachInSubtree(F&& visit)
    {
        visit(this);
        for (auto* node = m_children.GetHead(); node != nullptr; node = node->m_next)
            node->Get()->ForEachInSubtree(visit);
    }

    // Handle the store gave this key; 0 while it has none.
    uint32_t m_handle = 0;

protected:
    explicit REGKeyBase(CommonFourCC type) : m_type(type) {}

private:
    CommonFourCC m_type;
    CommonString m_name;
    REGKeyBase* m_parent = nullptr;
    CommonList<REGKeyBase*, REGKeyBase*> m_children;
};

// 'KDef': a folder without value.
class REGDefaultKey : public REGKeyBase
{
public:
    REGDefaultKey() : REGKeyBase(kREGTypeDefault) {}
};

// Keys whose value has a fixed size.
template <uint32_t Size> class REGFixedKey : public REGKeyBase
{
public:
    CommonResult Clear() override
    {
        for (auto& b : m_value)
            b = 0;
        return kCommonOK;
    }
    // Exactly Size bytes, else kREGErrDataSize (value unchanged).
    CommonResult SetData(const void* bytes, uint32_t size) override;
    // kREGErrNoOutput only when both outputs are missing.
    CommonResult GetData(const void** bytes, uint32_t* size) override;

protected:
    explicit REGFixedKey(CommonFourCC type) : REGKeyBase(type) {}
    unsigned char m_value[Size] = {};
};

class REGBoolKey : public REGFixedKey<4>
{
public:
    REGBoolKey() : REGFixedKey<4>(kREGTypeBool) {}
    CommonResult ReadBinary(CommonStreamWrapper& stream, int64_t available) override;
    CommonResult WriteBinary(CommonStreamWrapper& stream) override;
    CommonResult FromText(const char* text) override;
    CommonResult ToText(char* buffer) override;
};

class REGByteKey : public REGFixedKey<1>
{
public:
    REGByteKey() : REGFixedKey<1>(kREGTypeByte) {}
    CommonResult ReadBinary(CommonStreamWrapper& stream, int64_t available) override;
    CommonResult WriteBinary(CommonStreamWrapper& stream) override;
    CommonResult FromText(const char* text) override;
    CommonResult ToText(char* buffer) override;
};

// 'KLng', 'KI32' and 'KFlt': a 32-bit value, big-endian in the binary form.
class REGWordKey : public REGFixedKey<4>
{
public:
    CommonResult ReadBinary(CommonStreamWrapper& stream, int64_t available) override;
    CommonResult WriteBinary(CommonStreamWrapper& stream) override;

protected:
    using REGFixedKey<4>::REGFixedKey;
    uint32_t Word() const;
    void SetWord(uint32_t word);
};

class REGLongKey : public REGWordKey
{
public:
    REGLongKey() : REGWordKey(kREGTypeLong) {}
    CommonResult FromText(const char* text) override;
    CommonResult ToText(char* buffer) override;
};

class REGInt32Key : public REGWordKey
{
public:
    REGInt32Key() : REGWordKey(kREGTypeInt32) {}
    CommonResult FromText(const char* text) override;
    CommonResult ToText(char* buffer) override;
};

class REGFloatKey : public REGWordKey
{
public:
    REGFloatKey() : REGWordKey(kREGTypeFloat) {}
    CommonResult FromText(const char* text) override;
    CommonResult ToText(char* buffer) override;
};

// 'CLID': a 16-byte class id (32-bit, 16-bit, 16-bit fields in memory order, 8 bytes).
class REGClassIDKey : public REGFixedKey<16>
{
public:
    REGClassIDKey() : REGFixedKey<16>(kREGTypeClassID) {}
    CommonResult ReadBinary(CommonStreamWrapper& stream, int64_t available) override;
    CommonResult WriteBinary(CommonStreamWrapper& stream) override;
    CommonResult FromText(const char* text) override;
    CommonResult ToText(char* buffer) override;
};

// Keys whose value is a byte block of any size.
class REGBlockKey : public REGKeyBase
{
public:
    CommonResult Clear() override;
    CommonResult SetData(const void* bytes, uint32_t size) override;
    CommonResult GetData(const void** bytes, uint32_t* size) override;
    // 32-bit big-endian size, then the bytes.
    CommonResult ReadBinary(CommonStreamWrapper& stream, int64_t available) override;
    CommonResult WriteBinary(CommonStreamWrapper& stream) override;

protected:
    REGBlockKey(CommonFourCC type, bool terminated) : REGKeyBase(type), m_terminated(terminated) {}
    // Keeps a copy of size bytes (plus a NUL for strings); 0x80000003 when memory fails.
    CommonResult Assign(const void* bytes, uint32_t size);
    uint32_t Size() const { return m_size; }
    const unsigned char* Bytes() const { return m_bytes.data(); }

private:
    bool m_terminated;
    uint32_t m_size = 0;
    std::vector<unsigned char> m_bytes;
};

class REGStringKey : public REGBlockKey
{
public:
    REGStringKey() : REGBlockKey(kREGTypeString, true) {}
    CommonResult FromText(const char* text) override;
    CommonResult ToText(char* buffer) override;
};

class REGChunkKey : public REGBlockKey
{
public:
    REGChunkKey() : REGBlockKey(kREGTypeChunk, false) {}
    // The size and each byte as "%0.2x " (two lower-case hex digits and a space).
    CommonResult FromText(const char* text) override;
    CommonResult ToText(char* buffer) override;

protected:
    explicit REGChunkKey(CommonFourCC type) : REGBlockKey(type, false) {}
};

class REGStreamKey : public REGChunkKey
{
public:
    REGStreamKey() : REGChunkKey(kREGTypeStream) {}
};

class REGFileSpecKey : public REGChunkKey
{
public:
    REGFileSpecKey() : REGChunkKey(kREGTypeFileSpec) {}
};

// The creators registered in the store's class table; null when allocation fails.
namespace REGKeyCreators
{
CommonBaseObject* CreateDefaultKey();
CommonBaseObject* CreateBoolKey();
CommonBaseObject* CreateByteKey();
CommonBaseObject* CreateLongKey();
CommonBaseObject* CreateInt32Key();
CommonBaseObject* CreateFloatKey();
CommonBaseObject* CreateStringKey();
CommonBaseObject* CreateChunkKey();
CommonBaseObject* CreateClassIDKey();
CommonBaseObject* CreateStreamKey();
CommonBaseObject* CreateFileSpecKey();
} // namespace REGKeyCreators
