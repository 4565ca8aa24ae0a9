#pragma once
// UTF-8 text as the toolkit draws and edits it. A character is well-formed when cairo takes
// it: no stray continuation byte, overlong form, surrogate, code point above U+10FFFF or
// noncharacter (U+FDD0 to U+FDEF, and those ending in FFFE or FFFF). Any thread; no state.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::gui
{

// The byte length (1 to 4) of the well-formed character at the start of text; 0 for an
// ill-formed one or an empty text.
size_t Utf8CharacterLength(std::string_view text);

// Whether every character of text is well-formed.
bool IsWellFormedUtf8(std::string_view text);

// text where each byte that starts no well-formed character is taken as the Latin-1
// character of its value, so names kept by older hosts and files still draw; a text that is
// UTF-8 but for a character cut short at its end (a name cut to a byte count) loses that half
// character instead. A lone lead byte at the end of otherwise ASCII text counts as Latin-1.
std::string DrawableUtf8(std::string_view text);

// Appends the UTF-8 form of a code point; false (nothing appended) for one that would not
// be well-formed.
bool AppendUtf8(std::string& text, char32_t codePoint);

// The byte offset where the last character of text starts: the last well-formed
// character, else the last byte alone; 0 for an empty text.
size_t LastUtf8CharacterStart(std::string_view text);

} // namespace platform::gui
