// A plug-in library of the framework's test product with both entries, as the product's
// library will have them: VSTPluginMain and the Audio Unit component entry.
#include "ZVBAUProductEntry.h"

extern "C" __attribute__((visibility("default"))) platform::vst::AEffect*
VSTPluginMain(platform::vst::VstHostCallback host)
{
    return ZVBAUTest::ProductEntry(host);
}
