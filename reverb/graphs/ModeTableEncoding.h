#pragma once
// Compile-time encoding of the mode tables into the VX data stream form: every number an
// 8-byte big-endian IEEE double (type code, dimension count, each dimension, each REAL
// element), STRING elements as NUL-terminated text. Each record's blob holds exactly one
// value. Nothing here runs at start-up: the blobs are constant data.
//
// Thread: constant data, any thread.

#include "reverb/graphs/ModeTableCoefficientValues.h"
#include "reverb/graphs/ModeTableRecords.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zvb::modes::encoding
{

inline constexpr double kTypeString = 1.0;
inline constexpr double kTypeReal = 2.0;

// Where each record's value lies in kCoefficientRecords (for the records the coefficient
// block replaces). tools/modetable-gen writes those in record order, so one pass pairs them
// and each lookup is an index; a search by name for every record and mode would cost more
// steps than clang allows a constant evaluation by default.
constexpr std::array<std::size_t, kRecordCount> CoefficientIndices()
{
    std::array<std::size_t, kRecordCount> indices{};
    std::size_t next = 0;
    for (std::size_t i = 0; i < kRecords.size(); ++i)
    {
        const RecordSpec& r = kRecords[i];
        if (!r.values.fromCoefficients)
            continue;
        if (next == kCoefficientRecords.size() ||
            std::string_view(kCoefficientRecords[next].block) != r.block ||
            std::string_view(kCoefficientRecords[next].parameter) != r.parameter)
            throw "a coefficient record has no generated value"; // fails the constant evaluation
        indices[i] = next++;
    }
    if (next != kCoefficientRecords.size())
        throw "a generated coefficient value has no record";
    return indices;
}

inline constexpr std::array<std::size_t, kRecordCount> kCoefficientIndex = CoefficientIndices();

// The value that record i holds in mode m.
constexpr const Value& ValueOf(std::size_t i, int mode)
{
    const RecordSpec& r = kRecords[i];
    if (!r.values.fromCoefficients)
        return r.values.byMode[static_cast<std::size_t>(mode)];
    const CoefficientRecord& c = kCoefficientRecords[kCoefficientIndex[i]];
    return kModeCoreRatesHz[static_cast<std::size_t>(mode)] == 44100.0 ? c.core44100 : c.core48000;
}

constexpr std::size_t BlobBytes(const Value& v)
{
    std::size_t bytes = 3 * 8; // type code, one dimension, its size
    if (v.type == Value::Type::Real)
        return bytes + 8 * v.count;
    for (std::size_t i = 0; i < v.count; ++i)
        bytes += std::string_view(v.strings[i]).size() + 1;
    return bytes;
}

template <int Mode> constexpr std::size_t TableBytes()
{
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < kRecords.size(); ++i)
        bytes += BlobBytes(ValueOf(i, Mode));
    return bytes;
}

constexpr void PutDouble(unsigned char* out, std::size_t& at, double v)
{
    const auto bits = std::bit_cast<std::uint64_t>(v);
    for (int shift = 56; shift >= 0; shift -= 8)
        out[at++] = static_cast<unsigned char>(bits >> shift);
}

// All blobs of one mode, back to back, and where each record's blob starts.
template <int Mode> struct EncodedTable
{
    std::array<unsigned char, TableBytes<Mode>()> bytes{};
    std::array<std::size_t, kRecordCount + 1> offsets{};
};

template <int Mode> constexpr EncodedTable<Mode> Encode()
{
    EncodedTable<Mode> table;
    std::size_t at = 0;
    for (std::size_t i = 0; i < kRecords.size(); ++i)
    {
        table.offsets[i] = at;
        const Value& v = ValueOf(i, Mode);
        PutDouble(table.bytes.data(), at, v.type == Value::Type::Real ? kTypeReal : kTypeString);
        PutDouble(table.bytes.data(), at, 1.0);
        PutDouble(table.bytes.data(), at, static_cast<double>(v.count));
        for (std::size_t e = 0; e < v.count; ++e)
        {
            if (v.type == Value::Type::Real)
            {
                PutDouble(table.bytes.data(), at, v.Real(e));
            }
            else
            {
                for (char c : std::string_view(v.strings[e]))
                    table.bytes[at++] = static_cast<unsigned char>(c);
                table.bytes[at++] = 0;
            }
        }
    }
    table.offsets[kRecordCount] = at;
    return table;
}

template <int Mode> inline constexpr EncodedTable<Mode> kEncoded = Encode<Mode>();

} // namespace zvb::modes::encoding
