/*
 * Keeps strings as well-formed UTF-8 and converts them from and to the Macintosh encoding through
 * iconv. Repair happens on the way in: Create replaces what it cannot read, so the other methods
 * can rely on the stored text. On the way out nothing is replaced, and a character the target
 * encoding lacks fails the conversion.
 */
#include "platform/cf/CfString.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <new>

namespace platform::cf
{

namespace
{

constexpr char kReplacement[] = "\xEF\xBF\xBD"; // U+FFFD in UTF-8

// Length of the well-formed UTF-8 sequence at the start of the bytes, 0 when there is none.
size_t WellFormedLength(const unsigned char* p, size_t size)
{
    // Reads a byte without looking at the size, so the caller must pass at least one.
    const unsigned char lead = p[0];
    if (lead < 0x80)
        return 1;
    size_t length = 0;
    uint32_t minimum = 0;
    uint32_t value = 0;
    if ((lead & 0xE0) == 0xC0)
    {
        length = 2;
        // The smallest value that needs this length. It exposes overlong forms: C0 80 decodes to
        // 0, which belongs in one byte.
        minimum = 0x80;
        value = lead & 0x1F;
    }
    else if ((lead & 0xF0) == 0xE0)
    {
        length = 3;
        minimum = 0x800;
        value = lead & 0x0F;
    }
    else if ((lead & 0xF8) == 0xF0)
    {
        length = 4;
        minimum = 0x10000;
        value = lead & 0x07;
    }
    else
    {
        return 0;
    }
    if (size < length)
        return 0;
    for (size_t i = 1; i < length; ++i)
    {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC, the euro
        // sign.
        value = (value << 6) | (p[i] & 0x3F);
    }
    // Refuses overlong forms, values past the end of Unicode, and the surrogates, which UTF-8 may
    // not encode.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    return length;
}

// Owns one iconv handle, hence no copying. Opening can fail, so Ok must be checked before Run.
class Converter
{
public:
    Converter(const char* to, const char* from) : m_handle(iconv_open(to, from)) {}
    ~Converter()
    {
        if (Ok())
            iconv_close(m_handle);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool Ok() const { return m_handle != reinterpret_cast<iconv_t>(-1); }

    // Converts all of the input. A byte the table cannot read is replaced (decoding) or fails
    // the conversion (encoding).
    bool Run(std::string_view input, std::string& out, bool replaceUnreadable)
    {
        out.clear();
        char* in = const_cast<char*>(input.data());
        size_t inLeft = input.size();
        char buffer[256];
        while (inLeft > 0)
        {
            char* target = buffer;
            size_t targetLeft = sizeof(buffer);
            const size_t done = iconv(m_handle, &in, &inLeft, &target, &targetLeft);
            // Kept before the result is looked at, because iconv may have converted a part of the
            // input before it stopped with an error.
            out.append(buffer, static_cast<size_t>(target - buffer));
            if (done != static_cast<size_t>(-1))
                continue;
            // The buffer is merely full. iconv has moved the input pointer past what it converted,
            // so the next pass goes on from there.
            if (errno == E2BIG)
                continue;
            if (!replaceUnreadable)
                return false;
            // The replacement is UTF-8, so replacing suits only a conversion into UTF-8. Skipping
            // one byte also guarantees progress; otherwise the loop would stop at the same byte
            // forever.
            out.append(kReplacement);
            ++in;
            --inLeft;
        }
        return true;
    }

private:
    iconv_t m_handle;
};

} // namespace

std::string SanitizeUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t left = bytes.size();
    while (left > 0)
    {
        const size_t length = WellFormedLength(p, left);
        if (length == 0)
        {
            // Only one byte is given up, so a good sequence right after a bad byte survives. A
            // cut-off E2 82 yields two replacements, six bytes for two, so the reserve above is
            // not an upper bound.
            out.append(kReplacement);
            ++p;
            --left;
            continue;
        }
        out.append(reinterpret_cast<const char*>(p), length);
        p += length;
        left -= length;
    }
    return out;
}

Ref<String> String::Create(std::string_view bytes, Encoding encoding)
{
    try
    {
        std::string utf8;
        if (encoding == Encoding::Utf8)
        {
            utf8 = SanitizeUtf8(bytes);
        }
        else
        {
            Converter converter("UTF-8", "MACINTOSH");
            if (!converter.Ok() || !converter.Run(bytes, utf8, true))
                return nullptr;
        }
        return Ref<String>::Adopt(new String(std::move(utf8)));
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

// Counts code points, by skipping continuation bytes: a four-byte emoji counts as 1.
size_t String::Length() const
{
    size_t count = 0;
    for (const char c : m_utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    return count;
}

bool String::GetBytes(Encoding encoding, std::string& out) const
{
    if (encoding == Encoding::Utf8)
    {
        out = m_utf8;
        return true;
    }
    Converter converter("MACINTOSH", "UTF-8");
    // Converted into a local string first, so a failure leaves the caller's text as it was.
    std::string bytes;
    if (!converter.Ok() || !converter.Run(m_utf8, bytes, false))
        return false;
    out = std::move(bytes);
    return true;
}

bool String::GetCString(char* buffer, size_t size, Encoding encoding) const
{
    if (!buffer || size == 0)
        return false;
    std::string bytes;
    // The ending NUL needs room too: five bytes fit a buffer of 6, not of 5. Text that does not
    // fit is not cut; the buffer gets an empty string.
    if (!GetBytes(encoding, bytes) || bytes.size() + 1 > size)
    {
        buffer[0] = '\0';
        return false;
    }
    std::memcpy(buffer, bytes.data(), bytes.size());
    buffer[bytes.size()] = '\0';
    return true;
}

} // namespace platform::cf
