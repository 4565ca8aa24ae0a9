#pragma once
// The effect every product's plug-in derives from: opening makes the processing object
// through the product's creator and attaches it. Main thread.

#include "ZVBLibrary/ZVBAudioEffectX.h"

namespace ZVBLibrary
{

class ZVBNativePlugin : public ZVBAudioEffectX
{
public:
    explicit ZVBNativePlugin(platform::vst::VstHostCallback host) : ZVBAudioEffectX(host) {}

    // The effect's opening, then a processing object from the creator at 44100 Hz with the
    // configured channel counts (2 each when absent), opened and attached. A creator that
    // makes none leaves the effect without one (audio passes through); 0 then too.
    CommonResult OpenPlugin() override;
};

} // namespace ZVBLibrary
