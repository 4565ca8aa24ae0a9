#pragma once
// Runs a body that answers a result code and turns every failure thrown inside it into
// a code, so that nothing escapes towards the host.

#include <new>

#include "common/CommonResult.h"

namespace ZVBLibrary
{

template <typename Body> CommonResult ZVBGuarded(Body body)
{
    try
    {
        return body();
    }
    catch (CommonResult code)
    {
        return CommonFailed(code) ? code : kCommonErrUnexpected;
    }
    catch (const std::bad_alloc&)
    {
        return kCommonErrNoMemory;
    }
    catch (...)
    {
        return kCommonErrUnexpected;
    }
}

} // namespace ZVBLibrary
