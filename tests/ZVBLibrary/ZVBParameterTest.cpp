/*
 * Checks the float parameter from construction to host display: flag rules, normalised values,
 * text output and entry, key names, big-endian bytes and streams, and the properties a host asks
 * for. Two rules recur throughout: finite values are clamped to the range, and non-finite ones are
 * refused. A clone keeps its own value but shares a reference-counted description, so changes to
 * name or MIDI assignment reach both. Make builds the parameter used in most tests, and the
 * Display helpers turn the host-sized text buffers into strings.
 */
#include "ZVBLibrary/ZVBParameter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "common/CommonMemStream.h"

using namespace ZVBLibrary;

namespace
{

using Param = ZVBStdParameter<float>;

std::unique_ptr<Param> Make(float value, float minimum, float maximum, const char* unit = "",
                            const char* display = "%.1f", const char* edit = "%.1f", uint32_t flags = 0)
{
    // The starting value also becomes the default, and the ID is fixed at 3; tests below rely on
    // both.
    return std::make_unique<Param>(3, value, minimum, maximum, "Decay Time", unit, display, edit, 0, flags);
}

std::string Display(const ZVBParameterBase& p)
{
    char text[kVstMaxParamStrLen];
    p.GetDisplay(text, sizeof text);
    return text;
}

// Shows the value passed in, not the one stored in the parameter.
std::string DisplayWithUnit(const ZVBParameterBase& p, float value)
{
    char text[kVstMaxParamStrLen];
    p.GetDisplayWithUnit(text, sizeof text, value);
    return text;
}

// A stream whose reads fail with a system error, not a short read.
class FailingStream : public CommonMemStream
{
public:
    FailingStream() : CommonMemStream(true, 2048) {}
    // Reports zero bytes together with a code that differs from the end-of-stream code 0x80000015,
    // so callers can tell the two apart.
    CommonResult Read(void*, uint32_t* count) override
    {
        *count = 0;
        return kDiskError;
    }
    static constexpr CommonResult kDiskError = CommonResultCode(0x84000005u);
};

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

} // namespace

TEST(ZVBParameter, FlagNormalisation)
{
    // Given bits are kept and missing ones added. Without 1 or 2, bit 1 is set: 8 becomes 9. A
    // lone 1 or 2 gains 4, while 16, 128 and 290 (256 + 32 + 2) gain 8. Zero becomes 64 + 4 + 1.
    const struct
    {
        uint32_t given;
        uint32_t normalised;
    } cases[] = {{0, 69}, {16, 25}, {290, 298}, {1, 5}, {2, 6}, {8, 9}, {128, 137}, {0x204, 0x205}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(NormalizeParameterFlags(c.given), c.normalised) << c.given;
        EXPECT_EQ(Make(0, 0, 1, "", "%f", "%f", c.given)->GetFlags(), c.normalised);
    }
}

TEST(ZVBParameter, NormalisedAndPlain)
{
    // The range is 283 wide, so its middle is 7 + 141.5 = 148.5. Normalised input is clamped to 0
    // to 1, and plain input to the range.
    auto p = Make(100, 7, 290);
    p->SetNormalized(1.5f);
    EXPECT_FLOAT_EQ(p->GetValue(), 290);
    p->SetNormalized(-1.0f);
    EXPECT_FLOAT_EQ(p->GetValue(), 7);
    EXPECT_FLOAT_EQ(p->PlainToNormalized(300), 1);
    EXPECT_FLOAT_EQ(p->PlainToNormalized(0), 0);
    EXPECT_FLOAT_EQ(p->PlainToNormalized(148.5f), 0.5f);
    EXPECT_FLOAT_EQ(p->FromNormalized(0.5f), 148.5f);
    EXPECT_FLOAT_EQ(p->GetDefaultNormalized(), (100.0f - 7) / 283);
    p->SetDefaultNormalized(0.0f);
    EXPECT_FLOAT_EQ(p->GetDefault(), 7);

    // A reversed range still maps its ends; an empty one gives 0, never NaN.
    auto reversed = Make(5, 10, 0);
    // The sign cancels out: (0 - 10) / (0 - 10) is 1.
    EXPECT_FLOAT_EQ(reversed->PlainToNormalized(0), 1);
    EXPECT_FLOAT_EQ(reversed->PlainToNormalized(10), 0);
    auto empty = Make(5, 5, 5);
    EXPECT_EQ(empty->GetNormalizedValue(), 0.0f);
}

