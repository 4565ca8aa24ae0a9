/*
 * Checks result codes, reference counting, interface queries, aggregation and the interface
 * wrapper. Probe and Inner add to a counter owned by the test when they are destroyed, which makes
 * a missing or doubled deletion visible. Objects made with new start at a count of 0, so the first
 * AddRef creates the reference that the test later releases. The aggregation tests compare an
 * inner object with and without an outer one, and the wrapper tests follow the count through
 * construction, copying and Attach.
 */
#include "common/CommonUnknown.h"
#include "common/CommonMemStream.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace
{

// Counts its own destruction; answers only IUnknown.
class Probe : public CommonUnknown
{
public:
    // The counter must outlive the object, because the destructor writes to it.
    explicit Probe(int* destroyed) : m_destroyed(destroyed) {}
    ~Probe() override
    {
        // A reference taken while the object is destroyed must not delete it a second time.
        AddRef();
        // With a plain count this step would go from 1 to 0 again and start a second deletion.
        Release();
        ++*m_destroyed;
    }

private:
    int* m_destroyed;
};

// An inner object of an aggregate that records its destruction.
class Inner : public CommonUnknownAggregate
{
public:
    // The outer object may be null, in which case the inner one stands alone.
    Inner(IUnknown* outer, int* destroyed) : CommonUnknownAggregate(outer), m_destroyed(destroyed) {}
    ~Inner() override { ++*m_destroyed; }

private:
    int* m_destroyed;
};

} // namespace

TEST(CommonResult, CodesAre32BitAndNegativeForFailures)
{
    // The tests catch thrown codes by this exact type, since a handler does not convert between
    // integer types.
    static_assert(std::is_same_v<CommonResult, int32_t>);
    EXPECT_TRUE(CommonFailed(kCommonErrNotSupported));
    EXPECT_TRUE(CommonFailed(kCommonErrUnexpected));
    EXPECT_TRUE(CommonSucceeded(kCommonNoteFolderExists));
    // The low 16 bits carry the platform's number: -39 is 0xFFD9. Zero is passed through as
    // success and gets no failure bits.
    EXPECT_EQ(static_cast<uint32_t>(CommonPlatformError(-39)), 0x8400FFD9u);
    EXPECT_EQ(CommonPlatformError(0), 0);
    try
    {
        CommonThrow(kCommonErrNotSupported);
    }
    catch (CommonResult code)
    {
        EXPECT_LT(code, 0) << "a thrown code must still read as a failure";
    }
}

TEST(CommonUnknown, FirstAddRefMakesOneAndMatchingReleaseDeletes)
{
    int destroyed = 0;
    Probe* probe = new Probe(&destroyed);
    EXPECT_EQ(probe->GetRefCount(), 0u);
    EXPECT_EQ(probe->AddRef(), 1u);
    EXPECT_EQ(probe->AddRef(), 2u);
    EXPECT_EQ(probe->Release(), 1u);
    EXPECT_EQ(destroyed, 0);
    // The object is gone after this call, so only the counter may be read.
    EXPECT_EQ(probe->Release(), 0u);
    EXPECT_EQ(destroyed, 1);
}

TEST(CommonUnknown, QueryInterfaceAnswersKnownIdsOnly)
{
    CommonMemStream* stream = nullptr;
    ASSERT_EQ(CommonMemStream::Create(&stream, true, 2048), 0);
    // Create already hands over one reference, unlike a bare new, so the test must not add its
    // own.
    EXPECT_EQ(stream->GetRefCount(), 1u);

    void* face = nullptr;
    EXPECT_EQ(stream->QueryInterface(IID_ICommonStream, &face), 0);
    // The result is the address of the requested interface within the object. It must be cast back
    // to that same interface type before use.
    EXPECT_EQ(face, static_cast<ICommonStream*>(stream));
    EXPECT_EQ(stream->GetRefCount(), 2u);
    static_cast<ICommonStream*>(face)->Release();

    EXPECT_EQ(stream->QueryInterface(IID_IUnknown, &face), 0);
    EXPECT_EQ(face, static_cast<IUnknown*>(stream));
    static_cast<IUnknown*>(face)->Release();

    // Starting from a valid pointer shows that a refused query clears it. The count must not grow
    // either.
    face = stream;
    EXPECT_EQ(static_cast<uint32_t>(stream->QueryInterface(IID_ICommonFile, &face)), 0x80000004u);
    EXPECT_EQ(face, nullptr);
    EXPECT_EQ(stream->GetRefCount(), 1u);
    stream->Release();
}

TEST(CommonUnknown, InterfaceIdsAreLaidOutLittleEndianAndDistinct)
{
    const unsigned char expected[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
    EXPECT_EQ(std::memcmp(IID_IUnknown.m_bytes, expected, 16), 0);
    const CommonInterfaceId ids[] = {IID_IUnknown,         IID_ICommonStream, IID_ICommonFile,
                                     IID_ICommonFileSpec,  IID_ICommonString, IID_IKVRegistry,
                                     IID_IKVRegistryAccess};
    for (size_t i = 0; i < std::size(ids); ++i)
    {
        // Comparing every pair, each id with itself included, covers both equality and
        // distinctness.
        for (size_t j = 0; j < std::size(ids); ++j)
        {
            EXPECT_EQ(ids[i] == ids[j], i == j) << i << " " << j;
        }
    }
    // The values are chosen so that the bytes read 1 to 16 only if each multi-byte field is stored
    // with its lowest byte first.
    const CommonInterfaceId sample{0x04030201, 0x0605, 0x0807, {9, 10, 11, 12, 13, 14, 15, 16}};
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(sample.m_bytes[i], i + 1);
    }
}

