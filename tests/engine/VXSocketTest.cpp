/*
 * Feeds hand-built byte streams to the value reader and checks the values or the errors that come
 * out. A stream is a type code, a dimension count, the dimensions and then the elements, with each
 * number sent as a double. Read puts the bytes into a queue, receives one value and turns an
 * exception into a Failure. Tests that need leftover bytes pass their own queue, since the local
 * one goes away with the call.
 */
#include "engine/VXSocket.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "EngineTestBlocks.h"

namespace
{
using Stream = enginetest::StreamBytes;

// Filled only when a read throws; a successful read leaves the earlier contents as they were.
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
        // The received value belongs to the caller, so it goes straight into a unique_ptr.
        return std::unique_ptr<VXData>(q.RecvVXData());
    }
    catch (const VXException& e)
    {
        if (failure)
            *failure = {e.GetOrigin(), e.what()};
        // Runs for each failure read through this helper, so the empty detail text is checked
        // along with the origin and message.
        EXPECT_STREQ(e.GetDetail(), "");
        return nullptr;
    }
}
} // namespace

TEST(VXSocketTest, ReadsTheGliderSettingExample)
{
    Stream s;
    s.Num(1).Num(1).Num(3).Str("Linear").Str("0.1").Str("1e-006");
    // Three doubles take 24 bytes and the strings with their terminators 7 + 4 + 7 = 18, together
    // 42.
    ASSERT_EQ(s.bytes.size(), 42u);
    // 1.0 is 3FF0000000000000 as a double, so these two bytes show that the high byte travels
    // first.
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
    // The first value is just 2, 0. What remains, 2, 1, 1, 0.5, is a complete real scalar, so
    // reading one byte too many or too few for the empty value would spoil the next one.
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
    // One complex element is two doubles, the real part before the imaginary part.
    c.Num(3).Num(1).Num(1).Num(1.5).Num(-2.5);
    EXPECT_EQ(Read(c)->GetComplexArray()[0].im, -2.5);

    Stream nested;
    // Reads as nested, one dimension, two children; then 2, 1, 1, 7 is a real scalar and 1, 1, 1,
    // "x" a single string. Each child carries its own full header.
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
    // An empty origin marks a stream that must be read without failure. 65536 * 65536 is 2^32,
    // which would wrap to 0 in 32 bits and slip through as an empty value; the refusal shows that
    // the size check is not fooled. The stream holding only a type code ends before its dimension
    // count, so it fails as a short read, not as an illegal type.
    const struct
    {
        Stream stream;
        const char* origin;
        const char* message; // null: the system's text for errno, not compared
    } cases[] = {
        {Stream().Num(2).Num(-1), "VXData* VXSocket::RecvVXData()", "Protocol Error: nDim < 0"},
        {Stream().Num(5).Num(0), "VXData* VXSocket::RecvVXData()", "Protocol Error: Illegal data type"},
        {Stream().Num(2).Num(1), "VXData* VXSocket::RecvVXData()",
         "Protocol Error: more elements than bytes queued"},
        {Stream().Num(2).Num(1).Num(4e9), "VXData* VXSocket::RecvVXData()",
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
        if (c.message)
        {
            EXPECT_EQ(failure.origin, c.origin);
            EXPECT_EQ(failure.message, c.message);
        }
    }
    Failure failure;
    Stream unterminated;
    // One string is announced and one byte follows, so the size check is satisfied and the failure
    // comes from looking for the missing terminator.
    unterminated.Num(1).Num(1).Num(1);
    unterminated.bytes.push_back('a');
    Read(unterminated, &failure);
    EXPECT_EQ(failure.origin, "void VXCoreSocket::RecvString(std::string&)");

    // Twelve reals announced, forty bytes queued: the byte check comes first.
    Stream shortArray;
    // Twelve reals need 96 bytes.
    shortArray.Num(2).Num(1).Num(12);
    for (int i = 0; i < 5; ++i)
        shortArray.Num(i);
    Read(shortArray, &failure);
    EXPECT_EQ(failure.message, "Protocol Error: more elements than bytes queued");

    // The array read itself reports a short read.
    VXDataQueue q;
    double out[4];
    const unsigned char three[24] = {};
    // Four doubles need 32 bytes, so the read runs out after the third.
    q.SendRaw(three, 24);
    try
    {
        q.RecvRealArray(out, 4);
        // Reached only if the short read did not throw.
        ADD_FAILURE();
    }
    catch (const VXSocketException& e)
    {
        EXPECT_STREQ(e.GetOrigin(), "void VXCoreSocket::RecvRealArray(double*, long int)");
    }
}

TEST(VXSocketTest, NestingIsLimited)
{
    // The stream is well formed down to the real at the bottom, so depth is the only reason to
    // refuse it.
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
    // An emptied queue answers 0 instead of waiting or throwing.
    EXPECT_EQ(q.RecvRaw(out, 8), 0);
    // The base class moves nothing in either direction; the queue supplies the actual transfer.
    VXCoreSocket bare;
    EXPECT_EQ(bare.SendRaw(bytes, 3), 0);
    EXPECT_EQ(bare.RecvRaw(out, 3), 0);
}
