/*
 * Counts references for plain and aggregated objects and answers requests for IUnknown. Both kinds
 * run their own atomic count through the same two helpers; an aggregate's Outer methods go to the
 * outer object when there is one, else to its own count. Classes built on these answer their own
 * interface ids and pass the rest here.
 */
#include "common/CommonUnknown.h"

#include "platform/os/PlatformAtomic.h"

using platform::os::DecrementAtomic;
using platform::os::IncrementAtomic;

namespace
{

uint32_t CountUp(std::atomic<int32_t>& count)
{
    // IncrementAtomic returns the value before the change, hence the + 1.
    return static_cast<uint32_t>(IncrementAtomic(count) + 1);
}

// Counts down; at zero keepAlive takes one more reference (so that calls made while the object is
// destroyed do not reach zero again) and the object is deleted.
template <class Object, class KeepAlive>
uint32_t CountDown(std::atomic<int32_t>& count, Object* object, KeepAlive keepAlive)
{
    const int32_t before = DecrementAtomic(count);
    // The change is atomic, so just one caller sees the step from 1 to 0 and deletes. The count is
    // gone after that, so the result is a constant.
    if (before == 1)
    {
        keepAlive();
        delete object;
        return 0;
    }
    return static_cast<uint32_t>(before - 1);
}

} // namespace

CommonResult CommonUnknown::QueryInterface(CommonInterfaceId iid, void** out)
{
    if (out == nullptr)
    {
        return kCommonErrInvalidArgument;
    }
    if (iid == IID_IUnknown)
    {
        *out = static_cast<IUnknown*>(this);
        AddRef();
        return kCommonOK;
    }
    *out = nullptr;
    return kCommonErrOutOfRange;
}

uint32_t CommonUnknown::AddRef()
{
    return CountUp(m_refCount);
}

uint32_t CommonUnknown::Release()
{
    return CountDown(m_refCount, this, [this] { AddRef(); });
}

CommonResult CommonUnknownAggregate::NonDelegatingQueryInterface(CommonInterfaceId iid, void** out)
{
    if (out == nullptr)
    {
        return kCommonErrInvalidArgument;
    }
    *out = nullptr;
    if (iid == IID_IUnknown)
    {
        *out = static_cast<INonDelegatingUnknown*>(this);
        NonDelegatingAddRef();
        return kCommonOK;
    }
    return kCommonErrOutOfRange;
}

uint32_t CommonUnknownAggregate::NonDelegatingAddRef()
{
    return CountUp(m_refCount);
}

uint32_t CommonUnknownAggregate::NonDelegatingRelease()
{
    // With an outer object the extra reference goes to the outer's count, because calls to
    // OuterAddRef and OuterRelease during destruction arrive there.
    return CountDown(m_refCount, this, [this] { OuterAddRef(); });
}

CommonResult CommonUnknownAggregate::OuterQueryInterface(CommonInterfaceId iid, void** out)
{
    return m_outer != nullptr ? m_outer->QueryInterface(iid, out) : NonDelegatingQueryInterface(iid, out);
}

uint32_t CommonUnknownAggregate::OuterAddRef()
{
    return m_outer != nullptr ? m_outer->AddRef() : NonDelegatingAddRef();
}

uint32_t CommonUnknownAggregate::OuterRelease()
{
    return m_outer != nullptr ? m_outer->Release() : NonDelegatingRelease();
}
