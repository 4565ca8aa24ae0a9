#pragma once
// Reference-counted objects found by 16-byte interface ids.
//
// Objects start with a count of 0; their factory's first AddRef makes it 1 and the Release that
// brings it back to 0 deletes the object. Counts change atomically and may be touched from any
// thread; nothing else in these objects is locked.

#include "common/CommonResult.h"

#include <atomic>
#include <cstdint>
#include <cstring>

// An interface id in the usual layout: a 32-bit field, two 16-bit fields (each little-endian in
// memory), then eight bytes. Two ids are equal when all 16 bytes are.
struct CommonInterfaceId
{
    unsigned char m_bytes[16];

    constexpr CommonInterfaceId(uint32_t data1, uint16_t data2, uint16_t data3,
                                const unsigned char (&data4)[8])
        : m_bytes{static_cast<unsigned char>(data1),
                  static_cast<unsigned char>(data1 >> 8),
                  static_cast<unsigned char>(data1 >> 16),
                  static_cast<unsigned char>(data1 >> 24),
                  static_cast<unsigned char>(data2),
                  static_cast<unsigned char>(data2 >> 8),
                  static_cast<unsigned char>(data3),
                  static_cast<unsigned char>(data3 >> 8),
                  data4[0],
                  data4[1],
                  data4[2],
                  data4[3],
                  data4[4],
                  data4[5],
                  data4[6],
                  data4[7]}
    {
    }

    friend bool operator==(const CommonInterfaceId& a, const CommonInterfaceId& b)
    {
        return std::memcmp(a.m_bytes, b.m_bytes, sizeof a.m_bytes) == 0;
    }
};

// {00000000-0000-0000-C000-000000000046}
inline constexpr CommonInterfaceId IID_IUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr CommonInterfaceId IID_ICommonStream{
    0x3A1F6C20, 0x5B7D, 0x4E10, {0x9C, 0x31, 0x5A, 0x0E, 0x77, 0x12, 0xD4, 0x01}};
inline constexpr CommonInterfaceId IID_ICommonFile{
    0x3A1F6C21, 0x5B7D, 0x4E10, {0x9C, 0x31, 0x5A, 0x0E, 0x77, 0x12, 0xD4, 0x02}};
inline constexpr CommonInterfaceId IID_ICommonFileSpec{
    0x3A1F6C22, 0x5B7D, 0x4E10, {0x9C, 0x31, 0x5A, 0x0E, 0x77, 0x12, 0xD4, 0x03}};
inline constexpr CommonInterfaceId IID_ICommonString{
    0x3A1F6C23, 0x5B7D, 0x4E10, {0x9C, 0x31, 0x5A, 0x0E, 0x77, 0x12, 0xD4, 0x04}};
inline constexpr CommonInterfaceId IID_IKVRegistry{
    0x3A1F6C24, 0x5B7D, 0x4E10, {0x9C, 0x31, 0x5A, 0x0E, 0x77, 0x12, 0xD4, 0x05}};
inline constexpr CommonInterfaceId IID_IKVRegistryAccess{
    0x3A1F6C25, 0x5B7D, 0x4E10, {0x9C, 0x31, 0x5A, 0x0E, 0x77, 0x12, 0xD4, 0x06}};

// The counted-object contract. Interfaces derive from it virtually, so that one object that
// offers several interfaces has a single IUnknown face. Objects are never deleted through it.
class IUnknown
{
public:
    // For a known id: *out = the matching face with a new reference, result 0. Otherwise
    // *out = null and kCommonErrOutOfRange.
    virtual CommonResult QueryInterface(CommonInterfaceId iid, void** out) = 0;
    // Both return the count after the change.
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    ~IUnknown() = default;
};

// The same contract for the inner object of an aggregate.
class INonDelegatingUnknown
{
public:
    virtual CommonResult NonDelegatingQueryInterface(CommonInterfaceId iid, void** out) = 0;
    virtual uint32_t NonDelegatingAddRef() = 0;
    virtual uint32_t NonDelegatingRelease() = 0;

protected:
    ~INonDelegatingUnknown() = default;
};

// The reference count of an ordinary counted object. Classes built on it inherit it and their
// interfaces as virtual bases, and override QueryInterface: they answer their own ids and pass
// every other id to this one, which answers IUnknown.
class CommonUnknown : public virtual IUnknown
{
public:
    CommonUnknown() = default;
    CommonUnknown(const CommonUnknown&) = delete;
    CommonUnknown& operator=(const CommonUnknown&) = delete;
    virtual ~CommonUnknown() = default;

