/*
 * Implements the keys of the registry tree: the links between them and the three forms of a value,
 * which are raw bytes, a binary record and text. The base class owns its children and treats keys
 * marked as deleted as absent. Fixed-size keys hold their bytes in place, block keys in a vector
 * with a length. Binary numbers are big-endian in the stream and in the machine's order in memory.
 * Reading and writing of records runs inside Guarded, so thrown codes come back as results.
 */
#include "common/registry/REGKey.h"

#include "common/CommonStringParser.h"
#include "common/registry/REGBinary.h"
#include "common/registry/REGTextNumbers.h"

#include <cstring>
#include <new>
#include <string>

namespace
{

using REGBinary::GetBigEndian;
using REGBinary::Guarded;
using REGBinary::PutBigEndian;
using REGBinary::ReadBigEndian32;
using REGBinary::ReadExact;

// The buffer must hold kREGTextBufferSize characters; its size cannot be checked here. A text of
// exactly that length is refused, because the closing zero needs a place too.
CommonResult PutText(char* buffer, const std::string& text)
{
    if (buffer == nullptr)
        return kCommonErrNoMemory;
    if (text.size() >= static_cast<size_t>(kREGTextBufferSize))
        return kREGErrWrite;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return kCommonOK;
}

} // namespace

// ---------------------------------------------------------------------------------------
// REGKeyBase

REGKeyBase::~REGKeyBase()
{
    // Deleting a child runs this destructor for its own children, so the whole subtree goes,
    // including keys marked as deleted. The walk follows the list nodes, which are removed
    // afterwards.
    for (auto* node = m_children.GetHead(); node != nullptr; node = node->m_next)
        delete node->Get();
    m_children.RemoveAll();
}

CommonResult REGKeyBase::SetData(const void*, uint32_t)
{
    return kREGErrNoValue;
}

CommonResult REGKeyBase::GetData(const void**, uint32_t*)
{
    return kREGErrNoValue;
}

// A key class that does not override this reads nothing and still succeeds, unlike the two data
// calls above, which refuse.
CommonResult REGKeyBase::ReadBinary(CommonStreamWrapper&, int64_t)
{
    return kCommonOK;
}

CommonResult REGKeyBase::WriteBinary(CommonStreamWrapper&)
{
    return kCommonOK;
}

CommonResult REGKeyBase::FromText(const char*)
{
    return kCommonOK;
}

// Succeeds without touching the buffer, so the caller must not expect a string to have been put
// there.
CommonResult REGKeyBase::ToText(char*)
{
    return kCommonOK;
}

REGKeyBase* REGKeyBase::FindChild(const char* name)
{
    if (name == nullptr || IsDeleted())
        return nullptr;
    for (auto* node = m_children.GetHead(); node != nullptr; node = node->m_next)
    {
        REGKeyBase* child = node->Get();
        // Deleted children are passed over, which frees their names for new keys. The comparison
        // is case-sensitive.
        if (!child->IsDeleted() && std::strcmp(child->m_name.GetCString(), name) == 0)
            return child;
    }
    return nullptr;
}

// Takes ownership only when it returns kCommonOK; after any other result the caller still has to
// delete the child.
CommonResult REGKeyBase::AddChild(REGKeyBase* child)
{
    if (child == nullptr)
        return kCommonErrNoMemory;
    if (IsDeleted() || child->IsDeleted())
        return kREGErrDeleted;
    if (child->m_parent != nullptr)
        return kREGErrPlaced;
    if (FindChild(child->m_name.GetCString()) != nullptr)
        return kREGErrDuplicate;
    if (m_children.AddTail(child) == 0)
        return kREGErrPlaced;
    // Set last, so that a child refused above has no parent and can still be placed elsewhere.
    child->m_parent = this;
    return kCommonOK;
}

