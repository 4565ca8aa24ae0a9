#pragma once
// Test helpers for the toolkit: PNG bytes made in memory, pixel colours, snapshot paths.

#include <cairo.h>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gui/GuiColor.h"

namespace guitest
{

inline cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length)
{
    auto* bytes = static_cast<std::vector<uint8_t>*>(closure);
    bytes->insert(bytes->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

inline std::vector<uint8_t> EncodePng(cairo_surface_t* surface)
{
    std::vector<uint8_t> bytes;
    cairo_surface_write_to_png_stream(surface, AppendBytes, &bytes);
    return bytes;
}

// A PNG of width x height; pixel (x, y) is paint(x, y) as 0xAARRGGBB (premultiplied).
template <class Paint> std::vector<uint8_t> MakePng(int width, int height, Paint paint)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y)
    {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < width; ++x)
        {
            row[x] = paint(x, y);
        }
    }
    cairo_surface_mark_dirty(surface);
    std::vector<uint8_t> bytes = EncodePng(surface);
    cairo_surface_destroy(surface);
    return bytes;
}

// Where tests write pictures for people to look at: <build tree>/snapshots/<name>.png.
inline std::string SnapshotPath(const std::string& name)
{
    std::filesystem::create_directories("snapshots");
    return "snapshots/" + name + ".png";
}

} // namespace guitest
