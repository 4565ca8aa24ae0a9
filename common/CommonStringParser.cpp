/*
 * Walks forward through a private copy of a text: SetText makes the copy and rewinds, and the
 * scans measure a run from Rest() with the C string functions, then move m_position by a clamped
 * count. Since the position stays between 0 and m_length and the copy ends in a NUL, the scans
 * stop inside the buffer.
 */
#include "common/CommonStringParser.h"

#include <cstring>
#include <new>

CommonStringParser::~CommonStringParser()
{
    delete[] m_buffer;
}

void CommonStringParser::SetText(const char* text)
{
    delete[] m_buffer;
    m_buffer = nullptr;
    m_length = 0;
    m_position = 0;
    if (text == nullptr)
    {
        return;
    }
    const size_t length = std::strlen(text);
    // Lengths and positions are int32_t, so a text whose size with its NUL would not fit leaves
    // the parser empty.
    if (length > static_cast<size_t>(INT32_MAX - 1))
    {
        return;
    }
    m_buffer = new (std::nothrow) char[length + 1];
    if (m_buffer != nullptr)
    {
        std::memcpy(m_buffer, text, length + 1);
        m_length = static_cast<int32_t>(length);
    }
}

bool CommonStringParser::StartsWith(const char* text) const
{
    if (text == nullptr || *text == '\0')
    {
        return false;
    }
    return std::strncmp(Rest(), text, std::strlen(text)) == 0;
}

int32_t CommonStringParser::SkipUntil(const char* rejectSet)
{
    if (rejectSet == nullptr)
    {
        return 0;
    }
    return Skip(static_cast<int32_t>(std::strcspn(Rest(), rejectSet)));
}

int32_t CommonStringParser::SkipWhile(const char* acceptSet)
{
    if (acceptSet == nullptr)
    {
        return 0;
    }
    return Skip(static_cast<int32_t>(std::strspn(Rest(), acceptSet)));
}

int32_t CommonStringParser::Skip(int32_t count)
{
    const int32_t passed = count < 0 ? 0 : count < Remaining() ? count : Remaining();
    m_position += passed;
    return passed;
}

int32_t CommonStringParser::Extract(CommonString* destination, int32_t count)
{
    if (destination == nullptr)
    {
        return 0;
    }
    *destination = "";
    const int32_t taken = count < 0 ? 0 : count < Remaining() ? count : Remaining();
    // Also catches the empty parser, whose Remaining() is 0, before the null m_buffer is used.
    if (taken == 0)
    {
        return 0;
    }
    // Cut the piece off with a terminator in place, assign it, and put the character back.
    char* end = m_buffer + m_position + taken;
    // When the piece reaches the end of the text, this is the copy's own NUL, still inside the
    // buffer.
    const char saved = *end;
    *end = '\0';
    try
    {
        *destination = m_buffer + m_position;
    }
    catch (...)
    {
        *end = saved;
        // m_position has not moved yet, so the same piece can be extracted again.
        throw;
    }
    *end = saved;
    m_position += taken;
    return taken;
}

int32_t CommonStringParser::ExtractUntil(CommonString* destination, const char* rejectSet)
{
    if (destination == nullptr || rejectSet == nullptr)
    {
        return 0;
    }
    return Extract(destination, static_cast<int32_t>(std::strcspn(Rest(), rejectSet)));
}
