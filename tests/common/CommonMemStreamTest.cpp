/*
 * Tests the in-memory stream through CommonMemStreamWrapper, whose arrow operator reaches the
 * stream interface while its own methods expose the buffer and capacity. WriteBytes and Contents
 * move strings in and out, and Code makes results comparable with unsigned hexadecimal codes. The
 * cases cover growth, short reads and writes, resizing, and CopyFrom between streams. Position,
 * size and capacity are checked separately because an operation may change one and leave the
 * others.
 */
#include "common/CommonMemStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

constexpr uint32_t Code(CommonResult result)
{
    return static_cast<uint32_t>(result);
}

CommonResult WriteBytes(ICommonStream* stream, const std::string& bytes, uint32_t* done = nullptr)
{
    // The count goes in as the bytes offered and comes back as the bytes written.
    uint32_t count = static_cast<uint32_t>(bytes.size());
    const CommonResult result = stream->Write(bytes.data(), &count);
    if (done != nullptr)
    {
        *done = count;
    }
    return result;
}

std::string Contents(CommonMemStreamWrapper& wrapper)
{
    // Reads from the start of the buffer whatever the position, and takes the length from the
    // stream, since the data may contain zero bytes.
    return std::string(reinterpret_cast<const char*>(wrapper.GetBuffer()),
                       static_cast<size_t>(wrapper->GetSize()));
}

} // namespace

TEST(CommonMemStream, GrowsInWholeStepsAlwaysPastTheEnd)
{
    struct Case
    {
        uint32_t step;
        size_t bytes;
        int64_t capacity;
    };
    // Capacity is the first multiple of the step above the size: 2047 bytes fit in 2048, but 2048
    // bytes need 4096, and 5000 need 6144. A step of 0 acts as 1, so 10 bytes give 11.
    const Case cases[] = {{2048, 100, 2048},  {2048, 2047, 2048}, {2048, 2048, 4096},
                          {2048, 5000, 6144}, {16384, 1, 16384},  {0, 10, 11}};
    for (const Case& c : cases)
    {
        CommonMemStreamWrapper stream(true, c.step);
        EXPECT_EQ(WriteBytes(stream.Get(), std::string(c.bytes, 'a')), 0);
        EXPECT_EQ(stream.GetCapacity(), c.capacity) << c.step << " " << c.bytes;
        EXPECT_EQ(stream->GetSize(), static_cast<int64_t>(c.bytes));
        EXPECT_EQ(stream->GetStreamKind(), 3);
    }
}

TEST(CommonMemStream, GrowthKeepsTheDataAndZeroFillsTheRest)
{
    CommonMemStreamWrapper stream(true, 8);
    WriteBytes(stream.Get(), "abcdef");
    // The tenth byte passes the capacity of 8, so a second step is added and the bytes from 10 to
    // 15 must be zero.
    WriteBytes(stream.Get(), "ghij");
    EXPECT_EQ(stream.GetCapacity(), 16);
    EXPECT_EQ(Contents(stream), "abcdefghij");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream.GetBuffer()) + 10, 6), std::string(6, '\0'));
}

TEST(CommonMemStream, WriteAfterAFailedSetPositionWritesAtTheEnd)
{
    CommonMemStreamWrapper stream(true, 2048);
    WriteBytes(stream.Get(), "abc");
    // Position 5 is past the size of 3. The call fails with the position at 3, so the next write
    // leaves no gap.
    EXPECT_EQ(Code(stream->SetPosition(5)), 0x80000004u);
    EXPECT_EQ(stream->GetPosition(), 3);
    WriteBytes(stream.Get(), "0123456789");
    EXPECT_EQ(stream->GetSize(), 13);
    EXPECT_EQ(Contents(stream), "abc0123456789");
}

TEST(CommonMemStream, OverwritingInsideKeepsTheSize)
{
    CommonMemStreamWrapper stream(true, 2048);
    WriteBytes(stream.Get(), "abcdef");
    stream->SetPosition(1);
    WriteBytes(stream.Get(), "XY");
    EXPECT_EQ(stream->GetPosition(), 3);
    EXPECT_EQ(Contents(stream), "aXYdef");
}

