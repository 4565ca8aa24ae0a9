#pragma once
// A forward-only cursor over its own copy of one line of text. Scans never fail: on an empty
// parser (no text) they behave as on an empty text and return 0. One thread at a time.

#include "common/CommonString.h"

#include <cstdint>

class CommonStringParser
{
public:
    CommonStringParser() = default;
    explicit CommonStringParser(const char* text) { SetText(text); }
    CommonStringParser(const CommonStringParser&) = delete;
    CommonStringParser& operator=(const CommonStringParser&) = delete;
    virtual ~CommonStringParser();

    // Copies the text and starts at its beginning; a null text (or no memory) leaves the parser
    // empty.
    void SetText(const char* text);

    // The characters at the position equal the whole text; "" and null give false. Does not move.
    bool StartsWith(const char* text) const;
    // Passes the characters not in the set (strcspn) and returns how many; a null set gives 0.
    int32_t SkipUntil(const char* rejectSet);
    // Passes the characters in the set (strspn); a null set gives 0.
    int32_t SkipWhile(const char* acceptSet);
    // Passes count characters (negative: 0), at most to the end; returns how many it passed.
    int32_t Skip(int32_t count);
    // The destination becomes empty, then receives up to count characters from the position
    // (negative: 0), which it passes; returns how many. A null destination copies nothing.
    int32_t Extract(CommonString* destination, int32_t count);
    // Extract up to (not including) the first character of the set or the end; the position then
    // stands on that character. A null set or destination: 0, destination untouched.
    int32_t ExtractUntil(CommonString* destination, const char* rejectSet);

    int32_t GetPosition() const { return m_position; }
    int32_t GetLength() const { return m_length; }
    bool IsEmpty() const { return m_buffer == nullptr; }

private:
    const char* Rest() const { return m_buffer != nullptr ? m_buffer + m_position : ""; }
    int32_t Remaining() const { return m_length - m_position; }

    char* m_buffer = nullptr;
    int32_t m_length = 0;
    int32_t m_position = 0;
};
