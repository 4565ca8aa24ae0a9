/*
 * Supplies what streams share whatever their storage: a position clamped to the size, chunk
 * headers, copying in pieces, and line input and output. The stream's own methods mostly report
 * through result codes, while the wrapper's Read and Write turn a failed code into an exception
 * and then tell the observer the new position. Code that calls the wrapper, such as ReadLine and
 * WriteLine, must therefore expect a throw. For a chunk of unknown length, create the length
 * setter first, then write the header and the data, then call SetLength.
 */
#include "common/CommonStream.h"

#include "common/CommonByteOrder.h"
#include "common/CommonSaturate.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

namespace
{

constexpr int64_t kCopyPieceBytes = 16384;
constexpr int64_t kMemoryStreamLimit = 0x7FFFFFFF;

} // namespace

CommonStream::~CommonStream()
{
    // Gives back the reference held on the observer.
    SetObserver(nullptr);
}

CommonResult CommonStream::QueryInterface(CommonInterfaceId iid, void** out)
{
    if (out != nullptr && iid == ICommonStream::kInterfaceId)
    {
        *out = static_cast<ICommonStream*>(this);
        AddRef();
        return kCommonOK;
    }
    return CommonUnknown::QueryInterface(iid, out);
}

// Keeps the position within 0 to size even when it reports failure: in a stream of 100 bytes, 150
// moves to 100 and gives kCommonErrOutOfRange. Callers that ignore the code still have a usable
// position.
CommonResult CommonStream::SetPosition(int64_t position)
{
    if (position > m_size)
    {
        m_position = m_size;
        return kCommonErrOutOfRange;
    }
    if (position < 0)
    {
        m_position = 0;
        return kCommonErrOutOfRange;
    }
    m_position = position;
    return kCommonOK;
}

CommonResult CommonStream::Seek(int64_t offset, int32_t origin)
{
    int64_t target = m_position;
    switch (origin)
    {
    case kCommonSeekFromStart:
        target = offset;
        break;
    case kCommonSeekFromEnd:
        // The offset counts backwards from the end: size 100 and offset 10 give 90, and a negative
        // offset is clamped to the end.
        target = CommonSaturatingSubtract(m_size, offset);
        break;
    case kCommonSeekFromCurrent:
        target = CommonSaturatingAdd(m_position, offset);
        break;
    default:
        break;
    }
    return SetPosition(target);
}

CommonResult CommonStream::SetSize(int64_t size)
{
    // Compared before m_size is overwritten. After a cut from 100 to 50, a position of 80 moves to
    // 50 and the result is kCommonErrOutOfRange, though the new size stands.
    const bool shrank = size < m_size;
    m_size = size;
    return shrank ? SetPosition(m_position) : kCommonOK;
}

CommonResult CommonStream::CopyFrom(ICommonStream*, int64_t, int64_t, int64_t)
{
    // A class that can copy overrides this and passes its rules to CopyFromSource, as
    // CommonMemStream does.
    return kCommonErrNotSupported;
}

// Lays out id, tag and a big-endian length, four bytes each. The length may be provisional, since
// CommonChunkLengthSetter::SetLength can overwrite it at offset 8 later.
CommonResult CommonStream::WriteChunkHeader(CommonFourCC id, CommonFourCC tag, uint32_t length,
                                            uint32_t* written)
{
    unsigned char header[kCommonChunkHeaderSize];
    std::memcpy(header, id.Bytes(), 4);
    std::memcpy(header + 4, tag.Bytes(), 4);
    StoreBigEndian32(header + 8, length);
    uint32_t count = sizeof header;
    const CommonResult result = static_cast<ICommonStream*>(this)->Write(header, &count);
    if (written != nullptr)
    {
        *written = count;
    }
    return result;
}

CommonResult CommonStream::FindChunk(CommonFourCC id, CommonFourCC tag, uint32_t* length,
                                     int64_t* dataPosition)
{
    // The search may throw from the stream's own methods; callers of this method get a code
    // instead, with the data position set to 0.
    try
    {
        return SearchChunk(id, tag, length, dataPosition);
    }
    catch (CommonResult code)
    {
        if (dataPosition != nullptr)
        {
            *dataPosition = 0;
        }
        return code;
    }
    catch (...)
    {
        if (dataPosition != nullptr)
        {
            *dataPosition = 0;
        }
        return kCommonErrChunkSearch;
    }
}

