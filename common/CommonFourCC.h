#pragma once
// The two conventions for four-character codes, as two types that do not convert into each other
// by accident.
//
// CommonFourCC: the codes the utility library and the preferences store keep (file types, key
// types, chunk ids and tags). The four bytes lie in memory in reading order: the byte at the lowest
// address is the first character, so the code reads in order when written to a file as it lies.
//
// CommonHostFourCC: the codes exchanged with the plug-in hosts (vendor-specific requests, unique
// ids, component types): a 32-bit number whose most significant byte is the first character.

#include <compare>
#include <cstdint>
#include <cstring>
#include <string>

class CommonHostFourCC;

class CommonFourCC
{
public:
    constexpr CommonFourCC() = default;
    // From the four characters of a literal such as "KFlt".
    constexpr explicit CommonFourCC(const char (&text)[5])
        : m_bytes{static_cast<unsigned char>(text[0]), static_cast<unsigned char>(text[1]),
                  static_cast<unsigned char>(text[2]), static_cast<unsigned char>(text[3])}
    {
    }
    constexpr CommonFourCC(unsigned char c0, unsigned char c1, unsigned char c2, unsigned char c3)
        : m_bytes{c0, c1, c2, c3}
    {
    }

    // From four bytes as they lie in a file or in memory.
    static CommonFourCC FromBytes(const void* bytes)
    {
        CommonFourCC code;
        std::memcpy(code.m_bytes, bytes, 4);
        return code;
    }
    // The 32-bit word whose bytes in memory spell the code (so the value depends on the machine's
    // byte order); 0 is the empty code.
    static CommonFourCC FromWord(uint32_t word) { return FromBytes(&word); }

    inline CommonHostFourCC ToHost() const;
    static inline CommonFourCC FromHost(CommonHostFourCC host);

    const unsigned char* Bytes() const { return m_bytes; }
    uint32_t Word() const
    {
        uint32_t word;
        std::memcpy(&word, m_bytes, 4);
        return word;
    }
    std::string Text() const { return std::string(reinterpret_cast<const char*>(m_bytes), 4); }
    constexpr bool IsEmpty() const
    {
        return m_bytes[0] == 0 && m_bytes[1] == 0 && m_bytes[2] == 0 && m_bytes[3] == 0;
    }

    friend constexpr bool operator==(const CommonFourCC&, const CommonFourCC&) = default;
    friend constexpr auto operator<=>(const CommonFourCC&, const CommonFourCC&) = default;

private:
    unsigned char m_bytes[4] = {0, 0, 0, 0};
};

class CommonHostFourCC
{
public:
    constexpr CommonHostFourCC() = default;
    constexpr explicit CommonHostFourCC(uint32_t value) : m_value(value) {}
    constexpr explicit CommonHostFourCC(const char (&text)[5])
        : m_value(static_cast<uint32_t>(static_cast<unsigned char>(text[0])) << 24 |
                  static_cast<uint32_t>(static_cast<unsigned char>(text[1])) << 16 |
                  static_cast<uint32_t>(static_cast<unsigned char>(text[2])) << 8 |
                  static_cast<uint32_t>(static_cast<unsigned char>(text[3])))
    {
    }

    constexpr uint32_t Value() const { return m_value; }
    // Character i (0 = first, the most significant byte).
    constexpr unsigned char At(int i) const { return static_cast<unsigned char>(m_value >> (24 - 8 * i)); }
    std::string Text() const
    {
        const char text[4] = {static_cast<char>(At(0)), static_cast<char>(At(1)), static_cast<char>(At(2)),
                              static_cast<char>(At(3))};
        return std::string(text, 4);
    }

    friend constexpr bool operator==(const CommonHostFourCC&, const CommonHostFourCC&) = default;
    friend constexpr auto operator<=>(const CommonHostFourCC&, const CommonHostFourCC&) = default;

private:
    uint32_t m_value = 0;
};

inline CommonHostFourCC CommonFourCC::ToHost() const
{
    return CommonHostFourCC(static_cast<uint32_t>(m_bytes[0]) << 24 |
                            static_cast<uint32_t>(m_bytes[1]) << 16 | static_cast<uint32_t>(m_bytes[2]) << 8 |
                            static_cast<uint32_t>(m_bytes[3]));
}

inline CommonFourCC CommonFourCC::FromHost(CommonHostFourCC host)
{
    return CommonFourCC(host.At(0), host.At(1), host.At(2), host.At(3));
}
