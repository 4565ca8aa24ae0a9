/*
 * Implements float parameters together with the text and byte conversions they rest on. Format
 * strings are rewritten before use, so that a single float or double fits whatever conversion they
 * name. Increment, reset, typed text and loaded bytes all reach the value through ApplyValue,
 * which clamps it and marks the parameter, and its owner program if there is one, as changed. The
 * description (name, range, formats, flags, assignments) sits in a reference-counted block that
 * copies share, while each object holds its own value.
 */
#include "ZVBLibrary/ZVBParameter.h"

#include <atomic>

#include <cmath>
#include <cstring>
#include <new>
#include <typeinfo>

#include "ZVBLibrary/ZVBLocale.h"
#include "ZVBLibrary/ZVBPreset.h"
#include "common/CommonStream.h"
#include "common/CommonTime.h"

namespace ZVBLibrary
{
namespace
{

constexpr int32_t kMalformed = static_cast<int32_t>(0x80000001u);
constexpr int32_t kCreationFailed = static_cast<int32_t>(0x80160001u); // thrown as a result code

// Cuts the text to size - 1 characters and terminates it: a size of 7 keeps at most 6. The source
// must not be null.
void CopyBounded(char* text, size_t size, const char* source)
{
    if (text == nullptr || size == 0)
        return;
    const size_t n = std::strlen(source);
    const size_t copied = n < size ? n : size - 1;
    std::memcpy(text, source, copied);
    text[copied] = '\0';
}

bool IsFlagChar(char c)
{
    return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0';
}
bool IsLengthChar(char c)
{
    return c == 'h' || c == 'l' || c == 'L' || c == 'q' || c == 'j' || c == 'z' || c == 't';
}
bool IsFloatConversion(char c)
{
    // strchr also finds the terminating zero of its string, so the end of a format must be ruled
    // out first.
    return c != '\0' && std::strchr("eEfFgGaA", c) != nullptr;
}

// Copies format, applying convert to its first conversion (given the text between the
// "%" and the conversion character, and that character) and printing every later
// conversion literally ("%%" stays as it is).
template <typename Convert> std::string RewriteFirstConversion(const char* format, Convert convert)
{
    std::string out;
    bool converted = false;
    for (const char* p = format; *p != '\0'; ++p)
    {
        if (*p != '%')
        {
            out += *p;
            continue;
        }
        if (p[1] == '%')
        {
            out += "%%";
            ++p;
            continue;
        }
        // Only one argument is passed, so a later conversion must not read another. Its percent
        // sign is doubled and the rest is copied as text: "%d of %d" prints the second "%d" as it
        // stands.
        if (converted)
        {
            out += "%%";
            continue;
        }
        const char* conversion = p + 1;
        const char* q = conversion;
        while (*q != '\0' &&
               (IsFlagChar(*q) || (*q >= '0' && *q <= '9') || *q == '.' || *q == '*' || IsLengthChar(*q)))
            ++q;
        converted = true;
        if (*q == '\0')
            break; // a conversion without its character is dropped
        out += convert(std::string(conversion, q), *q);
        // Leaves p on the conversion character, which the loop's own step then passes over.
        p = q;
    }
    return out;
}

} // namespace

// Fills in the flags that a caller left open: automatable unless either automation flag is given,
// and per program unless the parameter is global.
uint32_t NormalizeParameterFlags(uint32_t flags)
{
    if (flags == 0)
        flags = 69;
    if ((flags & (kZVBParamAutomatable | kZVBParamNotAutomatable)) == 0)
        flags |= kZVBParamAutomatable;
    // Must come before the per-program test below, which would otherwise make such a parameter
    // both global and per program.
    if ((flags & (kZVBParamStaticPublic | kZVBParamToolbar | kZVBParamStaticPrivate)) != 0)
        flags |= kZVBParamGlobal;
    if ((flags & (kZVBParamPerProgram | kZVBParamGlobal)) == 0)
        flags |= kZVBParamPerProgram;
    return flags;
}

void EncodeValueBigEndian(float value, unsigned char bytes[4])
{
    uint32_t word = 0;
    std::memcpy(&word, &value, 4);
    bytes[0] = static_cast<unsigned char>(word >> 24);
    bytes[1] = static_cast<unsigned char>(word >> 16);
    bytes[2] = static_cast<unsigned char>(word >> 8);
    bytes[3] = static_cast<unsigned char>(word);
}

// Reverses EncodeValueBigEndian. Bytes can spell NaN or infinity, so a caller that stores the
// result has to test it. The casts come before the shifts because a byte shifted by 24 as a signed
// int could overflow.
float DecodeValueBigEndian(const unsigned char bytes[4])
{
    const uint32_t word = (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
                          (static_cast<uint32_t>(bytes[2]) << 8) | static_cast<uint32_t>(bytes[3]);
    float value = 0.0f;
    std::memcpy(&value, &word, 4);
    return value;
}

// Makes the first conversion fit a floating-point argument and keeps the text around it: "%ld Hz"
// becomes "%5.0f Hz", while "%.2f dB" stays as it is. A null format gives an empty string, and one
// without a percent sign is returned unchanged.
std::string MakeFloatFormat(const char* format)
{
    std::string out;
    if (format == nullptr)
        return out;
    const char* percent = std::strchr(format, '%');
    if (percent == nullptr)
        return format;
    out.assign(format, percent);
    const char* p = percent + 1;
    // Flag, width, precision and length characters until a conversion character.
    static const char* const kIntegerLike = "%Xcdinopsux";
    static const char* const kFloatLike = "EFGLefg";
    while (*p != '\0' && std::strchr(kIntegerLike, *p) == nullptr && std::strchr(kFloatLike, *p) == nullptr)
        ++p;
    if (*p == '\0')
        return out; // no conversion character: the conversion is dropped
    if (std::strchr(kIntegerLike, *p) != nullptr)
    {
        out += "%5.0f";
    }
    else
    {
        out.append(percent, p + 1);
    }
    out += p + 1;
    return out;
}

// Prints one double through a format that may have been written for another type. FormatCLocale
// gets the rewritten format, so the decimal point does not follow the host's locale. A null format
// prints an empty text.
void FormatParameterValue(char* text, size_t size, const char* format, double value)
{
    if (text == nullptr || size == 0)
        return;
    const std::string safe =
        RewriteFirstConversion(format != nullptr ? format : "",
                               [](std::string conversion, char c)
                               {
                                   std::string kept = "%";
                                   // A '*' would take an int argument that is not passed, and a
                                   // length such as 'L' would expect another type than double.
                                   for (char s : conversion)
                                       if (s != '*' && !IsLengthChar(s))
                                           kept += s;
                                   return IsFloatConversion(c) ? kept + c : std::string("%5.0f");
                               });
    char buffer[ZVBString::kFormatBufferSize];
    if (FormatCLocale(buffer, sizeof buffer, safe.c_str(), value) < 0)
        buffer[0] = '\0';
    CopyBounded(text, size, buffer);
}

// Reads a typed value through the edit format turned into a scan format: "%-08.3f Hz" becomes "%8f
// Hz". Text before the conversion must match the input, but missing text after it does no harm,
// since the float has been counted by then. Answers 1 and sets the value, or 0 and leaves it
// untouched.
int32_t ScanParameterValue(const char* text, const char* editFormat, float* value)
{
    if (text == nullptr || value == nullptr)
        return 0;
    // Width is kept; precision, length modifiers and '*' are dropped; any conversion
    // scans a float. An edit format without a conversion scans a plain number.
    bool hasConversion = false;
    std::string scan =
        RewriteFirstConversion(editFormat != nullptr ? editFormat : "",
                               [&](std::string conversion, char)
                               {
                                   hasConversion = true;
                                   std::string kept = "%";
                                   for (char s : conversion)
                                   {
                                       // scanf knows no precision, so the digits behind the point
                                       // must not be taken for part of the width.
                                       if (s == '.')
                                           break;
                                       // A width of its own (scanf takes no width 0).
                                       if ((s >= '1' && s <= '9') || (s == '0' && kept.size() > 1))
                                           kept += s;
                                   }
                                   return kept + 'f';
                               });
    if (!hasConversion)
        scan = "%f";
    float scanned = 0.0f;
    // scanf also accepts words such as "inf" and "nan", which are refused here.
    if (ScanFloatCLocale(text, scan.c_str(), &scanned) != 1 || !std::isfinite(scanned))
        return 0;
    *value = scanned;
    return 1;
}

// ---------------------------------------------------------------------------------

CommonResult ZVBParameterBase::ReadValue(ICommonStream* stream, int32_t skip)
{
    if (stream == nullptr)
        return kCommonErrNoMemory;
    unsigned char bytes[4];
    uint32_t count = 4;
    const CommonResult result = stream->Read(bytes, &count);
    if (CommonFailed(result))
        return result;
    if (count != 4)
        return kCommonErrEndOfStream;
    // The four bytes have left the stream before skip is looked at, so a skipped value still
    // leaves the stream at the next one.
    return ReadValueBytes(bytes, skip);
}

CommonResult ZVBParameterBase::WriteValue(ICommonStream* stream) const
{
    if (stream == nullptr)
        return kCommonErrNoMemory;
    unsigned char bytes[4];
    WriteValueBytes(bytes);
    uint32_t count = 4;
    const CommonResult result = stream->Write(bytes, &count);
    if (CommonFailed(result))
        return result;
    // The stream reports in count how much it took; a partly written value counts as a failure.
    return count == 4 ? kCommonOK : kCommonErrStreamFull;
}

// Answers 1 when the stored value would be displayed like the current one, else 0. The parameter
// is not altered, but the stream moves on.
int32_t ZVBParameterBase::CompareWithStream(ICommonStream* stream) const
{
    if (stream == nullptr)
        return 0;
    unsigned char bytes[4];
    uint32_t count = 4;
    const CommonResult result = stream->Read(bytes, &count);
    // A short read answers 0; any other failure of the stream is thrown.
    if (CommonFailed(result) && result != kCommonErrEndOfStream)
        CommonThrow(result);
    if (count != 4)
        return 0;
    return CompareWithValue(bytes);
}

// ---------------------------------------------------------------------------------

ZVBStdParameter<float>::ZVBStdParameter() = default;

// A default that is NaN or infinite is replaced by the minimum; a finite one is taken as given,
// without clamping. The flags are completed by NormalizeParameterFlags, and the new parameter
// starts out marked as changed.
ZVBStdParameter<float>::ZVBStdParameter(int32_t id, float defaultValue, float minimum, float maximum,
                                        const char* name, const char* unit, const char* displayFormat,
                                        const char* editFormat, uint32_t extraWord, uint32_t flags)
    : m_value(std::isfinite(defaultValue) ? defaultValue : minimum),
      m_defaultValue(std::isfinite(defaultValue) ? defaultValue : minimum)
{
    // Comes with the one reference this object owns, which the destructor or an assignment
    // releases.
    m_pInfo = new (std::nothrow) ZVBParameterInfo;
    if (m_pInfo == nullptr)
        throw kCreationFailed;
    m_pInfo->minimum = minimum;
    m_pInfo->maximum = maximum;
    m_pInfo->id = id;
    m_pInfo->name = name;
    m_pInfo->unit = unit;
    m_pInfo->displayFormat = displayFormat;
    m_pInfo->editFormat = editFormat;
    m_pInfo->extraWord = extraWord;
    m_pInfo->flags = NormalizeParameterFlags(flags);
    SetChanged(1);
}

// The copy shares the description block, so a later SetName or SetKeyAssignment on one object
// shows in the other as well. The value and the changed word are separate.
ZVBStdParameter<float>::ZVBStdParameter(const ZVBStdParameter& other) : ZVBParameterBase()
{
    *this = other;
}

ZVBStdParameter<float>::~ZVBStdParameter()
{
    if (m_pInfo != nullptr)
        m_pInfo->Release();
}

ZVBStdParameter<float>& ZVBStdParameter<float>::operator=(const ZVBStdParameter& other)
{
    if (this == &other)
        return *this;
    // The other object's block gains its reference before the old one is dropped, so the count
    // covers both holders throughout.
    if (other.m_pInfo != nullptr)
        other.m_pInfo->AddRef();
    if (m_pInfo != nullptr)
        m_pInfo->Release();
    m_pInfo = other.m_pInfo;
    const float value = other.GetValue();
    m_value.store(value, std::memory_order_relaxed);
    m_defaultValue = value;
    // Owner and changed word are taken over without marking the owner program: making a
    // copy is no change, and must not touch the flag of the program copied from.
    m_pOwner = other.m_pOwner;
    m_changed.store(other.IsChanged(), std::memory_order_relaxed);
    return *this;
}

// The caller owns the new object, which shares this one's description block.
ZVBParameterBase* ZVBStdParameter<float>::Clone() const
{
    return new ZVBStdParameter(*this);
}

// Takes over only an object of exactly this class; any other type, derived ones included, is
// ignored without notice.
void ZVBStdParameter<float>::Assign(const ZVBParameterBase& other)
{
    if (typeid(other) == typeid(ZVBStdParameter<float>))
        *this = static_cast<const ZVBStdParameter&>(other);
}

void ZVBStdParameter<float>::ClearKeyAssignment()
{
    if (m_pInfo != nullptr)
        m_pInfo->keyAssignment = VstKeyCode{};
}

// Compares what the user would see, not the bits: with the format "%.1f", 0.51 and 0.54 both read
// 0.5 and count as equal. Both values are clamped to the range before they are printed.
int32_t ZVBStdParameter<float>::CompareWithValue(const unsigned char bytes[4]) const
{
    char current[ZVBString::kFormatBufferSize];
    char stored[ZVBString::kFormatBufferSize];
    GetDisplayWithUnit(current, sizeof current, GetValue());
    GetDisplayWithUnit(stored, sizeof stored, DecodeValueBigEndian(bytes));
    return std::strcmp(current, stored) == 0 ? 1 : 0;
}

// Steps by one plain unit whatever the range is; ApplyValue holds the result at the minimum.
void ZVBStdParameter<float>::Decrement()
{
    ApplyValue(GetValue() - 1.0f);
}
void ZVBStdParameter<float>::Increment()
{
    ApplyValue(GetValue() + 1.0f);
}

uint32_t ZVBStdParameter<float>::GetFlags() const
{
    return m_pInfo != nullptr ? m_pInfo->flags : 0;
}
int32_t ZVBStdParameter<float>::GetMidiAssignment() const
{
    // MIDI learn sets the word from the thread that delivers MIDI events.
    return m_pInfo != nullptr
               ? std::atomic_ref<int32_t>(m_pInfo->midiAssignment).load(std::memory_order_relaxed)
               : -1;
}
int32_t ZVBStdParameter<float>::GetValueInt() const
{
    return CommonMath::RoundToInt(GetValue());
}
const char* ZVBStdParameter<float>::GetDisplayFormat() const
{
    return m_pInfo != nullptr ? m_pInfo->displayFormat.GetText() : "";
}
const char* ZVBStdParameter<float>::GetEditFormat() const
{
    return m_pInfo != nullptr ? m_pInfo->editFormat.GetText() : "";
}
int32_t ZVBStdParameter<float>::GetID() const
{
    // Without a description the answer is -1, the same number that Configure takes as "keep the
    // ID".
    return m_pInfo != nullptr ? m_pInfo->id : -1;
}
const VstKeyCode& ZVBStdParameter<float>::GetKeyAssignment() const
{
    // The result is a reference, so the empty key must outlive the call.
    static const VstKeyCode kNone{};
    return m_pInfo != nullptr ? m_pInfo->keyAssignment : kNone;
}
float ZVBStdParameter<float>::GetMax() const
{
    return m_pInfo != nullptr ? m_pInfo->maximum : 0.0f;
}
float ZVBStdParameter<float>::GetMin() const
{
    return m_pInfo != nullptr ? m_pInfo->minimum : 0.0f;
}
int32_t ZVBStdParameter<float>::GetMaxInt() const
{
    return CommonMath::RoundToInt(GetMax());
}
int32_t ZVBStdParameter<float>::GetMinInt() const
{
    return CommonMath::RoundToInt(GetMin());
}
uint32_t ZVBStdParameter<float>::GetHold() const
{
    return m_pInfo != nullptr ? m_pInfo->holdWord : 0;
}
void ZVBStdParameter<float>::SetHold(uint32_t word)
{
    if (m_pInfo != nullptr)
        m_pInfo->holdWord = word;
}
uint32_t ZVBStdParameter<float>::GetExtraWord() const
{
    return m_pInfo != nullptr ? m_pInfo->extraWord : 0;
}
uint32_t ZVBStdParameter<float>::GetAssignmentWord() const
{
    return m_pInfo != nullptr ? m_pInfo->assignmentWord : 0;
}
int32_t ZVBStdParameter<float>::GetColourIndex() const
{
    return m_pInfo != nullptr ? m_pInfo->colourIndex : 0;
}
void ZVBStdParameter<float>::SetAssignmentAndColour(uint32_t word, int32_t colour)
{
    if (m_pInfo == nullptr)
        return;
    m_pInfo->assignmentWord = word;
    m_pInfo->colourIndex = colour;
}
// Atomic to match GetMidiAssignment. The word lies in the shared block, so copies of this
// parameter see the new assignment too.
void ZVBStdParameter<float>::SetMidiAssignment(int32_t code)
{
    if (m_pInfo != nullptr)
        std::atomic_ref<int32_t>(m_pInfo->midiAssignment).store(code, std::memory_order_relaxed);
}
void ZVBStdParameter<float>::SetKeyAssignment(const VstKeyCode& key)
{
    if (m_pInfo != nullptr)
        m_pInfo->keyAssignment = key;
}
// Renames every object that shares the block; Configure is the way to rename one alone.
void ZVBStdParameter<float>::SetName(const char* name)
{
    if (m_pInfo != nullptr)
        m_pInfo->name = name;
}

// The caller's buffer must hold 24 bytes: up to 23 characters and the terminator.
void ZVBStdParameter<float>::GetName(char* text) const
{
    CopyBounded(text, 24, m_pInfo != nullptr ? m_pInfo->name.GetText() : "");
}

void ZVBStdParameter<float>::GetUnit(char* text) const
{
    CopyBounded(text, 24, m_pInfo != nullptr ? m_pInfo->unit.GetText() : "");
}

// Clamps to 0 to 1 and scales: with a range of 20 to 220, 0.25 gives 70. NaN passes both
// comparisons and comes out as NaN.
float ZVBStdParameter<float>::LinearNormalizedToPlain(float normalized) const
{
    float c = normalized;
    if (c > 1.0f)
        c = 1.0f;
    if (c < 0.0f)
        c = 0.0f;
    return GetMin() + (GetMax() - GetMin()) * c;
}

// Accepts a range whose minimum is the larger end. From 10 down to 0, a plain 2.5 gives (2.5 - 10)
// / (0 - 10) = 0.75.
float ZVBStdParameter<float>::LinearPlainToNormalized(float plain) const
{
    const float minimum = GetMin();
    const float maximum = GetMax();
    // Clamping needs the ends in ascending order, while the division below keeps the range's own
    // direction.
    const float low = minimum < maximum ? minimum : maximum;
    const float high = minimum < maximum ? maximum : minimum;
    // An empty range has no normalised scale; 0 keeps NaN away from the host.
    if (!(high > low) || std::isnan(plain))
        return 0.0f;
    float v = plain;
    if (v < low)
        v = low;
    if (v > high)
        v = high;
    return (v - minimum) / (maximum - minimum);
}

// A NaN or infinite value is ignored and marks nothing. Any other value is clamped, stored and
// marked as a change, even when it equals the old one.
void ZVBStdParameter<float>::ApplyValue(const float& value)
{
    if (!std::isfinite(value))
        return;
    float v = value;
    if (v < GetMin())
        v = GetMin();
    if (v > GetMax())
        v = GetMax();
    m_value.store(v, std::memory_order_relaxed);
    SetChanged(1);
}

// A value outside the range leaves the old default in place instead of being clamped; NaN fails
// both comparisons and is dropped as well.
void ZVBStdParameter<float>::SetDefault(const float& value)
{
    if (GetMin() <= value && value <= GetMax())
        m_defaultValue = value;
}

void ZVBStdParameter<float>::SetDefaultNormalized(float normalized)
{
    const float plain = NormalizedToPlain(normalized);
    // A NaN input could survive the conversion and would later block every reset, because
    // ApplyValue ignores it.
    if (std::isfinite(plain))
        m_defaultValue = plain;
}

// Answers 1 when the parameter's flags forbid the reset and 0 when it was done.
int32_t ZVBStdParameter<float>::ResetToDefault()
{
    if ((GetFlags() & kZVBParamNoReset) != 0)
        return 1;
    ApplyValue(m_defaultValue);
    return 0;
}

// Reduces any non-zero state to 1 and passes setting and clearing on to the owner program. A
// parameter without an owner keeps only its own word.
void ZVBStdParameter<float>::SetChanged(int32_t state)
{
    const int32_t word = state != 0 ? 1 : 0;
    m_changed.store(word, std::memory_order_relaxed);
    if (m_pOwner == nullptr)
        return;
    if (word != 0)
    {
        m_pOwner->SetChanged();
    }
    else
    {
        m_pOwner->ClearChanged();
    }
}

void ZVBStdParameter<float>::GetDisplay(char* text, size_t size) const
{
    if (text == nullptr || size == 0 || m_pInfo == nullptr)
        return;
    char buffer[ZVBString::kFormatBufferSize];
    FormatParameterValue(buffer, sizeof buffer, GetDisplayFormat(), static_cast<double>(GetValue()));
    // A value that rounds to zero shows no minus sign (-0.000 becomes 0.000).
    if (std::strlen(buffer) > 2 && buffer[0] == '-' && buffer[1] == '0' && buffer[2] == '.' &&
        std::strpbrk(buffer + 3, "123456789") == nullptr)
    {
        // Starts one character later to leave out the sign. A text such as -0.04 does not come
        // here, because a non-zero digit follows the point.
        CopyBounded(text, size, buffer + 1);
    }
    else
    {
        CopyBounded(text, size, buffer);
    }
}

// Prints a given value, not necessarily the current one; NaN stands for the current value. Without
// a description the buffer is left untouched.
void ZVBStdParameter<float>::GetDisplayWithUnit(char* text, size_t size, float value) const
{
    if (text == nullptr || size == 0 || m_pInfo == nullptr)
        return;
    float v = value;
    if (std::isnan(v))
        v = GetValue();
    if (v < GetMin())
        v = GetMin();
    if (v > GetMax())
        v = GetMax();
    char buffer[ZVBString::kFormatBufferSize];
    FormatParameterValue(buffer, sizeof buffer, MakeFloatFormat(GetDisplayFormat()).c_str(),
                         static_cast<double>(v));
    std::string out(buffer);
    // The unit follows without a space, so a gap has to come from the unit or the format.
    out += m_pInfo->unit.GetText();
    CopyBounded(text, size, out.c_str());
}

// Answers 1 when the text was read, even if the number then had to be clamped, and 0 when it was
// not, leaving the value alone.
int32_t ZVBStdParameter<float>::SetFromText(const char* text)
{
    if (text == nullptr || m_pInfo == nullptr)
        return 0;
    float value = GetValue();
    if (ScanParameterValue(text, GetEditFormat(), &value) != 1)
        return 0;
    ApplyValue(value);
    return 1;
}

void ZVBStdParameter<float>::GetKeyAssignText(char* text, size_t size) const
{
    ZVBFormatKeyAssignText(GetKeyAssignment(), text, size);
}

// Builds a readable shortcut from modifiers and key: modifier 8 with character 's' gives "Ctrl+
// S", and modifier 1 with virtual key 40 gives "Shift+F1". A key that holds nothing gives an empty
// text.
void ZVBFormatKeyAssignText(const VstKeyCode& key, char* text, size_t size)
{
    if (text == nullptr || size == 0)
        return;
    std::string out;
    // The order of the rows, not of the bits, sets the order in the text: modifier 9 reads
    // "Shift+Ctrl".
    static const struct
    {
        unsigned char bit;
        const char* name;
    } kModifiers[] = {{1, "Shift"}, {8, "Ctrl"}, {2, "Alt"}, {4, "Super"}};
    for (const auto& m : kModifiers)
    {
        if ((key.modifier & m.bit) == 0)
            continue;
        if (!out.empty())
            out += "+";
        out += m.name;
    }
    const bool modified = !out.empty();
    // A virtual key takes precedence; the character counts only when there is none.
    if (key.virt == 0)
    {
        if (key.character > 32)
        {
            if (modified)
                out += "+ ";
            int32_t c = key.character;
            // Only the letters a to z are raised, so the result does not depend on a locale.
            if (c >= 'a' && c <= 'z')
                c = c - 'a' + 'A';
            out += static_cast<char>(c);
        }
        else if (key.character == 32)
        {
            if (modified)
                out += "+ ";
            out += "Space";
        }
    }
    else
    {
        // Indexed directly by the virtual key number, so an entry must keep its place. Null marks
        // numbers without a name, and the bound tested below must match the array's length.
        static const char* const kNames[52] = {
            nullptr, "Backspace", "Tab",   nullptr, "Return", nullptr, "Esc",     "Space",     nullptr,
            "End",   "Home",      "Left",  "Up",    "Right",  "Down",  "Page up", "Page down", nullptr,
            nullptr, "Enter",     nullptr, "Ins",   "Del",    nullptr, "Num0",    "Num1",      "Num2",
            "Num3",  "Num4",      "Num5",  "Num6",  "Num7",   "Num8",  "Num9",    " *",        " +",
            nullptr, " -",        " .",    " /",    "F1",     "F2",    "F3",      "F4",        "F5",
            "F6",    "F7",        "F8",    "F9",    "F10",    "F11",   "F12"};
        if (modified)
            out += "+";
        if (key.virt < 52 && kNames[key.virt] != nullptr)
            out += kNames[key.virt];
    }
    CopyBounded(text, size, out.c_str());
}

// Describes the parameter to the host. The whole record is cleared first, so fields not set here
// read as zero.
void ZVBStdParameter<float>::GetProperties(VstParameterProperties* properties) const
{
    if (properties == nullptr)
        return;
    std::memset(properties, 0, sizeof *properties);
    const char* name = m_pInfo != nullptr ? m_pInfo->name.GetText() : "";
    CopyBounded(properties->label, 64, name);
    // Room for 6 characters and the terminator; longer names are cut.
    CopyBounded(properties->shortLabel, 7, name);
    properties->minInteger = GetMinInt();
    properties->maxInteger = GetMaxInt();
    properties->flags = kVstParameterUsesIntegerMinMax | kVstParameterUsesFloatStep;
    // The steps are fixed in plain units and do not follow the parameter's range.
    properties->stepFloat = 1.0f;
    properties->smallStepFloat = 0.1f;
    properties->largeStepFloat = 10.0f;
}

// Takes a stored value. Bytes that spell NaN or infinity answer kMalformed and change neither
// value nor default.
int32_t ZVBStdParameter<float>::ReadValueBytes(const unsigned char bytes[4], int32_t skip)
{
    if (skip != 0)
        return 0; // only consumed, whatever it holds
    const float value = DecodeValueBigEndian(bytes);
    if (!std::isfinite(value))
        return kMalformed;
    ApplyValue(value);
    // Gets the raw value, not the clamped one: in a range of 0 to 1, a stored 1.5 sets the value
    // to 1 and leaves the default as it was.
    SetDefault(value);
    return 0;
}

void ZVBStdParameter<float>::WriteValueBytes(unsigned char bytes[4]) const
{
    EncodeValueBigEndian(GetValue(), bytes);
}

// Sets the value and, where arguments ask for it, a new description. An ID of -1, a null text or
// flags of 0 keep the present entry; the range is kept in any case.
void ZVBStdParameter<float>::Configure(float value, int32_t id, const char* name, const char* unit,
                                       const char* displayFormat, const char* editFormat, uint32_t flags)
{
    if (m_pInfo == nullptr)
        return;
    const bool keepDescription = id == -1 && name == nullptr && unit == nullptr && displayFormat == nullptr &&
                                 editFormat == nullptr && flags == 0;
    // Copies may share the present block, so changes go into a fresh one and the copies keep
    // theirs. With nothing to change, the sharing goes on.
    if (!keepDescription)
    {
        auto* pInfo = new (std::nothrow) ZVBParameterInfo;
        if (pInfo == nullptr)
            throw kCreationFailed;
        pInfo->id = id == -1 ? m_pInfo->id : id;
        pInfo->minimum = m_pInfo->minimum;
        pInfo->maximum = m_pInfo->maximum;
        pInfo->name = name != nullptr ? ZVBString(name) : m_pInfo->name;
        pInfo->unit = unit != nullptr ? ZVBString(unit) : m_pInfo->unit;
        pInfo->displayFormat = displayFormat != nullptr ? ZVBString(displayFormat) : m_pInfo->displayFormat;
        pInfo->editFormat = editFormat != nullptr ? ZVBString(editFormat) : m_pInfo->editFormat;
        // The new description starts without a MIDI assignment; the key assignment, hold word,
        // assignment word and colour are not carried over either.
        pInfo->midiAssignment = -1;
        pInfo->extraWord = m_pInfo->extraWord;
        pInfo->flags = flags == 0 ? m_pInfo->flags : NormalizeParameterFlags(flags);
        // Released only after the last read from it, as this may be its final reference.
        m_pInfo->Release();
        m_pInfo = pInfo;
    }
    ApplyValue(value);
    SetDefault(value);
}

// Makes a further parameter with this one's range, unit and formats. With an ID of -1, a null name
// and flags of 0 it goes on sharing the prototype's description block. The caller owns the result.
ZVBStdParameter<float>* ZVBStdParameter<float>::CreateFromPrototype(float value, int32_t id, const char* name,
                                                                    uint32_t flags) const
{
    auto* pClone = static_cast<ZVBStdParameter*>(Clone());
    // The clone has taken over the prototype's owner, so setting its value marks that program as
    // changed when there is one.
    pClone->Configure(value, id, name, nullptr, nullptr, nullptr, flags);
    return pClone;
}

} // namespace ZVBLibrary
