// Our own Audio Unit layer: status codes, scopes, property IDs, the unit and view
// bases, and the host side that our test host drives.
#pragma once

#include "platform/au/AuHost.h"
#include "platform/au/AuQueue.h"
#include "platform/au/AuTypes.h"
#include "platform/au/AuUnitBase.h"
#include "platform/au/AuViewBase.h"