// Tries each byte offset from the current position on, so headers need no alignment. On success
// the stream stands at the first data byte, right behind the length; when nothing is found it
// returns to where it started.
CommonResult CommonStream::SearchChunk(CommonFourCC id, CommonFourCC tag, uint32_t* length,
                                       int64_t* dataPosition)
{
    const int64_t start = GetPosition();
    // Only whole 4-byte words count: a header cut off by the end of the stream is not found.
    auto readWord = [this](unsigned char* word) { return ReadCount(word, 4) == 4; };

    for (int64_t candidate = start;;)
    {
        unsigned char word[4];
        if (!readWord(word))
        {
            break;
        }
        if (std::memcmp(word, id.Bytes(), 4) == 0)
        {
            if (!readWord(word))
            {
                break;
            }
            if (std::memcmp(word, tag.Bytes(), 4) == 0)
            {
                if (!readWord(word))
                {
                    break;
                }
                if (length != nullptr)
                {
                    *length = LoadBigEndian32(word);
                }
                if (dataPosition != nullptr)
                {
                    *dataPosition = GetPosition();
                }
                return kCommonOK;
            }
        }
        // The reads have moved the stream 4 or 8 bytes on, so it is put back to one byte past this
        // candidate.
        SetPosition(candidate + 1);
        // Ends when the next start has fewer than 8 bytes left for id and tag: in a 20-byte stream
        // the last start tried is 12. A match there still fails on reading the length.
        if (candidate + 9 > GetSize())
        {
            break;
        }
        ++candidate;
    }
    SetPosition(start);
    if (dataPosition != nullptr)
    {
        *dataPosition = 0;
    }
    return kCommonErrChunkNotFound;
}

void CommonStream::SetObserver(ICommonStreamObserver* observer)
{
    if (observer != nullptr)
    {
        // The new observer is referenced before the old one is released, so setting the same
        // observer again cannot drop its last reference in between.
        observer->AddRef();
    }
    ICommonStreamObserver* old = m_observer;
    m_observer = observer;
    if (old != nullptr)
    {
        old->Release();
    }
}

CommonResult CommonStream::NotifyObserver()
{
    return m_observer != nullptr ? m_observer->OnStreamPosition(GetPosition()) : kCommonOK;
}

CommonResult CommonStream::ReadFromMemory(const unsigned char* bytes, void* buffer, uint32_t* count)
{
    if (count == nullptr)
    {
        return kCommonErrInvalidArgument;
    }
    CommonResult result = kCommonOK;
    int64_t n = *count;
    // The sum is 64-bit and cannot wrap for a 32-bit count. With size 10 and position 8, a request
    // for 4 delivers 2 and kCommonErrEndOfStream; a request for 2 succeeds.
    if (m_position + n > m_size)
    {
        n = m_size - m_position;
        result = kCommonErrEndOfStream;
    }
    if (n > 0)
    {
        std::memcpy(buffer, bytes + m_position, static_cast<size_t>(n));
        m_position += n;
    }
    *count = static_cast<uint32_t>(n);
    return result;
}

// Drops the result code: a short count is all the caller gets to see of a failed read.
uint32_t CommonStream::ReadCount(void* buffer, uint32_t count)
{
    uint32_t done = count;
    static_cast<ICommonStream*>(this)->Read(buffer, &done);
    return done;
}

