/*
 * Paints lines, shapes, text and bitmaps into a cairo ARGB32 image, and offers an off-screen image
 * that can be copied into another context. Setters for colours, line, font and mode only store
 * values; each drawing call loads what it needs into cairo just before painting and adds the
 * offset to get image pixels. The clip is different: it goes into cairo at once and stays until
 * the next clip call. When the image or the cairo context fails, m_cairo stays null and the
 * drawing calls paint nothing. Text is made well-formed UTF-8 before cairo measures or draws it.
 */
#include "platform/gui/GuiDrawContext.h"

#include <cairo.h>
#include <cmath>
#include <new>
#include <string_view>
#include <vector>

#include "platform/gui/GuiBitmap.h"
#include "platform/gui/GuiUtf8.h"
#include "platform/gui/GuiWindow.h"

namespace platform::gui
{
namespace
{

// Pixel sizes of the eight font ids. Font 3 (11 px: ascent plus descent of DejaVu Sans
// are 1.164 em, 12.8 px) fits the 13-pixel fields of the editor.
constexpr int32_t kFontPixelSizes[kFontCount] = {12, 18, 14, 11, 10, 9, 8, 12};

// The only family SelectFont asks for, so font ids differ in pixel size alone.
constexpr const char* kFontFamily = "DejaVu Sans";

} // namespace

int32_t FontPixelSize(int32_t fontId)
{
    if (fontId < 0 || fontId >= kFontCount)
    {
        return kFontPixelSizes[kNormalFont];
    }
    return kFontPixelSizes[fontId];
}

DrawContext::DrawContext(cairo_surface_t* image, Window* window) : m_window(window)
{
    if (image == nullptr || cairo_surface_status(image) != CAIRO_STATUS_SUCCESS)
    {
        return;
    }
    cairo_t* cr = cairo_create(image);
    // cairo_create returns an object even on failure, so the failed one must still be destroyed.
    // m_cairo stays null, which is what Usable tests.
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS)
    {
        cairo_destroy(cr);
        return;
    }
    // Set together with m_cairo and only after success: both members are set or both are null, so
    // the destructor needs to test just one.
    m_image = cairo_surface_reference(image);
    m_cairo = cr;
    // Fixed font rendering: the same pixels on every machine whatever its font settings.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    // Without metric hinting glyph advances stay fractional, which is why GetStringWidth rounds
    // the sum.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
    cairo_set_font_options(m_cairo, options);
    cairo_font_options_destroy(options);
    m_fontSize = FontPixelSize(m_fontId);
    // Needs m_cairo and m_image in place, since it returns early otherwise and m_clip would stay
    // empty.
    ResetClipRect();
}

DrawContext::~DrawContext()
{
    if (m_cairo != nullptr)
    {
        // Finishes pending drawing so that other holders of the image can read its pixels
        // directly.
        cairo_surface_flush(m_image);
        cairo_destroy(m_cairo);
        cairo_surface_destroy(m_image);
    }
}

int32_t DrawContext::GetImageWidth() const
{
    return m_image != nullptr ? cairo_image_surface_get_width(m_image) : 0;
}

int32_t DrawContext::GetImageHeight() const
{
    return m_image != nullptr ? cairo_image_surface_get_height(m_image) : 0;
}

Point DrawContext::GetScreenOffset() const
{
    return m_window != nullptr ? m_window->GetScreenOrigin() : Point();
}

// Takes the offset off again, the reverse of drawing: with offset (10, 20) a pointer at (50, 50)
// gives (40, 30).
Point DrawContext::GetMouseLocation() const
{
    if (m_window == nullptr)
    {
        return Point();
    }
    const Point pointer = m_window->GetPointer();
    return Point(pointer.x - m_offset.x, pointer.y - m_offset.y);
}

int32_t DrawContext::GetMouseButtons() const
{
    return m_window != nullptr ? m_window->GetButtons() : 0;
}

