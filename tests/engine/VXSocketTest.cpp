#include "engine/VXSocket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "EngineTestBlocks.h"

namespace
{
using Stream = enginetest::StreamBytes;

struct Failure
{
    std::string origin, message;
};

// Reads one value from the bytes; a failure is returned as origin and what().
std::unique_ptr<VXData> Read(const Stream& s, Failure* failure = nullptr, VXDataQueue* queue = nullptr)
{
    VXDataQueue local;
    VXDataQueue& q = queue ? *queue : local;
    q.SendRaw(s.bytes.data(), static_cast<int32_t>(s.bytes.size()));
    try
    {
        return std::unique_ptr<VXData>(q.RecvVXData());
    }
    catch (const VXException& e)
    {
        if (failure)
            *failure = {e.GetOrigin(), e.what()};
        EXPECT_STREQ(e.GetDetail(), "");
        return nullptr;
    }
}
} // namespace

TEST(VXSocketTest, ReadsTheGliderSettingExample)
{
    Stream s;
    s.Num(1).Num(1).Num(3).Str("Linear").Str("0.1").Str("1e-006");
    ASSERT_EQ(s.bytes.size(), 42u);
    EXPECT_EQ(s.bytes[0], 0x3F);
    EXPECT_EQ(s.bytes[1], 0xF0);
    auto value = Read(s);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->m_nType, VXData::STRING);
    EXPECT_EQ(value->m_Dims, std::vector<uint32_t>{3});
    EXPECT_EQ(value->m_nFill, 3u);
    EXPECT_EQ(value->GetStringAt(2), "1e-006");
}

TEST(VXSocketTest, ShapesTypesAndLeftoverBytes)
{
    // Dimension count 0: the value ends after two doubles; the rest is the next value.
    VXDataQueue queue;
    Stream s;
    s.Num(2).Num(0).Num(2).Num(1).Num(1).Num(0.5);
    auto empty = Read(s, nullptr, &queue);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->m_nElements, 0u);
    std::unique_ptr<VXData> next(queue.RecvVXData());
    EXPECT_EQ(next->GetRealValue(), 0.5);

    // 9 elements one by one, 10 in one read: the same values.
    for (int n : {9, 10})
    {
        Stream r;
        r.Num(2.9).Num(1).Num(n); // a type code of 2.9 reads as 2
        for (int i = 0; i < n; ++i)
            r.Num(i * 0.5);
        auto value = Read(r);
        ASSERT_TRUE(value);
        EXPECT_EQ(value->m_nFill, static_cast<uint32_t>(n));
        EXPECT_EQ(value->GetRealAt(static_cast<uint32_t>(n - 1)), (n - 1) * 0.5);
    }

    Stream c;
    c.Num(3).Num(1).Num(1).Num(1.5).Num(-2.5);
    EXPECT_EQ(Read(c)->GetComplexArray()[0].im, -2.5);

    Stream nested;
    nested.Num(4).Num(1).Num(2).Num(2).Num(1).Num(1).Num(7).Num(1).Num(1).Num(1).Str("x");
    auto tree = Read(nested);
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->GetNestedAt(0)->GetRealValue(), 7.0);
    EXPECT_EQ(tree->GetNestedAt(1)->GetStringAt(0), "x");

    Stream half;
    half.Num(2).Num(-0.5); // dimension count -0.5 reads as 0
    EXPECT_EQ(Read(half)->m_nElements, 0u);
}

