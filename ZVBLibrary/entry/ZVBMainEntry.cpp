// The plug-in's entry under its old name, compiled into plug-in modules only: a program
// that linked it would have its own main replaced.
#include "ZVBLibrary/ZVBEntry.h"

// C++ forbids a C-linkage function named main; the assembler label gives this one the name.
extern "C" __attribute__((visibility("default"))) platform::vst::AEffect*
ZVBMainEntry(platform::vst::VstHostCallback host) asm("main");

extern "C" platform::vst::AEffect* ZVBMainEntry(platform::vst::VstHostCallback host)
{
    return VSTPluginMain(host);
}
