#pragma once
// The plug-in's entry and the product's bank hook.
//
// VSTPluginMain builds the effect through the product's creator: the host's version
// (0 refuses the load), the effect, its initialisation, the editor and its set-up, and
// hands the host the effect record; any failure frees what was made, once, and answers
// null. The module also exports it as "main" for hosts that look for the old name
// (ZVBLibrary/entry/ZVBMainEntry.cpp, compiled into plug-in modules only). Main thread.

#include "common/CommonResult.h"
#include "platform/vst/VstInterface.h"

namespace ZVBLibrary
{

class ZVBAudioEffectX;

// Supplied by the product: hands its built-in bank to the effect's setChunk when the effect
// opens. The answer is not used: a bank that does not load leaves the template programs.
CommonResult SendDefaultBankChunk(ZVBAudioEffectX* effect);

} // namespace ZVBLibrary

extern "C" platform::vst::AEffect* VSTPluginMain(platform::vst::VstHostCallback host);
