/*
 * Implements a NUL-terminated byte string that owns one heap buffer, with editing, searching and
 * conversion to and from UTF-16 and length-prefixed text. Edits that assemble text pass up to
 * three pieces to Build, which fills a fresh buffer before it frees the old one, so the pieces may
 * lie inside the string being changed. The length is not stored but counted up to the first NUL on
 * demand. A null buffer is a valid state that reads as empty text. Positions and lengths count
 * bytes, not characters. Two file-wide buffers are shared by all strings, so results pointing into
 * them are short-lived.
 */
#include "common/CommonString.h"

#include <cctype>
#include <cstring>
#include <new>
#include <string>
#include <utility>

namespace
{

const char kEmptyText[1] = {'\0'};
// Target for out-of-range GetAt calls, so the caller gets a writable address and a stray write
// does not touch string data.
char g_spareByte = 0;
unsigned char g_str255[256] = {0};

// Null counts as length 0, which lets callers pass a null text on to Build, where a piece of
// length 0 is never read.
int32_t TextLength(const char* text)
{
    return text == nullptr ? 0 : static_cast<int32_t>(std::strlen(text));
}

// UTF-8 to code points; false for malformed text (overlong forms, surrogates, beyond U+10FFFF).
bool DecodeUtf8(const unsigned char* text, int32_t length, std::u16string& out)
{
    for (int32_t i = 0; i < length;)
    {
        const unsigned char lead = text[i];
        uint32_t codePoint;
        int32_t extra;
        if (lead < 0x80)
        {
            codePoint = lead;
            extra = 0;
        }
        else if (lead >= 0xC2 && lead <= 0xDF)
        {
            codePoint = lead & 0x1Fu;
            extra = 1;
        }
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            codePoint = lead & 0x0Fu;
            extra = 2;
        }
        else if (lead >= 0xF0 && lead <= 0xF4)
        {
            codePoint = lead & 0x07u;
            extra = 3;
        }
        else
        {
            return false;
        }
        // The last continuation byte must lie inside the text: with length 3 and a three-byte lead
        // at i = 1, 1 + 2 >= 3, so the text is refused before anything past the end is read.
        if (i + extra >= length && extra > 0)
        {
            return false;
        }
        for (int32_t k = 1; k <= extra; ++k)
        {
            const unsigned char next = text[i + k];
            if ((next & 0xC0u) != 0x80u)
            {
                return false;
            }
            // Each continuation byte adds six bits: E2 82 AC gives 2, then 0x82, then 0x20AC.
            codePoint = codePoint << 6 | (next & 0x3Fu);
        }
        // Smallest code point allowed for each number of continuation bytes. E0 80 80 would decode
        // to 0, below 0x800, and is refused as overlong.
        const uint32_t smallest[4] = {0, 0x80, 0x800, 0x10000};
        if (codePoint < smallest[extra] || codePoint > 0x10FFFF ||
            (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        {
            return false;
        }
        if (codePoint >= 0x10000)
        {
            // Splits the 20 bits left after the subtraction into two halves: 0x1F600 becomes
            // 0xF600, giving D83D and DE00.
            codePoint -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FFu)));
        }
        else
        {
            out.push_back(static_cast<char16_t>(codePoint));
        }
        i += extra + 1;
    }
    return true;
}