REGKeyBase* REGKeyBase::GetChildByIndex(int32_t index)
{
    if (index < 0)
        return nullptr;
    // The index is counted down only at live children, as && skips the decrement for deleted ones.
    // With A deleted and B and C live, index 1 passes A, drops to 0 at B and returns C.
    for (auto* node = m_children.GetHead(); node != nullptr; node = node->m_next)
        if (!node->Get()->IsDeleted() && index-- == 0)
            return node->Get();
    return nullptr;
}

// Skips the same keys as GetChildByIndex, so the valid indexes run from 0 to this count less one.
int32_t REGKeyBase::CountChildren()
{
    int32_t count = 0;
    for (auto* node = m_children.GetHead(); node != nullptr; node = node->m_next)
        if (!node->Get()->IsDeleted())
            ++count;
    return count;
}

CommonResult REGKeyBase::MarkDeleted()
{
    if (IsDeleted())
        return kREGErrDeleted;
    // Children are marked first, each marking its own, so no live key is left below a deleted one.
    for (auto* node = m_children.GetHead(); node != nullptr; node = node->m_next)
        if (!node->Get()->IsDeleted())
            node->Get()->MarkDeleted();
    // The former type is lost here. The object, its name and its place in the list remain until
    // the destructor runs, so pointers to it stay usable.
    m_type = kREGTypeDeleted;
    return kCommonOK;
}

// ---------------------------------------------------------------------------------------
// Fixed-size keys

template <uint32_t Size> CommonResult REGFixedKey<Size>::SetData(const void* bytes, uint32_t size)
{
    // The size must match exactly, and a refused call keeps the old value.
    if (bytes == nullptr || size != Size)
        return kREGErrDataSize;
    std::memcpy(m_value, bytes, Size);
    return kCommonOK;
}

template <uint32_t Size> CommonResult REGFixedKey<Size>::GetData(const void** bytes, uint32_t* size)
{
    if (bytes == nullptr && size == nullptr)
        return kREGErrNoOutput;
    if (bytes != nullptr)
        *bytes = m_value;
    if (size != nullptr)
        *size = Size;
    return kCommonOK;
}

// The template's members are defined in this source file, so each size used elsewhere must be
// listed here or the program will not link.
template class REGFixedKey<1>;
template class REGFixedKey<4>;
template class REGFixedKey<16>;

CommonResult REGBoolKey::ReadBinary(CommonStreamWrapper& stream, int64_t available)
{
    return Guarded(
        [&]
        {
            unsigned char b[4];
            ReadExact(stream, b, 4, available);
            // Any non-zero byte counts as true, so both 01 00 00 00 and 00 00 00 01 are read as 1.
            const uint32_t word = (b[0] | b[1] | b[2] | b[3]) != 0 ? 1 : 0;
            std::memcpy(m_value, &word, 4);
            return kCommonOK;
        });
}

CommonResult REGBoolKey::WriteBinary(CommonStreamWrapper& stream)
{
    return Guarded(
        [&]
        {
            uint32_t word = 0;
            std::memcpy(&word, m_value, 4);
            // The 1 goes into the first byte on every machine, and any other non-zero word set
            // through SetData, such as 5, is also written as 1.
            const unsigned char b[4] = {static_cast<unsigned char>(word != 0 ? 1 : 0), 0, 0, 0};
            stream.Write(b, 4);
            return kCommonOK;
        });
}

CommonResult REGBoolKey::FromText(const char* text)
{
    if (text == nullptr)
        return kCommonErrNoMemory;
    // Only these two lower-case words are accepted; anything else leaves the value as it was.
    uint32_t word;
    if (std::strcmp(text, "true") == 0)
        word = 1;
    else if (std::strcmp(text, "false") == 0)
        word = 0;
    else
        return kREGErrRead;
    std::memcpy(m_value, &word, 4);
    return kCommonOK;
}

CommonResult REGBoolKey::ToText(char* buffer)
{
    uint32_t word = 0;
    std::memcpy(&word, m_value, 4);
    return PutText(buffer, word != 0 ? "true" : "false");
}

