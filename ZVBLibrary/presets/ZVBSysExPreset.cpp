/*
 * Finds and decodes preset messages in a byte stream and makes their names usable as file names. A
 * caller alternates ZVBFindNextSysExMessage, which leaves the stream on a start byte, with
 * ReadMessage, which fills m_header and decodes the body into the data area of the message's
 * model. Header byte 5 then selects the area that GetName and MatchesModel look at, so their
 * answers describe a message only after a ReadMessage that succeeded.
 */
#include "ZVBLibrary/presets/ZVBSysExPreset.h"

#include <algorithm>
#include <cstring>

namespace ZVBLibrary
{

namespace
{

constexpr uint8_t kSysExStart = 0xF0;
constexpr uint8_t kPresetTag = 0x20;
constexpr size_t kMaxComponent = 255;

// Reads exactly count bytes; a short read is the end of the stream.
CommonResult ReadExactly(ICommonStream& stream, void* buffer, uint32_t count)
{
    // Goes in as the number wanted and comes back as the number read: 4 of 10 bytes is reported as
    // the end of the stream.
    uint32_t done = count;
    const CommonResult result = stream.Read(buffer, &done);
    if (CommonFailed(result))
        return result;
    return done == count ? kCommonOK : kCommonErrEndOfStream;
}

// The data area of a model and its size; null for other models.
template <class Area> Area* DataOf(uint8_t model, Area* f, Area* q, size_t& size)
{
    if (model == ZVBSysExPreset::kModelF)
    {
        size = ZVBSysExPreset::kDataSizeF;
        return f;
    }
    if (model == ZVBSysExPreset::kModelQ)
    {
        size = ZVBSysExPreset::kDataSizeQ;
        return q;
    }
    size = 0;
    return nullptr;
}

// Low byte first: 0x1F, 0x00 gives 31. The caller must keep at + 1 inside the data area.
uint16_t WordAt(const uint8_t* data, size_t at)
{
    return static_cast<uint16_t>(data[at] | data[at + 1] << 8);
}

} // namespace

ZVBSysExPreset::ZVBSysExPreset()
{
    m_header[7] = 0;
}

CommonResult ZVBSysExPreset::ReadMessage(ICommonStream& stream)
{
    CommonResult result = kCommonErrUnexpected;
    try
    {
        result = Read(stream);
    }
    catch (CommonResult code)
    {
        // A thrown code that does not count as a failure is replaced, so an exception cannot pass
        // for success.
        result = CommonFailed(code) ? code : kCommonErrUnexpected;
    }
    // The other header bytes keep what was read, so they may belong to the failed message while
    // the data area still holds an earlier one.
    if (CommonFailed(result))
        m_header[7] = 0;
    return result;
}

CommonResult ZVBSysExPreset::Read(ICommonStream& stream)
{
    CommonResult result = ReadExactly(stream, &m_header[0], 1);
    if (CommonFailed(result))
        return result;
    if (m_header[0] != kSysExStart)
        return kZVBSysExNotPreset;
    if (CommonFailed(result = ReadExactly(stream, &m_header[1], 1)))
        return result;
    if (m_header[1] != 0)
    {
        // A MIDI file's SysEx event: skip its variable-length length, then the byte after
        // it is the manufacturer ID's first byte.
        int lengthBytes = 1;
        // The length is skipped, not evaluated: after 0x88 comes 0x7F, whose clear top bit ends
        // it. The count starts at 1 for the byte already read, so a fifth byte is refused.
        while ((m_header[1] & 0x80) != 0)
        {
            if (++lengthBytes > kMaxLengthBytes)
                return kZVBSysExNotPreset;
            if (CommonFailed(result = ReadExactly(stream, &m_header[1], 1)))
                return result;
        }
        if (CommonFailed(result = ReadExactly(stream, &m_header[1], 1)))
            return result;
    }
    if (CommonFailed(result = ReadExactly(stream, &m_header[2], kHeaderSize - 2)))
        return result;
    // Bytes 1 to 3 hold the ID in both forms by now; bytes 4 and 7 are not checked.
    if (std::memcmp(&m_header[1], kManufacturerID, sizeof kManufacturerID) != 0 || m_header[6] != kPresetTag)
        return kZVBSysExNotPreset;

    size_t size = 0;
    uint8_t* area = DataOf(m_header[5], m_dataF, m_dataQ, size);
    if (area == nullptr)
        return kCommonOK;
    // Sized for the larger model: 1141 bytes for 'F', of which 'Q' uses 1025. Reading into a local
    // buffer keeps the data area unchanged when the message is cut short.
    uint8_t encoded[2 * kDataSizeF + 1];
    const auto encodedSize = static_cast<uint32_t>(2 * size + 1);
    if (CommonFailed(result = ReadExactly(stream, encoded, encodedSize)))
        return result;
    return DecodeNibbles(area, size, encoded, encodedSize) != 0 ? kCommonOK : kZVBSysExBadData;
}

int32_t ZVBSysExPreset::DecodeNibbles(uint8_t* out, size_t n, const uint8_t* in, size_t inLength)
{
    if (out == nullptr || in == nullptr || inLength != 2 * n + 1)
        return 0;
    // Checked in a first pass so that out is written only after the checksum agrees. Nibbles 4 and
    // 1 make 0x41; 0 - 65 wraps to 0xBF, and its low seven bits, 0x3F, must be the last byte. The
    // wrap at 256 does not disturb those bits.
    uint8_t sum = 0;
    for (size_t i = 0; i < n; ++i)
        sum = static_cast<uint8_t>(sum - (in[2 * i] * 16 + in[2 * i + 1]));
    if ((sum & 0x7F) != in[2 * n])
        return 0;
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<uint8_t>(in[2 * i] * 16 + in[2 * i + 1]);
    return 1;
}

std::string ZVBSysExPreset::GetName() const
{
    size_t size = 0;
    const uint8_t* data = DataOf(m_header[5], m_dataF, m_dataQ, size);
    if (data == nullptr)
        return {};
    // Without a 0 byte the search stops at the end of the area and all of it is the name. The
    // bytes are returned raw; ZVBSysExSafeName must clean them before they go into a path.
    const auto* end = std::find(data, data + size, uint8_t{0});
    return std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(end - data));
}

