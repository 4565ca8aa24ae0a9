#pragma once
// ZVBString: the framework's heap string. A growable byte buffer with a length; texts
// are bytes in the system's 8-bit encoding. Operations that can fail report a result
// code (0 on success, 0x80000003 for a failed allocation) and never throw.
//
// Not thread-safe; used on the host's main thread.

#include <cstddef>
#include <cstdint>
#include <string>

namespace ZVBLibrary
{

class ZVBString
{
public:
    ZVBString();
    ZVBString(const char* text); // NOLINT(google-explicit-constructor): used like a text
    ZVBString(const ZVBString& other);
    ZVBString& operator=(const ZVBString& other);
    ZVBString& operator=(const char* text);

    virtual ~ZVBString();

    virtual int32_t Compare(const ZVBString& other) const;
    virtual int32_t CompareNoCase(const ZVBString& other) const;
    virtual int32_t CompareN(const ZVBString& other, int32_t n) const;
    virtual int32_t CompareNoCaseN(const ZVBString& other, int32_t n) const;
    virtual int32_t ContainsOnly(const ZVBString& set) const;
    virtual int32_t ContainsAny(const ZVBString& set) const;
    virtual int32_t Clear();
    virtual int32_t Reverse();
    virtual int32_t MakeUpper();
    virtual int32_t MakeLower();
    virtual int32_t Append(const ZVBString& other);
    virtual int32_t Insert(const ZVBString& other, int32_t position);
    virtual int32_t Delete(int32_t position, int32_t count);
    virtual int32_t Mid(const ZVBString& source, int32_t position, int32_t count);
    virtual int32_t Transform(char (*function)(char));
    // printf-style into a working buffer of 4095 bytes: at most 4094 bytes are kept.
    // Numbers are formatted in the "C" locale.
    virtual int32_t Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    virtual int32_t Fill(char byte, int32_t count);
    virtual int32_t Trim();
    virtual int32_t FindChar(char byte, int32_t start) const;
    virtual int32_t ReverseFindChar(char byte, int32_t start) const;
    virtual int32_t Find(const ZVBString& other, int32_t start) const;
    virtual int32_t SpanIncluding(const ZVBString& set, int32_t start) const;
    virtual int32_t SpanExcluding(const ZVBString& set, int32_t start) const;
    virtual int32_t Unsupported1();
    virtual int32_t Unsupported2();
    virtual int32_t CountTokens() const;
    virtual int32_t GetToken(int32_t index, ZVBString& target) const;
    virtual int32_t ReplaceAll(const ZVBString& find, const ZVBString& replacement);

    // The text; "" when the length is 0.
    const char* GetText() const { return m_length > 0 ? m_pBuffer : ""; }
    int32_t GetLength() const { return m_length; }
    int32_t GetCapacity() const { return m_capacity; }

    // The text becomes the bytes at bytes up to the first NUL, at most maxCount of them
    // (for texts stored without a terminator). A failed allocation empties the string.
    int32_t AssignBounded(const char* bytes, int32_t maxCount);

    static constexpr int32_t kFormatBufferSize = 4095;

private:
    // The one allocation path: makes room for a text of newLength bytes.
    int32_t Grow(int32_t newLength, bool keepContent);
    int32_t SetBytes(const char* bytes, int32_t count);

    char* m_pBuffer = nullptr;
    int32_t m_length = 0;
    int32_t m_capacity = 0;
    int32_t m_growthStep = 16;
};

ZVBString Concat(const ZVBString& first, const ZVBString& second);

// The text cut to at most maxBytes bytes, never inside a UTF-8 sequence; null gives "".
std::string ZVBCutUtf8(const char* text, size_t maxBytes);

} // namespace ZVBLibrary
