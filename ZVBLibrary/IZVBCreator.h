#pragma once
// The product's factory: the framework builds the effect, its editor and its processing
// object through it and never names the product's classes. The product supplies
// CreatePluginCreator and CreateParameters. Main thread.

#include <cstdint>

#include "platform/vst/VstInterface.h"

namespace ZVBLibrary
{

class IZVBEditor;
class ZVBAudioEffectX;
class ZVBNativePlugin;
class ZVBPluginAlgorithm;
class ZVBVstPreset;

class IZVBCreator
{
public:
    // The framework releases a creator by deleting it.
    virtual ~IZVBCreator() = default;
    // A new effect, or null; reserved is always null.
    virtual ZVBNativePlugin* CreatePlugin(platform::vst::VstHostCallback host, void* reserved) = 0;
    // A new editor for the effect (its constructor attaches it), or null; reserved is null.
    virtual IZVBEditor* CreateEditor(ZVBAudioEffectX* effect, void* reserved) = 0;
    // A new processing object, or null.
    virtual ZVBPluginAlgorithm* CreateAlgorithm(ZVBAudioEffectX* effect, float sampleRate, int32_t inputs,
                                                int32_t outputs) = 0;
};

// Supplied by the product: a new creator of its own class, or null.
IZVBCreator* CreatePluginCreator();

// Supplied by the product: builds its parameter table into the template program that every
// program of the bank copies. May throw a result code (as CommonResult).
void CreateParameters(ZVBVstPreset* program);

} // namespace ZVBLibrary
