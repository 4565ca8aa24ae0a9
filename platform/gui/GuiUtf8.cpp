#include "platform/gui/GuiUtf8.h"

namespace platform::gui
{
namespace
{

bool IsValidCodePoint(char32_t c)
{
    return c < 0x110000 && (c & 0xFFFFF800u) != 0xD800 && (c < 0xFDD0 || c > 0xFDEF) &&
           (c & 0xFFFEu) != 0xFFFE;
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
