#pragma once
// Draw contexts over cairo: DrawContext paints into an ARGB32 image (a window's, or an
// off-screen surface of its own) in frame coordinates moved by the context's offset.
// Colours are opaque (the fourth byte of a Color is not alpha). Text goes through cairo
// on fontconfig with fixed options (grey antialiasing, no hinting) so pictures do not
// depend on the machine's font settings. Bad arguments (null texts, inverted rectangles,
// polygon counts <= 0) draw nothing. One thread: the editor's.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gui/GuiColor.h"
#include "platform/gui/GuiGeometry.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace platform::gui
{

class Bitmap;
class Window;

enum class DrawMode : int32_t
{
    kCopy = 0,
    kOr = 1,
    kXor = 2,
};

enum class LineStyle : int32_t
{
    kSolid = 0,
    kOnOff = 1,
};

enum class TextAlign : int32_t
{
    kLeft = 0,
    kCenter = 1,
    kRight = 2,
};

// Font ids 0 to 7 and their pixel sizes (DejaVu Sans); font 3 fits a 13-pixel field.
enum FontId : int32_t
{
    kSystemFont = 0,
    kNormalFontVeryBig = 1,
    kNormalFontBig = 2,
    kNormalFont = 3,
    kNormalFontSmall = 4,
    kNormalFontSmaller = 5,
    kNormalFontVerySmall = 6,
    kSymbolFont = 7,
    kFontCount = 8,
};

// Text face bits.
enum FontFace : int32_t
{
    kBoldFace = 1,
    kItalicFace = 2,
    kUnderlineFace = 4,
};

// The pixel size of a font id (ids outside 0..7 take font 3's size).
int32_t FontPixelSize(int32_t fontId);

class DrawContext
{
public:
    // Draws into image (ARGB32; the context keeps its own reference); window may be null
    // (no pointer, no buttons). A failed image leaves a context that draws nothing.
    DrawContext(cairo_surface_t* image, Window* window);
    virtual ~DrawContext();
    DrawContext(const DrawContext&) = delete;
    DrawContext& operator=(const DrawContext&) = delete;

    // Drawing offset: frame point p lands on image pixel p + offset.
    Point GetOffset() const { return m_offset; }
    void SetOffset(Point offset) { m_offset = offset; }
    // The window's top-left corner on the screen ((0, 0) without window).
    Point GetScreenOffset() const;

    void SetFrameColor(Color color) { m_frameColor = color; }
    void SetFillColor(Color color) { m_fillColor = color; }
    void SetFontColor(Color color) { m_fontColor = color; }
    Color GetFrameColor() const { return m_frameColor; }
    Color GetFillColor() const { return m_fillColor; }
    Color GetFontColor() const { return m_fontColor; }
    void SetLineWidth(int32_t width) { m_lineWidth = width < 1 ? 1 : width; }
    int32_t GetLineWidth() const { return m_lineWidth; }
    void SetLineStyle(LineStyle style) { m_lineStyle = style; }
    LineStyle GetLineStyle() const { return m_lineStyle; }
    void SetDrawMode(DrawMode mode) { m_drawMode = mode; }
    DrawMode GetDrawMode() const { return m_drawMode; }
    // size <= 0 takes the font id's own size.
    void SetFont(int32_t fontId, int32_t size = 0, int32_t faceBits = 0);
    int32_t GetFontId() const { return m_fontId; }
    int32_t GetFontSize() const { return m_fontSize; }

    // Clipping in frame coordinates; Reset clips to the whole image.
    void SetClipRect(const Rect& clip);
    void ResetClipRect();
    Rect GetClipRect() const { return m_clip; }

    void MoveTo(Point p) { m_pen = p; }
    void LineTo(Point p);
    Point GetPenPosition() const { return m_pen; }
    void PolyLine(const Point* points, int32_t count);
    void DrawPoint(Point p, Color color);
    void DrawRect(const Rect& rect);
    void FillRect(const Rect& rect);
    void DrawEllipse(const Rect& rect);
    void FillEllipse(const Rect& rect);
    // Arc of the ellipse in rect from the direction of from to the direction of to
    // (both seen from the centre), counter-clockwise on screen.
    void DrawArc(const Rect& rect, Point from, Point to);
    void FillArc(const Rect& rect, Point from, Point to);
    void FillPolygon(const Point* points, int32_t count);
    // Text in rect, vertically centred; opaque fills rect with the fill colour first. Texts
    // are UTF-8; a byte that starts no well-formed character is drawn as its Latin-1
    // character (platform/gui/GuiUtf8.h).
    void DrawString(const char* text, const Rect& rect, bool opaque = false,
                    TextAlign align = TextAlign::kCenter);
    int32_t GetStringWidth(const char* text);
    // text as it fits in width pixels in the current font, measured as DrawString draws it:
    // the text itself, byte for byte, when it fits, else its first whole characters that fit
    // (as drawn: UTF-8) followed by an ellipsis ("\u2026" when the font has the glyph, else
    // "..."), the ellipsis alone when no character fits with it. Null is "".
    std::string FitString(const char* text, int32_t width);

    // Part of a bitmap: source pixels from offset onwards into rect. The source is clipped
    // to the bitmap, so nothing is read past its edges. Opaque drawing lays the pixels over
    // black; transparent drawing blends them by their alpha over what is there.
    void DrawBitmap(const Bitmap* bitmap, const Rect& rect, Point offset = Point(), bool transparent = false);

    // The pointer in frame coordinates minus the offset, and the current button word.
    Point GetMouseLocation() const;
    int32_t GetMouseButtons() const;
    // Whether a second click follows: never waits, answers 0.
    int32_t WaitDoubleClick() const { return 0; }

    Window* GetWindow() const { return m_window; }
    void SetWindow(Window* window) { m_window = window; }
    cairo_t* GetCairo() const { return m_cairo; }
    cairo_surface_t* GetImage() const { return m_image; }
    int32_t GetImageWidth() const;
    int32_t GetImageHeight() const;

protected:
    bool Usable() const { return m_cairo != nullptr; }

private:
    void SetSource(Color color);
    void ApplyStroke();
    void ApplyOperator();
    void SelectFont();
    // The advance of well-formed text in the selected font.
    double Advance(const char* text);
    const char* Ellipsis();
    bool ArcPath(const Rect& rect, Point from, Point to, bool pie);

    cairo_surface_t* m_image = nullptr;
    cairo_t* m_cairo = nullptr;
    Window* m_window = nullptr;
    Point m_offset;
    Point m_pen;
    Rect m_clip;
    Color m_frameColor = kBlack;
    Color m_fillColor = kWhite;
    Color m_fontColor = kBlack;
    int32_t m_lineWidth = 1;
    LineStyle m_lineStyle = LineStyle::kSolid;
    DrawMode m_drawMode = DrawMode::kCopy;
    int32_t m_fontId = kNormalFont;
    int32_t m_fontSize = 0;
    int32_t m_fontFace = 0;
};

// A context over an image of its own, filled with a background colour at creation.
class OffscreenContext : public DrawContext
{
public:
    // Null when a side is <= 0 or above kMaxSide, or the image cannot be made.
    static std::unique_ptr<OffscreenContext> Create(int32_t width, int32_t height, Color background,
                                                    Window* window = nullptr) noexcept;
    static constexpr int32_t kMaxSide = 8192;

    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    // Copies the off-screen picture from source onwards into destRect of another context.
    void CopyFrom(DrawContext& destination, const Rect& destRect, Point source = Point());

    OffscreenContext(cairo_surface_t* image, int32_t width, int32_t height, Window* window);

private:
    int32_t m_width;
    int32_t m_height;
};

} // namespace platform::gui
