/*
 * Checks the XML property-list reader and writer: what is written must read back equal, an outside
 * tool must accept it, and bad input must give null. MakeState builds a dictionary with values
 * that are awkward to carry through XML, and two tests write it out and compare what returns. The
 * other two feed hand-made XML to Read, mostly through Wrap, to pin down the nesting limit, the
 * refused content and the repair of bad UTF-8.
 */
#include "platform/cf/CfPlatform.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

using namespace platform::cf;

namespace
{

// Adds the XML declaration and the plist element, so a case needs to spell out only its root
// value. Input that should lack this frame is passed to Read directly.
std::string Wrap(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>\n";
}

// Passes the byte count, so a NUL inside the text reaches the reader and does not end the input
// early.
Ref<Object> Read(const std::string& xml)
{
    return CreatePropertyListFromXml(xml.data(), xml.size());
}

// A unit state of the shape hosts save.
Ref<Dictionary> MakeState()
{
    Ref<Dictionary> state = Dictionary::Create();
    state->Set("version", Number::Create(int32_t{0}).Get());
    state->Set("type", Number::Create(int32_t{0x61756d66}).Get());
    state->Set("current program", Number::Create(int32_t{-3}).Get());
    // MacRoman 0x8E is e acute and must leave as UTF-8, while <, & and ]]> would break the XML if
    // written unescaped.
    state->Set("name", String::Create("Caf\x8E <&> ]]>", Encoding::MacRoman).Get());
    std::string bytes;
    // All 256 byte values, so NUL, control bytes and values above 0x7F must all survive the text
    // form.
    for (int i = 0; i < 256; ++i)
        bytes.push_back(static_cast<char>(i));
    state->Set("data", Data::Create(bytes.data(), bytes.size()).Get());
    // 0.1 has no exact binary form, so it returns equal only if enough digits are written.
    state->Set("gain", Number::Create(0.1).Get());
    state->Set("on", Boolean::Create(true).Get());
    Ref<Array> list = Array::Create();
    list->Append(Dictionary::Create().Get());
    list->Append(Array::Create().Get());
    state->Set("list", list.Get());
    return state;
}

} // namespace

TEST(CfPropertyList, StateRoundTripsThroughXml)
{
    const Ref<Dictionary> state = MakeState();
    std::string xml;
    ASSERT_TRUE(WritePropertyListXml(*state, xml));
    const Ref<Object> back = Read(xml);
    ASSERT_TRUE(back);
    // Integers come back 64 bits wide: compare the values where the widths differ.
    const Dictionary* dictionary = As<Dictionary>(back.Get());
    ASSERT_NE(dictionary, nullptr);
    int32_t program = 0;
    ASSERT_TRUE(As<Number>(dictionary->Get("current program"))->GetValue(program));
    EXPECT_EQ(program, -3);
    EXPECT_TRUE(Equal(dictionary->Get("data"), state->Get("data")));
    EXPECT_TRUE(Equal(dictionary->Get("name"), state->Get("name")));
    EXPECT_TRUE(Equal(dictionary->Get("gain"), state->Get("gain")));
    EXPECT_TRUE(Equal(dictionary->Get("on"), state->Get("on")));
    EXPECT_TRUE(Equal(dictionary->Get("list"), state->Get("list")));
    // "version" and "type" are not compared above; the count of 8 keys at least shows that no
    // entry was lost or added.
    EXPECT_EQ(dictionary->Count(), state->Count());
}

TEST(CfPropertyList, PlistutilReadsWhatWeWrite)
{
    std::string xml;
    ASSERT_TRUE(WritePropertyListXml(*MakeState(), xml));
    const std::string path = testing::TempDir() + "cf_state.plist";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before plistutil opens it.
    std::ofstream(path, std::ios::binary) << xml;
    // Converts to binary and back to XML. The && makes the status nonzero if either step fails, or
    // if plistutil is not installed.
    const std::string command = "plistutil -i " + path + " -o " + path +
                                ".bin -f bin >/dev/null 2>&1 && plistutil -i " + path + ".bin -o " + path +
                                ".xml >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(path + ".xml", std::ios::binary);
    const std::string again((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const Ref<Object> back = Read(again);
    ASSERT_TRUE(back);
    // The temporary from MakeState lives until the end of the full expression, so the pointer from
    // Get stays valid during the comparison.
    EXPECT_TRUE(Equal(As<Dictionary>(back.Get())->Get("data"), MakeState()->Get("data")));
    std::remove(path.c_str());
    std::remove((path + ".bin").c_str());
    std::remove((path + ".xml").c_str());
}

TEST(CfPropertyList, RefusesWhatIsNoPropertyListOrCannotBeHeld)
{
    std::string deep;
    // The <= opens kMaxPropertyListDepth + 1 arrays, one more than the reader takes.
    for (int i = 0; i <= kMaxPropertyListDepth; ++i)
        deep += "<array>";
    for (int i = 0; i <= kMaxPropertyListDepth; ++i)
        deep += "</array>";
    // Closing tags inside a comment must not let deeper nesting through.
    std::string hidden = "<array><!--";
    for (int i = 0; i < 100; ++i)
        hidden += "</array>";
    hidden += "-->";
    for (int i = 0; i <= kMaxPropertyListDepth; ++i)
        hidden += "<array>";
    // One date refuses the whole list, even beside a readable integer. The NUL row gives its
    // length, 8 + 3 + 9 = 20 bytes, because a string built from the bare literal would stop at the
    // NUL.
    const struct
    {
        const char* what;
        std::string xml;
    } cases[] = {
        {"empty", ""},
        {"not xml", "hello"},
        {"unclosed", Wrap("<dict><key>a</key>")},
        {"date", Wrap("<date>2026-01-01T00:00:00Z</date>")},
        {"date inside", Wrap("<array><integer>1</integer><date>2026-01-01T00:00:00Z</date></array>")},
        {"too deep", Wrap(deep)},
        {"raw NUL in a string", Wrap(std::string("<string>a\0b</string>", 20))},
        {"hidden depth", Wrap(hidden)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(Read(c.xml));
    }
    EXPECT_FALSE(CreatePropertyListFromXml(nullptr, 10));
}

TEST(CfPropertyList, ReadsNestingUpToTheLimitAndReplacesBadUtf8)
{
    std::string nested;
    for (int i = 0; i < kMaxPropertyListDepth; ++i)
        nested += "<array>";
    // This array closes itself and is accepted inside kMaxPropertyListDepth open ones, while the
    // same nesting written with open and close tags is refused in the test above.
    nested += "<array/>";
    for (int i = 0; i < kMaxPropertyListDepth; ++i)
        nested += "</array>";
    EXPECT_TRUE(Read(Wrap(nested)));

    const Ref<Object> text = Read(Wrap("<dict><key>n\xFF</key><string>x\xC0</string></dict>"));
    ASSERT_TRUE(text);
    // The bad byte 0xFF in the key became U+FFFD, bytes EF BF BD, so the entry is found only under
    // the repaired name.
    const String* value = As<String>(As<Dictionary>(text.Get())->Get("n\xEF\xBF\xBD"));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->Utf8(), "x\xEF\xBF\xBD");
}
