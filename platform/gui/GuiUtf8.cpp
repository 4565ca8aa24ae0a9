#include "platform/gui/GuiUtf8.h"

#include <algorithm>

namespace platform::gui
{
namespace
{

bool IsValidCodePoint(char32_t c)
{
    return c < 0x110000 && (c & 0xFFFFF800u) != 0xD800 && (c < 0xFDD0 || c > 0xFDEF) &&
           (c & 0xFFFEu) != 0xFFFE;
}

// The bytes at the end of text that start a character and stop before its end: a lead byte
// and fewer continuation bytes than it announces; 0 when the text ends otherwise.
size_t CutShortTail(std::string_view text)
{
    for (size_t back = 1; back <= 3 && back <= text.size(); ++back)
    {
        const auto byte = static_cast<unsigned char>(text[text.size() - back]);
        if ((byte & 0xC0) == 0x80)
        {
            continue;
        }
        const size_t wanted = (byte & 0xE0) == 0xC0   ? 2
                              : (byte & 0xF0) == 0xE0 ? 3
                              : (byte & 0xF8) == 0xF0 ? 4
                                                      : 0;
        return back < wanted ? back : 0;
    }
    return 0;
}

} // namespace

size_t Utf8CharacterLength(std::string_view text)
{
    if (text.empty())
    {
        return 0;
    }
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80)
    {
        return 1;
    }
    size_t length = 0;
    char32_t c = 0;
    if ((lead & 0xE0) == 0xC0)
    {
        length = 2;
        c = lead & 0x1Fu;
    }
    else if ((lead & 0xF0) == 0xE0)
    {
        length = 3;
        c = lead & 0x0Fu;
    }
    else if ((lead & 0xF8) == 0xF0)
    {
        length = 4;
        c = lead & 0x07u;
    }
    else
    {
        return 0;
    }
    if (text.size() < length)
    {
        return 0;
    }
    for (size_t i = 1; i < length; ++i)
    {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80)
        {
            return 0;
        }
        c = (c << 6) | (next & 0x3Fu);
    }
    // The shortest form only: 2 bytes from U+80, 3 from U+800, 4 from U+10000.
    const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    return c >= least && IsValidCodePoint(c) ? length : 0;
}

bool IsWellFormedUtf8(std::string_view text)
{
    while (!text.empty())
    {
        const size_t length = Utf8CharacterLength(text);
        if (length == 0)
        {
            return false;
        }
        text.remove_prefix(length);
    }
    return true;
}

std::string DrawableUtf8(std::string_view text)
{
    // A UTF-8 text cut to a byte count (a program name to 24 bytes) may end in half a
    // character: it goes. A lone lead byte after ASCII alone is more likely Latin-1 ("Caf\xe9")
    // and stays, as does any tail whose head is not well-formed.
    if (const size_t tail = CutShortTail(text); tail > 0)
    {
        const std::string_view head = text.substr(0, text.size() - tail);
        const bool multiByte = std::any_of(head.begin(), head.end(), [](char c) { return (c & 0x80) != 0; });
        if (IsWellFormedUtf8(head) && (tail > 1 || multiByte))
        {
            text = head;
        }
    }
    std::string drawable;
    drawable.reserve(text.size());
    while (!text.empty())
    {
        const size_t length = Utf8CharacterLength(text);
        if (length == 0)
        {
            AppendUtf8(drawable, static_cast<unsigned char>(text[0]));
            text.remove_prefix(1);
        }
        else
        {
            drawable.append(text.substr(0, length));
            text.remove_prefix(length);
        }
    }
    return drawable;
}

bool AppendUtf8(std::string& text, char32_t c)
{
    if (!IsValidCodePoint(c))
    {
        return false;
    }
    if (c < 0x80)
    {
        text.push_back(static_cast<char>(c));
    }
    else if (c < 0x800)
    {
        text.push_back(static_cast<char>(0xC0 | (c >> 6)));
        text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    else if (c < 0x10000)
    {
        text.push_back(static_cast<char>(0xE0 | (c >> 12)));
        text.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    else
    {
        text.push_back(static_cast<char>(0xF0 | (c >> 18)));
        text.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    return true;
}

size_t LastUtf8CharacterStart(std::string_view text)
{
    if (text.empty())
    {
        return 0;
    }
    // A character is at most 4 bytes: look back that far for a lead whose character ends
    // exactly at the end.
    for (size_t back = 1; back <= 4 && back <= text.size(); ++back)
    {
        const size_t start = text.size() - back;
        if (Utf8CharacterLength(text.substr(start)) == back)
        {
            return start;
        }
    }
    return text.size() - 1;
}

} // namespace platform::gui
