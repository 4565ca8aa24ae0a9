/*
 * Rebuilds VXData values from a byte stream, with an in-memory queue as one possible transport.
 * RecvVXData starts RecvValue at depth 0, which reads the header, checks it against the bytes
 * left, then fills the elements and calls itself for nested ones. All typed reads go through the
 * virtual RecvRaw, and a short read becomes a VXSocketException. Bytes are consumed as they are
 * read, so after a failure the stream stands somewhere inside the value.
 */
#include "engine/VXSocket.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>
#include <vector>

#include "engine/VXErrorTexts.h"

namespace
{
double DoubleFromBigEndian(const unsigned char* bytes)
{
    unsigned char ordered[8];
    // The stream has the most significant byte first: 1.0 arrives as 3F F0 and six zero bytes,
    // which a little-endian machine needs in reverse.
    for (int i = 0; i < 8; ++i)
        ordered[i] = std::endian::native == std::endian::little ? bytes[7 - i] : bytes[i];
    double value;
    std::memcpy(&value, ordered, sizeof value);
    return value;
}

// The fewest stream bytes one element of a type takes.
int64_t MinimumElementBytes(int32_t type)
{
    switch (type)
    {
    case VXData::STRING:
        return 1;
    case VXData::REAL:
        return 8;
    default: // COMPLEX: two doubles; NESTED: at least a type code and a dimension count
        return 16;
    }
}
} // namespace

VXErrnoException::VXErrnoException(const char* origin, const char* detail) : VXException(origin, detail)
{
    // Read at construction, because library calls made before what() could replace errno.
    m_nErrno = errno;
}

const char* VXErrnoException::what() const
{
    // One text per thread serves all these exceptions, so a returned pointer holds only until that
    // thread calls what() on any of them again.
    thread_local std::string text;
    text = std::generic_category().message(m_nErrno);
    return text.c_str();
}

int32_t VXCoreSocket::SendRaw(const void*, int32_t)
{
    return 0;
}

int32_t VXCoreSocket::RecvRaw(void*, int32_t)
{
    return 0;
}

double VXCoreSocket::RecvReal()
{
    unsigned char bytes[8];
    if (RecvRaw(bytes, 8) < 8)
        throw VXSocketException(VXErr::kOriginRecvReal, VXErr::kEmptyDetail);
    return DoubleFromBigEndian(bytes);
}

int32_t VXCoreSocket::RecvLong()
{
    return VXSaturatingToInt32(RecvReal());
}

VXComplex VXCoreSocket::RecvComplex()
{
    VXComplex value;
    value.re = RecvReal();
    value.im = RecvReal();
    return value;
}

void VXCoreSocket::RecvRealArray(double* out, int32_t n)
{
    if (n <= 0)
        return;
    std::vector<unsigned char> bytes(static_cast<size_t>(n) * 8);
    if (RecvRaw(bytes.data(), static_cast<int32_t>(bytes.size())) < static_cast<int32_t>(bytes.size()))
        throw VXSocketException(VXErr::kOriginRecvRealArray, VXErr::kEmptyDetail);
    for (int32_t i = 0; i < n; ++i)
        out[i] = DoubleFromBigEndian(&bytes[static_cast<size_t>(i) * 8]);
}

void VXCoreSocket::RecvString(std::string& out)
{
    out.clear();
    out.reserve(100);
    for (;;)
    {
        char byte;
        if (RecvRaw(&byte, 1) != 1)
            throw VXSocketException(VXErr::kOriginRecvString, VXErr::kEmptyDetail);
        if (byte == '\0')
            return;
        out.push_back(byte);
    }
}

VXData* VXSocket::RecvVXData()
{
    try
    {
        return RecvValue(0);
    }
    catch (const VXException&)
    {
        // Has to stand before the catch-all, which would otherwise replace the precise error with
        // kProtocolFailure.
        throw;
    }
    catch (const std::bad_alloc&)
    {
        throw VXStringException(VXErr::kOriginRecvVXData, VXErr::kProtocolNoMemory, VXErr::kEmptyDetail);
    }
    catch (...)
    {
        throw VXStringException(VXErr::kOriginRecvVXData, VXErr::kProtocolFailure, VXErr::kEmptyDetail);
    }
}

