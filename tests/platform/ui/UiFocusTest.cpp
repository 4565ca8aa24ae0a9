/*
 * Draws through nested focus objects on a small in-memory cairo image, then reads single pixels to
 * see where the paint landed. Each of the two focuses lives in its own block, so leaving the block
 * ends it and gives the context back the state it had before.
 */
#include "platform/ui/UiFocus.h"

#include <gtest/gtest.h>

#include <cairo.h>

using platform::ui::DrawingFocus;
using platform::ui::Point;

namespace
{

// Flushes first because cairo may still hold pending drawing. The stride is in bytes, so the row
// is found on the byte pointer before the cast to 32-bit pixels.
uint32_t PixelAt(cairo_surface_t* image, int x, int y)
{
    cairo_surface_flush(image);
    const auto* row = cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image);
    return reinterpret_cast<const uint32_t*>(row)[x];
}

TEST(DrawingFocus, MovesTheOriginClipsToTheViewAndNestedEndsRestoreTheirOwnState)
{
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 30);
    cairo_t* context = cairo_create(image);
    cairo_translate(context, 3, 4); // whatever the host had set stays its own
    {
        DrawingFocus outer(context, Point{10, 5}, 8, 6);
        {
            DrawingFocus inner(context, Point{0, 0}, 2, 2);
            cairo_set_source_rgb(context, 0, 1, 0);
            cairo_paint(context);
        }
        cairo_set_source_rgb(context, 1, 0, 0);
        // Far larger than the view, so only the clip bounds it: origin 10,5 and size 8 by 6 leave
        // x 10 to 17 and y 5 to 10.
        cairo_rectangle(context, -5, -5, 100, 100);
        cairo_fill(context);
    }
    EXPECT_EQ(PixelAt(image, 10, 5), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(image, 17, 10), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(image, 18, 10), 0u);
    EXPECT_EQ(PixelAt(image, 9, 5), 0u);
    EXPECT_EQ(PixelAt(image, 1, 1), 0xFF00FF00u); // the inner focus at the window's origin
    EXPECT_EQ(PixelAt(image, 2, 2), 0u);
    cairo_matrix_t matrix;
    cairo_get_matrix(context, &matrix);
    EXPECT_EQ(matrix.x0, 3.0);
    EXPECT_EQ(matrix.y0, 4.0);
    DrawingFocus nothing(nullptr, Point{1, 1}, 1, 1); // no context: no effect, no crash
    cairo_destroy(context);
    cairo_surface_destroy(image);
}

} // namespace