CommonResult REGByteKey::ReadBinary(CommonStreamWrapper& stream, int64_t available)
{
    return Guarded(
        [&]
        {
            // Here the value is read straight into the key, without a local copy.
            ReadExact(stream, m_value, 1, available);
            return kCommonOK;
        });
}

CommonResult REGByteKey::WriteBinary(CommonStreamWrapper& stream)
{
    return Guarded(
        [&]
        {
            stream.Write(m_value, 1);
            return kCommonOK;
        });
}

CommonResult REGByteKey::FromText(const char* text)
{
    if (text == nullptr)
        return kCommonErrNoMemory;
    uint32_t value = 0;
    switch (REGText::ScanHex32(text, value))
    {
    case REGText::ScanResult::Ok:
        // Only the low eight bits are kept: a scanned 0x1FF is stored as 0xFF.
        m_value[0] = static_cast<unsigned char>(value & 0xFF);
        return kCommonOK;
    // Empty text sets the byte to 0, whereas the long, int32 and float keys keep their value in
    // that case.
    case REGText::ScanResult::Empty:
        m_value[0] = 0;
        return kCommonOK;
    default:
        return kREGErrRead;
    }
}

CommonResult REGByteKey::ToText(char* buffer)
{
    return PutText(buffer, REGText::FormatHex(m_value[0], 2));
}

uint32_t REGWordKey::Word() const
{
    uint32_t word;
    // Copied and not cast, so the access does not depend on the alignment or declared type of the
    // storage.
    std::memcpy(&word, m_value, 4);
    return word;
}

void REGWordKey::SetWord(uint32_t word)
{
    std::memcpy(m_value, &word, 4);
}

CommonResult REGWordKey::ReadBinary(CommonStreamWrapper& stream, int64_t available)
{
    return Guarded(
        [&]
        {
            // If the read throws, SetWord is not reached and the old value stays.
            SetWord(ReadBigEndian32(stream, available));
            return kCommonOK;
        });
}

CommonResult REGWordKey::WriteBinary(CommonStreamWrapper& stream)
{
    return Guarded(
        [&]
        {
            unsigned char b[4];
            // The word 258, which is 0x102, goes out as 00 00 01 02 whatever the machine's byte
            // order.
            PutBigEndian(b, Word(), 4);
            stream.Write(b, 4);
            return kCommonOK;
        });
}

CommonResult REGLongKey::FromText(const char* text)
{
    if (text == nullptr)
        return kCommonErrNoMemory;
    int32_t value = 0;
    REGText::ScanResult scan = REGText::ScanInt32(text, value);
    if (scan == REGText::ScanResult::Bad)
        return kREGErrRead;
    // Empty text succeeds but changes nothing.
    if (scan == REGText::ScanResult::Ok)
        SetWord(static_cast<uint32_t>(value));
    return kCommonOK;
}

CommonResult REGLongKey::ToText(char* buffer)
{
    // The cast restores the sign: -1 is held as 0xFFFFFFFF and written as a signed number again.
    return PutText(buffer, REGText::FormatInt32(static_cast<int32_t>(Word())));
}

CommonResult REGInt32Key::FromText(const char* text)
{
    if (text == nullptr)
        return kCommonErrNoMemory;
    uint32_t value = 0;
    // The same kind of word as in REGLongKey, but its text form is hexadecimal and unsigned.
    REGText::ScanResult scan = REGText::ScanHex32(text, value);
    if (scan == REGText::ScanResult::Bad)
        return kREGErrRead;
    if (scan == REGText::ScanResult::Ok)
        SetWord(value);
    return kCommonOK;
}

CommonResult REGInt32Key::ToText(char* buffer)
{
    return PutText(buffer, REGText::FormatHex(Word(), 8));
}