TEST(CommonMemStream, ShortReadsReportTheEndOfTheStream)
{
    CommonMemStreamWrapper stream(true, 2048);
    WriteBytes(stream.Get(), "0123456789");
    struct Case
    {
        int64_t position;
        uint32_t asked;
        uint32_t done;
        uint32_t code;
    };
    // Reading 8 bytes at position 6 of 10 delivers 4 and reports the end. Asking for 0 bytes at
    // the end is not an error.
    for (const Case c : {Case{6, 8, 4, 0x80000015}, Case{0, 10, 10, 0}, Case{10, 1, 0, 0x80000015},
                         Case{10, 0, 0, 0}, Case{2, 3, 3, 0}})
    {
        stream->SetPosition(c.position);
        char buffer[16];
        uint32_t count = c.asked;
        EXPECT_EQ(Code(stream->Read(buffer, &count)), c.code) << c.position << "+" << c.asked;
        EXPECT_EQ(count, c.done);
        EXPECT_EQ(stream->GetPosition(), c.position + c.done);
        EXPECT_EQ(std::string(buffer, c.done),
                  std::string("0123456789").substr(static_cast<size_t>(c.position), c.done));
    }
}

TEST(CommonMemStream, FixedStreamWritesWhatFits)
{
    CommonMemStreamWrapper stream(false, 2048);
    // Starts at a value that cannot be right, to show that a failed write still sets the count.
    uint32_t done = 99;
    EXPECT_EQ(Code(WriteBytes(stream.Get(), "abc", &done)), 0x80000016u);
    EXPECT_EQ(done, 0u);
    // The stream does not grow by writing, but an explicit SetSize still gives it room.
    ASSERT_EQ(stream->SetSize(4), 0);
    stream->SetPosition(2);
    // Two of the three bytes fit between position 2 and size 4; they are kept although the call
    // reports an error.
    EXPECT_EQ(Code(WriteBytes(stream.Get(), "xyz", &done)), 0x80000016u);
    EXPECT_EQ(done, 2u);
    EXPECT_EQ(Contents(stream), std::string("\0\0xy", 4));
}

TEST(CommonMemStream, SetSizeKeepsWhatFitsAndClampsThePosition)
{
    struct Case
    {
        const char* what;
        int64_t size;
        uint32_t code;
        std::string contents;
        int64_t position;
        int64_t capacity;
    };
    // Shrinking to 4 does take effect, yet it returns an error code because the position was 10
    // and had to be moved back to 4. Accepted sizes other than 0 set the capacity exactly, and
    // refused ones change nothing.
    const Case cases[] = {
        {"shrink keeps the head", 4, 0x80000004, "abcd", 4, 4},
        {"grow keeps everything and zero-fills", 12, 0, std::string("abcdefghij\0\0", 12), 10, 12},
        {"same size", 10, 0, "abcdefghij", 10, 10},
        {"zero empties but keeps the buffer", 0, 0x80000004, "", 0, 2048},
        {"negative is refused", -1, 0x80000004, "abcdefghij", 10, 2048},
        {"2^31 is refused", int64_t{1} << 31, 0x80000004, "abcdefghij", 10, 2048},
    };
    for (const Case& c : cases)
    {
        CommonMemStreamWrapper stream(true, 2048);
        WriteBytes(stream.Get(), "abcdefghij");
        EXPECT_EQ(Code(stream->SetSize(c.size)), c.code) << c.what;
        EXPECT_EQ(Contents(stream), c.contents) << c.what;
        EXPECT_EQ(stream->GetPosition(), c.position) << c.what;
        EXPECT_EQ(stream.GetCapacity(), c.capacity) << c.what;
    }
}

TEST(CommonMemStream, CutAtThePositionKeepsWhatWasWritten)
{
    // The preferences writers rewrite a stream from the start and cut it where they stopped.
    CommonMemStreamWrapper stream(true, 2048);
    WriteBytes(stream.Get(), "an older, longer content");
    stream->SetPosition(0);
    WriteBytes(stream.Get(), "new");
    // The position equals the new size, so nothing is clamped and the result is 0, unlike the
    // shrinking cases above.
    EXPECT_EQ(stream->SetSize(stream->GetPosition()), 0);
    EXPECT_EQ(Contents(stream), "new");
    EXPECT_EQ(stream->GetPosition(), 3);
}

