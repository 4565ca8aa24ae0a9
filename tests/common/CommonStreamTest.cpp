/*
 * Checks memory streams, their throwing wrapper, chunk headers and text lines against exact bytes,
 * positions and result codes. Stream fills a memory stream through the wrapper and rewinds it,
 * after which a test works on the raw interface, which returns its codes, or on the wrapper, which
 * throws the negative ones. Header builds the expected chunk bytes by hand, so that writing and
 * searching are held to one layout that does not depend on the code under test. Most checks look
 * at the position as well as the result, because a refused operation has to leave the stream where
 * its caller can carry on.
 */
#include "common/CommonMemStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Failure codes are negative as signed numbers. Comparing them as unsigned lets the tests write
// them in hexadecimal, such as 0x80000004.
constexpr uint32_t Code(CommonResult result)
{
    return static_cast<uint32_t>(result);
}

// A memory stream holding the given bytes, positioned at 0.
struct Stream
{
    CommonMemStreamWrapper wrapper{true, 2048};
    // Members are built in declaration order, so this must stay below wrapper, whose Get() it
    // calls.
    ICommonStream* raw = wrapper.Get();

    explicit Stream(const std::string& bytes = "")
    {
        if (!bytes.empty())
        {
            wrapper.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
        }
        // Writing leaves the position behind the last byte, so without this a read would start at
        // the end.
        raw->SetPosition(0);
    }
    // Takes the length from the stream size, because chunk headers contain zero bytes that would
    // end a C string early. The position does not move.
    std::string Bytes()
    {
        return std::string(reinterpret_cast<const char*>(wrapper.GetBuffer()),
                           static_cast<size_t>(raw->GetSize()));
    }
};

// Lays out the 12 header bytes: id, tag, then the length with its most significant byte first. A
// length of 7 becomes 0, 0, 0, 7. Both id and tag must have at least four readable characters.
std::string Header(const char* id, const char* tag, uint32_t length)
{
    std::string bytes = std::string(id, 4) + std::string(tag, 4);
    bytes += static_cast<char>(length >> 24);
    bytes += static_cast<char>(length >> 16);
    bytes += static_cast<char>(length >> 8);
    bytes += static_cast<char>(length);
    return bytes;
}

} // namespace

TEST(CommonStream, SetPositionAndSeekClampAndReport)
{
    struct Case
    {
        const char* what;
        int64_t start;
        int64_t offset;
        int32_t origin; // 0: SetPosition
        uint32_t code;
        int64_t position;
    };
    // Every case runs on ten bytes. An offset from the end is subtracted, so 4 leads to 10 - 4 =
    // 6, while -4 would lead to 14 and is cut to 10 with an error. The two extreme offsets would
    // overflow a plain 64-bit addition or subtraction, so the range has to be checked before the
    // arithmetic.
    const Case cases[] = {
        {"position may equal the size", 0, 10, 0, 0, 10},
        {"beyond the size moves to the size", 3, 11, 0, 0x80000004, 10},
        {"negative moves to 0", 3, -1, 0, 0x80000004, 0},
        {"from the start", 7, 4, kCommonSeekFromStart, 0, 4},
        {"from the end counts back", 0, 4, kCommonSeekFromEnd, 0, 6},
        {"from the end with a negative offset", 0, -4, kCommonSeekFromEnd, 0x80000004, 10},
        {"from the end, zero", 2, 0, kCommonSeekFromEnd, 0, 10},
        {"from the current position", 5, -2, kCommonSeekFromCurrent, 0, 3},
        {"from the current position past the end", 5, 6, kCommonSeekFromCurrent, 0x80000004, 10},
        {"an unknown origin stays", 5, 3, 7, 0, 5},
        {"a huge offset does not wrap", 5, INT64_MAX, kCommonSeekFromCurrent, 0x80000004, 10},
        {"a huge negative offset from the end does not wrap", 5, INT64_MIN, kCommonSeekFromEnd, 0x80000004,
         10},
    };
    for (const Case& c : cases)
    {
        Stream s("0123456789");
        // The starting point lies inside the stream, so this call succeeds and relative seeks have
        // a known base.
        s.raw->SetPosition(c.start);
        const CommonResult result =
            c.origin == 0 ? s.raw->SetPosition(c.offset) : s.raw->Seek(c.offset, c.origin);
        EXPECT_EQ(Code(result), c.code) << c.what;
        EXPECT_EQ(s.raw->GetPosition(), c.position) << c.what;
    }
}

TEST(CommonStream, ChunkHeaderIsIdTagAndBigEndianLength)
{
    Stream s;
    uint32_t written = 0;
    EXPECT_EQ(s.raw->WriteChunkHeader(CommonFourCC("ZVBC"), CommonFourCC("APre"), 20, &written), 0);
    EXPECT_EQ(written, 12u);
    // The length 20 is 0x14 in the last byte. The explicit count of 12 keeps the zero bytes in the
    // expected string.
    EXPECT_EQ(s.Bytes(), std::string("ZVBCAPre\0\0\0\x14", 12));
}