CommonResult REGFloatKey::FromText(const char* text)
{
    if (text == nullptr)
        return kCommonErrNoMemory;
    float value = 0.0f;
    REGText::ScanResult scan = REGText::ScanFloat(text, value);
    if (scan == REGText::ScanResult::Bad)
        return kREGErrRead;
    // The float's bits are stored as they are, with no conversion to an integer.
    if (scan == REGText::ScanResult::Ok)
        std::memcpy(m_value, &value, 4);
    return kCommonOK;
}

CommonResult REGFloatKey::ToText(char* buffer)
{
    float value;
    std::memcpy(&value, m_value, 4);
    return PutText(buffer, REGText::FormatFloat(value));
}

namespace
{

// The class id's fields: 32-bit and two 16-bit words in memory order, then 8 bytes.
struct ClassId
{
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    unsigned char data4[8];
};
// The struct is copied to and from the 16 value bytes as a whole, so it must contain no padding.
static_assert(sizeof(ClassId) == 16);

} // namespace

CommonResult REGClassIDKey::ReadBinary(CommonStreamWrapper& stream, int64_t available)
{
    return Guarded(
        [&]
        {
            unsigned char b[16];
            ReadExact(stream, b, 16, available);
            ClassId id;
            // Each field is converted by itself: bytes 01 02 03 04 become 0x01020304 in the
            // machine's order. The last eight are single bytes and need no conversion.
            id.data1 = GetBigEndian(b, 4);
            id.data2 = static_cast<uint16_t>(GetBigEndian(b + 4, 2));
            id.data3 = static_cast<uint16_t>(GetBigEndian(b + 6, 2));
            std::memcpy(id.data4, b + 8, 8);
            std::memcpy(m_value, &id, 16);
            return kCommonOK;
        });
}

CommonResult REGClassIDKey::WriteBinary(CommonStreamWrapper& stream)
{
    return Guarded(
        [&]
        {
            ClassId id;
            std::memcpy(&id, m_value, 16);
            unsigned char b[16];
            PutBigEndian(b, id.data1, 4);
            PutBigEndian(b + 4, id.data2, 2);
            PutBigEndian(b + 6, id.data3, 2);
            std::memcpy(b + 8, id.data4, 8);
            stream.Write(b, 16);
            return kCommonOK;
        });
}

CommonResult REGClassIDKey::FromText(const char* text)
{
    if (text == nullptr)
        return kCommonErrNoMemory;
    const std::string_view t(text);
    // Also keeps every column used below inside the text. Characters after the 36th are ignored.
    if (t.size() < 36)
        return kREGErrRead;
    // Columns of "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX"; the hyphens are not examined.
    auto group = [&](size_t at, size_t width, uint32_t& value)
    { return REGText::ScanHex32(t.substr(at, width), value) == REGText::ScanResult::Ok; };
    ClassId id;
    uint32_t value = 0;
    if (!group(0, 8, value))
        return kREGErrRead;
    id.data1 = value;
    if (!group(9, 4, value))
        return kREGErrRead;
    id.data2 = static_cast<uint16_t>(value);
    if (!group(14, 4, value))
        return kREGErrRead;
    id.data3 = static_cast<uint16_t>(value);
    // The hyphen at column 23 makes the step from 21 to 24 wider than the others.
    const size_t byteColumns[8] = {19, 21, 24, 26, 28, 30, 32, 34};
    for (int i = 0; i < 8; ++i)
    {
        if (!group(byteColumns[i], 2, value))
            return kREGErrRead;
        id.data4[i] = static_cast<unsigned char>(value);
    }
    // Reached only when every group was read, so a bad text leaves the old id whole.
    std::memcpy(m_value, &id, 16);
    return kCommonOK;
}

CommonResult REGClassIDKey::ToText(char* buffer)
{
    ClassId id;
    std::memcpy(&id, m_value, 16);
    std::string text = REGText::FormatHex(id.data1, 8, true) + "-" + REGText::FormatHex(id.data2, 4, true) +
                       "-" + REGText::FormatHex(id.data3, 4, true) + "-";
    for (int i = 0; i < 8; ++i)
    {
        // Two bytes form the fourth group and six the last, which gives 8 + 4 + 4 + 4 + 12 digits
        // and four hyphens, the 36 characters that FromText asks for.
        if (i == 2)
            text += '-';
        text += REGText::FormatHex(id.data4[i], 2, true);
    }
    return PutText(buffer, text);
}

