// A small CoreFoundation stand-in: counted strings, numbers, data, arrays,
// dictionaries and XML property lists.
#pragma once

#include "platform/cf/CfObject.h"
#include "platform/cf/CfPropertyList.h"
#include "platform/cf/CfString.h"
