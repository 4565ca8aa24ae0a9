// The value-stream reader and the engine's exception family.
//
// A VX data stream holds a VXData as 8-byte big-endian IEEE doubles: type code, dimension
// count, each dimension, then the elements (REAL one double, COMPLEX two, STRING the bytes
// of the text and a NUL, NESTED a complete value of the same form). The engine only reads
// it: the mode tables keep their values in this form.
//
//   VXCoreSocket   a byte endpoint with typed receive operations
//   VXSocket       reads whole values
//   VXDataQueue    an in-memory first-in first-out byte queue as transport
//
// The reader refuses what it cannot hold before it allocates: element counts above what
// the queued bytes can carry, nesting deeper than kMaxNestingDepth. Only exceptions of the
// VXException family leave RecvVXData; the typed receive operations raise only
// VXSocketException.
//
// Threads: a queue belongs to the one call that made it; nothing is shared or locked.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "engine/VXData.h"

class VXException
{
public:
    VXException(const char* origin, const char* detail) : m_nErrno(0), m_pOrigin(origin), m_pDetail(detail) {}
    virtual ~VXException() = default;
    virtual const char* what() const = 0;

    int GetErrno() const { return m_nErrno; }
    const char* GetOrigin() const { return m_pOrigin; }
    const char* GetDetail() const { return m_pDetail; }

protected:
    int32_t m_nErrno;
    const char* m_pOrigin;
    const char* m_pDetail;
};

// Keeps the calling thread's errno; what() is the system's text for it.
class VXErrnoException : public VXException
{
public:
    VXErrnoException(const char* origin, const char* detail);
    const char* what() const override;
};

class VXSocketException : public VXErrnoException
{
public:
    using VXErrnoException::VXErrnoException;
};

class VXStringException : public VXException
{
public:
    VXStringException(const char* origin, const char* message, const char* detail)
        : VXException(origin, detail), m_pMessage(message)
    {
    }
    const char* what() const override { return m_pMessage; }

private:
    const char* m_pMessage;
};

class VXCoreSocket
{
public:
    virtual ~VXCoreSocket() = default;
    // Bytes written / read; 0 in this class.
    virtual int32_t SendRaw(const void* bytes, int32_t count);
    virtual int32_t RecvRaw(void* buffer, int32_t count);
    // Bytes that can still be read, or -1 when the transport cannot tell.
    virtual int64_t BytesAvailable() const { return -1; }

    double RecvReal();
    int32_t RecvLong();
    VXComplex RecvComplex();
    void RecvRealArray(double* out, int32_t n);
    void RecvString(std::string& out);
};

class VXSocket : public VXCoreSocket
{
public:
    static constexpr int kMaxNestingDepth = 32;
    // A new value, owned by the caller.
    VXData* RecvVXData();

private:
    VXData* RecvValue(int depth);
};

class VXDataQueue : public VXSocket
{
public:
    int32_t SendRaw(const void* bytes, int32_t count) override;
    int32_t RecvRaw(void* buffer, int32_t count) override;
    int64_t BytesAvailable() const override { return static_cast<int64_t>(m_Bytes.size()); }

private:
    std::deque<unsigned char> m_Bytes;
};
