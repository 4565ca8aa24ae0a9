#pragma once
// Toolkit colours: red, green, blue and a fourth byte that the toolkit keeps but never reads
// as alpha. Stored files and layout records carry colours such as white (255, 255, 255, 0);
// read as alpha, every such text would vanish. Everything the toolkit paints is opaque.

#include <cstdint>

namespace platform::gui
{

struct Color
{
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t unused = 0;

    constexpr Color() = default;
    constexpr Color(uint8_t r, uint8_t g, uint8_t b, uint8_t fourth = 0)
        : red(r), green(g), blue(b), unused(fourth)
    {
    }

    // Packed as the pixels of an ARGB32 image (alpha 0xFF), for comparing with them.
    constexpr uint32_t ToArgb() const
    {
        return 0xFF000000u | (uint32_t(red) << 16) | (uint32_t(green) << 8) | uint32_t(blue);
    }
    static constexpr Color FromArgb(uint32_t argb)
    {
        return Color(uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), 0);
    }
    // Equal in the three colour bytes; the fourth byte does not count.
    constexpr bool SameRgb(const Color& o) const
    {
        return red == o.red && green == o.green && blue == o.blue;
    }
    constexpr bool operator==(const Color&) const = default;
};

inline constexpr Color kBlack{0, 0, 0, 0};
inline constexpr Color kWhite{255, 255, 255, 0};

} // namespace platform::gui
