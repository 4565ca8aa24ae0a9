#pragma once
// The reverb's embedded configuration: names, vendor strings, version, program count,
// unique ID, channel limits and the answers to the host's capability questions, in the
// text form the framework's configuration reader takes.

namespace ZVBLibrary
{

// "<EmbeddedPluginConfiguration>" key=value pairs, 1000 spaces,
// "</EmbeddedPluginConfiguration>"; NUL-terminated.
extern const char g_PluginTemplateConfiguration[];

// Makes g_PluginTemplateConfiguration the text the framework reads
// (EmbeddedPluginConfiguration). Called at the entry point before the plug-in is made.
void InstallPluginTemplateConfiguration();

} // namespace ZVBLibrary