// Copies through a buffer of at most 16384 bytes. The source gets its old position back, while the
// destination stays behind the last byte written. Pieces written before a failure remain in the
// destination.
CommonResult CommonStream::CopyFromSource(ICommonStream* source, int64_t sourcePosition,
                                          int64_t destinationPosition, int64_t count, CopyRules rules)
{
    if (source == nullptr)
    {
        return kCommonErrNoMemory;
    }
    source->AddRef();
    const int64_t sourceEntryPosition = source->GetPosition();
    CommonResult result = kCommonOK;
    try
    {
        // A negative count means everything from sourcePosition to the source's end, or nothing
        // when that position lies past the end.
        if (count < 0)
        {
            count = source->GetSize() - sourcePosition;
            if (count < 0)
            {
                count = 0;
            }
        }
        // Checked before either stream is moved, so a copy that would pass the limit writes
        // nothing.
        if (rules == CopyRules::Memory &&
            CommonSaturatingAdd(destinationPosition, count) > kMemoryStreamLimit)
        {
            CommonThrow(kCommonErrOutOfRange);
        }
        const CommonResult sourceMoved = source->SetPosition(sourcePosition);
        const CommonResult destinationMoved = SetPosition(destinationPosition);
        // Only the memory rules treat a clamped position as a failure; otherwise the copy goes on
        // from wherever SetPosition left each stream.
        if (rules == CopyRules::Memory)
        {
            if (CommonFailed(sourceMoved))
            {
                CommonThrow(sourceMoved);
            }
            if (CommonFailed(destinationMoved))
            {
                CommonThrow(destinationMoved);
            }
        }
        if (count > 0)
        {
            const int64_t pieceBytes = count < kCopyPieceBytes ? count : kCopyPieceBytes;
            std::unique_ptr<unsigned char[]> piece(new (std::nothrow) unsigned char[pieceBytes]);
            if (!piece)
            {
                CommonThrow(kCommonErrNoMemory);
            }
            for (int64_t remaining = count; remaining > 0;)
            {
                // A count of 40000 is moved as 16384, 16384 and 7232 bytes.
                uint32_t done = static_cast<uint32_t>(remaining < pieceBytes ? remaining : pieceBytes);
                const CommonResult readResult = source->Read(piece.get(), &done);
                // A source that reports a short read as a failure ends the copy here, before the
                // bytes of that piece are written.
                if (CommonFailed(readResult))
                {
                    CommonThrow(readResult);
                }
                // A source that delivers nothing without saying so would make this loop forever.
                if (done == 0)
                {
                    CommonThrow(kCommonErrEndOfStream);
                }
                uint32_t written = done;
                const CommonResult writeResult =
                    static_cast<ICommonStream*>(this)->Write(piece.get(), &written);
                if (CommonFailed(writeResult))
                {
                    CommonThrow(writeResult);
                }
                // The returned code is dropped, so a failure code from the observer does not end
                // the copy.
                NotifyObserver();
                remaining -= done;
            }
        }
    }
    catch (CommonResult code)
    {
        result = code;
    }
    catch (...)
    {
        result = kCommonErrUnexpected;
    }
    // Both catch blocks lead here, so the source's position and reference are restored after a
    // failure as well.
    source->SetPosition(sourceEntryPosition);
    source->Release();
    return result;
}

// Common path of Read and Write. The by-value count goes in as the request and comes back as the
// number transferred; it is stored in done before any throw, so a caller that catches still learns
// how much was moved.
template <class Transfer>
CommonResult CommonStreamWrapper::Throwing(uint32_t count, uint32_t* done, Transfer transfer)
{
    ICommonStream* stream = Get();
    if (stream == nullptr)
    {
        CommonThrow(kCommonErrNoMemory);
    }
    const CommonResult result = transfer(*stream, &count);
    if (done != nullptr)
    {
        *done = count;
    }
    if (CommonFailed(result))
    {
        CommonThrow(result);
    }
    // After a successful transfer the result is the observer's own code, which is returned and not
    // thrown.
    return stream->NotifyObserver();
}

CommonResult CommonStreamWrapper::Read(void* buffer, uint32_t count, uint32_t* done)
{
    return Throwing(count, done,
                    [buffer](ICommonStream& stream, uint32_t* n) { return stream.Read(buffer, n); });
}

CommonResult CommonStreamWrapper::Write(const void* buffer, uint32_t count, uint32_t* done)
{
    return Throwing(count, done,
                    [buffer](ICommonStream& stream, uint32_t* n) { return stream.Write(buffer, n); });
}

