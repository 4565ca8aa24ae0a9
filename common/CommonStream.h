#pragma once
// Byte streams: the counted stream interface, its shared implementation (position bookkeeping,
// seeking, 12-byte chunk headers, the chunk search, copying), the chunk-length patcher, the
// throwing wrapper and the text-line operations.
//
// Streams are not locked: one stream is used by one thread at a time. Positions, sizes and
// offsets are signed 64-bit; counts are unsigned 32-bit. The stream itself never throws through
// its interface; the wrapper turns failures into thrown codes.

#include "common/CommonFourCC.h"
#include "common/CommonUnknown.h"

#include <cstdint>

// Seek origins.
inline constexpr int32_t kCommonSeekFromStart = 1;
inline constexpr int32_t kCommonSeekFromEnd = 2; // a positive offset counts back from the end
inline constexpr int32_t kCommonSeekFromCurrent = 3;

// Kinds answered by GetStreamKind.
inline constexpr int32_t kCommonStreamKindFork = 1;
inline constexpr int32_t kCommonStreamKindClassic = 3; // memory streams and classic file streams

// Size of a chunk header: id (4 bytes as they lie in memory), tag (same), big-endian u32 length of
// what follows the header.
inline constexpr int64_t kCommonChunkHeaderSize = 12;

// Told the position after each read or write made through a CommonStreamWrapper.
class ICommonStreamObserver : public virtual IUnknown
{
public:
    virtual CommonResult OnStreamPosition(int64_t position) = 0;

protected:
    ~ICommonStreamObserver() = default;
};

class ICommonStream : public virtual IUnknown
{
public:
    static constexpr CommonInterfaceId kInterfaceId = IID_ICommonStream;

    virtual int64_t GetPosition() = 0;
    // 0 <= p <= size: moves there, 0. Beyond the size: moves to the size; below 0: moves to 0;
    // both give kCommonErrOutOfRange.
    virtual CommonResult SetPosition(int64_t position) = 0;
    // Target: offset (from start), size - offset (from end), position + offset (from current), the
    // current position for any other origin; then clamped and reported as by SetPosition.
    virtual CommonResult Seek(int64_t offset, int32_t origin) = 0;
    virtual int64_t GetSize() = 0;
    virtual CommonResult SetSize(int64_t size) = 0;
    virtual int32_t GetStreamKind() = 0;
    // *count: asked for on entry, done on return.
    virtual CommonResult Read(void* buffer, uint32_t* count) = 0;
    virtual CommonResult Write(const void* buffer, uint32_t* count) = 0;
    // Copies count bytes (negative: to the end of the source) from sourcePosition of the source to
    // destinationPosition of this stream; the source's position is kept.
    virtual CommonResult CopyFrom(ICommonStream* source, int64_t sourcePosition, int64_t destinationPosition,
                                  int64_t count) = 0;
    // Writes the 12-byte header with one Write; *written (when given) receives the count written.
    virtual CommonResult WriteChunkHeader(CommonFourCC id, CommonFourCC tag, uint32_t length,
                                          uint32_t* written) = 0;
    // Searches forward from the position, at every byte offset, for a header with id and tag. On
    // success the position is the first data byte, *length the header's length, *dataPosition
    // (when given) the position; 0. Not found: kCommonErrChunkNotFound, position restored,
    // *dataPosition 0.
    virtual CommonResult FindChunk(CommonFourCC id, CommonFourCC tag, uint32_t* length,
                                   int64_t* dataPosition) = 0;
    // Counted; null removes the observer.
    virtual void SetObserver(ICommonStreamObserver* observer) = 0;
    // The observer's answer to the current position; 0 without observer.
    virtual CommonResult NotifyObserver() = 0;

protected:
    ~ICommonStream() = default;
};

class CommonStreamWrapper;

// The storage-independent part of every stream. Derived classes supply GetStreamKind, Read and
// Write (and, for CopyFrom, call CopyFromSource).
class CommonStream : public virtual CommonUnknown, public virtual ICommonStream
{
public:
    CommonStream() = default;
    ~CommonStream() override;

    CommonResult QueryInterface(CommonInterfaceId iid, void** out) override;

    int64_t GetPosition() override { return m_position; }
    CommonResult SetPosition(int64_t position) override;
    CommonResult Seek(int64_t offset, int32_t origin) override;
    int64_t GetSize() override { return m_size; }
    // Stores the size; when the stream shrank, the position is clamped again (a position beyond
    // the new end moves to the end and gives kCommonErrOutOfRange).
    CommonResult SetSize(int64_t size) override;
    // kCommonErrNotSupported in the base.
    CommonResult CopyFrom(ICommonStream* source, int64_t sourcePosition, int64_t destinationPosition,
                          int64_t count) override;
    CommonResult WriteChunkHeader(CommonFourCC id, CommonFourCC tag, uint32_t length,
                                  uint32_t* written) override;
    CommonResult FindChunk(CommonFourCC id, CommonFourCC tag, uint32_t* length,
                           int64_t* dataPosition) override;
    void SetObserver(ICommonStreamObserver* observer) override;
    CommonResult NotifyObserver() override;