TEST(ZVBParameter, NonFiniteValuesNeverEnter)
{
    auto p = Make(12, 0, 100, "ms");
    // Highest byte first: 7F C0 00 00 is a quiet NaN, FF 80 00 00 is minus infinity.
    const unsigned char nanBytes[4] = {0x7F, 0xC0, 0x00, 0x00};
    const unsigned char infBytes[4] = {0xFF, 0x80, 0x00, 0x00};
    p->SetValue(kNaN);
    p->SetValue(kInf);
    p->SetValue(-kInf);
    p->SetNormalized(kNaN);
    p->SetDefaultNormalized(kNaN);
    EXPECT_EQ(p->ReadValueBytes(nanBytes, 0), static_cast<int32_t>(0x80000001u));
    EXPECT_EQ(p->ReadValueBytes(infBytes, 0), static_cast<int32_t>(0x80000001u));
    EXPECT_EQ(p->ReadValueBytes(nanBytes, 1), 0); // skipped: only consumed
    // "1e999" is well-formed but overflows to infinity, so it is refused like the rest.
    for (const char* text : {"nan", "inf", "-inf", "1e999", "abc", ""})
        EXPECT_EQ(p->SetFromText(text), 0) << text;
    EXPECT_FLOAT_EQ(p->GetValue(), 12);
    EXPECT_FLOAT_EQ(p->GetDefault(), 12);
    // A new parameter has no earlier value to keep, so NaN falls back to the minimum for both
    // value and default.
    auto q = Make(kNaN, -3, 100);
    EXPECT_FLOAT_EQ(q->GetValue(), -3);
    EXPECT_FLOAT_EQ(q->GetDefault(), -3);
}

TEST(ZVBParameter, DisplayTexts)
{
    auto level = Make(-0.01f, -49, 0, "dB");
    // The plain display drops the minus sign of a value that rounds to zero, whereas the display
    // with unit keeps it.
    EXPECT_EQ(Display(*level), "0.0");
    EXPECT_EQ(DisplayWithUnit(*level, -0.01f), "-0.0dB");
    level->SetValue(-0.06f);
    EXPECT_EQ(Display(*level), "-0.1");
    EXPECT_EQ(DisplayWithUnit(*level, 12.5f), "0.0dB"); // clamped to the range

    auto time = Make(12.5f, 0, 100, "ms");
    EXPECT_EQ(DisplayWithUnit(*time, 12.5f), "12.5ms");
    auto seconds = Make(3, 0, 10, "s", "%d", "%d");
    // "%d" is turned into "%5.0f", hence the padding to five characters.
    EXPECT_EQ(DisplayWithUnit(*seconds, 3.0f), "    3s");
    EXPECT_EQ(Display(*seconds), "    3"); // never an integer conversion of a double
    auto bareZero = Make(-0.2f, -1, 1, "", "%.0f");
    // Here the sign stays: the text is "-0", not "-0.0" as with the level above.
    EXPECT_EQ(Display(*bareZero), "-0");

    // Formats that would read other arguments print the value once and the rest literally.
    auto odd = Make(2, 0, 10, "", "%*.2Lf %s %n");
    // The star and the L are dropped and the precision of 2 stays.
    EXPECT_EQ(Display(*odd), "2.00 %s %n");

    // Bounded by the host's buffer.
    auto wide = Make(1, 0, 1e30f, "", "%.3f");
    wide->SetValue(1e30f);
    // 1e30 with three decimals needs 35 characters; seven and the terminator fit.
    char small[8];
    wide->GetDisplay(small, sizeof small);
    EXPECT_EQ(std::string(small).size(), 7u);
}

