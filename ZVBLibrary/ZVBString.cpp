/*
 * Implements a byte string that keeps its length and capacity beside a NUL-terminated heap buffer.
 * Text enters mostly through SetBytes, which gets room from Grow and copes with a source inside
 * the string's own buffer; Insert and Fill call Grow themselves. Allocation does not throw:
 * running out of memory comes back as a negative code, and the constructors and assignments drop
 * it. Positions below 0 are mostly taken as 0 and counts are cut to what is there. The
 * comma-separated token functions, ReplaceAll and a UTF-8 cutter build on these pieces.
 */
#include "ZVBLibrary/ZVBString.h"

#include <cctype>
#include <cstdarg>
#include <cstring>
#include <new>

#include "ZVBLibrary/ZVBLocale.h"

namespace ZVBLibrary
{
namespace
{

constexpr int32_t kOutOfMemory = static_cast<int32_t>(0x80000003u);
constexpr int32_t kUnsupported = static_cast<int32_t>(0x80160000u);

// The cap keeps length plus terminator within int32_t; longer text is cut.
int32_t LengthOf(const char* text)
{
    const size_t n = std::strlen(text);
    return n > 0x7FFFFFF0u ? 0x7FFFFFF0 : static_cast<int32_t>(n);
}

// Covers the space and the control bytes, and also the bytes from 0x80 up, which are negative as
// signed char: 0xC3 is -61. Trim and GetToken depend on this.
bool IsBlank(char byte)
{
    return static_cast<signed char>(byte) <= 32;
}

// A private copy of bytes that may lie in a buffer about to be replaced.
class ByteCopy
{
public:
    // At least one byte is allocated even for a count of 0, so a null Get means only that memory
    // ran out.
    ByteCopy(const char* bytes, int32_t count) : m_pBytes(new (std::nothrow) char[count > 0 ? count : 1])
    {
        if (m_pBytes != nullptr && count > 0)
            std::memcpy(m_pBytes, bytes, static_cast<size_t>(count));
    }
    ~ByteCopy() { delete[] m_pBytes; }
    ByteCopy(const ByteCopy&) = delete;
    ByteCopy& operator=(const ByteCopy&) = delete;
    const char* Get() const { return m_pBytes; }

private:
    char* m_pBytes;
};

} // namespace

ZVBString::ZVBString() = default;

ZVBString::ZVBString(const char* text)
{
    if (text != nullptr && text[0] != '\0')
        SetBytes(text, LengthOf(text));
}

ZVBString::ZVBString(const ZVBString& other)
{
    if (other.m_length > 0)
        SetBytes(other.m_pBuffer, other.m_length);
}

ZVBString& ZVBString::operator=(const ZVBString& other)
{
    if (this == &other)
        return *this;
    if (other.m_length <= 0)
    {
        Clear();
    }
    else
    {
        // The result is dropped: when memory runs out, the old text stays.
        SetBytes(other.m_pBuffer, other.m_length);
    }
    return *this;
}

ZVBString& ZVBString::operator=(const char* text)
{
    if (text == nullptr || text[0] == '\0')
    {
        Clear();
    }
    else
    {
        SetBytes(text, LengthOf(text));
    }
    return *this;
}

ZVBString::~ZVBString()
{
    delete[] m_pBuffer;
}

// Makes room for newLength bytes plus the terminator and sets m_length. The caller must then fill
// the bytes and write the terminator at m_length, since the buffer may still hold older text. On
// failure nothing has changed.
int32_t ZVBString::Grow(int32_t newLength, bool keepContent)
{
    // Strictly greater, because the terminator needs one byte more than the length. A buffer that
    // is large enough is kept, also when the text gets shorter.
    if (m_capacity > newLength)
    {
        m_length = newLength;
        return 0;
    }
    // Rounds up to whole growth steps with room for the terminator. With a step of 16, length 20
    // gives 16 * (21 / 16 + 1) = 32. The 64-bit arithmetic lets the next check catch an overflow.
    const int64_t capacity =
        static_cast<int64_t>(m_growthStep) * ((static_cast<int64_t>(newLength) + 1) / m_growthStep + 1);
    if (capacity > 0x7FFFFFFF)
        return kOutOfMemory;
    char* pBlock = new (std::nothrow) char[static_cast<size_t>(capacity)];
    if (pBlock == nullptr)
        return kOutOfMemory;
    if (keepContent)
    {
        if (m_length > 0)
            std::memcpy(pBlock, m_pBuffer, static_cast<size_t>(m_length));
        pBlock[m_length > 0 ? m_length : 0] = '\0';
    }
    else
    {
        pBlock[0] = '\0';
    }
    delete[] m_pBuffer;
    m_pBuffer = pBlock;
    m_capacity = static_cast<int32_t>(capacity);
    m_length = newLength;
    return 0;
}

int32_t ZVBString::SetBytes(const char* bytes, int32_t count)
{
    if (count <= 0)
        return Clear();
    // Mid on the string itself, as Trim uses it, passes a pointer into m_pBuffer. Grow could free
    // that block, and memcpy must not overlap, so the bytes are copied out first; the nested call
    // then sees a foreign pointer.
    const bool aliased = m_pBuffer != nullptr && bytes >= m_pBuffer && bytes < m_pBuffer + m_capacity;
    if (aliased)
    {
        ByteCopy copy(bytes, count);
        if (copy.Get() == nullptr)
            return kOutOfMemory;
        return SetBytes(copy.Get(), count);
    }
    const int32_t result = Grow(count, false);
    if (result < 0)
        return result;
    std::memcpy(m_pBuffer, bytes, static_cast<size_t>(count));
    m_pBuffer[count] = '\0';
    return 0;
}

// For fixed-size fields that may lack a NUL: with maxCount 5, "abc" followed by NULs gives 3
// bytes, five bytes without a NUL give all 5. Out of memory leaves the string empty, not with its
// old text.
int32_t ZVBString::AssignBounded(const char* bytes, int32_t maxCount)
{
    if (bytes == nullptr || maxCount <= 0)
        return Clear();
    const void* pNul = std::memchr(bytes, '\0', static_cast<size_t>(maxCount));
    const int32_t count =
        pNul != nullptr ? static_cast<int32_t>(static_cast<const char*>(pNul) - bytes) : maxCount;
    const int32_t result = SetBytes(bytes, count);
    if (result < 0)
        Clear();
    return result;
}

int32_t ZVBString::Compare(const ZVBString& other) const
{
    return std::strcmp(GetText(), other.GetText());
}

int32_t ZVBString::CompareNoCase(const ZVBString& other) const
{
    ZVBString a(*this);
    ZVBString b(other);
    a.MakeUpper();
    b.MakeUpper();
    return a.Compare(b);
}

int32_t ZVBString::CompareN(const ZVBString& other, int32_t n) const
{
    // A negative n counts as 0, which compares nothing and yields 0, as for equal strings.
    return std::strncmp(GetText(), other.GetText(), static_cast<size_t>(n < 0 ? 0 : n));
}

int32_t ZVBString::CompareNoCaseN(const ZVBString& other, int32_t n) const
{
    ZVBString a(*this);
    ZVBString b(other);
    a.MakeUpper();
    b.MakeUpper();
    return a.CompareN(b, n);
}

int32_t ZVBString::ContainsOnly(const ZVBString& set) const
{
    // The run of bytes from the set must cover the whole length: "1201" against "012" gives 4 of
    // 4, so 1; "12a" gives 2 of 3, so 0. An empty string gives 1.
    return static_cast<int32_t>(std::strspn(GetText(), set.GetText())) == m_length ? 1 : 0;
}

int32_t ZVBString::ContainsAny(const ZVBString& set) const
{
    return std::strpbrk(GetText(), set.GetText()) != nullptr ? 1 : 0;
}

// Frees the buffer instead of keeping it for reuse. The result is always 0, so callers can return
// it as their own success.
int32_t ZVBString::Clear()
{
    delete[] m_pBuffer;
    m_pBuffer = nullptr;
    m_length = 0;
    m_capacity = 0;
    return 0;
}

int32_t ZVBString::Reverse()
{
    for (int32_t i = 0, j = m_length - 1; i < j; ++i, --j)
    {
        const char t = m_pBuffer[i];
        m_pBuffer[i] = m_pBuffer[j];
        m_pBuffer[j] = t;
    }
    return 0;
}

int32_t ZVBString::MakeUpper()
{
    // The cast to unsigned char is required: toupper is undefined for negative values other than
    // EOF.
    for (int32_t i = 0; i < m_length; ++i)
        m_pBuffer[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(m_pBuffer[i])));
    return 0;
}

