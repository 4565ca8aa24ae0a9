// A small CoreFoundation stand-in: counted strings, numbers, data, arrays,
// dictionaries and XML property lists.
#pragma once

namespace platform::cf
{
} // namespace platform::cf