TEST(ZVBParameter, MakeFloatFormat)
{
    // The first conversion decides. An integer one becomes "%5.0f" whatever its own width, and the
    // text around it stays. If the first already prints a float, the format is returned unchanged,
    // even with a "%d" after it. A conversion cut short, as in "%.2", gives an empty format.
    const struct
    {
        const char* format;
        const char* made;
    } cases[] = {{"%d", "%5.0f"},    {"%.1f", "%.1f"},   {"x=%3i s", "x=%5.0f s"},
                 {"%g%%", "%g%%"},   {"plain", "plain"}, {"%.2", ""},
                 {"%e %d", "%e %d"}, {"%%", "%5.0f"},    {"%Lf", "%Lf"}};
    for (const auto& c : cases)
        EXPECT_EQ(MakeFloatFormat(c.format), c.made) << c.format;
}

TEST(ZVBParameter, TextEntryWithAPrecisionInTheEditFormat)
{
    auto p = Make(10, 0, 100, "ms", "%.1f", "%.1f");
    // Scanf conversions have no precision, so "%.1f" cannot be used for reading as it stands; the
    // number must still arrive whole, including the second decimal of 77.25 below.
    EXPECT_EQ(p->SetFromText("12.5"), 1);
    EXPECT_FLOAT_EQ(p->GetValue(), 12.5f);
    EXPECT_EQ(p->SetFromText("  77.25 ms"), 1);
    EXPECT_FLOAT_EQ(p->GetValue(), 77.25f);
    // Out of range is no failure: the entry is clamped and reported as accepted, while text
    // without a number leaves the value alone.
    EXPECT_EQ(p->SetFromText("500"), 1);
    EXPECT_FLOAT_EQ(p->GetValue(), 100); // clamped
    EXPECT_EQ(p->SetFromText("x"), 0);
    EXPECT_FLOAT_EQ(p->GetValue(), 100);

    // An empty edit format reads a plain number, widths and precisions do not disturb the reading,
    // and literal text such as "t=" has to appear in the entry.
    const struct
    {
        const char* edit;
        const char* text;
        float value;
    } cases[] = {{"%f", "3.5", 3.5f},     {"%d", "4", 4}, {"%5.2lf", "1.25", 1.25f}, {"%0.1f", "8.5", 8.5f},
                 {"%10.1f", "9.5", 9.5f}, {"", "6", 6},   {"t=%f", "t=7", 7}};
    for (const auto& c : cases)
    {
        auto q = Make(0, 0, 100, "", "%f", c.edit);
        EXPECT_EQ(q->SetFromText(c.text), 1) << c.edit;
        EXPECT_FLOAT_EQ(q->GetValue(), c.value) << c.edit;
    }
}

TEST(ZVBParameter, KeyAssignmentTexts)
{
    // Modifier bits are 1 Shift, 2 Alt, 4 Super and 8 Ctrl, written in the order Shift, Ctrl, Alt,
    // Super. A character gets a space after a modifier, as in "Super+ Space", but F1 does not.
    // Virtual codes 40 to 51 are F1 to F12, and 52 has no name. A key without a name leaves just
    // its modifiers, as with code 3.
    const struct
    {
        int32_t character;
        unsigned char virt;
        unsigned char modifier;
        const char* text;
    } cases[] = {{'a', 0, 1 | 8, "Shift+Ctrl+ A"},
                 {0, 40, 2, "Alt+F1"},
                 {32, 0, 0, "Space"},
                 {32, 0, 4, "Super+ Space"},
                 {0, 34, 0, " *"},
                 {0, 3, 1, "Shift+"},
                 {'7', 0, 0, "7"},
                 {5, 0, 0, ""},
                 {0, 51, 15, "Shift+Ctrl+Alt+Super+F12"},
                 {0, 52, 0, ""},
                 {0, 16, 0, "Page down"}};
    auto p = Make(0, 0, 1);
    for (const auto& c : cases)
    {
        VstKeyCode key;
        key.character = c.character;
        key.virt = c.virt;
        key.modifier = c.modifier;
        p->SetKeyAssignment(key);
        char text[kVstMaxParamStrLen];
        p->GetKeyAssignText(text, sizeof text);
        EXPECT_STREQ(text, c.text);
    }
    p->ClearKeyAssignment();
    EXPECT_EQ(p->GetKeyAssignment(), VstKeyCode{});
}

