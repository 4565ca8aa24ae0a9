/*
 * Checks the in-memory store through its COM-style interfaces: creation alone or inside an outer
 * object, keys reached by path, typed values, deletion and reloading. Keys are passed around as
 * REGHandle numbers, so most tests keep a handle, change the tree and then see what the old handle
 * answers. The arrow on Store reaches the key and value calls, while Access() reaches the
 * separator, load and save calls. Tests that create the registry without the Store helper call
 * Init themselves before using it further.
 */
#include "common/registry/KVRegistry.h"
#include "tests/common/registry/RegistryTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>

using zvb::test::Store;

namespace
{

// An outer object that aggregates a store.
class Outer : public CommonUnknown
{
public:
    // Sends the two registry interfaces to the inner object's non-delegating query, since the
    // ordinary one would come straight back here. m_inner must be set before either id is
    // requested.
    CommonResult QueryInterface(CommonInterfaceId iid, void** out) override
    {
        if (iid == IID_IKVRegistry || iid == IID_IKVRegistryAccess)
            return m_inner->NonDelegatingQueryInterface(iid, out);
        return CommonUnknown::QueryInterface(iid, out);
    }
    // Gives up the inner object's own reference. A delegating Release would act on the outer
    // count, which has already reached zero here.
    ~Outer() override
    {
        if (m_inner != nullptr)
            m_inner->NonDelegatingRelease();
    }
    // Holds one reference on the inner object's own count, taken from CreateInstance; null until
    // the test stores it.
    INonDelegatingUnknown* m_inner = nullptr;
};

} // namespace

TEST(KVRegistry, CreateInstanceAndAggregation)
{
    void* face = nullptr;
    EXPECT_EQ(KVRegistry::CreateInstance(nullptr, IID_IKVRegistryAccess, &face), kCommonOK);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(static_cast<IKVRegistryAccess*>(face)->Release(), 0u);
    // face still holds the released pointer, so the null check that follows shows that a refused
    // interface clears the output.
    EXPECT_EQ(KVRegistry::CreateInstance(nullptr, IID_ICommonStream, &face), kCommonErrOutOfRange);
    EXPECT_EQ(face, nullptr);

    auto* outer = new Outer();
    // The test's own reference, bringing the count to 1; the interface obtained below raises it to
    // 2.
    outer->AddRef();
    EXPECT_EQ(KVRegistry::CreateInstance(outer, IID_IKVRegistry, &face), kCommonErrBadObject);
    // While aggregating, only IUnknown may be requested. The pointer returned is the inner
    // object's non-delegating one, hence the cast on the next line.
    ASSERT_EQ(KVRegistry::CreateInstance(outer, IID_IUnknown, &face), kCommonOK);
    outer->m_inner = static_cast<INonDelegatingUnknown*>(face);
    ASSERT_EQ(outer->QueryInterface(IID_IKVRegistryAccess, &face), kCommonOK);
    auto* access = static_cast<IKVRegistryAccess*>(face);
    EXPECT_EQ(outer->GetRefCount(), 2u) << "the inner object counts on the outer one";
    EXPECT_EQ(access->Init(), kCommonOK);
    void* again = nullptr;
    EXPECT_EQ(access->QueryInterface(IID_IKVRegistry, &again), kCommonOK) << "delegates to the outer object";
    static_cast<IKVRegistry*>(again)->Release();
    // Both interface references count on the outer object, so they must go first for the final
    // Release to reach 0 and destroy the pair.
    access->Release();
    EXPECT_EQ(outer->Release(), 0u);
}

