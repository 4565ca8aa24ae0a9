#pragma once
// Dump messages made the way a hardware unit sends them, for the SysEx tests: raw, or as
// the SysEx events of a standard MIDI file.

#include "ZVBLibrary/presets/ZVBSysExPreset.h"
#include "common/CommonMemStream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace ZVBTest
{

using Bytes = std::vector<uint8_t>;

struct SysExMessage
{
    uint8_t model = 'F';
    int32_t number = 0;
    std::string name = "Hall";
    uint16_t modelWord = 5; // at data bytes 34/35 ('F') or 112/113 ('Q')
    bool badChecksum = false;
    uint8_t fill = 0x11; // every other data byte
    // What the test product's ApplySysEx reads: data bytes 40 ("Decay" - 7), 41 ("Pre
    // Delay") and 42 (0xEE: the product refuses the message).
    uint8_t decay = 0x11;
    uint8_t preDelay = 0x11;
    bool refused = false;
};

inline Bytes DataOf(const SysExMessage& m)
{
    const bool f = m.model == 'F';
    Bytes data(f ? ZVBLibrary::ZVBSysExPreset::kDataSizeF : ZVBLibrary::ZVBSysExPreset::kDataSizeQ, m.fill);
    std::memset(data.data(), 0, 32);
    std::memcpy(data.data(), m.name.data(), std::min<size_t>(m.name.size(), 31));
    const size_t at = f ? 34 : 112;
    data[at] = static_cast<uint8_t>(m.modelWord & 0xFF);
    data[at + 1] = static_cast<uint8_t>(m.modelWord >> 8);
    data[40] = m.decay;
    data[41] = m.preDelay;
    data[42] = m.refused ? 0xEE : m.fill;
    return data;
}

// The raw message of the given data (header, nibbles, checksum, 0xF7).
inline Bytes Encode(const SysExMessage& m, const Bytes& data)
{
    const uint8_t* id = ZVBLibrary::ZVBSysExPreset::kManufacturerID;
    Bytes out = {0xF0,
                 id[0],
                 id[1],
                 id[2],
                 0x01,
                 m.model,
                 0x20,
                 0x33,
                 static_cast<uint8_t>((m.number >> 7) & 0x7F),
                 static_cast<uint8_t>(m.number & 0x7F)};
    uint8_t sum = 0;
    for (uint8_t b : data)
    {
        out.push_back(b >> 4);
        out.push_back(b & 0x0F);
        sum = static_cast<uint8_t>(sum - b);
    }
    out.push_back(static_cast<uint8_t>((sum & 0x7F) ^ (m.badChecksum ? 1 : 0)));
    out.push_back(0xF7);
    return out;
}

inline Bytes Encode(const SysExMessage& m)
{
    return Encode(m, DataOf(m));
}

// The message as a MIDI file's SysEx event: 0xF0, the variable-length length of the rest
// (two bytes for a preset message), then the message from its second byte on.
inline Bytes AsMidiFileEvent(const Bytes& raw)
{
    const auto length = static_cast<uint32_t>(raw.size() - 1);
    Bytes out(raw.size() + 2);
    out[0] = 0xF0;
    out[1] = static_cast<uint8_t>(0x80 | (length >> 7));
    out[2] = static_cast<uint8_t>(length & 0x7F);
    std::copy(raw.begin() + 1, raw.end(), out.begin() + 3);
    return out;
}

inline void Append(Bytes& to, const Bytes& more)
{
    to.insert(to.end(), more.begin(), more.end());
}

// Puts the bytes into an empty memory stream and moves it to position 0.
inline void Fill(CommonMemStreamWrapper& stream, const Bytes& bytes)
{
    if (!bytes.empty())
        stream.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    stream->SetPosition(0);
}

} // namespace ZVBTest