// Stores the choice only; SelectFont hands it to cairo before text is measured or drawn.
// SetFont(9) gives id 3 at 11 pixels, SetFont(1, 20) gives id 1 at 20. Face bits are replaced, not
// added, so a call without them ends bold.
void DrawContext::SetFont(int32_t fontId, int32_t size, int32_t faceBits)
{
    m_fontId = (fontId >= 0 && fontId < kFontCount) ? fontId : kNormalFont;
    m_fontSize = size > 0 ? size : FontPixelSize(m_fontId);
    m_fontFace = faceBits;
}

void DrawContext::SetClipRect(const Rect& clip)
{
    if (!Usable())
    {
        return;
    }
    const Rect image(0, 0, GetImageWidth(), GetImageHeight());
    // Worked in image pixels, then moved back for m_clip. With offset (5, 5) and a 100 x 100
    // image, clip (-10, 0, 50, 20) becomes (0, 5, 55, 25) on the image and m_clip becomes (-5, 0,
    // 50, 20). A clip wholly off the image leaves an empty one, and nothing is painted.
    const Rect onImage = clip.Normalized().Offset(m_offset.x, m_offset.y).Intersect(image);
    m_clip = onImage.Offset(-m_offset.x, -m_offset.y);
    // cairo_clip can only shrink the current clip, so the old one must go first or the area could
    // never grow again.
    cairo_reset_clip(m_cairo);
    cairo_rectangle(m_cairo, onImage.left, onImage.top, onImage.Width(), onImage.Height());
    cairo_clip(m_cairo);
}

void DrawContext::ResetClipRect()
{
    if (!Usable())
    {
        return;
    }
    cairo_reset_clip(m_cairo);
    m_clip = Rect(0, 0, GetImageWidth(), GetImageHeight()).Offset(-m_offset.x, -m_offset.y);
}

void DrawContext::SetSource(Color color)
{
    cairo_set_source_rgb(m_cairo, color.red / 255.0, color.green / 255.0, color.blue / 255.0);
}

// On opaque pixels LIGHTEN keeps the larger value of each colour channel and DIFFERENCE takes the
// absolute difference. White in kXor turns 200 into 55, and drawing it again brings back 200.
void DrawContext::ApplyOperator()
{
    switch (m_drawMode)
    {
    case DrawMode::kCopy:
        cairo_set_operator(m_cairo, CAIRO_OPERATOR_OVER);
        break;
    case DrawMode::kOr:
        cairo_set_operator(m_cairo, CAIRO_OPERATOR_LIGHTEN);
        break;
    case DrawMode::kXor:
        cairo_set_operator(m_cairo, CAIRO_OPERATOR_DIFFERENCE);
        break;
    }
}

void DrawContext::ApplyStroke()
{
    ApplyOperator();
    SetSource(m_frameColor);
    cairo_set_line_width(m_cairo, m_lineWidth);
    cairo_set_line_cap(m_cairo, CAIRO_LINE_CAP_SQUARE);
    if (m_lineStyle == LineStyle::kOnOff)
    {
        // One dash length serves for both on and off. At width 1 that is 2 on and 2 off, but the
        // square caps lengthen each dash by half a width at both ends, so 3 pixels show and 1
        // stays free.
        const double dash = 2.0 * m_lineWidth;
        cairo_set_dash(m_cairo, &dash, 1, 0);
    }
    else
    {
        cairo_set_dash(m_cairo, nullptr, 0, 0);
    }
}

void DrawContext::LineTo(Point p)
{
    if (Usable())
    {
        // Odd widths are centred on pixel centres so that lines are crisp.
        const double half = (m_lineWidth % 2 == 1) ? 0.5 : 0.0;
        ApplyStroke();
        // With width 1, a line from (0, 0) to (5, 0) runs from 0.5 to 5.5, and the square caps add
        // half a pixel at each end: pixels 0 to 5 are painted, the end point included.
        cairo_new_path(m_cairo);
        cairo_move_to(m_cairo, m_pen.x + m_offset.x + half, m_pen.y + m_offset.y + half);
        cairo_line_to(m_cairo, p.x + m_offset.x + half, p.y + m_offset.y + half);
        cairo_stroke(m_cairo);
    }
    // The pen moves even when nothing can be drawn, so later relative work sees the same position.
    m_pen = p;
}

