/*
 * Checks the embedded plug-in configuration first as raw text and then through the framework's
 * readers. The raw comparison fixes the order of the keys, the separators and the padding; the
 * second test reads the same entries as text, four-character code, number and capability. The
 * configuration has to be installed before the readers are called.
 */
#include "product/PluginTemplateConfig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "ZVBLibrary/ZVBEmbeddedConfig.h"

using namespace ZVBLibrary;

TEST(PluginTemplateConfig, KeysInOrderThenPadding)
{
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"effectName", "Q5T Reverb"},
        {"productString", "Kvendal Q5T Reverb"},
        {"shortVendorString", "Kvendal"},
        {"longVendorString", "Kvendalhus"},
        {"pluginVendorVersion", "1002"},
        {"numberOfPrograms", "36"},
        {"1in1out", "1"},
        {"1in2out", "1"},
        {"2in1out", "-1"},
        {"2in2out", "1"},
        {"2in4out", "-1"},
        {"4in2out", "-1"},
        {"4in4out", "-1"},
        {"4in8out", "-1"},
        {"8in4out", "-1"},
        {"8in8out", "-1"},
        {"receiveVstEvents", "-1"},
        {"receiveVstMidiEvents", "-1"},
        {"LiveWithoutToolbar", "0"},
        {"canMono", "1"},
        {"useMaxChannels", "0"},
        {"maxInputChannels", "2"},
        {"maxOutputChannels", "2"},
        {"useDefaultChannels", "0"},
        {"defaultInputChannels", "2"},
        {"defaultOutputChannels", "2"},
        {"uniqueID", "Q5TR"},
    };
    std::string text = "<EmbeddedPluginConfiguration>";
    // Every pair ends in a comma, the last one too, so the padding starts right after
    // "uniqueID=Q5TR,".
    for (const auto& [key, value] : expected)
        text += key + "=" + value + ",";
    text += std::string(1000, ' ') + "</EmbeddedPluginConfiguration>";
    EXPECT_EQ(std::string(g_PluginTemplateConfiguration), text);
}

TEST(PluginTemplateConfig, TheFrameworkReadsItOnceInstalled)
{
    InstallPluginTemplateConfiguration();
    char text[64];
    ASSERT_EQ(GetEmbeddedConfigString("effectName", text, sizeof text), 1);
    EXPECT_STREQ(text, "Q5T Reverb");
    uint32_t id = 0;
    ASSERT_EQ(GetEmbeddedConfigFourCC("uniqueID", &id), 1);
    EXPECT_EQ(id, 0x51355452u); // 'Q5TR'
    // Starts at a value other than 1002, so a reader that reports success without writing is
    // noticed.
    int32_t version = 1000;
    ASSERT_EQ(GetEmbeddedConfigInt("pluginVendorVersion", &version), 1);
    EXPECT_EQ(version, 1002);
    EXPECT_EQ(EmbeddedCanDo("2in2out"), 1);
    EXPECT_EQ(EmbeddedCanDo("1in2out"), 1);
    EXPECT_EQ(EmbeddedCanDo("2in1out"), -1);
    EXPECT_EQ(EmbeddedCanDo("receiveVstMidiEvents"), -1);
    // The text has no such key, and the answer is 0, distinct from the 1 and -1 that listed keys
    // give.
    EXPECT_EQ(EmbeddedCanDo("sampleRate_44100"), 0);
    int32_t category = -1;
    EXPECT_EQ(GetEmbeddedPlugCategory(&category), 0);
}