int32_t ZVBString::MakeLower()
{
    for (int32_t i = 0; i < m_length; ++i)
        m_pBuffer[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(m_pBuffer[i])));
    return 0;
}

int32_t ZVBString::Append(const ZVBString& other)
{
    return Insert(other, m_length);
}

int32_t ZVBString::Insert(const ZVBString& other, int32_t position)
{
    const int32_t count = other.m_length;
    if (count <= 0)
        return 0;
    if (position < 0)
        position = 0;
    if (position > m_length)
        position = m_length;
    if (static_cast<int64_t>(m_length) + count > 0x7FFFFFF0)
        return kOutOfMemory;
    ByteCopy copy(other.m_pBuffer, count); // the other may be this string
    if (copy.Get() == nullptr)
        return kOutOfMemory;
    // Grow overwrites m_length, and the size of the tail to move needs the old value.
    const int32_t oldLength = m_length;
    const int32_t result = Grow(oldLength + count, true);
    if (result < 0)
        return result;
    // Inserting "cd" into "abef" at 2 moves the 2 tail bytes to offset 4, then fills offsets 2 and
    // 3. The terminator is not moved along, so it is written anew at the end.
    std::memmove(m_pBuffer + position + count, m_pBuffer + position,
                 static_cast<size_t>(oldLength - position));
    std::memcpy(m_pBuffer + position, copy.Get(), static_cast<size_t>(count));
    m_pBuffer[m_length] = '\0';
    return 0;
}