void DrawContext::PolyLine(const Point* points, int32_t count)
{
    if (points == nullptr || count <= 0)
    {
        return;
    }
    // A single point only moves the pen. Afterwards the pen rests on the last point.
    MoveTo(points[0]);
    for (int32_t i = 1; i < count; ++i)
    {
        LineTo(points[i]);
    }
}

void DrawContext::DrawPoint(Point p, Color color)
{
    if (!Usable())
    {
        return;
    }
    ApplyOperator();
    SetSource(color);
    cairo_rectangle(m_cairo, p.x + m_offset.x, p.y + m_offset.y, 1, 1);
    cairo_fill(m_cairo);
}

void DrawContext::DrawRect(const Rect& rect)
{
    if (!Usable() || rect.IsEmpty())
    {
        return;
    }
    ApplyStroke();
    // The stroke straddles its path, so the path is moved in by half the width to keep the frame
    // inside rect. A 10 x 10 rect at width 1 gets a 9 x 9 path starting at 0.5.
    const double inset = m_lineWidth / 2.0;
    cairo_rectangle(m_cairo, rect.left + m_offset.x + inset, rect.top + m_offset.y + inset,
                    rect.Width() - m_lineWidth, rect.Height() - m_lineWidth);
    cairo_stroke(m_cairo);
}

void DrawContext::FillRect(const Rect& rect)
{
    if (!Usable() || rect.IsEmpty())
    {
        return;
    }
    ApplyOperator();
    SetSource(m_fillColor);
    cairo_rectangle(m_cairo, rect.left + m_offset.x, rect.top + m_offset.y, rect.Width(), rect.Height());
    cairo_fill(m_cairo);
}

// Appends a unit circle stretched to the radii. Callers start a new path first, because cairo_arc
// would join an existing current point to the circle with a line.
static void EllipsePath(cairo_t* cr, double cx, double cy, double rx, double ry)
{
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    // The path keeps its shape after the restore; a stroke made under the scaling would have its
    // line width stretched as well.
    cairo_restore(cr);
}

void DrawContext::DrawEllipse(const Rect& rect)
{
    if (!Usable() || rect.IsEmpty())
    {
        return;
    }
    ApplyStroke();
    const double inset = m_lineWidth / 2.0;
    cairo_new_path(m_cairo);
    EllipsePath(m_cairo, rect.left + m_offset.x + rect.Width() / 2.0,
                rect.top + m_offset.y + rect.Height() / 2.0, rect.Width() / 2.0 - inset,
                rect.Height() / 2.0 - inset);
    cairo_stroke(m_cairo);
}

void DrawContext::FillEllipse(const Rect& rect)
{
    if (!Usable() || rect.IsEmpty())
    {
        return;
    }
    ApplyOperator();
    SetSource(m_fillColor);
    cairo_new_path(m_cairo);
    EllipsePath(m_cairo, rect.left + m_offset.x + rect.Width() / 2.0,
                rect.top + m_offset.y + rect.Height() / 2.0, rect.Width() / 2.0, rect.Height() / 2.0);
    cairo_fill(m_cairo);
}