TEST(ZVBParameter, StreamsBigEndianAndLoadsTheDefault)
{
    auto p = Make(0.5f, 0, 1);
    // The big-endian bytes of 0.25f. Passing 0 as second argument applies them to both value and
    // default, and writing back must give the same four bytes.
    const unsigned char quarter[4] = {0x3E, 0x80, 0x00, 0x00};
    EXPECT_EQ(p->ReadValueBytes(quarter, 0), 0);
    EXPECT_FLOAT_EQ(p->GetValue(), 0.25f);
    EXPECT_FLOAT_EQ(p->GetDefault(), 0.25f);
    unsigned char out[4];
    p->WriteValueBytes(out);
    EXPECT_EQ(0, std::memcmp(out, quarter, 4));

    // This is 2.0f, above the maximum of 1.
    const unsigned char two[4] = {0x40, 0x00, 0x00, 0x00};
    EXPECT_EQ(p->ReadValueBytes(two, 0), 0);
    EXPECT_FLOAT_EQ(p->GetValue(), 1);       // clamped
    EXPECT_FLOAT_EQ(p->GetDefault(), 0.25f); // out of range: not the default
    EXPECT_EQ(p->ReadValueBytes(quarter, 1), 0);
    EXPECT_FLOAT_EQ(p->GetValue(), 1);      // skipped
    // Clamped to 1, the 2 displays like the stored value and so counts as equal; 0.25 displays
    // differently.
    EXPECT_EQ(p->CompareWithValue(two), 1); // shows the same text once clamped
    EXPECT_EQ(p->CompareWithValue(quarter), 0);
}

TEST(ZVBParameter, SharedDescriptionAndCopies)
{
    auto p = Make(20, 0, 100, "ms", "%.1f", "%.1f", 0x100);
    std::unique_ptr<ZVBParameterBase> copy(p->Clone());
    // Two owners of one description, so the rename and MIDI change made through the copy below are
    // seen through p, but the new value is not.
    EXPECT_EQ(p->GetInfo()->GetRefCount(), 2);
    copy->SetName("Renamed");
    char name[24];
    p->GetName(name);
    EXPECT_STREQ(name, "Renamed");
    copy->SetMidiAssignment(0x82);
    EXPECT_EQ(p->GetMidiAssignment(), 0x82);
    copy->SetValue(50);
    EXPECT_FLOAT_EQ(p->GetValue(), 20);

    p->SetName("A name that is longer than twenty-three");
    // The buffer of 24 holds 23 characters and the terminator.
    p->GetName(name);
    EXPECT_STREQ(name, "A name that is longer t");

    p->SetValue(70);
    // A nonzero answer means the reset was refused.
    EXPECT_NE(p->ResetToDefault(), 0);
    EXPECT_FLOAT_EQ(p->GetValue(), 70); // flag 0x100: never reset

    // Configure gives the parameter a description of its own.
    auto q = Make(1, 0, 10, "s");
    // Value, ID, name and flags come from the arguments, with 290 normalised to 298. The unit is
    // taken over from q, and the MIDI assignment starts empty at -1.
    std::unique_ptr<Param> proto(q->CreateFromPrototype(4, 9, "Other", 290));
    EXPECT_EQ(proto->GetID(), 9);
    EXPECT_EQ(proto->GetFlags(), 298u);
    EXPECT_FLOAT_EQ(proto->GetValue(), 4);
    EXPECT_FLOAT_EQ(proto->GetDefault(), 4);
    char unit[24];
    proto->GetUnit(unit);
    EXPECT_STREQ(unit, "s");
    EXPECT_EQ(proto->GetMidiAssignment(), -1);
    // Still the old name and ID: the new parameter did not change the description that q uses.
    q->GetName(name);
    EXPECT_STREQ(name, "Decay Time");
    EXPECT_EQ(q->GetID(), 3);
    q->ResetToDefault();
    EXPECT_FLOAT_EQ(q->GetValue(), 1);
}

