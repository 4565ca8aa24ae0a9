#pragma once
// The embedded configuration: one constant text that the product carries, of the form
//   <EmbeddedPluginConfiguration>key=value,key=value,...   </EmbeddedPluginConfiguration>
// with the plug-in's names, version, program count, unique ID, channel limits and the
// answers to the host's capability questions. Read-only at run time; any thread.

#include <cstddef>
#include <cstdint>

namespace ZVBLibrary
{

// The configuration text of the product; null until the product sets it (before the
// plug-in is created). Lookups on a null text find nothing.
extern const char* EmbeddedPluginConfiguration;

// Copies the value of key and a NUL into destination (at most destinationSize - 1
// bytes of the value; a longer value is cut). 1 when found, else 0.
int32_t GetEmbeddedConfigString(const char* key, char* destination, size_t destinationSize);

// The value parsed as a decimal integer (0 when it does not start with a number).
// 1 when found; when absent *value is left as the caller's default.
int32_t GetEmbeddedConfigInt(const char* key, int32_t* value);

// A value of exactly four bytes packed first byte highest. 1 when so; else 0 and
// *code is left untouched.
int32_t GetEmbeddedConfigFourCC(const char* key, uint32_t* code);

// The VST plug-in category named by plugCategory: 1 when the key is present.
int32_t GetEmbeddedPlugCategory(int32_t* category);

// The capability answer for text: 1 yes, -1 no, 0 undecided or unknown.
int32_t EmbeddedCanDo(const char* text);

} // namespace ZVBLibrary
