/*
 * Forwards drawing, state and mouse calls to a wrapped toolkit context, one toolkit call for each.
 * Rectangles, points and text pass through unchanged, while colours go through a pair of virtual
 * conversion hooks on their way in and out. The base class borrows its context. The off-screen
 * class creates and owns a surface, then installs it as the wrapped context, so the inherited
 * drawing calls land on that surface until it is copied into another context.
 */
#include "ZVBLibrary/gui/ZVBDrawContext.h"

namespace ZVBLibrary
{

ZVBDrawContext::ZVBDrawContext(gui::DrawContext* context) : m_context(context)
{
    // Null is refused here because the forwarding methods below dereference the pointer without a
    // check of their own.
    if (context == nullptr)
    {
        throw kCommonErrNoMemory;
    }
}

ZVBDrawContext::~ZVBDrawContext()
{
    // Drops the borrowed pointer without deleting it; the toolkit context must be released by
    // whoever owns it.
    m_context = nullptr;
}

gui::DrawContext* ZVBDrawContext::GetContext() const
{
    return m_context;
}
gui::Point ZVBDrawContext::GetOffset() const
{
    return m_context->GetOffset();
}
gui::Point ZVBDrawContext::GetScreenOffset() const
{
    return m_context->GetScreenOffset();
}
void ZVBDrawContext::DrawArc(const gui::Rect& rect, gui::Point from, gui::Point to)
{
    m_context->DrawArc(rect, from, to);
}
void ZVBDrawContext::DrawEllipse(const gui::Rect& rect)
{
    m_context->DrawEllipse(rect);
}
// The colour comes as an argument and goes through the same hook as the colour setters, so an
// override of the hook affects points too.
void ZVBDrawContext::DrawPoint(gui::Point point, gui::Color color)
{
    m_context->DrawPoint(point, ToToolkitColor(color));
}
void ZVBDrawContext::DrawRect(const gui::Rect& rect)
{
    m_context->DrawRect(rect);
}
void ZVBDrawContext::DrawString(const char* text, const gui::Rect& rect, bool opaque, gui::TextAlign align)
{
    m_context->DrawString(text, rect, opaque, align);
}
void ZVBDrawContext::FillArc(const gui::Rect& rect, gui::Point from, gui::Point to)
{
    m_context->FillArc(rect, from, to);
}
void ZVBDrawContext::FillEllipse(const gui::Rect& rect)
{
    m_context->FillEllipse(rect);
}
void ZVBDrawContext::FillPolygon(const gui::Point* points, int32_t count)
{
    m_context->FillPolygon(points, count);
}
void ZVBDrawContext::FillRect(const gui::Rect& rect)
{
    m_context->FillRect(rect);
}
void ZVBDrawContext::GetClipRect(gui::Rect& rect) const
{
    rect = m_context->GetClipRect();
}
gui::DrawMode ZVBDrawContext::GetDrawMode() const
{
    return m_context->GetDrawMode();
}
// The colour is converted back on reading, so callers see the framework's form and can pass a
// saved colour to the setter again to restore it.
gui::Color ZVBDrawContext::GetFillColor() const
{
    return FromToolkitColor(m_context->GetFillColor());
}
gui::Color ZVBDrawContext::GetFontColor() const
{
    return FromToolkitColor(m_context->GetFontColor());
}
gui::Color ZVBDrawContext::GetFrameColor() const
{
    return FromToolkitColor(m_context->GetFrameColor());
}
gui::LineStyle ZVBDrawContext::GetLineStyle() const
{
    return m_context->GetLineStyle();
}
int32_t ZVBDrawContext::GetLineWidth() const
{
    return m_context->GetLineWidth();
}
void ZVBDrawContext::GetPenPosition(gui::Point& point) const
{
    point = m_context->GetPenPosition();
}
int32_t ZVBDrawContext::GetMouseButtons() const
{
    return m_context->GetMouseButtons();
}
void ZVBDrawContext::GetMouseLocation(gui::Point& point) const
{
    point = m_context->GetMouseLocation();
}
int32_t ZVBDrawContext::GetStringWidth(const char* text)
{
    return m_context->GetStringWidth(text);
}
gui::Window* ZVBDrawContext::GetWindow() const
{
    return m_context->GetWindow();
}
void ZVBDrawContext::LineTo(gui::Point point)
{
    m_context->LineTo(point);
}
void ZVBDrawContext::MoveTo(gui::Point point)
{
    m_context->MoveTo(point);
}
void ZVBDrawContext::PolyLine(const gui::Point* points, int32_t count)
{
    m_context->PolyLine(points, count);
}
void ZVBDrawContext::ResetClipRect()
{
    m_context->ResetClipRect();
}
void ZVBDrawContext::SetClipRect(const gui::Rect& rect)
{
    m_context->SetClipRect(rect);
}
void ZVBDrawContext::SetDrawMode(gui::DrawMode mode)
{
    m_context->SetDrawMode(mode);
}
void ZVBDrawContext::SetFillColor(gui::Color color)
{
    m_context->SetFillColor(ToToolkitColor(color));
}
void ZVBDrawContext::SetFontColor(gui::Color color)
{
    m_context->SetFontColor(ToToolkitColor(color));
}
void ZVBDrawContext::SetFrameColor(gui::Color color)
{
    m_context->SetFrameColor(ToToolkitColor(color));
}
// Passes style 0, so face bits given earlier through SetFontFace are not carried over; use
// SetFontFace again when they are needed.
void ZVBDrawContext::SetFont(int32_t fontId, int32_t size)
{
    m_context->SetFont(fontId, size, 0);
}
void ZVBDrawContext::SetLineStyle(gui::LineStyle style)
{
    m_context->SetLineStyle(style);
}
void ZVBDrawContext::SetLineWidth(int32_t width)
{
    m_context->SetLineWidth(width);
}
void ZVBDrawContext::SetWindow(gui::Window* window)
{
    m_context->SetWindow(window);
}
int32_t ZVBDrawContext::WaitDoubleClick()
{
    return m_context->WaitDoubleClick();
}
// Returns the colour as it is. An override needs a matching inverse in FromToolkitColor, otherwise
// reading a colour and setting it again would change it.
gui::Color ZVBDrawContext::ToToolkitColor(gui::Color color) const
{
    return color;
}
gui::Color ZVBDrawContext::FromToolkitColor(gui::Color color) const
{
    return color;
}

void ZVBDrawContext::DrawBitmap(const gui::Bitmap* bitmap, const gui::Rect& rect, gui::Point offset,
                                bool transparent)
{
    m_context->DrawBitmap(bitmap, rect, offset, transparent);
}

void ZVBDrawContext::SetFontFace(int32_t fontId, int32_t size, int32_t faceBits)
{
    m_context->SetFont(fontId, size, faceBits);
}

// The base part is built first, through its protected default constructor, and holds null until
// the body runs, because the surface does not exist before the member is initialised. Without a
// frame the surface is created with a null window.
ZVBOffscreenContext::ZVBOffscreenContext(gui::Frame* frame, int32_t width, int32_t height,
                                         gui::Color background)
    : m_offscreen(gui::OffscreenContext::Create(width, height, background,
                                                frame != nullptr ? frame->getWindow() : nullptr))
{
    if (m_offscreen == nullptr)
    {
        throw kCommonErrNoMemory;
    }
    // Gives the base a plain pointer to the surface; ownership stays with m_offscreen, and both
    // must refer to the same object.
    SetWrapped(m_offscreen.get());
}

ZVBOffscreenContext::~ZVBOffscreenContext()
{
    // This body runs before m_offscreen is destroyed, so the base part is not left pointing at a
    // deleted surface.
    SetWrapped(nullptr);
}

gui::OffscreenContext* ZVBOffscreenContext::GetOffscreen() const
{
    return m_offscreen.get();
}

void ZVBOffscreenContext::CopyFrom(ZVBDrawContext& destination, const gui::Rect& rect, gui::Point source)
{
    // A destination that wraps nothing is skipped silently; the caller gets no sign that no copy
    // took place.
    if (destination.GetContext() != nullptr)
    {
        m_offscreen->CopyFrom(*destination.GetContext(), rect, source);
    }
}

int32_t ZVBOffscreenContext::GetHeight() const
{
    return m_offscreen->GetHeight();
}
int32_t ZVBOffscreenContext::GetWidth() const
{
    return m_offscreen->GetWidth();
}

} // namespace ZVBLibrary