TEST(CommonStream, ChunkLengthSetterPatchesTheLengthAndReturnsToTheEnd)
{
    // The two leading bytes put the header at offset 2, so patching a fixed place near the start
    // of the stream would show up as a wrong result.
    Stream s("xx");
    s.raw->SetPosition(2);
    {
        // The setter must be created before the header is written, since the header starts at the
        // position it finds here. The header takes bytes 2 to 13 and the data 14 to 18, which
        // gives the end position 19 and the length 19 - 2 - 12 = 5.
        CommonChunkLengthSetter setter(s.wrapper);
        s.raw->WriteChunkHeader(CommonFourCC("ZVBC"), CommonFourCC("APre"), 0, nullptr);
        s.wrapper.Write("12345", 5);
        EXPECT_EQ(setter.SetLength(), 0);
        EXPECT_EQ(s.raw->GetPosition(), 19);
    }
    EXPECT_EQ(s.Bytes(), "xx" + Header("ZVBC", "APre", 5) + "12345");
    // A setter without a stream has nothing to patch and reports success.
    CommonChunkLengthSetter none(static_cast<ICommonStream*>(nullptr));
    EXPECT_EQ(none.SetLength(), 0);
}

TEST(CommonStream, FindChunkSearchesForwardAtEveryByteOffset)
{
    // The header starts at 3 and the data at 3 + 12 = 15. A search from 4 begins one byte inside
    // the header and so finds nothing.
    const std::string data = "abc" + Header("ZVBC", "APre", 7) + "payload";
    const CommonFourCC id("ZVBC");
    const CommonFourCC tag("APre");
    struct Case
    {
        int64_t start;
        bool found;
    };
    for (const Case c : {Case{0, true}, Case{2, true}, Case{3, true}, Case{4, false}})
    {
        Stream s(data);
        s.raw->SetPosition(c.start);
        uint32_t length = 0;
        int64_t dataPosition = -1;
        const CommonResult result = s.raw->FindChunk(id, tag, &length, &dataPosition);
        if (c.found)
        {
            EXPECT_EQ(result, 0) << c.start;
            EXPECT_EQ(length, 7u);
            EXPECT_EQ(dataPosition, 15);
            EXPECT_EQ(s.raw->GetPosition(), 15);
        }
        else
        {
            EXPECT_EQ(Code(result), 0x8000000cu) << c.start;
            // A failed search sets the data position to 0, replacing the -1 from above.
            EXPECT_EQ(dataPosition, 0);
            EXPECT_EQ(s.raw->GetPosition(), c.start) << "the position goes back where the search started";
        }
    }
}

TEST(CommonStream, FindChunkNeedsTheWholeHeaderAndTheRightTag)
{
    struct Case
    {
        const char* what;
        std::string data;
    };
    const Case cases[] = {
        {"other tag", Header("ZVBC", "BPre", 1) + "x"},
        {"length cut short", std::string("ZVBCAPre\0\0", 10)},
        {"tag cut short", std::string("ZVBCAP", 6)},
        {"empty stream", ""},
    };
    for (const Case& c : cases)
    {
        Stream s(c.data);
        // This value must survive a failed search. The data position is passed as null here, which
        // FindChunk accepts.
        uint32_t length = 0xDEADBEEF;
        EXPECT_EQ(Code(s.raw->FindChunk(CommonFourCC("ZVBC"), CommonFourCC("APre"), &length, nullptr)),
                  0x8000000cu)
            << c.what;
        EXPECT_EQ(s.raw->GetPosition(), 0) << c.what;
        EXPECT_EQ(length, 0xDEADBEEFu) << c.what << ": no length from stale bytes";
    }
}

TEST(CommonStream, ReadLineConsumesTheLineAndTheRunOfLineEnds)
{
    Stream s("ab\r\n\r\ncd");
    char line[1024];
    // The result counts consumed bytes, not characters of the line: two letters and four line ends
    // make 6.
    EXPECT_EQ(CommonStream::ReadLine(s.wrapper, line, 1024), 6);
    EXPECT_STREQ(line, "ab");
    EXPECT_EQ(CommonStream::ReadLine(s.wrapper, line, 1024), 2);
    EXPECT_STREQ(line, "cd");
    EXPECT_EQ(CommonStream::ReadLine(s.wrapper, line, 1024), 0) << "end of data";

    Stream t("\n\rx\n");
    // Line ends at the very start give an empty line, but the result is 2. That tells an empty
    // line from the end of the data, where the result is 0.
    EXPECT_EQ(CommonStream::ReadLine(t.wrapper, line, 1024), 2);
    EXPECT_STREQ(line, "");
    EXPECT_EQ(CommonStream::ReadLine(t.wrapper, line, 1024), 2);
    EXPECT_STREQ(line, "x");
}