TEST(KVRegistry, CreateAndOpenKeysByPath)
{
    Store store;
    REGHandle key = 99;
    // Only the last path part can be created; Static and Public do not exist yet, so this fails.
    // The starting value of 99 shows that the handle is reset to 0.
    EXPECT_EQ(store->CreateKey(kREGUserRoot, "Static/Public/Gain", kREGTypeFloat, &key), kREGErrCannotCreate);
    EXPECT_EQ(key, 0u);
    EXPECT_EQ(store.Count(), 0) << "a failed create adds nothing";
    // Make, unlike CreateKey, also creates the missing parents.
    REGHandle gain = store.Make("Static/Public/Gain", kREGTypeFloat);
    EXPECT_GE(gain, 2u);
    EXPECT_EQ(store->CreateKey(kREGUserRoot, "Static/Public/Gain", kREGTypeFloat, &key), kCommonOK);
    EXPECT_EQ(key, gain) << "create-or-open";
    EXPECT_EQ(store->CreateKey(kREGUserRoot, "Static/Public/Gain", kREGTypeLong, &key), kREGErrWrongType);
    EXPECT_EQ(store->OpenKey(kREGUserRoot, "Static/Public/Gain", kREGTypeLong, &key), kREGErrWrongType);
    EXPECT_EQ(store->OpenKey(kREGUserRoot, "Static/Public/Gone", kREGTypeFloat, &key), kREGErrNotFound);
    EXPECT_EQ(store->CreateKey(kREGUserRoot, nullptr, kREGTypeFloat, &key), kCommonErrNoMemory);
    EXPECT_EQ(store->CreateKey(kREGUserRoot, "X", CommonFourCC("Nope"), &key), kREGErrCannotCreate);
    EXPECT_EQ(store->CreateKey(12345, "X", kREGTypeDefault, &key), kREGErrCannotCreate);
    EXPECT_EQ(store->OpenKey(12345, "X", kREGTypeDefault, &key), kREGErrNotFound);

    // An empty path names the starting key itself.
    EXPECT_EQ(store->OpenKey(kREGUserRoot, "", kREGTypeDefault, &key), kCommonOK);
    EXPECT_EQ(key, kREGUserRoot);
    // A leading separator ends the walk at once: the starting key comes back and the missing "x"
    // is never reported.
    EXPECT_EQ(store->OpenKey(kREGUserRoot, "/x", kREGTypeDefault, &key), kCommonOK);
    EXPECT_EQ(key, kREGUserRoot);
    // Only the result code is checked here, not which key the doubled separator leads to.
    EXPECT_EQ(store->OpenKey(kREGUserRoot, "Static//Public", kREGTypeDefault, &key), kCommonOK);

    REGHandle publicKey = 0;
    ASSERT_EQ(store->OpenKey(kREGUserRoot, "Static/Public", kREGTypeDefault, &publicKey), kCommonOK);
    EXPECT_EQ(store->OpenKey(publicKey, "Gain", kREGTypeFloat, &key), kCommonOK);
    EXPECT_EQ(key, gain);

    EXPECT_EQ(store.Access()->SetPathSeparator(':'), kCommonOK);
    EXPECT_EQ(store->OpenKey(kREGUserRoot, "Static:Public:Gain", kREGTypeFloat, &key), kCommonOK);
    EXPECT_EQ(key, gain);
    // With ':' as separator the slash is an ordinary character, so this looks for one key
    // literally named "Static/Public".
    EXPECT_EQ(store->OpenKey(kREGUserRoot, "Static/Public", kREGTypeDefault, &key), kREGErrNotFound);

    // The local tree is apart from the user's.
    EXPECT_EQ(store->OpenKey(kREGLocalRoot, "Static", kREGTypeDefault, &key), kREGErrNotFound);
    store.Make("Static", kREGTypeDefault, kREGLocalRoot);
    EXPECT_EQ(store.Count(kREGLocalRoot), 1);
}

TEST(KVRegistry, Values)
{
    Store store;
    REGHandle gain = store.Make("Gain", kREGTypeFloat);
    float value = 0.75f;
    EXPECT_EQ(store->SetValue(gain, &value, 4), kCommonOK);
    double wide = 0;
    // A size mismatch writes nothing, so wide stays 0.0. Reading and writing report the mismatch
    // with different codes.
    EXPECT_EQ(store->GetValue(gain, &wide, 8), kREGErrValueSize);
    EXPECT_EQ(wide, 0.0);
    float back = 0;
    EXPECT_EQ(store->GetValue(gain, &back, 4), kCommonOK);
    EXPECT_EQ(back, 0.75f);
    EXPECT_EQ(store->GetValue(gain, nullptr, 4), kCommonErrNoMemory);
    EXPECT_EQ(store->SetValue(gain, &wide, 8), kREGErrDataSize);
    EXPECT_EQ(store->SetValue(gain, nullptr, 4), kCommonErrNoMemory);
    uint32_t size = 99;
    EXPECT_EQ(store->GetValueSize(gain, &size), kCommonOK);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(store->GetValueSize(kREGUserRoot, &size), kREGErrNoValue);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(store->SetValue(kREGUserRoot, &value, 4), kREGErrNoValue);

    REGHandle stream = store.Make("Chunk", kREGTypeStream);
    EXPECT_EQ(store->SetValue(stream, "abc", 3), kCommonOK);
    // A null pointer is accepted because the size is 0, and it empties the stream; with size 4 it
    // was refused above.
    EXPECT_EQ(store->SetValue(stream, nullptr, 0), kCommonOK);
    EXPECT_EQ(store->GetValueSize(stream, &size), kCommonOK);
    EXPECT_EQ(size, 0u);
    char none[1];
    EXPECT_EQ(store->GetValue(stream, none, 0), kCommonOK);
}