// Builds the path for DrawArc and FillArc without painting it; on false there is no new path and
// the callers must not paint.
bool DrawContext::ArcPath(const Rect& rect, Point from, Point to, bool pie)
{
    if (!Usable() || rect.IsEmpty())
    {
        return false;
    }
    const double cx = rect.left + rect.Width() / 2.0;
    const double cy = rect.top + rect.Height() / 2.0;
    const double rx = rect.Width() / 2.0;
    const double ry = rect.Height() / 2.0;
    // Angles in the ellipse's own unit circle; y grows downwards on screen.
    const double start = std::atan2((from.y - cy) / ry, (from.x - cx) / rx);
    const double end = std::atan2((to.y - cy) / ry, (to.x - cx) / rx);
    cairo_new_path(m_cairo);
    cairo_save(m_cairo);
    cairo_translate(m_cairo, cx + m_offset.x, cy + m_offset.y);
    cairo_scale(m_cairo, rx, ry);
    if (pie)
    {
        cairo_move_to(m_cairo, 0, 0);
    }
    // Falling angles run counter-clockwise on screen because y grows downwards: from the right (0)
    // to the top (-90 degrees) is the upper right quarter. cairo lowers an end above the start by
    // full turns.
    cairo_arc_negative(m_cairo, 0, 0, 1, start, end);
    if (pie)
    {
        cairo_close_path(m_cairo);
    }
    cairo_restore(m_cairo);
    return true;
}

void DrawContext::DrawArc(const Rect& rect, Point from, Point to)
{
    if (ArcPath(rect, from, to, false))
    {
        ApplyStroke();
        cairo_stroke(m_cairo);
    }
}

void DrawContext::FillArc(const Rect& rect, Point from, Point to)
{
    if (ArcPath(rect, from, to, true))
    {
        ApplyOperator();
        SetSource(m_fillColor);
        cairo_fill(m_cairo);
    }
}

void DrawContext::FillPolygon(const Point* points, int32_t count)
{
    if (!Usable() || points == nullptr || count <= 0)
    {
        return;
    }
    ApplyOperator();
    SetSource(m_fillColor);
    // DrawString leaves a current point behind, and cairo_restore does not remove it. Without a
    // new path the first cairo_line_to would draw from there instead of starting the polygon.
    cairo_new_path(m_cairo);
    for (int32_t i = 0; i < count; ++i)
    {
        cairo_line_to(m_cairo, points[i].x + m_offset.x, points[i].y + m_offset.y);
    }
    cairo_close_path(m_cairo);
    cairo_fill(m_cairo);
}

