#pragma once
// Number formatting and parsing of the framework in the "C" locale, whatever locale
// the host process has set: parameter texts, preset names and typed values must read
// and print the same in every host.
//
// Any thread but the audio thread (the formatting may allocate on first use).

#include <cstdarg>
#include <cstddef>

namespace ZVBLibrary
{

// vsnprintf in the "C" locale; same result as vsnprintf.
int FormatCLocaleV(char* buffer, size_t size, const char* format, va_list args);
int FormatCLocale(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));

// sscanf of one float in the "C" locale: scanFormat must hold exactly one conversion
// that stores a float. Answers the number of items scanned (as sscanf).
int ScanFloatCLocale(const char* text, const char* scanFormat, float* value);

} // namespace ZVBLibrary
