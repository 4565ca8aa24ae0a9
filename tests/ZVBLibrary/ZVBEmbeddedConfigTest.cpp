/*
 * Checks how key=value entries are looked up in the text that the global
 * EmbeddedPluginConfiguration points to, read as strings, integers, four-character codes, can-do
 * answers and a category. The fixture keeps the text alive and points the global at it before each
 * test; Use swaps in another text halfway through one. Getters return 1 when they deliver a value
 * and 0 when they do not, and in the integer, code and category cases tested here a 0 leaves the
 * output as it was.
 */
#include "ZVBLibrary/ZVBEmbeddedConfig.h"

#include <gtest/gtest.h>

#include <string>

using namespace ZVBLibrary;

namespace
{

// The product's configuration text, with its padding of 1000 spaces.
const std::string& ProductConfiguration()
{
    static const std::string text =
        "<EmbeddedPluginConfiguration>effectName=Q5T Reverb,productString=Kvendal Q5T Reverb,"
        "shortVendorString=Kvendal,longVendorString=Kvendalhus,pluginVendorVersion=1002,numberOfPrograms=36,"
        "1in1out=1,1in2out=1,2in1out=-1,2in2out=1,2in4out=-1,4in2out=-1,4in4out=-1,4in8out=-1,8in4out=-1,"
        "8in8out=-1,receiveVstEvents=-1,receiveVstMidiEvents=-1,LiveWithoutToolbar=0,canMono=1,"
        "useMaxChannels=0,"
        "maxInputChannels=2,maxOutputChannels=2,useDefaultChannels=0,defaultInputChannels=2,"
        "defaultOutputChannels=2,uniqueID=Q5TR," +
        std::string(1000, ' ') + "</EmbeddedPluginConfiguration>";
    return text;
}

class EmbeddedConfig : public ::testing::Test
{
protected:
    void SetUp() override { Use(ProductConfiguration()); }
    // The global outlives the fixture; left set, it would point into the destroyed m_text.
    void TearDown() override { EmbeddedPluginConfiguration = nullptr; }
    void Use(const std::string& text)
    {
        // Copy first, then take the pointer: the assignment may move the string's storage and so
        // invalidate an earlier c_str().
        m_text = text;
        EmbeddedPluginConfiguration = m_text.c_str();
    }
    std::string m_text;
};

} // namespace

TEST_F(EmbeddedConfig, CanDoAnswersFromTheText)
{
    // The answer is the entry's integer, with -1 as an explicit no. 0 comes both from a missing
    // key such as "bogus" and from an entry that says 0, such as LiveWithoutToolbar.
    const struct
    {
        const char* text;
        int32_t answer;
    } cases[] = {{"2in2out", 1},          {"1in2out", 1}, {"2in1out", -1},           {"receiveVstEvents", -1},
                 {"sampleRate_44100", 0}, {"0in2out", 0}, {"LiveWithoutToolbar", 0}, {"bogus", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(EmbeddedCanDo(c.text), c.answer) << c.text;
}

TEST_F(EmbeddedConfig, StringsIntegersAndCodes)
{
    char buffer[64];
    ASSERT_EQ(GetEmbeddedConfigString("effectName", buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "Q5T Reverb");
    ASSERT_EQ(GetEmbeddedConfigString("productString", buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "Kvendal Q5T Reverb");
    // Eight bytes hold seven characters and the terminator, so the text ends just before the
    // space.
    char small[8];
    ASSERT_EQ(GetEmbeddedConfigString("productString", small, sizeof small), 1);
    EXPECT_STREQ(small, "Kvendal"); // cut to the destination
    EXPECT_EQ(GetEmbeddedConfigString(nullptr, buffer, sizeof buffer), 0);
    EXPECT_EQ(GetEmbeddedConfigString("effectName", nullptr, 10), 0);

    int32_t value = 1000;
    EXPECT_EQ(GetEmbeddedConfigInt("pluginVendorVersion", &value), 1);
    EXPECT_EQ(value, 1002);
    value = 1;
    EXPECT_EQ(GetEmbeddedConfigInt("numberOfPrograms", &value), 1);
    EXPECT_EQ(value, 36);
    // The 77 shows that a missing key leaves the variable alone, so a caller can preset a
    // fallback. The shorter key effectName, which is present, must not be taken for this one.
    value = 77;
    EXPECT_EQ(GetEmbeddedConfigInt("effectNameForPresetHandling", &value), 0);
    EXPECT_EQ(value, 77);
    // The result tells whether the key was found, not whether its value is a number: text reads as
    // 0 with success.
    EXPECT_EQ(GetEmbeddedConfigInt("effectName", &value), 1);
    EXPECT_EQ(value, 0); // not a number

    uint32_t code = 0;
    ASSERT_EQ(GetEmbeddedConfigFourCC("uniqueID", &code), 1);
    EXPECT_EQ(code, 0x51355452u); // 'Q5TR', Q in the highest byte
    code = 5;
    // "Kvendal" has seven characters, not four, so it is refused and code keeps its 5.
    EXPECT_EQ(GetEmbeddedConfigFourCC("shortVendorString", &code), 0);
    EXPECT_EQ(code, 5u);

    int32_t category = -7;
    EXPECT_EQ(GetEmbeddedPlugCategory(&category), 0);
    EXPECT_EQ(category, -7);
}

TEST_F(EmbeddedConfig, KeyMatchingRules)
{
    // The longer key effectNameForPresetHandling stands before effectName, so a search that
    // accepted a mere prefix would answer "Presets" for effectName.
    Use("<EmbeddedPluginConfiguration>xkey=1,effectNameForPresetHandling=Presets,effectName=Name,"
        "code3=abc,code5=abcde,empty=,plugCategory=kPlugCategRoomFx,  </EmbeddedPluginConfiguration>");
    int32_t value = 9;
    EXPECT_EQ(GetEmbeddedConfigInt("key", &value), 0) << "tail of a longer key";
    EXPECT_EQ(value, 9);
    char buffer[32];
    ASSERT_EQ(GetEmbeddedConfigString("effectName", buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "Name");
    ASSERT_EQ(GetEmbeddedConfigString("effectNameForPresetHandling", buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "Presets");
    ASSERT_EQ(GetEmbeddedConfigString("empty", buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "");
    // An empty value still counts as found: as a string it is "", as an integer 0.
    EXPECT_EQ(GetEmbeddedConfigInt("empty", &value), 1);
    EXPECT_EQ(value, 0);
    uint32_t code = 1;
    // A code needs exactly four characters; three and five are both refused without touching the
    // output.
    EXPECT_EQ(GetEmbeddedConfigFourCC("code3", &code), 0);
    EXPECT_EQ(GetEmbeddedConfigFourCC("code5", &code), 0);
    EXPECT_EQ(code, 1u);
    int32_t category = 0;
    ASSERT_EQ(GetEmbeddedPlugCategory(&category), 1);
    // The category is written by name in the text and comes back as its number in the VST category
    // enumeration.
    EXPECT_EQ(category, 6);

    // A key at the very start of the text, or a value that runs to the end, is absent.
    Use("effectName=X,");
    EXPECT_EQ(GetEmbeddedConfigString("effectName", buffer, sizeof buffer), 0);
    // Something precedes the key here, so the lookup fails solely because nothing ends the value.
    Use("<C>effectName=X");
    EXPECT_EQ(GetEmbeddedConfigString("effectName", buffer, sizeof buffer), 0);
    // With no text set at all, questions get the neutral answer 0.
    EmbeddedPluginConfiguration = nullptr;
    EXPECT_EQ(EmbeddedCanDo("2in2out"), 0);
}