TEST(KVRegistry, DeletedKeysAndSubKeys)
{
    Store store;
    REGHandle a = store.Make("A", kREGTypeDefault);
    REGHandle ab = store.Make("A/B", kREGTypeFloat);
    store.Make("C", kREGTypeDefault);
    REGHandle sub = 0;
    // Indexes start at 0: A is 0, C is 1, and 2 is past the end.
    EXPECT_EQ(store->GetSubKey(kREGUserRoot, 1, &sub), kCommonOK);
    EXPECT_EQ(store->GetSubKey(kREGUserRoot, 2, &sub), kREGErrNotFound);
    EXPECT_EQ(store->GetSubKey(54321, 0, &sub), kREGErrDeleted);
    int32_t count = 0;
    EXPECT_EQ(store->GetSubKeyCount(54321, &count), kREGErrDeleted);

    EXPECT_EQ(store->DeleteKey(a), kCommonOK);
    EXPECT_EQ(store->DeleteKey(a), kREGErrDeleted);
    EXPECT_EQ(store->DeleteKey(ab), kREGErrDeleted) << "the subtree went with it";
    REGHandle key = 0;
    EXPECT_EQ(store->OpenKey(kREGUserRoot, "A", kREGTypeDefault, &key), kREGErrNotFound);
    EXPECT_EQ(store.Count(), 1);
    // A deleted key's handle still resolves, as a key without children, whereas the unknown handle
    // 54321 answers kREGErrDeleted.
    EXPECT_EQ(store.Count(a), 0);
    EXPECT_EQ(store->GetSubKey(a, 0, &sub), kREGErrNotFound);
    float value = 1;
    EXPECT_EQ(store->SetValue(ab, &value, 4), kREGErrDeleted);
    EXPECT_EQ(store->GetValue(ab, &value, 4), kREGErrDeleted);
    uint32_t size = 0;
    EXPECT_EQ(store->GetValueSize(ab, &size), kREGErrDeleted);
    EXPECT_EQ(store->CreateKey(a, "D", kREGTypeDefault, &key), kREGErrCannotCreate);

    REGHandle again = store.Make("A", kREGTypeDefault);
    EXPECT_NE(again, a);
    EXPECT_EQ(store.Count(), 2);
    // Deleted keys take no index: C has moved to 0 and the new A follows at 1.
    EXPECT_EQ(store->GetSubKey(kREGUserRoot, 1, &sub), kCommonOK);
    EXPECT_EQ(sub, again);
}

TEST(KVRegistry, HandlesIntoAReloadedTreeAnswerAnError)
{
    Store store;
    REGHandle gain = store.SetFloat("Gain", 0.5f);
    CommonMemStreamWrapper saved(true, 2048);
    ASSERT_EQ(store.Access()->SaveText(saved.Get()), kCommonOK);
    // Loading reads from the current position, which the save left at the end of the text.
    saved->SetPosition(0);
    ASSERT_EQ(store.Access()->LoadText(saved.Get()), kCommonOK);
    float value = 0;
    // The load built a new tree, so the old handle must fail and not reach the new Gain.
    EXPECT_EQ(store->GetValue(gain, &value, 4), kREGErrDeleted);
    EXPECT_EQ(store->SetValue(gain, &value, 4), kREGErrDeleted);
    EXPECT_EQ(store->DeleteKey(gain), kREGErrDeleted);
    EXPECT_EQ(store.Float("Gain"), 0.5f) << "the reloaded key itself is there";
    REGHandle fresh = 0;
    ASSERT_EQ(store->OpenKey(kREGUserRoot, "Gain", kREGTypeFloat, &fresh), kCommonOK);
    EXPECT_NE(fresh, gain);
    // A load replaces only its own root.
    REGHandle local = store.Make("L", kREGTypeLong, kREGLocalRoot);
    saved->SetPosition(0);
    ASSERT_EQ(store.Access()->LoadText(saved.Get()), kCommonOK);
    int32_t number = 7;
    // Writing through the handle made before the second load shows that the local tree was left
    // alone.
    EXPECT_EQ(store->SetValue(local, &number, 4), kCommonOK);
}

TEST(KVRegistry, PlainStoreHasNoFiles)
{
    // Used without the Store helper: this base class has no files behind it, so even a valid name
    // fails both ways.
    KVRegistry plain;
    EXPECT_EQ(plain.Init(), kCommonOK);
    EXPECT_EQ(plain.LoadFile("KVPluginRegistry", 1), kREGErrRead);
    EXPECT_EQ(plain.SaveFile("KVPluginRegistry", 1), kREGErrWrite);
    REGKeyBase* key = nullptr;
    EXPECT_EQ(plain.CreateKeyOfType(kREGTypeChunk, nullptr), kCommonErrNoMemory);
    EXPECT_EQ(plain.CreateKeyOfType(CommonFourCC("what"), &key), kREGErrCannotCreate);
    ASSERT_EQ(plain.CreateKeyOfType(kREGTypeChunk, &key), kCommonOK);
    EXPECT_EQ(key->GetType(), kREGTypeChunk);
    EXPECT_EQ(key->GetParent(), nullptr);
    // The key was never attached to a parent, so the caller owns it and must delete it.
    delete key;
    EXPECT_EQ(plain.LoadText(nullptr), kCommonErrNoMemory);
}
