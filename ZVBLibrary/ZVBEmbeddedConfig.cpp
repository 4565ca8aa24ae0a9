/*
 * Answers lookups of key=value pairs by scanning one constant text. Every getter goes through
 * FindValue, which returns a pointer into that text and a length, and then copies or parses that
 * span. Nothing is cached, so each call searches again from the start. When a key is not found the
 * getters return 0 and leave the caller's variable alone, which lets callers preset a default.
 */
#include "ZVBLibrary/ZVBEmbeddedConfig.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace ZVBLibrary
{

// Only the pointer is kept, so the text has to be NUL-terminated and must outlive every lookup.
const char* EmbeddedPluginConfiguration = nullptr;

namespace
{

// Where the value of key starts in the configuration text, and its length; false when
// the key is absent.
bool FindValue(const char* key, const char*& value, size_t& length)
{
    const char* text = EmbeddedPluginConfiguration;
    if (key == nullptr || text == nullptr || key[0] == '\0')
        return false;
    const size_t keyLength = std::strlen(key);
    const size_t textLength = std::strlen(text);
    size_t from = 0;
    while (from < textLength)
    {
        const char* hit = std::strstr(text + from, key);
        if (hit == nullptr)
            return false;
        const size_t at = static_cast<size_t>(hit - text);
        // A key needs a character before it and one after it, so a hit at either edge of the text
        // cannot be a pair.
        if (at == 0 || at + keyLength >= textLength)
            return false;
        // Looking for InputChannels also hits inside maxInputChannels; the x before the hit shows
        // that it is not the whole key.
        if (std::isalnum(static_cast<unsigned char>(text[at - 1])))
        {
            from = at + keyLength; // the tail of a longer key
            continue;
        }
        if (text[at + keyLength] != '=')
        {
            from = at + 2 * keyLength;
            continue;
        }
        const char* start = text + at + keyLength + 1;
        // A value runs to the next comma or angle bracket and so can contain neither: "8,next=1"
        // gives length 1.
        const size_t span = std::strcspn(start, ",<");
        if (start[span] == '\0')
            return false; // neither terminator before the end
        value = start;
        length = span;
        return true;
    }
    return false;
}

} // namespace

int32_t GetEmbeddedConfigString(const char* key, char* destination, size_t destinationSize)
{
    if (destination == nullptr || destinationSize == 0)
        return 0;
    const char* value = nullptr;
    size_t length = 0;
    if (!FindValue(key, value, length))
        return 0;
    const size_t copied = length < destinationSize ? length : destinationSize - 1;
    std::memcpy(destination, value, copied);
    destination[copied] = '\0';
    return 1;
}

int32_t GetEmbeddedConfigInt(const char* key, int32_t* value)
{
    if (value == nullptr)
        return 0;
    const char* start = nullptr;
    size_t length = 0;
    if (!FindValue(key, start, length))
        return 0;
    // The value ends at "," or "<", so strtol cannot run past it into the next pair.
    char* end = nullptr;
    // Where long has 64 bits, 9999999999 parses fully and is clamped below; where it has 32,
    // strtol already stops at the limit. Text after the digits is ignored, so 2.4 gives 2.
    const long parsed = std::strtol(start, &end, 10);
    if (end == start)
    {
        *value = 0;
    }
    else if (parsed > INT32_MAX)
    {
        *value = INT32_MAX;
    }
    else if (parsed < INT32_MIN)
    {
        *value = INT32_MIN;
    }
    else
    {
        *value = static_cast<int32_t>(parsed);
    }
    return 1;
}

// The value abcd, for example, becomes 0x61626364; shorter or longer values are refused rather
// than padded or cut.
int32_t GetEmbeddedConfigFourCC(const char* key, uint32_t* code)
{
    if (code == nullptr)
        return 0;
    const char* value = nullptr;
    size_t length = 0;
    if (!FindValue(key, value, length) || length != 4)
        return 0;
    *code = (static_cast<uint32_t>(static_cast<unsigned char>(value[0])) << 24) |
            (static_cast<uint32_t>(static_cast<unsigned char>(value[1])) << 16) |
            (static_cast<uint32_t>(static_cast<unsigned char>(value[2])) << 8) |
            static_cast<uint32_t>(static_cast<unsigned char>(value[3]));
    return 1;
}

int32_t GetEmbeddedPlugCategory(int32_t* category)
{
    // The position in this array is the number returned, so the order must stay that of the VST
    // category enumeration.
    static const char* const kNames[] = {
        "kPlugCategUnknown",     "kPlugCategEffect",         "kPlugCategSynth",  "kPlugCategAnalysis",
        "kPlugCategMastering",   "kPlugCategSpacializer",    "kPlugCategRoomFx", "kPlugSurroundFx",
        "kPlugCategRestoration", "kPlugCategOfflineProcess", "kPlugCategShell",  "kPlugCategGenerator"};
    char value[256];
    if (category == nullptr || GetEmbeddedConfigString("plugCategory", value, sizeof value) == 0)
        return 0;
    // Names are searched anywhere in the value and the loop does not stop at a hit, so the last
    // listed match wins.
    int32_t found = 0;
    for (int32_t i = 0; i < static_cast<int32_t>(sizeof kNames / sizeof kNames[0]); ++i)
        if (std::strstr(value, kNames[i]) != nullptr)
            found = i;
    *category = found;
    return 1;
}

int32_t EmbeddedCanDo(const char* text)
{
    // The host's text is itself the key, and any integer stored under it is returned unchanged.
    int32_t answer = 0;
    GetEmbeddedConfigInt(text, &answer);
    return answer;
}

} // namespace ZVBLibrary