TEST(CommonMemStream, SetSizeAfterShrinkingToZeroGivesZeroBytes)
{
    CommonMemStreamWrapper stream(true, 2048);
    WriteBytes(stream.Get(), "abcdefghij");
    stream->SetPosition(0);
    stream->SetSize(0);
    // The old letters may still be in the retained buffer, so growing again has to clear them.
    ASSERT_EQ(stream->SetSize(16), 0);
    EXPECT_EQ(Contents(stream), std::string(16, '\0'));
}

TEST(CommonMemStream, CopyFromCopiesPiecesAndPutsTheSourceBack)
{
    CommonMemStreamWrapper source(true, 2048);
    std::string data;
    for (int i = 0; i < 40000; ++i)
    {
        data += static_cast<char>('a' + i % 26);
    }
    WriteBytes(source.Get(), data);
    source->SetPosition(123);

    CommonMemStreamWrapper destination(true, 2048);
    WriteBytes(destination.Get(), "head");
    // Copies from source position 10 to destination position 2, and -1 means up to the end of the
    // source. The first two bytes of "head" stay and the rest is overwritten.
    EXPECT_EQ(destination->CopyFrom(source.Get(), 10, 2, -1), 0);
    EXPECT_EQ(Contents(destination), "he" + data.substr(10));
    EXPECT_EQ(source->GetPosition(), 123);

    EXPECT_EQ(destination->CopyFrom(source.Get(), 0, 0, 0), 0);
    EXPECT_EQ(Code(destination->CopyFrom(source.Get(), 0, 0x7FFFFFF0, 100)), 0x80000004u);
    EXPECT_EQ(Code(destination->CopyFrom(source.Get(), 50000, 0, 5)), 0x80000004u) << "source position";
    // Only 10 of the 20 bytes asked for exist after position 39990.
    EXPECT_EQ(Code(destination->CopyFrom(source.Get(), 39990, 0, 20)), 0x80000015u) << "short source";
    EXPECT_EQ(source->GetPosition(), 123);
    // The copy must not leave a reference to the source behind.
    EXPECT_EQ(source.GetMemStream()->GetRefCount(), 1u);
}

TEST(CommonMemStream, BaseStreamDoesNotCopy)
{
    class Bare : public CommonStream
    {
    public:
        int32_t GetStreamKind() override { return 0; }
        CommonResult Read(void*, uint32_t*) override { return 0; }
        CommonResult Write(const void*, uint32_t*) override { return 0; }
    };
    // Held by reference count, so it is given up with Release and not deleted directly.
    Bare* bare = new Bare;
    bare->AddRef();
    CommonMemStreamWrapper source(true, 16);
    EXPECT_EQ(Code(bare->CopyFrom(source.Get(), 0, 0, -1)), 0x80000006u);
    bare->Release();
}

TEST(CommonMemStream, CopyFromASourceThatDeliversNothingEnds)
{
    // Claims ten bytes but delivers none, without an error code.
    class Silent : public CommonStream
    {
    public:
        // Sets the size in the base class directly, with no data behind it.
        Silent() { m_size = 10; }
        int32_t GetStreamKind() override { return 0; }
        CommonResult Read(void*, uint32_t* count) override
        {
            *count = 0;
            return 0;
        }
        CommonResult Write(const void*, uint32_t*) override { return 0; }
    };
    Silent* silent = new Silent;
    silent->AddRef();
    CommonMemStreamWrapper destination(true, 16);
    // The copy has to treat a read of zero bytes as the end; waiting for the ten promised bytes
    // would loop forever.
    EXPECT_EQ(Code(destination->CopyFrom(silent, 0, 0, -1)), 0x80000015u);
    EXPECT_EQ(destination->GetSize(), 0);
    silent->Release();
}