int32_t ZVBString::Delete(int32_t position, int32_t count)
{
    if (position < 0)
        position = 0;
    if (position >= m_length || count < 1)
        return 0;
    // Compared by subtraction, so a huge count cannot overflow position + count.
    if (count > m_length - position)
        count = m_length - position;
    std::memmove(m_pBuffer + position, m_pBuffer + position + count,
                 static_cast<size_t>(m_length - position - count));
    // The buffer keeps its size, even when nothing is left in it.
    m_length -= count;
    m_pBuffer[m_length] = '\0';
    return 0;
}

int32_t ZVBString::Mid(const ZVBString& source, int32_t position, int32_t count)
{
    if (position < 0)
        position = 0;
    if (position >= source.m_length || count < 1)
        return Clear();
    if (count > source.m_length - position)
        count = source.m_length - position;
    return SetBytes(source.m_pBuffer + position, count);
}

int32_t ZVBString::Transform(char (*function)(char))
{
    if (function == nullptr)
        return 0;
    for (int32_t i = 0; i < m_length; ++i)
        m_pBuffer[i] = function(m_pBuffer[i]);
    return 0;
}

int32_t ZVBString::Format(const char* format, ...)
{
    if (format == nullptr)
        return 0;
    // Formatting into a local buffer first means an argument may point at this string's own text.
    char buffer[kFormatBufferSize];
    va_list args;
    va_start(args, format);
    const int n = FormatCLocaleV(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 1)
    {
        Clear();
        return 0;
    }
    // n can exceed the buffer when the text did not fit; only the kFormatBufferSize - 1 bytes that
    // were written before the terminator are kept.
    const int32_t kept = n > kFormatBufferSize - 1 ? kFormatBufferSize - 1 : n;
    if (SetBytes(buffer, kept) < 0)
        Clear();
    return 0;
}

int32_t ZVBString::Fill(char byte, int32_t count)
{
    if (count < 1)
        return Clear();
    const int32_t result = Grow(count, false);
    if (result < 0)
        return result;
    std::memset(m_pBuffer, static_cast<unsigned char>(byte), static_cast<size_t>(count));
    m_pBuffer[count] = '\0';
    return 0;
}

int32_t ZVBString::Trim()
{
    int32_t first = 0;
    while (first < m_length && IsBlank(m_pBuffer[first]))
        ++first;
    // Only blanks, or an empty string.
    if (first == m_length)
        return Clear();
    int32_t last = m_length - 1;
    while (last > first && IsBlank(m_pBuffer[last]))
        --last;
    if (first == 0 && last == m_length - 1)
        return 0;
    // For "  ab " first is 2 and last is 3, so two bytes from offset 2 remain.
    return Mid(*this, first, last - first + 1);
}

int32_t ZVBString::FindChar(char byte, int32_t start) const
{
    if (start < 0)
        start = 0;
    if (start >= m_length)
        return -1;
    const void* p = std::memchr(m_pBuffer + start, static_cast<unsigned char>(byte),
                                static_cast<size_t>(m_length - start));
    return p == nullptr ? -1 : static_cast<int32_t>(static_cast<const char*>(p) - m_pBuffer);
}