// ---------------------------------------------------------------------------------------
// Byte blocks

CommonResult REGBlockKey::Clear()
{
    m_bytes.clear();
    // clear alone would keep the memory reserved; this asks for it to be given back.
    m_bytes.shrink_to_fit();
    m_size = 0;
    return kCommonOK;
}

// The old block is dropped before the copy, so bytes must not point into this key, as the pointer
// from GetData does. After a failure the key is empty and does not hold its former value.
CommonResult REGBlockKey::Assign(const void* bytes, uint32_t size)
{
    Clear();
    if (size == 0)
        return kCommonOK;
    if (bytes == nullptr)
        return kCommonErrNoMemory;
    try
    {
        // The closing zero is extra and not part of m_size: three bytes in a terminated key take
        // four, and the size stays 3. An empty value has no storage and so no closing zero.
        m_bytes.resize(size + (m_terminated ? 1u : 0u));
    }
    catch (...)
    {
        Clear();
        return kCommonErrNoMemory;
    }
    std::memcpy(m_bytes.data(), bytes, size);
    if (m_terminated)
        m_bytes[size] = 0;
    m_size = size;
    return kCommonOK;
}

CommonResult REGBlockKey::SetData(const void* bytes, uint32_t size)
{
    return Assign(bytes, size);
}

CommonResult REGBlockKey::GetData(const void** bytes, uint32_t* size)
{
    if (bytes == nullptr && size == nullptr)
        return kREGErrNoOutput;
    if (bytes != nullptr)
        *bytes = m_size > 0 ? m_bytes.data() : nullptr;
    if (size != nullptr)
        *size = m_size;
    return kCommonOK;
}

CommonResult REGBlockKey::ReadBinary(CommonStreamWrapper& stream, int64_t available)
{
    Clear();
    CommonResult result = Guarded(
        [&]
        {
            // Reading the length also takes its four bytes off available, so the next test
            // compares with what is left. With 10 bytes available and a length of 7, only 6 remain
            // and the record is refused.
            const uint32_t size = ReadBigEndian32(stream, available);
            if (static_cast<int64_t>(size) > available)
                return kREGErrRead; // the record cannot hold what the length announces
            std::vector<unsigned char> bytes(size);
            if (size > 0)
                ReadExact(stream, bytes.data(), size, available);
            return Assign(bytes.data(), size);
        });
    // Covers failures before Assign, so a bad record leaves an empty key in each case.
    if (CommonFailed(result))
        Clear();
    return result;
}

CommonResult REGBlockKey::WriteBinary(CommonStreamWrapper& stream)
{
    return Guarded(
        [&]
        {
            unsigned char b[4];
            // Length first, then the bytes without any closing zero: "abc" becomes 00 00 00 03 61
            // 62 63.
            PutBigEndian(b, m_size, 4);
            stream.Write(b, 4);
            if (m_size > 0)
                stream.Write(m_bytes.data(), m_size);
            return kCommonOK;
        });
}

CommonResult REGStringKey::FromText(const char* text)
{
    if (text == nullptr)
        return kCommonErrNoMemory;
    return Assign(text, static_cast<uint32_t>(std::strlen(text)));
}

CommonResult REGStringKey::ToText(char* buffer)
{
    // Passing c_str ends the text at the first zero byte, so a value with one inside is written
    // only up to it.
    return PutText(buffer, std::string(reinterpret_cast<const char*>(Bytes()), Size()).c_str());
}