TEST(CommonUnknownAggregate, WithoutOuterCountsItselfAndAnswersIUnknown)
{
    int destroyed = 0;
    Inner* inner = new Inner(nullptr, &destroyed);
    // With no outer object, the outer operations work on the inner object's own count.
    EXPECT_EQ(inner->OuterAddRef(), 1u);
    void* face = reinterpret_cast<void*>(1);
    EXPECT_EQ(static_cast<uint32_t>(inner->NonDelegatingQueryInterface(IID_ICommonStream, &face)),
              0x80000004u);
    EXPECT_EQ(face, nullptr);
    EXPECT_EQ(inner->OuterQueryInterface(IID_IUnknown, &face), 0);
    // An inner object answers IUnknown with its non-delegating face, which controls its own
    // lifetime.
    EXPECT_EQ(face, static_cast<INonDelegatingUnknown*>(inner));
    EXPECT_EQ(inner->GetRefCount(), 2u);
    EXPECT_EQ(inner->OuterRelease(), 1u);
    // Both kinds of release lower the same count, so this second one deletes the object.
    EXPECT_EQ(inner->NonDelegatingRelease(), 0u);
    EXPECT_EQ(destroyed, 1);
}

TEST(CommonUnknownAggregate, WithOuterDelegatesTheOuterOperations)
{
    int outerDestroyed = 0;
    int innerDestroyed = 0;
    Probe* outer = new Probe(&outerDestroyed);
    outer->AddRef();
    Inner* inner = new Inner(outer, &innerDestroyed);
    // The result 2 also shows that creating the inner object took no reference on the outer one.
    // The inner count stays at 0.
    EXPECT_EQ(inner->OuterAddRef(), 2u);
    EXPECT_EQ(outer->GetRefCount(), 2u);
    EXPECT_EQ(inner->GetRefCount(), 0u);
    EXPECT_EQ(inner->OuterRelease(), 1u);
    void* face = nullptr;
    EXPECT_EQ(inner->OuterQueryInterface(IID_IUnknown, &face), 0);
    // The query goes to the outer object and takes a reference there, which the next Release gives
    // back.
    EXPECT_EQ(face, static_cast<IUnknown*>(outer));
    outer->Release();
    // The inner count goes from 0 to 1 and back, which deletes the inner object.
    inner->NonDelegatingAddRef();
    inner->NonDelegatingRelease();
    EXPECT_EQ(innerDestroyed, 1);
    // The inner object's last release took a reference on the outer one on its way out.
    EXPECT_EQ(outer->GetRefCount(), 2u);
    // Two references remain: the test's own and the one taken by the inner object's last release.
    outer->Release();
    outer->Release();
    EXPECT_EQ(outerDestroyed, 1);
}

TEST(CommonInterfaceWrapper, ConstructionAndAttachFollowTheInterface)
{
    try
    {
        CommonInterfaceWrapper<ICommonStream> wrapper(nullptr);
        FAIL() << "a null object must throw";
    }
    catch (CommonResult code)
    {
        EXPECT_EQ(static_cast<uint32_t>(code), 0x80000006u);
    }

    int destroyed = 0;
    Probe* probe = new Probe(&destroyed);
    probe->AddRef();
    try
    {
        // Probe does not offer ICommonStream, so the constructor throws. The count of 1 checked
        // below shows that the failed attempt kept no reference.
        CommonInterfaceWrapper<ICommonStream> wrapper(probe);
        FAIL() << "an object without the interface must throw";
    }
    catch (CommonResult code)
    {
        EXPECT_EQ(static_cast<uint32_t>(code), 0x80000006u);
    }
    EXPECT_EQ(probe->GetRefCount(), 1u);

    CommonMemStream* stream = nullptr;
    CommonMemStream::Create(&stream, true, 16);
    {
        CommonInterfaceWrapper<ICommonStream> wrapper(static_cast<IUnknown*>(stream));
        // One reference belongs to the test and one to the wrapper, which gives it back when its
        // scope ends.
        EXPECT_EQ(stream->GetRefCount(), 2u);
        {
            CommonInterfaceWrapper<ICommonStream> copy(wrapper);
            EXPECT_EQ(copy.Get(), wrapper.Get());
            EXPECT_EQ(stream->GetRefCount(), 3u);
            const auto& same = copy; // through a reference: a plain copy = copy is a warning
            copy = same;
            // Assigning a wrapper to itself neither gains nor loses a reference.
            EXPECT_EQ(stream->GetRefCount(), 3u);
        }
        EXPECT_EQ(static_cast<uint32_t>(wrapper.Attach(nullptr)), 0x8000000au);
        EXPECT_EQ(wrapper.Get(), static_cast<ICommonStream*>(stream)) << "a null Attach changes nothing";
        // An object without the interface is treated differently from null: the old interface is
        // released and the wrapper is left empty. Attach returns the code, where the constructor
        // throws one.
        EXPECT_EQ(static_cast<uint32_t>(wrapper.Attach(probe)), 0x8000000au);
        EXPECT_EQ(wrapper.Get(), nullptr);
        EXPECT_EQ(stream->GetRefCount(), 1u);
        // An emptied wrapper can be attached again and takes a new reference.
        EXPECT_EQ(wrapper.Attach(static_cast<IUnknown*>(stream)), 0);
        EXPECT_EQ(stream->GetRefCount(), 2u);
    }
    EXPECT_EQ(stream->GetRefCount(), 1u);
    stream->Release();
    probe->Release();
    EXPECT_EQ(destroyed, 1);
}
