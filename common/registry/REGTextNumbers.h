#pragma once
// Numbers in the text form of the preferences file, always in the C locale.
//
// The readers take what the file's "%d", "%x" and "%f" fields hold: leading blanks are
// skipped, the number is read as far as it goes and anything after it is ignored; a
// value outside the field's range is refused instead of wrapping. No function here
// depends on the process's locale. Any thread.

#include <cstdint>
#include <string>
#include <string_view>

namespace REGText
{

enum class ScanResult
{
    Ok,    // a number was read
    Empty, // the text is empty or blanks only
    Bad,   // no number, or one out of range
};

// Optional "+", optional "0x"/"0X", hex digits; at most 0xFFFFFFFF.
ScanResult ScanHex32(std::string_view text, std::uint32_t& value);

// Optional sign, decimal digits; within the signed 32-bit range.
ScanResult ScanInt32(std::string_view text, std::int32_t& value);

// A decimal (or "inf"/"nan") number within the single-precision range.
ScanResult ScanFloat(std::string_view text, float& value);

// "%f": fixed notation with six decimals.
std::string FormatFloat(float value);

// "%d".
std::string FormatInt32(std::int32_t value);

// Lower-case hex with at least minDigits digits ("%0.2x", "%0.8x"); upperCase for "%X".
std::string FormatHex(std::uint32_t value, int minDigits, bool upperCase = false);

} // namespace REGText