int32_t CommonStream::WriteLine(CommonStreamWrapper& stream, const char* format, ...)
{
    char line[kLineBufferSize];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    if (length < 0)
    {
        CommonThrow(kCommonErrUnexpected);
    }
    // vsnprintf returns the length the whole text needs, so a text cut to fit the buffer is
    // refused here and never written in part.
    if (length > kLineBufferSize - 2)
    {
        CommonThrow(kCommonErrOutOfRange);
    }
    // The line end replaces the terminating zero, so length + 1 bytes go out and no zero reaches
    // the stream.
    line[length] = '\r';
    uint32_t written = 0;
    stream.Write(line, static_cast<uint32_t>(length) + 1, &written);
    return static_cast<int32_t>(written);
}

// Returns the bytes consumed, line ends included, or 0 when no line is delivered. It reads ahead,
// goes back to the start, and moves on only once the line is known to fit.
int32_t CommonStream::ReadLine(CommonStreamWrapper& stream, char* buffer, int32_t maxLength)
{
    ICommonStream* raw = stream.Get();
    if (raw == nullptr || buffer == nullptr || maxLength < 1)
    {
        return 0;
    }
    const int64_t start = raw->GetPosition();
    const int64_t left = raw->GetSize() - start;
    // Never asks for more than is left, because the wrapper's Read throws on a short read.
    const uint32_t wanted = static_cast<uint32_t>(left <= 0                ? 0
                                                  : left < kLineBufferSize ? left
                                                                           : kLineBufferSize);
    if (wanted == 0)
    {
        return 0;
    }
    char peeked[kLineBufferSize];
    uint32_t peekedCount = 0;
    stream.Read(peeked, wanted, &peekedCount);
    raw->SetPosition(start);

    auto isLineEnd = [](char c) { return c == '\r' || c == '\n'; };
    int32_t lineLength = 0;
    while (lineLength < static_cast<int32_t>(peekedCount) && !isLineEnd(peeked[lineLength]))
    {
        ++lineLength;
    }
    if (lineLength == kLineBufferSize)
    {
        lineLength = kLineBufferSize + 1; // no line end within a full buffer: over-long
    }
    int32_t consumed = lineLength;
    // A run of line ends is consumed as one: "ab", CR, LF, CR, LF, "cd" gives "ab" and consumes 6
    // bytes. Blank lines after a line are therefore skipped.
    while (consumed < static_cast<int32_t>(peekedCount) && isLineEnd(peeked[consumed]))
    {
        ++consumed;
    }
    // maxLength includes the terminating zero, so "abc" needs 4. A line that is refused stays
    // unread, and a call with a larger buffer can fetch it.
    if (lineLength >= maxLength)
    {
        return 0;
    }
    std::memcpy(buffer, peeked, static_cast<size_t>(lineLength));
    buffer[lineLength] = '\0';
    raw->SetPosition(start + consumed);
    return consumed;
}

// Must be made while the stream stands where the chunk header will begin, since SetLength measures
// from there.
CommonChunkLengthSetter::CommonChunkLengthSetter(ICommonStream* stream)
    : m_stream(stream), m_start(stream != nullptr ? stream->GetPosition() : 0)
{
    if (m_stream != nullptr)
    {
        m_stream->AddRef();
    }
}

// Only drops the reference; the length is not written unless SetLength was called.
CommonChunkLengthSetter::~CommonChunkLengthSetter()
{
    if (m_stream != nullptr)
    {
        m_stream->Release();
    }
}

// Call it with the stream at the end of the chunk's data. A chunk begun at 100 with a 12-byte
// header and ending at 162 gets the length 50.
CommonResult CommonChunkLengthSetter::SetLength()
{
    if (m_stream == nullptr)
    {
        return kCommonOK;
    }
    const int64_t end = m_stream->GetPosition();
    // Skips id and tag to reach the length field.
    m_stream->SetPosition(m_start + 8);
    unsigned char length[4];
    StoreBigEndian32(length, static_cast<uint32_t>(end - m_start - kCommonChunkHeaderSize));
    uint32_t count = sizeof length;
    const CommonResult result = m_stream->Write(length, &count);
    if (CommonFailed(result))
    {
        return result;
    }
    // Back to the end of the data, so that the next write follows the chunk.
    m_stream->SetPosition(end);
    return kCommonOK;
}
