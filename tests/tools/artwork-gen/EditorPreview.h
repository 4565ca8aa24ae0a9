/*
 * Loads pictures by id, wraps them in small views with fixed values and adds those to a frame.
 * Building only sets up the views; each one picks its part of a bitmap when its draw is called.
 * The artwork must be registered before BuildEditorPreview runs, as both tests do.
 */
#pragma once
// The editor as a musician sees it, put together from the product's pictures at the
// editor's positions: one composition for the headless preview and the X11 one.

#include <cmath>
#include <cstdint>

#include "platform/gui/GuiBitmap.h"
#include "platform/gui/GuiView.h"

namespace artwork::preview
{

using namespace platform::gui;

inline BitmapRef Picture(int32_t id)
{
    return BitmapRef::Adopt(Bitmap::Load(id));
}

// Draws one frame (index from a value 0..1) of a film strip.
class Strip : public View
{
public:
    // The frames are stacked vertically, so the view is one frame high. The bitmap must not be
    // null, because its size is read here.
    Strip(int x, int y, Bitmap* bitmap, int frames, double value)
        : View(Rect::FromSize(x, y, bitmap->GetWidth(), bitmap->GetHeight() / frames)), m_bitmap(bitmap),
          m_frames(frames), m_value(value)
    {
    }
    void draw(DrawContext& context) override
    {
        // Value 1 selects the last frame, not one past it. With 3 frames, 0.5 gives floor(0.5 * 2)
        // = 1, the middle one.
        const int frame = int(std::floor(m_value * (m_frames - 1)));
        context.DrawBitmap(m_bitmap.Get(), getViewSize(), Point(0, frame * getViewSize().Height()), true);
    }

private:
    // Callers pass the pointer of a temporary BitmapRef that ends with the statement, so the view
    // holds a reference of its own.
    BitmapRef m_bitmap;
    int m_frames;
    double m_value;
};

// A meter lit from the bottom to a fraction.
class Meter : public View
{
public:
    Meter(int x, Bitmap* lit, double fraction)
        : View(Rect::FromSize(x, 33, lit->GetWidth(), lit->GetHeight())), m_lit(lit), m_fraction(fraction)
    {
    }
    void draw(DrawContext& context) override
    {
        const int length = getViewSize().Height();
        const int lp = int(length * m_fraction);
        const Rect r = getViewSize();
        // The target and the source offset move together, so the lit part keeps its place in the
        // picture. With length 100 and fraction 0.25, the bottom 25 rows are drawn from source row
        // 75 on.
        context.DrawBitmap(m_lit.Get(), Rect(r.left, r.bottom - lp, r.right, r.bottom),
                           Point(0, length - lp));
    }

private:
    BitmapRef m_lit;
    double m_fraction;
};

class Label : public View
{
public:
    Label(const Rect& r, const char* text) : View(r), m_text(text) {}
    void draw(DrawContext& context) override
    {
        context.SetFont(kNormalFont, 0, kBoldFace);
        context.SetFontColor(Color(38, 182, 239, 0));
        context.DrawString(m_text, getViewSize(), false, TextAlign::kLeft);
    }

private:
    // Only the pointer is kept, so the text must outlive the view; a string literal does.
    const char* m_text;
};

// Fills the frame with the editor on the given background (1003 shows only itself).
inline void BuildEditorPreview(Frame& frame, int32_t background)
{
    BitmapRef ground = Picture(background);
    frame.setBackground(ground.Get());
    if (background != 1003)
    {
        auto* page = new ViewContainer(Rect::FromSize(62, 33, 167, 69));
        page->setBackground(Picture(1001).Get());
        frame.addView(page);
        // Positions inside a container are given in the frame's coordinates, not relative to it:
        // the page starts at (62, 33), so this strip sits 11 right and 8 down from its corner.
        page->addView(new Strip(73, 41, Picture(2003).Get(), 2, 0));
        page->addView(new Strip(131, 41, Picture(2000).Get(), 3, 0.5));
        page->addView(new Strip(178, 41, Picture(2004).Get(), 2, 0));
        page->addView(new Strip(202, 62, Picture(2002).Get(), 2, 0));
        page->addView(new Strip(202, 72, Picture(2001).Get(), 2, 1));
        page->addView(new Label(Rect::FromSize(79, 65, 123, 13), "Large Hall"));
        frame.addView(new Strip(43, 201, Picture(3000).Get(), 101, 0.2));
        frame.addView(new Strip(117, 201, Picture(3000).Get(), 101, 0.55));
        frame.addView(new Strip(213, 201, Picture(3000).Get(), 101, 0.8));
        auto* kill = new ViewContainer(Rect::FromSize(212, 285, 43, 44));
        kill->setBackground(Picture(3010).Get());
        frame.addView(kill);
        kill->addView(new Strip(213, 286, Picture(3011).Get(), 101, 0.35));
        frame.addView(new Strip(272, 305, Picture(3001).Get(), 2, 1));
        // Paired by index with xs: the first two levels belong to the left meters, the last two to
        // the right ones.
        const double levels[4] = {0.62, 0.58, 0.71, 0.9};
        const int xs[4] = {40, 47, 262, 269};
        for (int i = 0; i < 4; ++i)
        {
            frame.addView(new Meter(xs[i], Picture(4001).Get(), levels[i]));
        }
    }
}

} // namespace artwork::preview