    // Read, returning the count actually read and ignoring the code.
    virtual uint32_t ReadCount(void* buffer, uint32_t count);

    // Formats printf-style (bounded) into a 1024-byte buffer, appends one CR (no LF) and writes
    // text and CR through the wrapper; returns the bytes written. The text must stay within 1022
    // characters: a longer line (or a format that cannot be formatted) throws
    // kCommonErrOutOfRange (kCommonErrUnexpected) before anything is written. Write failures are
    // thrown by the wrapper.
    static int32_t WriteLine(CommonStreamWrapper& stream, const char* format, ...)
        __attribute__((format(printf, 2, 3)));
    // Reads one line ending at CR or LF (or at the end of the data), and the run of CR and LF
    // after it. buffer holds maxLength bytes including the NUL, so a line of maxLength or more
    // characters is refused. Returns the bytes consumed (line and CR/LF run), the line in buffer;
    // 0 at the end of the data or for a refused line, which consumes nothing. A line counts as
    // over-long when 1024 bytes follow the position without a CR or LF.
    static int32_t ReadLine(CommonStreamWrapper& stream, char* buffer, int32_t maxLength);

    static constexpr int32_t kLineBufferSize = 1024;

protected:
    // Rules for CopyFromSource: the memory stream stops when a position cannot be set and
    // refuses copies ending beyond 2^31 - 1; the file stream goes on regardless.
    enum class CopyRules
    {
        Memory,
        File
    };
    // The read shared by the streams over memory: up to *count bytes of the stream's data,
    // which starts at bytes, from the position on; past the end the count is cut to what is
    // left and the answer is kCommonErrEndOfStream.
    CommonResult ReadFromMemory(const unsigned char* bytes, void* buffer, uint32_t* count);
    // The copy shared by the storage classes: pieces of at most 16 KiB, written through the
    // throwing write (Write, then NotifyObserver); the source is put back where it was.
    CommonResult CopyFromSource(ICommonStream* source, int64_t sourcePosition, int64_t destinationPosition,
                                int64_t count, CopyRules rules);

    int64_t m_position = 0;
    int64_t m_size = 0;

private:
    CommonResult SearchChunk(CommonFourCC id, CommonFourCC tag, uint32_t* length, int64_t* dataPosition);

    ICommonStreamObserver* m_observer = nullptr;
};

// Holds one counted stream; its Read and Write throw negative codes (as CommonResult).
class CommonStreamWrapper : public CommonInterfaceWrapper<ICommonStream>
{
public:
    CommonStreamWrapper() = default;
    // Null or an object without the stream interface throws kCommonErrNotSupported.
    explicit CommonStreamWrapper(IUnknown* object) : CommonInterfaceWrapper<ICommonStream>(object) {}

    // Calls the stream's Read or Write; a negative code is thrown; then the observer is told the
    // position and its result returned (0 without observer). A short count without a negative
    // code is no error; *done (when given) receives the count done.
    CommonResult Read(void* buffer, uint32_t count, uint32_t* done = nullptr);
    CommonResult Write(const void* buffer, uint32_t count, uint32_t* done = nullptr);

private:
    template <class Transfer> CommonResult Throwing(uint32_t count, uint32_t* done, Transfer transfer);
};

// Patches the length of a chunk header after its data has been written. Construct it just
// before the header is written; SetLength after the data.
class CommonChunkLengthSetter
{
public:
    // Adds a reference to the stream (may be null) and remembers its position as the header's start.
    explicit CommonChunkLengthSetter(ICommonStream* stream);
    explicit CommonChunkLengthSetter(const CommonStreamWrapper& stream)
        : CommonChunkLengthSetter(stream.Get())
    {
    }
    CommonChunkLengthSetter(const CommonChunkLengthSetter&) = delete;
    CommonChunkLengthSetter& operator=(const CommonChunkLengthSetter&) = delete;
    // Releases the stream; writes nothing.
    ~CommonChunkLengthSetter();

    // Writes end - start - 12 (big-endian) into the header's length field, end being the current
    // position, and moves back to the end; 0. A failed write returns its code and does not move
    // back. Without a stream: nothing, 0.
    CommonResult SetLength();

private:
    ICommonStream* m_stream;
    int64_t m_start;
};