// UTF-16 to UTF-8; false for unpaired surrogates.
bool EncodeUtf8(const uint16_t* units, int32_t count, std::string& out)
{
    for (int32_t i = 0; i < count; ++i)
    {
        uint32_t codePoint = units[i];
        if (codePoint >= 0xD800 && codePoint <= 0xDBFF)
        {
            if (i + 1 >= count || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF)
            {
                return false;
            }
            // Reverses the split: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra
            // increment then skips the low half, which would otherwise be refused as unpaired.
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (units[i + 1] - 0xDC00u);
            ++i;
        }
        else if (codePoint >= 0xDC00 && codePoint <= 0xDFFF)
        {
            return false;
        }
        if (codePoint < 0x80)
        {
            out.push_back(static_cast<char>(codePoint));
        }
        else if (codePoint < 0x800)
        {
            out.push_back(static_cast<char>(0xC0 | codePoint >> 6));
            out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
        }
        else if (codePoint < 0x10000)
        {
            out.push_back(static_cast<char>(0xE0 | codePoint >> 12));
            out.push_back(static_cast<char>(0x80 | (codePoint >> 6 & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
        }
        else
        {
            out.push_back(static_cast<char>(0xF0 | codePoint >> 18));
            out.push_back(static_cast<char>(0x80 | (codePoint >> 12 & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (codePoint >> 6 & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
        }
    }
    return true;
}

} // namespace

// Uses the non-throwing new so that exhausted memory is reported through CommonThrow as
// kCommonErrNoMemory, like the other failures here.
char* CommonString::AllocateBuffer(int32_t length)
{
    char* buffer = new (std::nothrow) char[static_cast<size_t>(BufferSizeFor(length))];
    if (buffer == nullptr)
    {
        CommonThrow(kCommonErrNoMemory);
    }
    return buffer;
}

// Joins the pieces in order and takes ownership of the result. If the allocation fails, m_buffer
// still holds the old text. Even with three empty pieces the string ends up with a real buffer,
// not a null one.
void CommonString::Build(const char* a, int32_t aLength, const char* b, int32_t bLength, const char* c,
                         int32_t cLength)
{
    char* fresh = AllocateBuffer(aLength + bLength + cLength);
    char* end = fresh;
    for (auto [piece, length] : {std::pair{a, aLength}, std::pair{b, bLength}, std::pair{c, cLength}})
    {
        if (length > 0)
        {
            std::memcpy(end, piece, static_cast<size_t>(length));
            end += length;
        }
    }
    *end = '\0';
    // Must come after the copying, because Append, Insert, Delete and Replace pass pointers into
    // this very buffer.
    delete[] m_buffer;
    m_buffer = fresh;
}

CommonString::CommonString(const char* text)
{
    Build(text, TextLength(text));
}

CommonString::CommonString(const ICommonString* other)
{
    if (other != nullptr)
    {
        Build(other->GetCString(), other->GetLength());
    }
}

// A null string is copied as null; going through Build would turn it into an allocated empty one.
CommonString::CommonString(const CommonString& other)
{
    if (!other.IsNull())
    {
        Build(other.m_buffer, other.GetLength());
    }
}

// Takes over the buffer without allocating and leaves the source null, which still reads as empty
// text.
CommonString::CommonString(CommonString&& other) noexcept : m_buffer(std::exchange(other.m_buffer, nullptr))
{
}

CommonString::CommonString(const ICommonString& first, const ICommonString& second)
{
    Build(first.GetCString(), first.GetLength(), second.GetCString(), second.GetLength());
}

// The first byte holds the length and the text follows it: 3, 'a', 'b', 'c' gives "abc". A NUL
// within the text ends the string there, since GetLength stops at it.
CommonString::CommonString(const unsigned char* str255)
{
    if (str255 != nullptr)
    {
        Build(reinterpret_cast<const char*>(str255 + 1), str255[0]);
    }
}

CommonString::~CommonString()
{
    delete[] m_buffer;
}

const char* CommonString::GetCString() const
{
    return m_buffer != nullptr ? m_buffer : kEmptyText;
}

int32_t CommonString::GetLength() const
{
    return TextLength(m_buffer);
}

// Unlike the copy assignment operator, this turns a null source into an allocated empty string,
// because it sees only the interface's text and length.
CommonResult CommonString::Assign(const ICommonString& other)
{
    if (&other != this)
    {
        Build(other.GetCString(), other.GetLength());
    }
    return kCommonOK;
}

CommonResult CommonString::Assign(const char* text)
{
    Build(text, TextLength(text));
    return kCommonOK;
}

CommonString& CommonString::operator=(const char* text)
{
    Assign(text);
    return *this;
}

CommonString& CommonString::operator=(const CommonString& other)
{
    if (&other != this)
    {
        if (other.IsNull())
        {
            delete[] m_buffer;
            m_buffer = nullptr;
        }
        else
        {
            Build(other.m_buffer, other.GetLength());
        }
    }
    return *this;
}

CommonString& CommonString::operator=(CommonString&& other) noexcept
{
    if (&other != this)
    {
        delete[] m_buffer;
        m_buffer = std::exchange(other.m_buffer, nullptr);
    }
    return *this;
}

// The index may equal the length, which yields the terminator itself. The pointer is valid only
// until the buffer is next replaced or freed.
char* CommonString::GetAt(int32_t index)
{
    if (index < 0 || index > GetLength() || m_buffer == nullptr)
    {
        // Cleared on each such call, so that something written earlier through a spare address is
        // not read back as text.
        g_spareByte = 0;
        return &g_spareByte;
    }
    return m_buffer + index;
}

int32_t CommonString::Compare(const ICommonString& other) const
{
    return std::strcmp(GetCString(), other.GetCString());
}

// Finds the first occurrence as a byte offset, or -1. An empty search text is found at 0.
int32_t CommonString::Find(const ICommonString& other) const
{
    const char* found = std::strstr(GetCString(), other.GetCString());
    return found == nullptr ? -1 : static_cast<int32_t>(found - GetCString());
}

// Searching for the NUL character finds the terminator and so returns the length, from either
// direction.
int32_t CommonString::FindChar(char character, bool fromBack) const
{
    const char* text = GetCString();
    const char* found = fromBack ? std::strrchr(text, character) : std::strchr(text, character);
    return found == nullptr ? -1 : static_cast<int32_t>(found - text);
}

// The result lives in the shared buffer and is overwritten by the next call on any string, so copy
// it before calling again.
const unsigned char* CommonString::GetStr255() const
{
    ToStr255(g_str255, 255);
    return g_str255;
}

// Writes the length byte and then the text, without a terminator. The buffer needs room for
// maxLength + 1 bytes, at most 256. Longer text is cut: 300 bytes with maxLength 31 stores 31. A
// negative maxLength stores length 0.
void CommonString::ToStr255(unsigned char* buffer, int32_t maxLength) const
{
    int32_t length = GetLength();
    if (length > maxLength)
    {
        length = maxLength;
    }
    if (length > 255)
    {
        length = 255;
    }
    if (length < 0)
    {
        length = 0;
    }
    buffer[0] = static_cast<unsigned char>(length);
    std::memcpy(buffer + 1, GetCString(), static_cast<size_t>(length));
}

CommonResult CommonString::FromUniChars(int32_t count, const uint16_t* characters, ICommonString* target)
{
    if (characters == nullptr || target == nullptr)
    {
        CommonThrow(kCommonErrInvalidArgument);
    }
    // Nothing to convert counts as success and leaves the target's text as it was.
    if (count <= 0)
    {
        return kCommonOK;
    }
    std::string text;
    // An embedded NUL is refused because the assignment below takes a C string and would silently
    // drop everything after it.
    if (!EncodeUtf8(characters, count, text) || text.find('\0') != std::string::npos)
    {
        target->Assign("");
        return kCommonErrConversion;
    }
    target->Assign(text.c_str());
    return kCommonOK;
}

// Delivers at most maxCount units without a terminator. Cutting is not an error, so the caller
// learns only the number delivered; malformed UTF-8 is thrown instead of returned.
CommonResult CommonString::ToUniChars(const ICommonString* source, uint16_t* characters, int32_t maxCount,
                                      int32_t* count)
{
    if (source == nullptr || characters == nullptr || count == nullptr)
    {
        CommonThrow(kCommonErrInvalidArgument);
    }
    std::u16string units;
    if (!DecodeUtf8(reinterpret_cast<const unsigned char*>(source->GetCString()), source->GetLength(), units))
    {
        CommonThrow(kCommonErrSystemObject);
    }
    int32_t delivered = static_cast<int32_t>(units.size());
    if (delivered > maxCount)
    {
        delivered = maxCount < 0 ? 0 : maxCount;
        // With units D83D DE00 and maxCount 1, the last unit kept would be a lone high half, so
        // the count drops to 0.
        if (delivered > 0 && units[delivered - 1] >= 0xD800 && units[delivered - 1] <= 0xDBFF)
        {
            --delivered; // never half a surrogate pair
        }
    }
    for (int32_t i = 0; i < delivered; ++i)
    {
        characters[i] = units[i];
    }
    *count = delivered;
    return kCommonOK;
}

void CommonString::Append(const ICommonString& other)
{
    Build(GetCString(), GetLength(), other.GetCString(), other.GetLength());
}

// Works in place, byte by byte, under the C locale in force, so the length stays the same. The
// cast to unsigned char is required because toupper is undefined for negative values other than
// EOF.
void CommonString::ToUpper()
{
    for (char* p = m_buffer; p != nullptr && *p != '\0'; ++p)
    {
        *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    }
}

void CommonString::ToLower()
{
    for (char* p = m_buffer; p != nullptr && *p != '\0'; ++p)
    {
        *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    }
}

// Returns the position, or -1 with the text unchanged for bad arguments. Deleting 3 bytes at 2
// from "abcdef" joins "ab" and "f". A count reaching past the end removes the rest.
int32_t CommonString::Delete(int32_t position, int32_t count)
{
    const int32_t length = GetLength();
    if (position < 0 || count < 0 || position > length)
    {
        return -1;
    }
    const char* text = GetCString();
    // Added in 64 bits because position + count could overflow 32 bits when a caller passes a huge
    // count to mean the rest.
    if (static_cast<int64_t>(position) + count <= length)
    {
        Build(text, position, text + position + count, length - position - count);
    }
    else
    {
        Build(text, position);
    }
    return position;
}

// Returns where the text really went: a position at or past the end appends and gives the old
// length. Inserting a string into itself works, since Build copies first.
int32_t CommonString::Insert(const ICommonString& other, int32_t position)
{
    if (position < 0)
    {
        return -1;
    }
    const int32_t length = GetLength();
    const char* text = GetCString();
    if (position < length)
    {
        Build(text, position, other.GetCString(), other.GetLength(), text + position, length - position);
        return position;
    }
    Build(text, length, other.GetCString(), other.GetLength());
    return length;
}

// Takes what is available: position 4 and count 5 of a 6-byte source give 2 bytes. An unusable
// position or count copies the whole source and returns -1, so -1 does not mean unchanged.
int32_t CommonString::Mid(const ICommonString& source, int32_t position, int32_t count)
{
    const int32_t sourceLength = source.GetLength();
    if (position >= 0 && position <= sourceLength && count > 0)
    {
        const int32_t taken = count < sourceLength - position ? count : sourceLength - position;
        Build(source.GetCString() + position, taken);
        return taken;
    }
    if (std::strcmp(GetCString(), source.GetCString()) != 0)
    {
        Build(source.GetCString(), sourceLength);
    }
    return -1;
}

// Removes the first occurrence only and returns its former offset, or -1 if there is none.
int32_t CommonString::Remove(const ICommonString& other)
{
    if (Equals(other))
    {
        Build(nullptr, 0);
        return 0;
    }
    const int32_t index = Find(other);
    if (index >= 0)
    {
        Delete(index, other.GetLength());
    }
    return index;
}

// Replaces the first occurrence only: "bc" by "x" in "abcbc" joins "a", "x" and "bc" and returns
// 1. The result is also -1 when the whole string matched and was replaced, so it cannot serve as a
// test for change.
int32_t CommonString::Replace(const ICommonString& oldText, const ICommonString& newText)
{
    if (std::strcmp(oldText.GetCString(), newText.GetCString()) == 0)
    {
        return -1;
    }
    if (Equals(oldText))
    {
        Assign(newText);
        return -1;
    }
    const int32_t index = Find(oldText);
    if (index < 0)
    {
        return -1;
    }
    const int32_t length = GetLength();
    const int32_t oldLength = oldText.GetLength();
    const char* text = GetCString();
    Build(text, index, newText.GetCString(), newText.GetLength(), text + index + oldLength,
          length - index - oldLength);
    return index;
}