// Searches from start back to the front. A start past the end begins at the last byte, but a
// negative one finds nothing, whereas FindChar takes it as 0.
int32_t ZVBString::ReverseFindChar(char byte, int32_t start) const
{
    if (start < 0 || m_length == 0)
        return -1;
    for (int32_t i = start < m_length - 1 ? start : m_length - 1; i >= 0; --i)
        if (m_pBuffer[i] == byte)
            return i;
    return -1;
}

int32_t ZVBString::Find(const ZVBString& other, int32_t start) const
{
    if (start < 0)
        start = 0;
    if (start >= m_length)
        return -1;
    // strstr stops at a NUL byte, while FindChar searches the full m_length.
    const char* p = std::strstr(m_pBuffer + start, other.GetText());
    return p == nullptr ? -1 : static_cast<int32_t>(p - m_pBuffer);
}

int32_t ZVBString::SpanIncluding(const ZVBString& set, int32_t start) const
{
    if (start < 0)
        start = 0;
    if (start >= m_length)
        return 0;
    // The result is the length of the run counted from start, not an index into the string.
    return static_cast<int32_t>(std::strspn(m_pBuffer + start, set.GetText()));
}

int32_t ZVBString::SpanExcluding(const ZVBString& set, int32_t start) const
{
    if (start < 0)
        start = 0;
    if (start >= m_length)
        return 0;
    return static_cast<int32_t>(std::strcspn(m_pBuffer + start, set.GetText()));
}

int32_t ZVBString::Unsupported1()
{
    return kUnsupported;
}
int32_t ZVBString::Unsupported2()
{
    return kUnsupported;
}

int32_t ZVBString::CountTokens() const
{
    // One more than the number of commas, so an empty string counts as one token.
    int32_t count = 1;
    for (int32_t i = 0; i < m_length; ++i)
        if (m_pBuffer[i] == ',')
            ++count;
    return count;
}

// Copies the token with the given index, from 0, and returns its length. For "a, b" index 1 starts
// after the comma at 1, skips the blank and yields "b". Blanks before a later token are dropped,
// those at its end stay.
int32_t ZVBString::GetToken(int32_t index, ZVBString& target) const
{
    int32_t start = 0;
    for (int32_t token = 0;; ++token)
    {
        const int32_t comma = FindChar(',', start);
        const int32_t end = comma < 0 ? m_length : comma;
        if (token == index)
        {
            target.Mid(*this, start, end - start);
            return end - start;
        }
        start = end + 1;
        while (start < m_length && IsBlank(m_pBuffer[start]))
            ++start;
        // The text ended before the wanted token, and target is left as it was: "a," has no token
        // 1 here, though CountTokens gives 2. An empty token between two commas does clear target.
        if (start >= m_length)
            return 0;
    }
}

int32_t ZVBString::ReplaceAll(const ZVBString& find, const ZVBString& replacement)
{
    if (find.m_length <= 0)
        return 0;
    // Either argument may be this very string, which changes during the loop, so both are copied
    // first.
    const ZVBString findCopy(find);
    const ZVBString replacementCopy(replacement);
    int32_t replaced = 0;
    int32_t position = 0;
    while (position < m_length)
    {
        const int32_t at = Find(findCopy, position);
        if (at < 0)
            break;
        Delete(at, findCopy.m_length);
        if (Insert(replacementCopy, at) < 0)
            break;
        // Continues behind the inserted text, so a replacement containing the search text cannot
        // loop forever: "a" to "aa" turns "aba" into "aabaa" with 2 replacements.
        position = at + replacementCopy.m_length;
        ++replaced;
    }
    return replaced;
}

ZVBString Concat(const ZVBString& first, const ZVBString& second)
{
    ZVBString result(first);
    result.Append(second);
    return result;
}

std::string ZVBCutUtf8(const char* text, size_t maxBytes)
{
    if (text == nullptr)
    {
        return std::string();
    }
    size_t length = std::strlen(text);
    if (length <= maxBytes)
    {
        return std::string(text, length);
    }
    // text[length] is the first byte left out; if it continues a sequence, that sequence would be
    // split. With bytes 61 C3 A9 and maxBytes 2, A9 is a continuation, so length drops to 1, where
    // C3 starts a sequence, and only 61 is kept.
    length = maxBytes;
    // Step back over continuation bytes (10xxxxxx) to the start of the cut sequence.
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
    {
        --length;
    }
    return std::string(text, length);
}

} // namespace ZVBLibrary
