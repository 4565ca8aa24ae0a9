/*
 * Checks that a stream over the caller's memory reads it in place, refuses writes and resizing,
 * and rejects a buffer it could not read.
 */
#include "ZVBLibrary/ZVBReadOnlyStream.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace ZVBLibrary;

namespace
{

TEST(ReadOnlyStream, ReadsTheCallersBytesAndNeverWritesThem)
{
    unsigned char bytes[6] = {1, 2, 3, 4, 5, 6};
    ZVBReadOnlyStreamRef stream(bytes, sizeof bytes);
    ASSERT_NE(stream.Get(), nullptr);
    unsigned char read[8] = {};
    uint32_t count = 4;
    EXPECT_EQ(stream.Get()->Read(read, &count), 0);
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(read[3], 4);
    // Only 2 of the 6 bytes remain, so the read delivers those, sets count to 2 and still reports
    // the end.
    count = 4;
    EXPECT_EQ(stream.Get()->Read(read, &count), kCommonErrEndOfStream);
    EXPECT_EQ(count, 2u);

    const unsigned char other[2] = {9, 9};
    count = 2;
    stream.Get()->SetPosition(0);
    EXPECT_EQ(stream.Get()->Write(other, &count), kCommonErrNotSupported);
    // The count is an output as well: it falls from 2 to 0 because nothing was written.
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(stream.Get()->SetSize(0), kCommonErrNotSupported);
    EXPECT_EQ(stream.Get()->GetSize(), 6);
    const unsigned char expected[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(std::memcmp(bytes, expected, 6), 0);
}

TEST(ReadOnlyStream, RefusesBytesItCannotRead)
{
    ZVBReadOnlyStream* stream = nullptr;
    EXPECT_EQ(ZVBReadOnlyStream::Create(nullptr, 4, &stream), kCommonErrInvalidArgument);
    EXPECT_EQ(stream, nullptr);
    unsigned char byte = 0;
    EXPECT_EQ(ZVBReadOnlyStream::Create(&byte, -1, &stream), kCommonErrInvalidArgument);
    // Null is accepted when the length is 0, which gives an empty stream.
    EXPECT_EQ(ZVBReadOnlyStream::Create(nullptr, 0, &stream), 0);
    ASSERT_NE(stream, nullptr);
    // Create hands its reference to the caller, unlike the Ref class above.
    stream->Release();
}

} // namespace