TEST(CommonStream, ReadLineRefusesLinesThatDoNotFit)
{
    // A line of 1023 characters fits a 1024-byte buffer with its NUL.
    Stream fits(std::string(1023, 'a') + "\r");
    std::vector<char> line(1024);
    // The 1023 characters and the carriage return are consumed, which makes 1024, although the
    // return is not stored.
    EXPECT_EQ(CommonStream::ReadLine(fits.wrapper, line.data(), 1024), 1024);
    EXPECT_EQ(std::string(line.data()), std::string(1023, 'a'));

    // 1024 bytes without a line end are over-long; nothing is consumed.
    Stream overLong(std::string(1500, 'b') + "\r");
    // An over-long line gives 0 like the end of the data. Only the position, still before the
    // size, tells the two apart.
    EXPECT_EQ(CommonStream::ReadLine(overLong.wrapper, line.data(), 1024), 0);
    EXPECT_EQ(overLong.raw->GetPosition(), 0);

    // A line as long as the buffer leaves no room for the NUL.
    Stream exact("abcd\r");
    char small[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(CommonStream::ReadLine(exact.wrapper, small, 4), 0);
    EXPECT_EQ(exact.raw->GetPosition(), 0);
    Stream shorter("abc\r");
    // Three characters and the NUL fill the buffer exactly. The result 4 counts the carriage
    // return instead of the NUL.
    EXPECT_EQ(CommonStream::ReadLine(shorter.wrapper, small, 4), 4);
    EXPECT_STREQ(small, "abc");
}

TEST(CommonStream, WriteLineEndsWithOneCarriageReturnAndRefusesOverLongLines)
{
    Stream s;
    // Ten formatted characters and the carriage return make 11.
    EXPECT_EQ(CommonStream::WriteLine(s.wrapper, "%s \"%d\"", "VALUE", 42), 11);
    EXPECT_EQ(s.Bytes(), "VALUE \"42\"\r");

    const std::string longest(1022, 'x');
    // 1022 characters are the most a line may have; with the carriage return 1023 bytes are
    // written.
    EXPECT_EQ(CommonStream::WriteLine(s.wrapper, "%s", longest.c_str()), 1023);
    const int64_t size = s.raw->GetSize();
    try
    {
        CommonStream::WriteLine(s.wrapper, "%s", (longest + "y").c_str());
        // FAIL records the failure and returns from the test, so the handler below does not
        // swallow it.
        FAIL() << "a line of 1023 characters must be refused";
    }
    catch (CommonResult code)
    {
        EXPECT_EQ(Code(code), 0x80000004u);
    }
    EXPECT_EQ(s.raw->GetSize(), size) << "nothing of a refused line is written";
}

TEST(CommonStreamWrapper, ThrowsNegativeCodesAndAcceptsShortCounts)
{
    Stream s("abc");
    char buffer[8];
    uint32_t done = 0;
    try
    {
        // Only 3 of the 8 bytes exist. The count is stored before the code is thrown, so a caller
        // can still use what arrived.
        s.wrapper.Read(buffer, 8, &done);
        FAIL() << "a short read of a memory stream is an error code";
    }
    catch (CommonResult code)
    {
        EXPECT_EQ(Code(code), 0x80000015u);
    }
    EXPECT_EQ(done, 3u);

    try
    {
        CommonStreamWrapper wrapper(nullptr);
        FAIL();
    }
    catch (CommonResult code)
    {
        EXPECT_EQ(Code(code), 0x80000006u);
    }
    CommonStreamWrapper copy(s.wrapper);
    // Copying a wrapper shares the stream and does not duplicate its bytes.
    EXPECT_EQ(copy.Get(), s.raw);
}

namespace
{

// Records each reported position and answers with 7. A positive code is not a failure, so the
// wrapper hands it back to the caller instead of throwing it.
class PositionObserver : public CommonUnknown, public ICommonStreamObserver
{
public:
    CommonResult OnStreamPosition(int64_t position) override
    {
        m_positions.push_back(position);
        return 7;
    }
    std::vector<int64_t> m_positions;
};

} // namespace

TEST(CommonStreamWrapper, TellsTheObserverThePositionAfterEachTransfer)
{
    Stream s;
    auto* observer = new PositionObserver;
    // A new object starts with a count of 0, so the test takes its own reference before the stream
    // takes the second one.
    observer->AddRef();
    s.raw->SetObserver(observer);
    EXPECT_EQ(observer->GetRefCount(), 2u);
    EXPECT_EQ(s.wrapper.Write("abcd", 4), 7);
    s.raw->SetPosition(1);
    char buffer[2];
    EXPECT_EQ(s.wrapper.Read(buffer, 2), 7);
    // The write ends at 4, and the read of two bytes from 1 ends at 3. The SetPosition in between
    // is not reported.
    EXPECT_EQ(observer->m_positions, (std::vector<int64_t>{4, 3}));
    s.raw->SetObserver(nullptr);
    EXPECT_EQ(s.raw->NotifyObserver(), 0);
    // Removing the observer gave back the stream's reference. The test holds the last one, and its
    // Release deletes the object.
    EXPECT_EQ(observer->GetRefCount(), 1u);
    observer->Release();
}