void DrawContext::SelectFont()
{
    cairo_select_font_face(m_cairo, kFontFamily,
                           (m_fontFace & kItalicFace) != 0 ? CAIRO_FONT_SLANT_ITALIC
                                                           : CAIRO_FONT_SLANT_NORMAL,
                           (m_fontFace & kBoldFace) != 0 ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(m_cairo, m_fontSize);
}

// The advance, unlike the inked width, counts blanks at the end. SelectFont must have run before.
double DrawContext::Advance(const char* text)
{
    cairo_text_extents_t extents;
    cairo_text_extents(m_cairo, text, &extents);
    return extents.x_advance;
}

namespace
{
// text as cairo may take it: itself when it is well-formed UTF-8, else its drawable form, kept
// in storage. cairo refuses ill-formed UTF-8 and stops drawing in the context for good.
const char* Drawable(const char* text, std::string& storage)
{
    if (IsWellFormedUtf8(text))
    {
        return text;
    }
    // The result points into storage, so the caller must keep storage alive and unchanged while
    // using it.
    storage = DrawableUtf8(text);
    return storage.c_str();
}
} // namespace

int32_t DrawContext::GetStringWidth(const char* text)
{
    if (!Usable() || text == nullptr || *text == '\0')
    {
        return 0;
    }
    SelectFont();
    std::string storage;
    return int32_t(std::lround(Advance(Drawable(text, storage))));
}

// Asks the font currently selected in cairo, so SelectFont must come first.
const char* DrawContext::Ellipsis()
{
    static constexpr const char* kEllipsis = "\u2026";
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    const cairo_status_t status = cairo_scaled_font_text_to_glyphs(
        cairo_get_scaled_font(m_cairo), 0, 0, kEllipsis, -1, &glyphs, &count, nullptr, nullptr, nullptr);
    // Glyph 0 is the font's "missing glyph" box.
    const bool has = status == CAIRO_STATUS_SUCCESS && count == 1 && glyphs[0].index != 0;
    cairo_glyph_free(glyphs);
    return has ? kEllipsis : "...";
}

std::string DrawContext::FitString(const char* text, int32_t width)
{
    if (text == nullptr)
    {
        return std::string();
    }
    // A text that fits comes back as it is, so callers see whether it was cut.
    const std::string drawable = DrawableUtf8(text);
    if (!Usable() || drawable.empty())
    {
        return text;
    }
    SelectFont();
    if (Advance(drawable.c_str()) <= width)
    {
        return text;
    }
    const std::string ellipsis = Ellipsis();
    // Ends of the prefixes that keep whole characters; the longest one that fits with the
    // ellipsis wins (advances grow with the prefix, so a binary search finds it).
    std::vector<size_t> ends;
    for (size_t at = 0; at < drawable.size();)
    {
        // Ends are byte offsets, 1 and 3 for an "a" followed by a two-byte character. Cutting
        // elsewhere would hand cairo ill-formed text.
        at += Utf8CharacterLength(std::string_view(drawable).substr(at));
        ends.push_back(at);
    }
    const auto withEllipsis = [&](size_t end)
    {
        std::string prefix = drawable.substr(0, end);
        // "Large …" reads as two words: the blank before the ellipsis goes.
        while (!prefix.empty() && prefix.back() == ' ')
        {
            prefix.pop_back();
        }
        return prefix + ellipsis;
    };
    // low counts the prefixes known to fit. With four ends of which two fit, the third fails (high
    // = 2), the second fits (low = 2), and ends[1] is the cut.
    size_t low = 0;
    size_t high = ends.size();
    while (low < high)
    {
        const size_t middle = (low + high) / 2;
        if (Advance(withEllipsis(ends[middle]).c_str()) <= width)
        {
            low = middle + 1;
        }
        else
        {
            high = middle;
        }
    }
    return withEllipsis(low > 0 ? ends[low - 1] : 0);
}

void DrawContext::DrawString(const char* text, const Rect& rect, bool opaque, TextAlign align)
{
    if (!Usable() || text == nullptr || rect.IsEmpty())
    {
        return;
    }
    if (opaque)
    {
        // Comes before the test for empty text, so an opaque empty string still clears its field.
        FillRect(rect);
    }
    if (*text == '\0')
    {
        return;
    }
    std::string storage;
    text = Drawable(text, storage);
    SelectFont();
    cairo_text_extents_t extents;
    cairo_text_extents(m_cairo, text, &extents);
    cairo_font_extents_t font;
    cairo_font_extents(m_cairo, &font);
    const double width = extents.x_advance;
    double x = rect.left;
    if (align == TextAlign::kCenter)
    {
        x = rect.left + (rect.Width() - width) / 2.0;
    }
    else if (align == TextAlign::kRight)
    {
        x = rect.right - width;
    }
    // Whole-pixel baseline so that texts do not blur vertically.
    const double baseline = std::floor(rect.top + (rect.Height() + font.ascent - font.descent) / 2.0 + 0.5);
    cairo_save(m_cairo);
    cairo_rectangle(m_cairo, rect.left + m_offset.x, rect.top + m_offset.y, rect.Width(), rect.Height());
    // Narrows the clip set by SetClipRect to rect, so long text is cut at its edges; the restore
    // brings the old clip back.
    cairo_clip(m_cairo);
    ApplyOperator();
    SetSource(m_fontColor);
    cairo_move_to(m_cairo, std::floor(x) + m_offset.x, baseline + m_offset.y);
    cairo_show_text(m_cairo, text);
    if ((m_fontFace & kUnderlineFace) != 0)
    {
        cairo_rectangle(m_cairo, std::floor(x) + m_offset.x, baseline + m_offset.y + 1, width, 1);
        cairo_fill(m_cairo);
    }
    cairo_restore(m_cairo);
}

void DrawContext::DrawBitmap(const Bitmap* bitmap, const Rect& rect, Point offset, bool transparent)
{
    if (!Usable() || bitmap == nullptr || rect.IsEmpty())
    {
        return;
    }
    // Clip the source to the bitmap: a negative offset skips destination pixels, and the
    // part past the right or bottom edge is not drawn.
    Rect dest = rect;
    Point source = offset;
    if (source.x < 0)
    {
        // Subtracting a negative value moves the edge inwards: left 10 with offset -3 starts at
        // 13, from source column 0.
        dest.left -= source.x;
        source.x = 0;
    }
    if (source.y < 0)
    {
        dest.top -= source.y;
        source.y = 0;
    }
    // A 20-pixel-wide bitmap read from column 5 fills at most 15 pixels. An offset past the bitmap
    // makes dest empty.
    dest.right = std::min(dest.right, dest.left + (bitmap->GetWidth() - source.x));
    dest.bottom = std::min(dest.bottom, dest.top + (bitmap->GetHeight() - source.y));
    if (dest.IsEmpty())
    {
        return;
    }
    const double x = dest.left + m_offset.x;
    const double y = dest.top + m_offset.y;
    cairo_save(m_cairo);
    cairo_rectangle(m_cairo, x, y, dest.Width(), dest.Height());
    cairo_clip(m_cairo);
    // Bitmaps ignore the draw mode.
    cairo_set_operator(m_cairo, CAIRO_OPERATOR_OVER);
    if (!transparent)
    {
        cairo_set_source_rgb(m_cairo, 0, 0, 0);
        cairo_paint(m_cairo);
    }
    cairo_set_source_surface(m_cairo, bitmap->GetSurface(), x - source.x, y - source.y);
    // The filter belongs to the source pattern, so it must be set after the source.
    cairo_pattern_set_filter(cairo_get_source(m_cairo), CAIRO_FILTER_NEAREST);
    cairo_paint(m_cairo);
    cairo_restore(m_cairo);
}

OffscreenContext::OffscreenContext(cairo_surface_t* image, int32_t width, int32_t height, Window* window)
    : DrawContext(image, window), m_width(width), m_height(height)
{
}

std::unique_ptr<OffscreenContext> OffscreenContext::Create(int32_t width, int32_t height, Color background,
                                                           Window* window) noexcept
{
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
    {
        return nullptr;
    }
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(image);
        return nullptr;
    }
    std::unique_ptr<OffscreenContext> context(new (std::nothrow)
                                                  OffscreenContext(image, width, height, window));
    // The count goes from 1 to 2 in the constructor and back to 1 here. If the context could not
    // be made, this frees the image.
    cairo_surface_destroy(image); // the context holds its own reference
    if (context == nullptr || !context->Usable())
    {
        return nullptr;
    }
    context->SetFillColor(background);
    context->FillRect(Rect(0, 0, width, height));
    // Puts back the default fill colour, so the background does not leak into later fills.
    context->SetFillColor(kWhite);
    return context;
}

