#pragma once
// Counted strings: text of a known length (NULs included), kept as UTF-8, made from and
// written to UTF-8 or Mac Roman bytes (through iconv's "MACINTOSH" table).
// Main thread; a string never changes after it is made.

#include "platform/cf/CfObject.h"

namespace platform::cf
{

enum class Encoding : int32_t
{
    Utf8,
    MacRoman,
};

class String final : public Object
{
public:
    static constexpr TypeId kTypeId = TypeId::String;

    // Never fails for text: bytes that do not decode in the encoding each become U+FFFD, so a
    // damaged name still gives a string. Null only when memory runs out.
    static Ref<String> Create(std::string_view bytes, Encoding encoding = Encoding::Utf8);

    const std::string& Utf8() const { return m_utf8; }
    // Number of characters (Unicode scalar values).
    size_t Length() const;

    // The text in the encoding; false, with out untouched, when a character has no form there.
    bool GetBytes(Encoding encoding, std::string& out) const;
    // Into a NUL-terminated buffer of the given size: false (and an empty buffer when size > 0)
    // when the text has no form in the encoding or does not fit with its NUL.
    bool GetCString(char* buffer, size_t size, Encoding encoding) const;

private:
    explicit String(std::string utf8) : Object(kTypeId), m_utf8(std::move(utf8)) {}
    std::string m_utf8;
};

// Valid UTF-8: every ill-formed sequence (stray continuation bytes, overlong forms, surrogates,
// values above U+10FFFF, a truncated end) is replaced by U+FFFD.
std::string SanitizeUtf8(std::string_view bytes);

} // namespace platform::cf
