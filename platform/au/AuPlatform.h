// Our own Audio Unit layer: status codes, scopes, property IDs, the unit and view
// bases, and the host side that our test host drives.
#pragma once

namespace platform::au
{
} // namespace platform::au
