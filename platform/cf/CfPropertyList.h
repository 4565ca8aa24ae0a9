#pragma once
// XML property lists (the text form hosts save unit states in), read and written through
// libplist. Main thread.

#include "platform/cf/CfObject.h"

#include <string>

namespace platform::cf
{

// Nesting deeper than this is refused when reading; libplist frees and writes nested
// values recursively, so outside bytes must not choose the depth.
constexpr int kMaxPropertyListDepth = 64;

// The value an XML property list holds, or null when the bytes are not a property list, nest
// deeper than kMaxPropertyListDepth, or hold what these types cannot (dates, UIDs, integers
// beyond 64 bits). Integers become 64-bit numbers, reals doubles; ill-formed UTF-8 in keys or
// strings is replaced, never refused.
Ref<Object> CreatePropertyListFromXml(const void* bytes, size_t size);

// The value as an XML property list; false (xml untouched) when it nests too deeply.
bool WritePropertyListXml(const Object& value, std::string& xml);

} // namespace platform::cf
