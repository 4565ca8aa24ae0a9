#pragma once
// ZVBSysExPreset: one preset message of a hardware SysEx dump, read and decoded.
//
// A preset message is 0xF0, our three-byte manufacturer ID, one free byte, the model
// ('F' or 'Q'), 0x20, one free byte, the preset number as two 7-bit bytes, then the data
// bytes each sent as two nibble bytes (high first) and a 7-bit checksum. In a standard
// MIDI file the same message stands as a SysEx event: 0xF0, a variable-length length
// (at most four bytes), then the message from its second byte on; ReadMessage takes both.
//
// Also here: finding the next message start in a dump, and the rule that makes a preset
// name (or a dump's name) one safe file-name component.
//
// Main thread only.

#include "common/CommonResult.h"
#include "common/CommonStream.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace ZVBLibrary
{

// Answers of ReadMessage.
inline constexpr CommonResult kZVBSysExNotPreset =
    CommonResultCode(0x8000000Cu);                                              // no start or foreign header
inline constexpr CommonResult kZVBSysExBadData = CommonResultCode(0x80000011u); // checksum or length

class ZVBSysExPreset
{
public:
    // Our MIDI manufacturer ID in its three-byte form (first byte 0x00): the one place
    // that says which dumps are ours.
    static constexpr uint8_t kManufacturerID[3] = {0x00, 0x21, 0x5A};
    static constexpr uint8_t kModelF = 'F';
    static constexpr uint8_t kModelQ = 'Q';
    static constexpr size_t kHeaderSize = 10;
    static constexpr size_t kDataSizeF = 570;
    static constexpr size_t kDataSizeQ = 512;
    // The longest length field of a MIDI file's SysEx event (28 bits).
    static constexpr int kMaxLengthBytes = 4;

    ZVBSysExPreset();
    virtual ~ZVBSysExPreset() = default;

    // Reads one message from the stream, which stands at its 0xF0; the stream is left
    // after the last byte read. 0 (also for a message of our header with another model:
    // nothing past the header is read), kZVBSysExNotPreset, kZVBSysExBadData, or the
    // stream's code for a short or failed read. Every failure clears header byte 7. A
    // message of one model leaves the other model's data as it was.
    CommonResult ReadMessage(ICommonStream& stream);

    // 1 when inLength is 2n + 1 and the checksum byte in[2n] equals
    // (-(sum of the n data bytes)) & 0x7F; out then holds the n data bytes. Else 0, out
    // untouched.
    static int32_t DecodeNibbles(uint8_t* out, size_t n, const uint8_t* in, size_t inLength);

    // The name at data byte 0 of the last message's model, up to its 0 byte or the end of
    // the data; "" for another model.
    std::string GetName() const;
    // Header byte 8 x 128 + byte 9.
    int32_t GetPresetNumber() const;
    // Whether the last message belongs to the product's model code.
    bool MatchesModel(int16_t code) const;

    // The 'Q' messages' model word that a product code stands for (0 for unlisted codes).
    static uint16_t QModelWord(int16_t code);

    const uint8_t* GetHeader() const { return m_header; }
    const uint8_t* GetDataF() const { return m_dataF; }
    const uint8_t* GetDataQ() const { return m_dataQ; }

private:
    CommonResult Read(ICommonStream& stream);

    uint8_t m_header[kHeaderSize] = {};
    uint8_t m_dataF[kDataSizeF] = {};
    uint8_t m_dataQ[kDataSizeQ] = {};
};

// Moves the stream onto the next 0xF0 and answers its position, or -1 when there is
// none before the last two bytes (a start there cannot begin a message).
int64_t ZVBFindNextSysExMessage(ICommonStream& stream);

// The name as one safe file-name component: ":|/\?^", control bytes, 0x7F and above and
// a leading '.' become '_'; an empty name becomes "Preset"; the result is cut so that
// reservedBytes more (a prefix, a suffix, an extension) still fit in a 255-byte name.
std::string ZVBSysExSafeName(const std::string& name, size_t reservedBytes);

} // namespace ZVBLibrary
