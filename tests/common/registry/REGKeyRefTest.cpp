/*
 * Drives a REGKeyRef over a freshly initialised Store and checks which key the reference stands on
 * after each call. It starts at kREGUserRoot; a successful OpenKey moves it, while creating a key
 * or failing to open one does not. Names are looked up relative to that position, so the order of
 * the OpenKey calls decides which key a value belongs to. Each test declares its Store first, so
 * the registry outlives the reference.
 */
#include "common/registry/REGKeyRef.h"
#include "tests/common/registry/RegistryTestSupport.h"

#include <gtest/gtest.h>

using zvb::test::Contents;
using zvb::test::Fill;
using zvb::test::Store;

TEST(REGKeyRef, FloatsAndFolders)
{
    Store store;
    EXPECT_THROW(REGKeyRef(nullptr), CommonResult);
    REGKeyRef ref(store.Registry());
    EXPECT_EQ(ref.GetHandle(), kREGUserRoot);
    EXPECT_EQ(ref.CreateKey("Static"), kCommonOK);
    EXPECT_EQ(ref.GetHandle(), kREGUserRoot) << "creating does not move";
    EXPECT_TRUE(ref.KeyExists("Static"));
    EXPECT_FALSE(ref.KeyExists("Other"));
    EXPECT_EQ(ref.OpenKey(kREGUserRoot, "Other"), kREGErrNotFound);
    EXPECT_EQ(ref.GetHandle(), kREGUserRoot);
    EXPECT_EQ(ref.OpenKey(kREGUserRoot, "Static"), kCommonOK);
    EXPECT_NE(ref.GetHandle(), kREGUserRoot);

    const float gain = 0.75f;
    EXPECT_EQ(ref.SetFloat("Gain", &gain), kCommonOK);
    float read = 0;
    EXPECT_EQ(ref.GetFloat("Gain", &read), kCommonOK);
    EXPECT_EQ(read, 0.75f);
    EXPECT_EQ(ref.GetFloat("Missing", &read), kREGErrNotFound);
    // Only Gain counts: the failed read of Missing created no key.
    EXPECT_EQ(ref.GetSubKeyCount(), 1);

    CommonMemStreamWrapper stream(true, 2048);
    Fill(stream, "bytes");
    EXPECT_EQ(ref.SetStream("Chunk", stream.Get()), kCommonOK);
    // The marker 9 shows that a read refused for its type leaves the caller's variable alone.
    read = 9;
    EXPECT_EQ(ref.GetFloat("Chunk", &read), kREGErrWrongType);
    EXPECT_EQ(read, 9.0f);
    EXPECT_EQ(ref.OpenKey(kREGUserRoot, nullptr), kCommonOK);
    EXPECT_EQ(ref.GetHandle(), kREGUserRoot);
}

TEST(REGKeyRef, Streams)
{
    Store store;
    REGKeyRef ref(store.Registry());
    CommonMemStreamWrapper stream(true, 2048);
    Fill(stream, "0123456789abcdef");
    // Position 10 of 16, yet the whole stream is stored from its first byte.
    stream->SetPosition(10);
    EXPECT_EQ(ref.SetStream("S", stream.Get()), kCommonOK);
    EXPECT_EQ(stream->GetPosition(), 10) << "the stream's position is kept";

    CommonMemStreamWrapper out(true, 2048);
    // These 21 bytes are more than the 16 stored, so a tail would show if GetStream did not shrink
    // the stream.
    Fill(out, "old content that goes");
    EXPECT_EQ(ref.GetStream("S", out.Get()), kCommonOK);
    EXPECT_EQ(Contents(out), "0123456789abcdef");
    EXPECT_EQ(out->GetPosition(), 0);

    CommonMemStreamWrapper empty(true, 2048);
    EXPECT_EQ(ref.SetStream("S", empty.Get()), kCommonOK);
    EXPECT_EQ(ref.GetStream("S", out.Get()), kCommonOK);
    EXPECT_EQ(out->GetSize(), 0);
    EXPECT_EQ(ref.GetStream("Missing", out.Get()), kREGErrNotFound);

    Fill(stream, "three");
    EXPECT_EQ(ref.SetStreamByIndex(3, stream.Get()), kCommonOK);
    REGHandle key = 0;
    // The index is turned into the key name, so 3 opens as "3".
    EXPECT_EQ(store->OpenKey(kREGUserRoot, "3", kREGTypeStream, &key), kCommonOK);
    EXPECT_EQ(ref.GetStreamByIndex(3, out.Get()), kCommonOK);
    EXPECT_EQ(Contents(out), "three");
}

TEST(REGKeyRef, DeleteKeyReturnsToTheUserRoot)
{
    Store store;
    store.Make("A", kREGTypeDefault);
    store.Make("A/B", kREGTypeDefault);
    store.Make("A/B/C", kREGTypeDefault);
    store.Make("D", kREGTypeDefault);
    REGKeyRef ref(store.Registry());
    ASSERT_EQ(ref.OpenKey(kREGUserRoot, "A"), kCommonOK);
    EXPECT_EQ(ref.DeleteKey("Nope"), kREGErrNotFound);
    EXPECT_NE(ref.GetHandle(), kREGUserRoot) << "a key that does not open leaves the reference";
    EXPECT_EQ(ref.DeleteKey("B"), kCommonOK);
    EXPECT_EQ(ref.GetHandle(), kREGUserRoot);
    // A and D are left under the root.
    EXPECT_EQ(ref.GetSubKeyCount(), 2);
    EXPECT_FALSE(ref.KeyExists("A/B"));
}
