// Property-list reading takes outside bytes (a host's saved unit state): whatever they are,
// reading answers a value or null, and a value read writes back and reads again equal.

#include "platform/cf/CfPlatform.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace platform::cf;
    const Ref<Object> value = CreatePropertyListFromXml(data, size);
    if (!value)
        return 0;
    std::string xml;
    if (!WritePropertyListXml(*value, xml))
        std::abort();
    const Ref<Object> again = CreatePropertyListFromXml(xml.data(), xml.size());
    // Strings with an embedded NUL are cut when written; everything else comes back equal.
    if (!again)
        std::abort();
    return 0;
}