TEST(ZVBParameter, HostProperties)
{
    auto p = Make(0, -49.4f, 290.6f);
    VstParameterProperties props;
    // Garbage in the struct proves that the zero in categoryLabel below was written by
    // GetProperties.
    std::memset(&props, 0x5A, sizeof props);
    p->GetProperties(&props);
    EXPECT_STREQ(props.label, "Decay Time");
    EXPECT_STREQ(props.shortLabel, "Decay ");
    // The integer limits are rounded to nearest, not cut: -49.4 gives -49 and 290.6 gives 291.
    EXPECT_EQ(props.minInteger, -49);
    EXPECT_EQ(props.maxInteger, 291);
    // In the VST flag bits, 2 announces the integer range and 4 the float steps.
    EXPECT_EQ(props.flags, 6);
    EXPECT_FLOAT_EQ(props.stepFloat, 1.0f);
    EXPECT_FLOAT_EQ(props.smallStepFloat, 0.1f);
    EXPECT_FLOAT_EQ(props.largeStepFloat, 10.0f);
    EXPECT_EQ(props.categoryLabel[0], 0);
    EXPECT_EQ(p->GetMinInt(), -49);
    EXPECT_EQ(p->GetMaxInt(), 291);
    // Each step is 1, so the value goes 1, 0, -1.
    p->Increment();
    EXPECT_FLOAT_EQ(p->GetValue(), 1);
    p->Decrement();
    p->Decrement();
    EXPECT_FLOAT_EQ(p->GetValue(), -1);
    EXPECT_EQ(p->GetValueInt(), -1);
}

TEST(ZVBParameter, ValuesThroughStreams)
{
    auto p = Make(0.5f, 0, 1);
    CommonMemStreamWrapper stream(true, 2048);
    ASSERT_EQ(p->WriteValue(stream.Get()), 0);
    EXPECT_EQ(stream.Get()->GetSize(), 4);
    // 0.5f is 3F 00 00 00, so 3F in front shows the highest byte goes first.
    EXPECT_EQ(stream.GetBuffer()[0], 0x3F);
    // Writing left the position behind the four bytes; without the rewind the read would find the
    // end.
    stream.Get()->SetPosition(0);
    auto q = Make(0.1f, 0, 1);
    ASSERT_EQ(q->ReadValue(stream.Get(), 0), 0);
    EXPECT_FLOAT_EQ(q->GetValue(), 0.5f);
    EXPECT_EQ(q->ReadValue(stream.Get(), 0), static_cast<int32_t>(0x80000015u)); // at the end
    stream.Get()->SetPosition(0);
    EXPECT_EQ(q->CompareWithStream(stream.Get()), 1);
    // The comparison before consumed the four bytes. Running out of data counts as different
    // rather than as an error.
    EXPECT_EQ(q->CompareWithStream(stream.Get()), 0); // short read

    // Any other failure of the stream is answered by reading and thrown by comparing.
    auto* failing = new FailingStream;
    // The test holds its own reference while q uses the stream and gives it back with Release at
    // the end.
    failing->AddRef();
    EXPECT_EQ(q->ReadValue(failing, 0), FailingStream::kDiskError);
    bool thrown = false;
    try
    {
        q->CompareWithStream(failing);
    }
    catch (CommonResult code)
    {
        // The flag becomes true only if the stream's own code comes through unchanged.
        thrown = code == FailingStream::kDiskError;
    }
    EXPECT_TRUE(thrown);
    failing->Release();
}
