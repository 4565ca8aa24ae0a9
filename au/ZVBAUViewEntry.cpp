// The plug-in library's view component entry: the view of the library's own Audio Unit.
#include "au/ZVBAUView.h"

extern "C" __attribute__((visibility("default"))) platform::au::OSStatus
ZVBAUViewEntry(platform::au::ComponentInstance* instance, int32_t selector,
               const platform::au::ViewSelectorParams* params)
{
    return platform::au::ViewEntryFor<zvbau::ZVBAUView>(instance, selector, params);
}