TEST(VXSocketTest, RefusalsAndShortReads)
{
    const struct
    {
        Stream stream;
        const char* origin;
        const char* message; // null: the system's text for errno, not compared
    } cases[] = {
        {Stream().Num(2).Num(-1), "VXData* VXSocket::RecvVXData()", "Protocol Error: nDim < 0"},
        {Stream().Num(5).Num(0), "VXData* VXSocket::RecvVXData()", "Protocol Error: Illegal data type"},
        // A dimension missing: its read runs short.
        {Stream().Num(2).Num(1), "double VXCoreSocket::RecvReal()", nullptr},
        // Elements the queue cannot carry fail as their reads would, before any allocation.
        {Stream().Num(2).Num(1).Num(4e9), "void VXCoreSocket::RecvRealArray(double*, long int)", nullptr},
        {Stream().Num(2).Num(1).Num(3).Num(1), "double VXCoreSocket::RecvReal()", nullptr},
        {Stream().Num(3).Num(1).Num(2).Num(1).Num(2), "double VXCoreSocket::RecvReal()", nullptr},
        {Stream().Num(1).Num(1).Num(1e9), "void VXCoreSocket::RecvString(std::string&)", nullptr},
        {Stream().Num(4).Num(1).Num(1e9), "VXData* VXSocket::RecvVXData()",
         "Protocol Error: more elements than bytes queued"},
        {Stream().Num(2).Num(2).Num(65536).Num(65536), "VXData* VXSocket::RecvVXData()",
         "Protocol Error: more elements than bytes queued"},
        {Stream().Num(2).Num(1).Num(NAN), "", nullptr}, // NaN dimension: 0 elements, no failure
        {Stream().Num(7), "double VXCoreSocket::RecvReal()", nullptr},
    };
    for (const auto& c : cases)
    {
        Failure failure;
        auto value = Read(c.stream, &failure);
        if (!*c.origin)
        {
            EXPECT_TRUE(value);
            continue;
        }
        EXPECT_FALSE(value);
        EXPECT_EQ(failure.origin, c.origin);
        if (c.message)
        {
            EXPECT_EQ(failure.message, c.message);
        }
    }
    Failure failure;
    Stream unterminated;
    unterminated.Num(1).Num(1).Num(1);
    unterminated.bytes.push_back('a');
    Read(unterminated, &failure);
    EXPECT_EQ(failure.origin, "void VXCoreSocket::RecvString(std::string&)");

    // Twelve reals announced, forty bytes queued: the array read runs short, and the
    // bytes it would have taken are gone from the queue.
    VXDataQueue shortQueue;
    Stream shortArray;
    shortArray.Num(2).Num(1).Num(12);
    for (int i = 0; i < 5; ++i)
        shortArray.Num(i);
    Read(shortArray, &failure, &shortQueue);
    EXPECT_EQ(failure.origin, "void VXCoreSocket::RecvRealArray(double*, long int)");
    EXPECT_EQ(shortQueue.BytesAvailable(), 0);

    // The array read itself reports a short read.
    VXDataQueue q;
    double out[4];
    const unsigned char three[24] = {};
    q.SendRaw(three, 24);
    try
    {
        q.RecvRealArray(out, 4);
        ADD_FAILURE();
    }
    catch (const VXSocketException& e)
    {
        EXPECT_STREQ(e.GetOrigin(), "void VXCoreSocket::RecvRealArray(double*, long int)");
    }
}

TEST(VXSocketTest, ArrayReadsAskOnlyForBytesThatCanArrive)
{
    // A queue that remembers the largest read asked of it.
    struct RecordingQueue : VXDataQueue
    {
        int32_t RecvRaw(void* buffer, int32_t count) override
        {
            largest = std::max(largest, count);
            return VXDataQueue::RecvRaw(buffer, count);
        }
        int32_t largest = 0;
    };
    RecordingQueue q;
    const unsigned char bytes[24] = {};
    q.SendRaw(bytes, 24);
    std::vector<double> out(4);
    try
    {
        q.RecvRealArray(out.data(), 1 << 20); // eight megabytes announced, 24 bytes queued
        ADD_FAILURE();
    }
    catch (const VXSocketException& e)
    {
        EXPECT_STREQ(e.GetOrigin(), "void VXCoreSocket::RecvRealArray(double*, long int)");
    }
    EXPECT_LE(q.largest, 256);
    EXPECT_EQ(q.BytesAvailable(), 0);

    // A transport that cannot tell what it holds: an array beyond one raw read is a short
    // read, not a read of nothing that succeeds.
    struct Silent : VXCoreSocket
    {
    } silent;
    try
    {
        silent.RecvRealArray(out.data(), 1 << 29);
        ADD_FAILURE();
    }
    catch (const VXSocketException& e)
    {
        EXPECT_STREQ(e.GetOrigin(), "void VXCoreSocket::RecvRealArray(double*, long int)");
    }
}

TEST(VXSocketTest, NestingIsLimited)
{
    Stream deep;
    for (int i = 0; i < 200; ++i)
        deep.Num(4).Num(1).Num(1);
    deep.Num(2).Num(1).Num(1).Num(1.0);
    Failure failure;
    EXPECT_FALSE(Read(deep, &failure));
    EXPECT_EQ(failure.message, "Protocol Error: values nested too deeply");
}

TEST(VXSocketTest, QueueMovesWhatItHas)
{
    VXDataQueue q;
    const unsigned char bytes[3] = {1, 2, 3};
    EXPECT_EQ(q.SendRaw(bytes, 3), 3);
    unsigned char out[8] = {};
    EXPECT_EQ(q.RecvRaw(out, 8), 3);
    EXPECT_EQ(out[2], 3);
    EXPECT_EQ(q.RecvRaw(out, 8), 0);
    VXCoreSocket bare;
    EXPECT_EQ(bare.SendRaw(bytes, 3), 0);
    EXPECT_EQ(bare.RecvRaw(out, 3), 0);
}