void OffscreenContext::CopyFrom(DrawContext& destination, const Rect& destRect, Point source)
{
    if (!Usable() || destination.GetCairo() == nullptr || destRect.IsEmpty())
    {
        return;
    }
    cairo_surface_flush(GetImage());
    Rect dest = destRect;
    // A 100-pixel-wide picture copied from column 30 fills at most 70 pixels. The trim matters
    // because the SOURCE operator would write transparent pixels beyond the picture. Negative
    // source coordinates count as 0.
    dest.right = std::min(dest.right, dest.left + (m_width - std::max(source.x, 0)));
    dest.bottom = std::min(dest.bottom, dest.top + (m_height - std::max(source.y, 0)));
    if (dest.IsEmpty())
    {
        return;
    }
    cairo_t* cr = destination.GetCairo();
    const Point at = destination.GetOffset();
    cairo_save(cr);
    cairo_rectangle(cr, dest.left + at.x, dest.top + at.y, dest.Width(), dest.Height());
    cairo_clip(cr);
    // Replaces the destination pixels, alpha included, whatever the destination's draw mode.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, GetImage(), dest.left + at.x - std::max(source.x, 0),
                             dest.top + at.y - std::max(source.y, 0));
    cairo_paint(cr);
    cairo_restore(cr);
}

} // namespace platform::gui
