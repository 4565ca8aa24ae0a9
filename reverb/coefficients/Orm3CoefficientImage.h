// The coefficient image: every coefficient of the reverb graph as one word of three memories (4, 9, 17),
// each word with a changed flag. The module writes words and sets flags; the coefficient block reads the
// flagged words, publishes them and clears the flags. Plain data, no state beyond the record itself.
#pragma once

#include <cstdint>

namespace Orm3Module
{

inline constexpr int kMemory4Words = 59;
inline constexpr int kMemory9Words = 128;
inline constexpr int kMemory17Words = 200;
inline constexpr int kImageEntries = kMemory4Words + kMemory9Words + kMemory17Words; // 387

// Largest and smallest fraction words: real values travel as x * 2^23, limited to this range.
inline constexpr double kFractionMax = 8388607.0;
inline constexpr double kFractionMin = -8388608.0;
inline constexpr double kFractionScale = 8388608.0;

// An address holds the memory number in bits 16 to 23 and the word index in bits 0 to 15.
constexpr std::uint32_t Address(int memory, int word)
{
    return (static_cast<std::uint32_t>(memory) << 16) | static_cast<std::uint32_t>(word);
}

// Index into the entry sequence (memory 4, then 9, then 17), or -1 for an address outside the image.
constexpr int EntryIndex(std::uint32_t address)
{
    const std::uint32_t memory = (address >> 16) & 0xFFu;
    const std::uint32_t word = address & 0xFFFFu;
    if (memory == 4 && word < kMemory4Words)
        return static_cast<int>(word);
    if (memory == 9 && word < kMemory9Words)
        return kMemory4Words + static_cast<int>(word);
    if (memory == 17 && word < kMemory17Words)
        return kMemory4Words + kMemory9Words + static_cast<int>(word);
    return -1;
}

struct Orm3ImageEntry
{
    double value;
    std::int32_t changed; // 1 when written since the block last read the word
};

struct Orm3CoefficientImage
{
    Orm3ImageEntry entries[kImageEntries];

    double W4(int word) const { return entries[word].value; }
    double W9(int word) const { return entries[kMemory4Words + word].value; }
    double W17(int word) const { return entries[kMemory4Words + kMemory9Words + word].value; }
};

// Stores a plain value and sets the word's flag (also when the value is unchanged). Addresses outside
// the three memories are ignored.
void WriteCoefficient(std::uint32_t address, double value, Orm3CoefficientImage& image);

// Stores x as a fraction word: x * 8388608 limited to [-8388608, 8388607], not rounded. NaN stores 0.
void WriteFraction(std::uint32_t address, double x, Orm3CoefficientImage& image);

// Every value 0, every flag clear.
void InitImage(Orm3CoefficientImage& image);

} // namespace Orm3Module