VXData* VXSocket::RecvValue(int depth)
{
    auto protocolError = [](const char* message)
    { return VXStringException(VXErr::kOriginRecvVXData, message, VXErr::kEmptyDetail); };
    if (depth > kMaxNestingDepth)
        throw protocolError(VXErr::kProtocolTooDeep);
    const int32_t type = RecvLong();
    const int32_t dimCount = RecvLong();
    if (dimCount < 0)
        throw protocolError(VXErr::kProtocolNegativeDims);
    const int64_t available = BytesAvailable();
    // Checked before the reserve below, so that a huge dimension count in a short stream cannot
    // cause a huge allocation.
    if (available >= 0 && static_cast<int64_t>(dimCount) * 8 > available)
        throw protocolError(VXErr::kProtocolTooManyElements);
    std::vector<uint32_t> dims;
    dims.reserve(static_cast<size_t>(dimCount));
    // The true element count; one above 32 bits cannot be held and is refused below.
    uint64_t count = dimCount == 0 ? 0 : 1;
    bool anyZero = false;
    for (int32_t i = 0; i < dimCount; ++i)
    {
        const uint32_t dim = static_cast<uint32_t>(RecvLong());
        dims.push_back(dim);
        // Multiplying stops once count exceeds 32 bits, so the 64-bit product cannot overflow. A
        // zero is only noted, because it must win wherever it stands: 65536, 65536, 0 gives no
        // elements, not an error.
        if (dim == 0)
            anyZero = true;
        else if (count <= UINT32_MAX)
            count *= dim;
    }
    if (anyZero)
        count = 0;
    if (type < VXData::STRING || type > VXData::NESTED)
        throw protocolError(VXErr::kProtocolIllegalType);
    const int64_t left = BytesAvailable();
    // Divides the bytes left instead of multiplying the count: with 17 bytes left, 17 / 8 allows 2
    // REAL elements and a third is refused.
    if (count > UINT32_MAX || (left >= 0 && static_cast<int64_t>(count) > left / MinimumElementBytes(type)))
        throw protocolError(VXErr::kProtocolTooManyElements);

    // Held by a unique_ptr until the end, so a read that throws halfway frees the partly filled
    // value.
    std::unique_ptr<VXData> value(new VXData(dims, type));
    const uint32_t n = value->m_nElements;
    switch (type)
    {
    case VXData::STRING:
    {
        std::string text;
        for (uint32_t i = 0; i < n; ++i)
        {
            RecvString(text);
            value->AppendString(text);
        }
        break;
    }
    case VXData::REAL:
        // Up to 9 numbers are read one at a time without a temporary array; from 10 on, a single
        // block read replaces the many small ones.
        if (n <= 9)
        {
            for (uint32_t i = 0; i < n; ++i)
            {
                const double x = RecvReal();
                value->AppendReal(&x);
            }
        }
        else
        {
            std::vector<double> reals(n);
            RecvRealArray(reals.data(), static_cast<int32_t>(n));
            value->SetReals(reals.data());
        }
        break;
    case VXData::COMPLEX:
        for (uint32_t i = 0; i < n; ++i)
        {
            const VXComplex z = RecvComplex();
            value->AppendComplex(&z);
        }
        break;
    case VXData::NESTED:
        for (uint32_t i = 0; i < n; ++i)
        {
            // The element remains owned here and is deleted at the end of each pass, after
            // AppendNested has used it. The raised depth is what bounds the recursion.
            std::unique_ptr<VXData> element(RecvValue(depth + 1));
            value->AppendNested(element.get());
        }
        break;
    }
    return value.release();
}

int32_t VXDataQueue::SendRaw(const void* bytes, int32_t count)
{
    if (count <= 0)
        return 0;
    const auto* p = static_cast<const unsigned char*>(bytes);
    m_Bytes.insert(m_Bytes.end(), p, p + count);
    return count;
}

int32_t VXDataQueue::RecvRaw(void* buffer, int32_t count)
{
    if (count <= 0)
        return 0;
    // Hands out what is there when less is queued than asked for: a request for 8 with 5 queued
    // returns 5 and empties the queue, which RecvReal then treats as a failure.
    const size_t n = std::min(static_cast<size_t>(count), m_Bytes.size());
    auto* out = static_cast<unsigned char*>(buffer);
    std::copy(m_Bytes.begin(), m_Bytes.begin() + static_cast<std::ptrdiff_t>(n), out);
    m_Bytes.erase(m_Bytes.begin(), m_Bytes.begin() + static_cast<std::ptrdiff_t>(n));
    return static_cast<int32_t>(n);
}
