/*
 * Converts numbers to and from text without the process locale, using hand-written digit loops for
 * integers and from_chars and to_chars for the rest. The scanners share one course: skip blanks,
 * report Empty if nothing is left, read the longest number at the front and ignore what follows.
 * They write the output argument only when they return Ok, so a caller's preset value survives
 * Empty and Bad.
 */
#include "common/registry/REGTextNumbers.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace REGText
{

namespace
{

bool IsBlank(char c)
{
    // The six characters are spelled out because isspace follows the process locale.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view SkipBlanks(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    return text.substr(i);
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // The negative result doubles as the stop signal for the digit loop in ScanHex32.
    return -1;
}

} // namespace

ScanResult ScanHex32(std::string_view text, std::uint32_t& value)
{
    text = SkipBlanks(text);
    if (text.empty())
        return ScanResult::Empty;
    std::size_t i = 0;
    if (text[i] == '+')
        ++i;
    // The prefix is skipped only when a hex digit follows it. Otherwise "0x" or "0xg" reads as the
    // digit 0 and stops at the x.
    if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        HexDigit(text[i + 2]) >= 0)
        i += 2;
    std::uint64_t v = 0;
    std::size_t digits = 0;
    for (; i < text.size() && HexDigit(text[i]) >= 0; ++i, ++digits)
    {
        // Checking after each digit keeps v at or below 0xFFFFFFFF before the next step, so the
        // 64-bit product cannot overflow however long the text is.
        v = v * 16 + static_cast<std::uint64_t>(HexDigit(text[i]));
        if (v > 0xFFFFFFFFull)
            return ScanResult::Bad;
    }
    if (digits == 0)
        return ScanResult::Bad;
    value = static_cast<std::uint32_t>(v);
    return ScanResult::Ok;
}

ScanResult ScanInt32(std::string_view text, std::int32_t& value)
{
    text = SkipBlanks(text);
    if (text.empty())
        return ScanResult::Empty;
    bool negative = false;
    std::size_t i = 0;
    if (text[i] == '+' || text[i] == '-')
        negative = text[i++] == '-';
    std::int64_t v = 0;
    std::size_t digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits)
    {
        v = v * 10 + (text[i] - '0');
        // The loop lets 2147483648 through because "-2147483648" needs that magnitude; the test
        // after the sign is applied refuses it when there was no minus.
        if (v > 0x80000000ll)
            return ScanResult::Bad;
    }
    if (digits == 0)
        return ScanResult::Bad;
    if (negative)
        v = -v;
    if (v > 0x7FFFFFFFll)
        return ScanResult::Bad;
    value = static_cast<std::int32_t>(v);
    return ScanResult::Ok;
}

ScanResult ScanFloat(std::string_view text, float& value)
{
    text = SkipBlanks(text);
    if (text.empty())
        return ScanResult::Empty;
    // from_chars accepts a minus sign but no plus.
    if (text[0] == '+')
        text.remove_prefix(1);
    float v = 0.0f;
    auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
    // This error does not tell too small from too large, so the text is read again as a double.
    // "1e-50" gives a tiny double that becomes 0 as a float, while "1e50" is above 1.0 and is
    // refused.
    if (error == std::errc::result_out_of_range)
    {
        // Too small for a float reads as zero; too large is refused.
        double wide = 0.0;
        auto [wideEnd, wideError] =
            std::from_chars(text.data(), text.data() + text.size(), wide, std::chars_format::general);
        if (wideError != std::errc() || std::fabs(wide) > 1.0)
            return ScanResult::Bad;
        value = static_cast<float>(wide);
        return ScanResult::Ok;
    }
    if (error != std::errc() || end == text.data())
        return ScanResult::Bad;
    value = v;
    return ScanResult::Ok;
}

std::string FormatFloat(float value)
{
    // The longest finite float takes 47 characters: a sign, 39 digits, the point and six decimals.
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    if (error != std::errc())
        return "0.000000";
    return std::string(buffer, end);
}

std::string FormatInt32(std::int32_t value)
{
    char buffer[16];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)error;
    return std::string(buffer, end);
}

std::string FormatHex(std::uint32_t value, int minDigits, bool upperCase)
{
    char buffer[16];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, 16);
    (void)error;
    std::string digits(buffer, end);
    if (upperCase)
        for (char& c : digits)
            if (c >= 'a' && c <= 'f')
                c = static_cast<char>(c - 'a' + 'A');
    // Pads but never cuts: 10 with minDigits 2 gives "0a", while 0x1234 with minDigits 2 stays
    // "1234".
    if (static_cast<int>(digits.size()) < minDigits)
        digits.insert(0, static_cast<std::size_t>(minDigits) - digits.size(), '0');
    return digits;
}

} // namespace REGText