CommonResult REGChunkKey::ToText(char* buffer)
{
    if (buffer == nullptr)
        return kCommonErrNoMemory;
    // The size comes first, in hex, then each byte followed by a space, which FromText splits
    // again at the spaces.
    std::string text = REGText::FormatHex(Size(), 2) + " ";
    for (uint32_t i = 0; i < Size(); ++i)
    {
        // Stops a large block early. Two digits and a space are added per byte, so a text of at
        // most 1020 characters is at most 1023 after the pass.
        if (text.size() > 1020)
            return kREGErrWrite;
        text += REGText::FormatHex(Bytes()[i], 2);
        text += ' ';
    }
    return PutText(buffer, text);
}

CommonResult REGChunkKey::FromText(const char* text)
{
    // Emptied before any test, so every failure below leaves an empty key.
    Clear();
    if (text == nullptr)
        return kCommonErrNoMemory;
    const char* separators = " \t";
    CommonStringParser parser(text);
    CommonString field;
    uint32_t size = 0;
    if (parser.ExtractUntil(&field, separators) == 0 ||
        REGText::ScanHex32(field.GetCString(), size) != REGText::ScanResult::Ok)
        return kREGErrRead;
    if (size == 0)
        return kCommonOK;
    // Every byte takes at least one digit and a separator, so the text proves how many
    // bytes it can hold before anything is allocated for them.
    const size_t rest = std::strlen(text) - static_cast<size_t>(field.GetLength());
    // Widened to 64 bits so that doubling a large size cannot wrap to a small number. For "3 1 2"
    // the rest is 4 characters, and 6 > 5 refuses it; "2 1 2" passes with 4 against 5.
    if (static_cast<uint64_t>(size) * 2 > rest + 1)
        return kREGErrRead;
    std::vector<unsigned char> bytes;
    try
    {
        bytes.resize(size);
    }
    catch (...)
    {
        return kCommonErrNoMemory;
    }
    for (uint32_t i = 0; i < size; ++i)
    {
        // Skips a whole run of spaces and tabs, so the fields need not be exactly one separator
        // apart.
        parser.SkipWhile(separators);
        uint32_t value = 0;
        if (parser.ExtractUntil(&field, separators) == 0 ||
            REGText::ScanHex32(field.GetCString(), value) != REGText::ScanResult::Ok)
            return kREGErrRead;
        bytes[i] = static_cast<unsigned char>(value & 0xFF);
    }
    // Text after the announced number of bytes is not looked at.
    return Assign(bytes.data(), size);
}

// ---------------------------------------------------------------------------------------

namespace REGKeyCreators
{

template <class Key> CommonBaseObject* Make()
{
    // Gives null instead of throwing when memory runs out, which CreateKeyOfType reports as
    // kREGErrCannotCreate.
    return new (std::nothrow) Key();
}

// Init needs plain functions without arguments for its table, so each key class gets one of its
// own; a new key class needs a function here and an entry there.
CommonBaseObject* CreateDefaultKey()
{
    return Make<REGDefaultKey>();
}
CommonBaseObject* CreateBoolKey()
{
    return Make<REGBoolKey>();
}
CommonBaseObject* CreateByteKey()
{
    return Make<REGByteKey>();
}
CommonBaseObject* CreateLongKey()
{
    return Make<REGLongKey>();
}
CommonBaseObject* CreateInt32Key()
{
    return Make<REGInt32Key>();
}
CommonBaseObject* CreateFloatKey()
{
    return Make<REGFloatKey>();
}
CommonBaseObject* CreateStringKey()
{
    return Make<REGStringKey>();
}
CommonBaseObject* CreateChunkKey()
{
    return Make<REGChunkKey>();
}
CommonBaseObject* CreateClassIDKey()
{
    return Make<REGClassIDKey>();
}
CommonBaseObject* CreateStreamKey()
{
    return Make<REGStreamKey>();
}
// As with the other creators, the caller owns the new key; CreateKeyOfType checks and clears it
// before handing it on.
CommonBaseObject* CreateFileSpecKey()
{
    return Make<REGFileSpecKey>();
}

} // namespace REGKeyCreators
