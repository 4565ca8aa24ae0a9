/*
 * Holds the plug-in's configuration as one text constant and hands it to the framework. The
 * adjacent literals and the padding macros are joined at compile time, so the tags, the key=value
 * pairs and the spaces form a single array with one NUL at its end.
 * InstallPluginTemplateConfiguration then points the framework's setting at that array.
 */
#include "product/PluginTemplateConfig.h"

#include "ZVBLibrary/ZVBEmbeddedConfig.h"

namespace ZVBLibrary
{
// 100 spaces; the text ends with ten of them.
#define ZVB_SPACES_100                                                                                       \
    "                                                                                                    "
// Ten copies of the 100-space literal, 10 x 100 = 1000 characters, with no NUL between them.
#define ZVB_SPACES_1000                                                                                      \
    ZVB_SPACES_100 ZVB_SPACES_100 ZVB_SPACES_100 ZVB_SPACES_100 ZVB_SPACES_100 ZVB_SPACES_100 ZVB_SPACES_100 \
        ZVB_SPACES_100 ZVB_SPACES_100 ZVB_SPACES_100

// clang-format off
const char g_PluginTemplateConfiguration[] =
    "<EmbeddedPluginConfiguration>"
    "effectName=Q5T Reverb,"
    "productString=Kvendal Q5T Reverb,"
    "shortVendorString=Kvendal,"
    "longVendorString=Kvendalhus,"
    "pluginVendorVersion=1002,"
    "numberOfPrograms=36,"
    "1in1out=1,"
    "1in2out=1,"
    "2in1out=-1,"
    "2in2out=1,"
    "2in4out=-1,"
    "4in2out=-1,"
    "4in4out=-1,"
    "4in8out=-1,"
    "8in4out=-1,"
    "8in8out=-1,"
    "receiveVstEvents=-1,"
    "receiveVstMidiEvents=-1,"
    "LiveWithoutToolbar=0,"
    "canMono=1,"
    "useMaxChannels=0,"
    "maxInputChannels=2,"
    "maxOutputChannels=2,"
    "useDefaultChannels=0,"
    "defaultInputChannels=2,"
    "defaultOutputChannels=2,"
    "uniqueID=Q5TR,"
    ZVB_SPACES_1000
    "</EmbeddedPluginConfiguration>";
// clang-format on

void InstallPluginTemplateConfiguration()
{
    // CreatePluginCreator runs this inside its call_once, so the text is set before any creator is
    // returned.
    EmbeddedPluginConfiguration = g_PluginTemplateConfiguration;
}

} // namespace ZVBLibrary
