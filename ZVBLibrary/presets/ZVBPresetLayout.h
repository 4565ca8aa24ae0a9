#pragma once
// The two records with which a product places the preset tool-bar. Positions are pixels in
// the editor's frame; bitmaps are picture IDs of the editor's picture list.

#include <cstdint>

namespace ZVBLibrary
{

// Word numbers of ZVBPresetLayout::word. The sub-folder text that older layouts kept in
// word 0 is the record's subPath (a pointer does not fit a 32-bit word); word[0] is unused.
enum ZVBPresetLayoutWord : int32_t
{
    kLayoutABX = 1,
    kLayoutABY = 2,
    kLayoutMemX = 3,
    kLayoutMemY = 4,
    kLayoutPrevX = 5,
    kLayoutPrevY = 6,
    kLayoutNextX = 7,
    kLayoutNextY = 8,
    kLayoutABBitmap = 9,
    kLayoutMemBitmap = 10,
    kLayoutPrevBitmap = 11,
    kLayoutNextBitmap = 12,
    kLayoutFileX = 13,
    kLayoutFileY = 14,
    kLayoutFileBitmap = 15,
    // Four bytes red, green, blue and a fourth byte, in memory order (not a number).
    kLayoutNameColour = 16,
    kLayoutNameX = 17,
    kLayoutNameY = 18,
    kLayoutNameWidth = 19,
    kLayoutNameHeight = 20,
    kLayoutNameFont = 21,
    // The kit's face bits; 0 keeps the kit's default.
    kLayoutNameFace = 22,
    kLayoutNameBackground = 23,
    // Background offset of the name field; both 0: the field's own position.
    kLayoutNameOffsetX = 24,
    kLayoutNameOffsetY = 25,
    // SysEx model code for dump conversion; 0: no conversion items (and no icon-data folder).
    kLayoutSysExModel = 26,
    kLayoutWordCount = 27,
};

struct ZVBPresetLayout
{
    // The folder below the application-data folder, before the product's own; its first
    // "/" is a folder separator. Null or "": none.
    const char* subPath = nullptr;
    int32_t word[kLayoutWordCount] = {};
};

// The byte at index (0 red, 1 green, 2 blue, 3 the fourth) of a colour word as it lies in
// memory.
inline uint8_t LayoutColourByte(int32_t colourWord, int32_t index)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(&colourWord);
    return bytes[index & 3];
}

// Undo and Redo buttons; optional.
enum ZVBToolbarInfoWord : int32_t
{
    kInfoUndoX = 0,
    kInfoUndoY = 1,
    kInfoUndoBitmapOn = 2,  // while a step back is possible
    kInfoUndoBitmapOff = 3, // otherwise, and at creation
    kInfoRedoX = 4,
    kInfoRedoY = 5,
    kInfoRedoBitmapOn = 6,
    kInfoRedoBitmapOff = 7,
    kInfoReserved = 8, // carried along, not read
    kInfoWordCount = 9,
};

struct ZVBToolbarInfo
{
    int32_t word[kInfoWordCount] = {};
};

} // namespace ZVBLibrary
