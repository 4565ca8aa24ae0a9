#pragma once
// The editor's pictures: resource id, size in pixels and whether every pixel is opaque.
// The generator draws exactly these; tests check the generated table against them.
// Sizes follow the editor's layout: the background is the editor window (the version
// text's tip area reaches (294, 445)); knob strips hold 101 frames of 42 x 42; meters are
// 7 pixels wide and stand 7 pixels apart, 150 long from y = 33; the tool-bar page covers
// (62, 33) to (229, 102).

#include <cstdint>

namespace artwork
{

struct ArtworkEntry
{
    int32_t id;
    int32_t width;
    int32_t height;
    bool opaque;
    const char* name;
};

inline constexpr int32_t kKnobFrames = 101;
inline constexpr int32_t kKnobSide = 42;
inline constexpr int32_t kMeterLength = 150;

// clang-format off
inline constexpr ArtworkEntry kProductArtwork[] = {
    {1000, 300, 450, true, "background"},
    {1001, 167, 69, true, "tool-bar page"},
    {1002, 167, 69, true, "tool-bar page, power off"},
    {1003, 300, 450, true, "background, halted"},
    {1004, 300, 450, true, "background, stereo"},
    {1005, 300, 450, true, "background, mono"},
    {2000, 44, 60, true, "A/B button, 3 states, B first"},
    {2001, 22, 20, true, "previous preset button"},
    {2002, 22, 20, true, "next preset button"},
    {2003, 54, 40, true, "file button"},
    {2004, 24, 40, true, "memory button"},
    {3000, kKnobSide, kKnobSide * kKnobFrames, false, "knob strip"},
    {3001, 22, 28, true, "kill-dry switch"},
    {3010, 43, 44, true, "kill-dry page, dry killed"},
    {3011, kKnobSide, kKnobSide * kKnobFrames, false, "mix knob strip, dry killed"},
    {3012, 43, 44, true, "kill-dry page"},
    {4001, 7, kMeterLength, true, "lit meter"},
};

// Test pictures. 9001: pixel (x, y) is red = x & 255, green = y & 255,
// blue = ((x >> 8) << 4) | (y >> 8). 9002: strip of 101 frames of 10 x 10 whose frame k
// is (k, 0x80, 255 - k). 9003: two frames of 8 x 4, red above green. 9004: bytes that are
// not a PNG.
inline constexpr ArtworkEntry kTestArtwork[] = {
    {9001, 300, 450, true, "test background"},
    {9002, 10, 10 * kKnobFrames, true, "test strip"},
    {9003, 8, 8, true, "test two-frame button"},
};
inline constexpr int32_t kTestBrokenId = 9004;
// clang-format on

} // namespace artwork