int32_t ZVBSysExPreset::GetPresetNumber() const
{
    // Bytes 1 and 9 give 137.
    return m_header[8] * 128 + m_header[9];
}

uint16_t ZVBSysExPreset::QModelWord(int16_t code)
{
    switch (code)
    {
    case 5:
        return 2;
    case 1:
        return 4;
    case 31:
        return 8;
    case 33:
        return 7;
    default:
        return 0;
    }
}

// 'F' data carries the product code itself, 'Q' data a word that QModelWord translates to. Code 31
// matches an 'F' message with 31 at byte 34, or a 'Q' message with 8 at byte 112.
bool ZVBSysExPreset::MatchesModel(int16_t code) const
{
    if (m_header[5] == kModelF)
        return static_cast<int16_t>(WordAt(m_dataF, 34)) == code;
    if (m_header[5] == kModelQ)
        return WordAt(m_dataQ, 112) == QModelWord(code);
    return false;
}

int64_t ZVBFindNextSysExMessage(ICommonStream& stream)
{
    const int64_t size = stream.GetSize();
    int64_t position = stream.GetPosition();
    while (position < size)
    {
        uint8_t byte = 0;
        uint32_t count = 1;
        if (CommonFailed(stream.Read(&byte, &count)) || count != 1)
            return -1;
        ++position;
        if (byte == kSysExStart)
            break;
    }
    // position is one past the start byte here, hence the step back, which lets ReadMessage read
    // the 0xF0 itself. In 10 bytes a start at 7 is accepted and one at 8 is not; a search that
    // found nothing ends at 10 and fails the same test.
    if (position < size - 1 && CommonSucceeded(stream.SetPosition(position - 1)))
        return position - 1;
    return -1;
}

std::string ZVBSysExSafeName(const std::string& name, size_t reservedBytes)
{
    static constexpr char kReplaced[] = ":|/\\?^";
    std::string safe;
    safe.reserve(name.size());
    for (const char c : name)
    {
        const auto byte = static_cast<unsigned char>(c);
        // The range tests need the unsigned value, as char may be signed. The first one also
        // catches a 0 byte, which strchr would match as the end of its list.
        const bool bad = byte < 0x20 || byte >= 0x7F || std::strchr(kReplaced, c) != nullptr;
        safe.push_back(bad ? '_' : c);
    }
    if (!safe.empty() && safe[0] == '.')
        safe[0] = '_';
    if (safe.empty())
        safe = "Preset";
    // At least one byte remains however much is reserved, so the result is never empty. The cut
    // comes last and applies to "Preset" too.
    const size_t room = reservedBytes < kMaxComponent ? kMaxComponent - reservedBytes : 1;
    if (safe.size() > room)
        safe.resize(room);
    return safe;
}

} // namespace ZVBLibrary