    CommonResult QueryInterface(CommonInterfaceId iid, void** out) override;
    uint32_t AddRef() override;
    // At 0 the object takes one more reference (so that calls made while it is destroyed do not
    // reach 0 again) and deletes itself; returns 0 then.
    uint32_t Release() override;

    // The current count (for diagnostics and tests; it may change at once).
    uint32_t GetRefCount() const { return static_cast<uint32_t>(m_refCount.load(std::memory_order_acquire)); }

private:
    std::atomic<int32_t> m_refCount{0};
};

// The inner object of an aggregate: its own count, and the outer object (null when not
// aggregated) to which the aggregating class's IUnknown operations delegate.
class CommonUnknownAggregate : public INonDelegatingUnknown
{
public:
    CommonUnknownAggregate() = default;
    explicit CommonUnknownAggregate(IUnknown* outer) : m_outer(outer) {}
    CommonUnknownAggregate(const CommonUnknownAggregate&) = delete;
    CommonUnknownAggregate& operator=(const CommonUnknownAggregate&) = delete;
    virtual ~CommonUnknownAggregate() = default;

    // Clears *out first; answers IUnknown with the non-delegating face, any other id with
    // kCommonErrOutOfRange. Classes built on it add their own ids.
    CommonResult NonDelegatingQueryInterface(CommonInterfaceId iid, void** out) override;
    uint32_t NonDelegatingAddRef() override;
    // At 0 takes one reference through OuterAddRef, then deletes itself.
    uint32_t NonDelegatingRelease() override;

    // The outer object's operations when there is one, else the non-delegating ones.
    CommonResult OuterQueryInterface(CommonInterfaceId iid, void** out);
    uint32_t OuterAddRef();
    uint32_t OuterRelease();

    IUnknown* GetOuter() const { return m_outer; }
    uint32_t GetRefCount() const { return static_cast<uint32_t>(m_refCount.load(std::memory_order_acquire)); }

private:
    IUnknown* m_outer = nullptr;
    std::atomic<int32_t> m_refCount{0};
};

// Holds one counted reference to interface T (which names its id as T::kInterfaceId), or
// nothing. Copying shares the object and adds a reference. Not for concurrent use of one wrapper.
template <class T> class CommonInterfaceWrapper
{
public:
    CommonInterfaceWrapper() = default;
    // Asks the object for T. A null object or one without T throws kCommonErrNotSupported.
    explicit CommonInterfaceWrapper(IUnknown* object)
    {
        if (object == nullptr || !Query(object))
        {
            CommonThrow(kCommonErrNotSupported);
        }
    }
    CommonInterfaceWrapper(const CommonInterfaceWrapper& other) : m_interface(other.m_interface)
    {
        if (m_interface != nullptr)
        {
            m_interface->AddRef();
        }
    }
    CommonInterfaceWrapper& operator=(const CommonInterfaceWrapper& other)
    {
        T* held = other.m_interface;
        if (held != nullptr)
        {
            held->AddRef();
        }
        ReleaseHeld();
        m_interface = held;
        return *this;
    }
    virtual ~CommonInterfaceWrapper() { ReleaseHeld(); }

    // Null gives kCommonErrBadObject and changes nothing. Otherwise the held interface is
    // released and the object asked for T; an object without T gives kCommonErrBadObject and
    // leaves the wrapper empty.
    virtual CommonResult Attach(IUnknown* object)
    {
        if (object == nullptr)
        {
            return kCommonErrBadObject;
        }
        ReleaseHeld();
        return Query(object) ? kCommonOK : kCommonErrBadObject;
    }

    T* Get() const { return m_interface; }
    T* operator->() const { return m_interface; }
    explicit operator bool() const { return m_interface != nullptr; }

protected:
    void ReleaseHeld()
    {
        T* held = m_interface;
        m_interface = nullptr;
        if (held != nullptr)
        {
            held->Release();
        }
    }

private:
    // Holds the object's answer for T; true when there is one.
    bool Query(IUnknown* object)
    {
        void* answer = nullptr;
        const CommonResult result = object->QueryInterface(T::kInterfaceId, &answer);
        if (CommonFailed(result) || answer == nullptr)
        {
            return false;
        }
        m_interface = static_cast<T*>(answer);
        return true;
    }

    T* m_interface = nullptr;
};
