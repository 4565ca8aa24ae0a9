// The toy unit's exported component entry.
#include "AuToyUnit.h"

extern "C" __attribute__((visibility("default"))) platform::au::OSStatus
ToyAUEntry(platform::au::ComponentInstance* instance, int32_t selector)
{
    return toy::ToyEntry(instance, selector);
}
