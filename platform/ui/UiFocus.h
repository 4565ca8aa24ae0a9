#pragma once
// The drawing focus of a view: while it is held, the window's drawing context has its origin
// at the view's top-left corner and its clip at the view's bounds; its end gives the context
// back as it was. Focus may nest; each end restores what its begin saved. Main thread.

#include "platform/ui/UiTypes.h"

namespace platform::ui
{

class DrawingFocus
{
public:
    // Saves the context's state and sets origin and clip; a null context focuses nothing.
    DrawingFocus(cairo_t* context, Point origin, int32_t width, int32_t height);
    ~DrawingFocus();
    DrawingFocus(const DrawingFocus&) = delete;
    DrawingFocus& operator=(const DrawingFocus&) = delete;

private:
    cairo_t* m_context;
};

} // namespace platform::ui
