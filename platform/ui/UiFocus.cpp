/*
 * Brackets drawing between cairo_save and cairo_restore.
 */
#include "platform/ui/UiFocus.h"

#include <cairo.h>

namespace platform::ui
{

DrawingFocus::DrawingFocus(cairo_t* context, Point origin, int32_t width, int32_t height) : m_context(context)
{
    if (m_context == nullptr)
        return;
    cairo_save(m_context);
    // Drops the transform and clip of an outer focus, so origin counts from the surface's corner,
    // not the outer view's.
    cairo_identity_matrix(m_context);
    cairo_reset_clip(m_context);
    cairo_translate(m_context, origin.x, origin.y);
    cairo_rectangle(m_context, 0, 0, width > 0 ? width : 0, height > 0 ? height : 0);
    cairo_clip(m_context);
}

DrawingFocus::~DrawingFocus()
{
    if (m_context != nullptr)
        cairo_restore(m_context);
}

} // namespace platform::ui
