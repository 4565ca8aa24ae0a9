/*
 * Turns PNG data into reference-counted bitmaps whose pixels are all ARGB32, and reads single
 * pixels back. Load looks up a resource's bytes and hands them to FromPng, which decodes them
 * through the ReadPng callback, converts other formats and wraps the surface; a failure at any
 * step gives null. The bitmap owns its surface until the last Forget deletes both.
 */
#include "platform/gui/GuiBitmap.h"

#include <cairo.h>
#include <cstring>
#include <new>

#include "platform/gui/GuiResources.h"

namespace platform::gui
{
namespace
{

struct PngReader
{
    const uint8_t* bytes;
    size_t size;
    size_t position;
};

cairo_status_t ReadPng(void* closure, unsigned char* data, unsigned int length)
{
    auto* reader = static_cast<PngReader*>(closure);
    // Compares with what is left, since adding length to position could wrap. With size 100 and
    // position 90, a request for 20 fails and copies nothing.
    if (length > reader->size - reader->position)
    {
        return CAIRO_STATUS_READ_ERROR;
    }
    std::memcpy(data, reader->bytes + reader->position, length);
    reader->position += length;
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

Bitmap* Bitmap::Load(int32_t resourceId) noexcept
{
    if (resourceId <= 0)
    {
        return nullptr;
    }
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    if (!FindResource(resourceId, bytes, size))
    {
        return nullptr;
    }
    return FromPng(bytes, size, resourceId);
}

Bitmap* Bitmap::FromPng(const uint8_t* bytes, size_t size, int32_t resourceId) noexcept
{
    if (bytes == nullptr || size == 0)
    {
        return nullptr;
    }
    PngReader reader{bytes, size, 0};
    cairo_surface_t* decoded = cairo_image_surface_create_from_png_stream(ReadPng, &reader);
    // Cairo reports failure through a surface in an error state, not a null pointer, and that
    // surface is still passed to destroy.
    if (cairo_surface_status(decoded) != CAIRO_STATUS_SUCCESS ||
        cairo_image_surface_get_width(decoded) <= 0 || cairo_image_surface_get_height(decoded) <= 0)
    {
        cairo_surface_destroy(decoded);
        return nullptr;
    }
    // Drawing and pixel reads assume one format: bring grey or RGB24 PNGs to ARGB32.
    cairo_surface_t* surface = decoded;
    if (cairo_image_surface_get_format(decoded) != CAIRO_FORMAT_ARGB32)
    {
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(decoded),
                                             cairo_image_surface_get_height(decoded));
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_surface(cr, decoded, 0, 0);
        // SOURCE copies colour and alpha as they are instead of blending them onto the new
        // surface.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(decoded);
        // One check after the drawing is enough for a failed creation, because cairo ignores calls
        // on objects in an error state.
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
        {
            cairo_surface_destroy(surface);
            return nullptr;
        }
    }
    // Finishes pending drawing before GetPixel reads the memory directly.
    cairo_surface_flush(surface);
    Bitmap* bitmap = new (std::nothrow) Bitmap(surface, resourceId);
    if (bitmap == nullptr)
    {
        // Ownership passes to the bitmap only if it was allocated; otherwise the surface must be
        // released here.
        cairo_surface_destroy(surface);
    }
    return bitmap;
}

Bitmap::Bitmap(cairo_surface_t* surface, int32_t resourceId) noexcept
    : m_surface(surface), m_width(cairo_image_surface_get_width(surface)),
      m_height(cairo_image_surface_get_height(surface)), m_resourceId(resourceId)
{
}

Bitmap::~Bitmap()
{
    cairo_surface_destroy(m_surface);
}

void Bitmap::Forget() noexcept
{
    // fetch_sub gives the count before the decrement, so 1 means this was the last reference. The
    // caller must not use the pointer afterwards.
    if (m_references.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        delete this;
    }
}

uint32_t Bitmap::GetPixel(int32_t x, int32_t y) const noexcept
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
    {
        return 0;
    }
    const unsigned char* data = cairo_image_surface_get_data(m_surface);
    const int stride = cairo_image_surface_get_stride(m_surface);
    uint32_t pixel;
    // Rows are stride bytes apart, which may exceed width * 4. With stride 40, pixel (3, 2) starts
    // at byte 2 * 40 + 3 * 4 = 92. The value has premultiplied alpha.
    std::memcpy(&pixel, data + size_t(y) * size_t(stride) + size_t(x) * 4u, sizeof pixel);
    return pixel;
}

} // namespace platform::gui
