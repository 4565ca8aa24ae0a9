/*
 * Supplies hand-made input for the chunk codec and a way to see what a read did to a bank.
 * ChunkBuilder puts chunk bytes together, MemStream carries such bytes into a stream or gives back
 * what was written to one, and Capture takes a snapshot that compares by value, so a test can
 * compare the states before and after a read. ProductTemplate makes a program to fill banks with,
 * and Personalise then makes the programs distinguishable; it needs the IDs 0 to 12 in each
 * program, which ProductTemplate provides.
 */
#pragma once
// Memory streams, chunk builders and bank snapshots for the chunk format tests.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ZVBLibrary/ZVBChunkCodec.h"
#include "ZVBLibrary/ZVBPreset.h"
#include "ZVBPresetTestSupport.h"
#include "common/CommonMemStream.h"

namespace ZVBTest
{

// Word writes the highest byte first, so this goes out as the characters Q, 5, T, R in reading
// order.
constexpr uint32_t kQ5TR = 0x51355452u; // 'Q5TR'

constexpr CommonResult kForeign = CommonResultCode(0x80000001u);
constexpr CommonResult kMissing = CommonResultCode(0x80000003u);
constexpr CommonResult kEnd = CommonResultCode(0x80000015u);

using Bytes = std::vector<unsigned char>;

// A growable memory stream (step 2048) holding bytes, at position 0.
class MemStream
{
public:
    MemStream() : m_wrapper(true, 2048) {}
    explicit MemStream(const Bytes& bytes) : MemStream() { Load(bytes); }
    ICommonStream* Get() const { return m_wrapper.Get(); }
    // Truncating first means a shorter load leaves no tail of the previous contents; the final
    // rewind lets the next read start at the first byte.
    void Load(const Bytes& bytes)
    {
        Get()->SetSize(0);
        Get()->SetPosition(0);
        // Write takes its count through a pointer, so it needs a variable. An empty vector skips
        // the call because its data() may be null.
        uint32_t n = static_cast<uint32_t>(bytes.size());
        if (n > 0)
            Get()->Write(bytes.data(), &n);
        Get()->SetPosition(0);
    }
    // Copies straight from the buffer instead of calling Read, so the result is the whole stream
    // wherever the position stands.
    Bytes Contents() const
    {
        const auto size = static_cast<size_t>(Get()->GetSize());
        const unsigned char* p = m_wrapper.GetMemStream()->GetBuffer();
        return p != nullptr ? Bytes(p, p + size) : Bytes();
    }

private:
    mutable CommonMemStreamWrapper m_wrapper;
};

// Appends the pieces of hand-made chunks.
class ChunkBuilder
{
public:
    ChunkBuilder& Word(uint32_t w)
    {
        // Shifts of 24, 16, 8 and 0 give big-endian order on any machine: 20 becomes 00 00 00 14.
        for (int s = 24; s >= 0; s -= 8)
            m_bytes.push_back(static_cast<unsigned char>(w >> s));
        return *this;
    }
    // Adds the bare characters, without length or terminator; a caller that needs either adds it
    // itself.
    ChunkBuilder& Text(const std::string& t)
    {
        m_bytes.insert(m_bytes.end(), t.begin(), t.end());
        return *this;
    }
    ChunkBuilder& Float(float f)
    {
        // Copies the bit pattern, not the number, so 1.0f is written as 3F 80 00 00.
        uint32_t w;
        std::memcpy(&w, &f, 4);
        return Word(w);
    }
    // A header whose length is patched by End.
    ChunkBuilder& Begin(const char* tag)
    {
        Text("ZVBC").Text(tag);
        // Remembers where the placeholder length stands. The positions form a stack, so chunks can
        // nest, and each End closes the innermost open Begin.
        m_open.push_back(m_bytes.size());
        return Word(0);
    }
    ChunkBuilder& End()
    {
        const size_t at = m_open.back();
        m_open.pop_back();
        // The length leaves out the tag and the length field itself. For Parameter that is five
        // 4-byte fields plus the float, 24 in all.
        const auto length = static_cast<uint32_t>(m_bytes.size() - at - 4);
        for (int i = 0; i < 4; ++i)
            m_bytes[at + i] = static_cast<unsigned char>(length >> (24 - 8 * i));
        return *this;
    }
    ChunkBuilder& Parameter(uint32_t id, float value, uint32_t uniqueID = kQ5TR)
    {
        // The leading 20 equals the size of the five 4-byte fields from itself up to the word
        // before the value.
        return Begin("APar").Word(20).Word(uniqueID).Text("0100").Word(id).Word(4).Float(value).End();
    }
    // A 64-byte program record with its name.
    ChunkBuilder& PresetRecord(uint32_t parameterCount, uint32_t automatable, const std::string& name,
                               const std::string& path = "", const std::string& extra = "",
                               uint32_t uniqueID = kQ5TR)
    {
        // The 64 covers the sixteen 4-byte fields from this word to the last of the six zeros; the
        // name's length and the texts come after it.
        Word(64).Word(uniqueID).Text("0100").Word(parameterCount).Word(automatable).Word(0);
        Word(static_cast<uint32_t>(path.size())).Word(static_cast<uint32_t>(extra.size())).Word(11).Word(22);
        for (int i = 0; i < 6; ++i)
            Word(0);
        // The name's length includes its zero byte, so "Ab" is written with length 3, while the
        // path and extra sizes count characters only and those texts get no terminator.
        Word(static_cast<uint32_t>(name.size() + 1)).Text(name);
        m_bytes.push_back(0);
        return Text(path).Text(extra);
    }
    const Bytes& Get() const { return m_bytes; }

private:
    Bytes m_bytes;
    std::vector<size_t> m_open;
};

// Everything a read may change in a bank, for "left unchanged" comparisons.
struct BankState
{
    struct Program
    {
        std::string name, path, extra;
        uint32_t words[2];
        std::vector<float> values, defaults;
        // Floats compare exactly, without tolerance, so even the smallest change of a value or
        // default counts.
        bool operator==(const Program& o) const
        {
            return name == o.name && path == o.path && extra == o.extra && words[0] == o.words[0] &&
                   words[1] == o.words[1] && values == o.values && defaults == o.defaults;
        }
    };
    std::vector<Program> programs;
    bool operator==(const BankState& o) const { return programs == o.programs; }
};

inline BankState Capture(const ZVBLibrary::ZVBVstPresetBank& bank)
{
    BankState state;
    for (int32_t i = 0; i < bank.GetCount(); ++i)
    {
        const ZVBLibrary::ZVBVstPreset* p = bank.GetProgram(i);
        // The initialisers follow the member order of Program; the two empty lists are filled by
        // the loop below. Texts are copied, so later changes to the bank do not reach the
        // snapshot.
        BankState::Program s{p->GetFullName().GetText(),
                             p->GetFilePath().GetText(),
                             p->GetExtraText().GetText(),
                             {p->GetDataWord(0), p->GetDataWord(1)},
                             {},
                             {}};
        for (int32_t k = 0; k < p->GetParameterCount(); ++k)
        {
            // Goes by position, not ID, so parameters outside the saved ones are captured too. The
            // cast requires each parameter to be a float one.
            const auto* param = static_cast<const ZVBLibrary::ZVBStdParameter<float>*>(p->GetParameterAt(k));
            s.values.push_back(param->GetValue());
            s.defaults.push_back(param->GetDefault());
        }
        state.programs.push_back(s);
    }
    return state;
}

// The product's shape: 13 saved parameters of which 5 automatable, and one static
// parameter (ID 13) that program content never carries.
inline ZVBLibrary::ZVBVstPreset ProductTemplate(int32_t automatable = 5)
{
    std::vector<ParamSpec> specs;
    // The first automatable entries get flag 1 and the rest flag 2: with 5, IDs 0 to 4 and 5 to
    // 12.
    for (int32_t i = 0; i < 13; ++i)
        specs.push_back({i < automatable ? 1u : 2u, 0.0f, 100.0f});
    ZVBLibrary::ZVBVstPreset program;
    int32_t id = 0;
    for (const ParamSpec& s : specs)
    {
        // Each parameter starts at its own ID as value, which lies inside its range of 0 to 100.
        program.AddParameter(new ZVBLibrary::ZVBStdParameter<float>(
            id, static_cast<float>(id), s.minimum, s.maximum, "P", "", "%.4f", "%f", 0, s.flags));
        ++id;
    }
    program.AddParameter(
        new ZVBLibrary::ZVBStdParameter<float>(13, 0.5f, 0, 1, "Static", "", "%f", "%f", 0, 16 | 2));
    return program;
}

// Gives every program of the bank its own values, names, paths and data words.
inline void Personalise(ZVBLibrary::ZVBVstPresetBank& bank, float salt)
{
    for (int32_t i = 0; i < bank.GetCount(); ++i)
    {
        ZVBLibrary::ZVBVstPreset* p = bank.GetProgram(i);
        p->SetName(("Program " + std::to_string(i) + " " + std::to_string(static_cast<int>(salt))).c_str());
        p->SetFilePath(("\\Folder\\P" + std::to_string(i) + ".zvb").c_str());
        p->SetExtraText(salt > 0 ? "extra" : "");
        p->SetDataWord(0, static_cast<uint32_t>(i) + 100);
        // The salt must not be negative, since converting a negative float to unsigned is
        // undefined; a fraction is cut off.
        p->SetDataWord(1, static_cast<uint32_t>(salt));
        // The remainder keeps values below the maximum of 100: salt 50, program 20, parameter 5
        // gives 115, stored as 15. Parameter 13 keeps its value.
        for (int32_t k = 0; k < 13; ++k)
            p->GetParameter(k)->SetValue(std::fmod(salt + 3.0f * i + k, 100.0f));
    }
}

} // namespace ZVBTest
