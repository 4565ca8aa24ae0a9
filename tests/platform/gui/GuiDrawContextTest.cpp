/*
 * Checks the drawing context, its offscreen variant and bitmaps by drawing into small headless
 * images and reading pixels back. The fixture starts from a 64 x 48 black window, so a pixel that
 * is no longer black counts as drawn; Inked splits that count into inside and outside a rectangle,
 * which shows both missing and stray drawing. Text checks compare the context's own measurements
 * with the ink or with cairo's figures. The offscreen and bitmap tests at the end do without the
 * fixture and create what they need.
 */
#include "platform/gui/GuiDrawContext.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>

#include "platform/gui/GuiBitmap.h"
#include "platform/gui/GuiUtf8.h"
#include "platform/gui/headless/HeadlessPlatform.h"
#include "tests/platform/gui/GuiTestSupport.h"

using namespace platform::gui;
using platform::gui::headless::HeadlessWindow;

namespace
{

// Opaque black in the 0xAARRGGBB form that GetPixel returns.
constexpr uint32_t kBlackPixel = 0xFF000000u;

// Fixture shared by the TEST_F cases; gtest builds a new one for each case, so colours, offsets,
// clips and fonts do not carry over.
class DrawContextTest : public testing::Test
{
protected:
    DrawContextTest() : m_window(64, 48), m_context(m_window.GetImage(), &m_window)
    {
        // Makes the image opaque black, the background that Inked compares against. A test that
        // needs a second clean picture repeats this fill.
        m_context.SetFillColor(kBlack);
        m_context.FillRect(Rect(0, 0, 64, 48));
    }

    // Number of pixels that are no longer black, inside and outside a rectangle.
    std::pair<int, int> Inked(const Rect& inside)
    {
        // Makes cairo finish pending drawing before the image memory is read.
        cairo_surface_flush(m_window.GetImage());
        int in = 0;
        int out = 0;
        for (int y = 0; y < 48; ++y)
        {
            for (int x = 0; x < 64; ++x)
            {
                // A slight blend counts as ink too, so anti-aliased edges that spill over a
                // rectangle show up in the outside count.
                if (m_window.GetPixel(x, y) != kBlackPixel)
                {
                    (inside.Contains(Point(x, y)) ? in : out)++;
                }
            }
        }
        return {in, out};
    }

    // Must stay declared before m_context, which is constructed from this window's image and is
    // destroyed first.
    HeadlessWindow m_window;
    DrawContext m_context;
};

// The rectangle is 10 wide and 5 high with right and bottom excluded, so (12, 8) is its last pixel
// and 50 pixels change.
TEST_F(DrawContextTest, FillRectCoversExactlyItsPixelsAndTheFourthColourByteIsNotAlpha)
{
    m_context.SetFillColor(Color(10, 200, 30, 0)); // fourth byte 0 would be invisible as alpha
    m_context.FillRect(Rect(3, 4, 13, 9));
    EXPECT_EQ(m_window.GetPixel(3, 4), Color(10, 200, 30).ToArgb());
    EXPECT_EQ(m_window.GetPixel(12, 8), Color(10, 200, 30).ToArgb());
    EXPECT_EQ(Inked(Rect(3, 4, 13, 9)), std::make_pair(50, 0));
}

// With the offset (-10, -20), frame point (10, 20) lands on window pixel (0, 0). The clip is 5 x
// 5, so the much larger fill leaves 25 pixels, and GetClipRect gives the clip back in frame
// coordinates.
TEST_F(DrawContextTest, OffsetMovesDrawingAndClipLimitsIt)
{
    m_context.SetOffset(Point(-10, -20));
    m_context.SetFillColor(kWhite);
    m_context.SetClipRect(Rect(10, 20, 15, 25)); // frame coordinates
    m_context.FillRect(Rect(0, 0, 100, 100));
    EXPECT_EQ(Inked(Rect(0, 0, 5, 5)), std::make_pair(25, 0));
    EXPECT_EQ(m_context.GetClipRect(), Rect(10, 20, 15, 25));
}

// The corners (10, 10) and (19, 15) are drawn and the middle stays black, so the frame lies inside
// the rectangle and has no filling.
TEST_F(DrawContextTest, FramedRectangleIsOnePixelInsideItsEdges)
{
    m_context.SetFrameColor(kWhite);
    m_context.DrawRect(Rect(10, 10, 20, 16));
    EXPECT_EQ(m_window.GetPixel(10, 10), kWhite.ToArgb());
    EXPECT_EQ(m_window.GetPixel(19, 15), kWhite.ToArgb());
    EXPECT_EQ(m_window.GetPixel(15, 13), kBlackPixel);
    EXPECT_EQ(Inked(Rect(10, 10, 20, 16)).second, 0);
}

// The circle has its centre at (20, 20), and the arc goes from the right, (40, 20), to the top,
// (20, 0). Only the upper right quarter may be filled: (30, 10) is in it, (10, 10) and (30, 30)
// are in its neighbours. Running the other way would fill the other three quarters.
TEST_F(DrawContextTest, ArcsRunCounterClockwiseOnScreenFromTheFirstPointsDirection)
{
    m_context.SetFillColor(kWhite);
    m_context.FillArc(Rect(0, 0, 40, 40), Point(40, 20), Point(20, 0)); // right to top
    EXPECT_EQ(m_window.GetPixel(30, 10), kWhite.ToArgb());
    EXPECT_EQ(m_window.GetPixel(10, 10), kBlackPixel);
    EXPECT_EQ(m_window.GetPixel(30, 30), kBlackPixel);
    EXPECT_EQ(Inked(Rect(0, 0, 40, 40)).second, 0);
}

// Passes reversed and zero-width rectangles, null pointers and counts of zero or less; the colours
// are white so that anything drawn would show.
TEST_F(DrawContextTest, BadArgumentsDrawNothing)
{
    m_context.SetFillColor(kWhite);
    m_context.SetFrameColor(kWhite);
    m_context.SetFontColor(kWhite);
    const Point triangle[] = {{1, 1}, {30, 1}, {1, 30}};
    m_context.FillRect(Rect(20, 20, 10, 10));
    m_context.DrawRect(Rect(20, 20, 10, 30));
    m_context.FillEllipse(Rect(5, 5, 5, 20));
    m_context.DrawString(nullptr, Rect(0, 0, 64, 48));
    m_context.DrawString("text", Rect(64, 0, 0, 48));
    m_context.FillPolygon(triangle, 0);
    m_context.FillPolygon(triangle, -3);
    m_context.FillPolygon(nullptr, 3);
    m_context.PolyLine(triangle, 0);
    m_context.DrawBitmap(nullptr, Rect(0, 0, 10, 10));
    // With an empty rectangle, stray ink would land in the outside count, so both numbers must be
    // 0.
    EXPECT_EQ(Inked(Rect()), std::make_pair(0, 0));
    EXPECT_EQ(m_context.GetStringWidth(nullptr), 0);
}

// The field runs from y = 20 to 33, 13 pixels. The text mixes accented capitals with descenders,
// the tallest and deepest shapes.
TEST_F(DrawContextTest, NormalFontFitsAThirteenPixelField)
{
    const Rect field(2, 20, 62, 33);
    m_context.SetFontColor(kWhite);
    m_context.SetFont(kNormalFont, 0, kBoldFace);
    m_context.DrawString("\xc3\x81gjy|\xc3\x89", field, false, TextAlign::kLeft);
    EXPECT_GT(Inked(field).first, 20);
    // Tall accented capitals and deep descenders need ascent plus descent of the face.
    cairo_t* cr = m_context.GetCairo();
    cairo_font_extents_t extents;
    // Selects the bold face directly in cairo, at the size the context uses for the normal font,
    // to get the extents without going through the context.
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, FontPixelSize(kNormalFont));
    cairo_font_extents(cr, &extents);
    EXPECT_LE(extents.ascent + extents.descent, 13.0);
}

// Places the same text right and left in a 64-pixel rectangle and allows it its measured width
// plus one pixel for rounding.
TEST_F(DrawContextTest, TextAlignmentPlacesTheInk)
{
    m_context.SetFontColor(kWhite);
    m_context.SetFont(kNormalFont);
    const int32_t width = m_context.GetStringWidth("II");
    ASSERT_GT(width, 0);
    m_context.DrawString("II", Rect(0, 0, 64, 16), false, TextAlign::kRight);
    EXPECT_EQ(Inked(Rect(64 - width - 1, 0, 64, 16)).second, 0);
    // Wipes the right-aligned text first, or its ink would count as stray in the left-aligned
    // check.
    m_context.SetFillColor(kBlack);
    m_context.FillRect(Rect(0, 0, 64, 48));
    m_context.DrawString("II", Rect(0, 0, 64, 16), false, TextAlign::kLeft);
    EXPECT_EQ(Inked(Rect(0, 0, width + 1, 16)).second, 0);
}

// Advance in pixels of a text as DrawString lays it out.
double Advance(DrawContext& context, const std::string& text)
{
    // Uses whatever font is current in the cairo context, so the caller must have set it. The text
    // must be well-formed UTF-8, since cairo puts the context into an error state otherwise.
    cairo_text_extents_t extents;
    cairo_text_extents(context.GetCairo(), text.c_str(), &extents);
    return extents.x_advance;
}

// Mixes two-byte characters and blanks into the text, so that a cut in the middle of a character
// or after a blank would be noticed.
TEST_F(DrawContextTest, FitStringKeepsTheWholeCharactersThatFitBeforeAnEllipsis)
{
    const std::string text = "Gr\xc3\xb6\xc3\x9f"
                             "e \xc3\x9c"
                             "berhall \xce\xa9mega Wide";
    const std::string ellipsis = "\xe2\x80\xa6";
    m_context.SetFont(kNormalFont);
    const int32_t full = m_context.GetStringWidth(text.c_str());
    // Runs from just wide enough, through widths that force a cut, to 0, where not even the
    // ellipsis fits.
    for (int32_t width : {full + 1, full - 1, 60, 31, 12, 0})
    {
        const std::string fitted = m_context.FitString(text.c_str(), width);
        if (width > full)
        {
            EXPECT_EQ(fitted, text);
            continue;
        }
        // Must come before the subtraction below, which would wrap around for a result shorter
        // than the three-byte ellipsis.
        ASSERT_GE(fitted.size(), ellipsis.size()) << width;
        ASSERT_EQ(fitted.substr(fitted.size() - ellipsis.size()), ellipsis) << width;
        const std::string kept = fitted.substr(0, fitted.size() - ellipsis.size());
        // What stands before the ellipsis has to be an unchanged beginning of the text.
        ASSERT_EQ(text.compare(0, kept.size(), kept), 0) << width << ": " << fitted;
        EXPECT_TRUE(IsWellFormedUtf8(kept)) << width;
        if (kept.empty())
            continue; // the ellipsis alone, whatever it takes
        EXPECT_LE(Advance(m_context, fitted), width) << fitted;
        // One character more would not fit (blanks before the ellipsis are dropped).
        size_t next = kept.size();
        while (next < text.size() && text[next] == ' ')
            ++next;
        // Steps over one whole character, not one byte, so the longer candidate measured next is
        // still well-formed.
        next += Utf8CharacterLength(std::string_view(text).substr(next));
        EXPECT_GT(Advance(m_context, text.substr(0, next) + ellipsis), width) << fitted;
        EXPECT_NE(kept.back(), ' ');
    }
}

// The byte E9 alone is not UTF-8 but is an accented e in Latin-1, so the text must measure the
// same as its UTF-8 spelling. Handing the raw byte to cairo would put the context into an error
// state, after which it ignores further drawing.
TEST_F(DrawContextTest, IllFormedUtf8DrawsAsLatin1AndLaterDrawingGoesOn)
{
    m_context.SetFontColor(kWhite);
    m_context.SetFont(kNormalFont);
    const char* latin1 = "Caf\xe9";
    EXPECT_EQ(m_context.GetStringWidth(latin1), m_context.GetStringWidth("Caf\xc3\xa9"));
    EXPECT_EQ(m_context.FitString(latin1, 64), latin1) << "a text that fits comes back as it is";
    // A shortened text comes back with a UTF-8 ellipsis, and at 24 pixels one letter is left.
    EXPECT_EQ(m_context.FitString(latin1, 24), "C\xe2\x80\xa6");
    m_context.DrawString(latin1, Rect(0, 0, 64, 16), false, TextAlign::kLeft);
    EXPECT_GT(Inked(Rect(0, 0, 64, 16)).first, 10);
    m_context.SetFillColor(kWhite);
    // Fills a strip below the text to show that the context still draws.
    m_context.FillRect(Rect(0, 40, 64, 48));
    EXPECT_EQ(m_window.GetPixel(5, 44), kWhite.ToArgb()) << "the context stopped drawing";
}

TEST_F(DrawContextTest, BitmapSourceIsClippedToTheBitmap)
{
    // Two 8 x 4 frames: red above green. Drawing the lower frame into a rectangle twice as
    // tall must not read below the bitmap, and a negative source skips destination pixels.
    const auto png = guitest::MakePng(8, 8, [](int, int y) { return y < 4 ? 0xFFFF0000u : 0xFF00FF00u; });
    Bitmap* bitmap = Bitmap::FromPng(png.data(), png.size());
    ASSERT_NE(bitmap, nullptr);
    // The source starts at row 4, so four rows of the bitmap are left for a target eight rows
    // high: 8 x 4 = 32 pixels are drawn and the rest stays black.
    m_context.DrawBitmap(bitmap, Rect(0, 0, 8, 8), Point(0, 4));
    EXPECT_EQ(m_window.GetPixel(0, 0), 0xFF00FF00u);
    EXPECT_EQ(m_window.GetPixel(7, 3), 0xFF00FF00u);
    EXPECT_EQ(Inked(Rect(0, 0, 8, 4)), std::make_pair(32, 0));

    m_context.SetFillColor(kBlack);
    m_context.FillRect(Rect(0, 0, 64, 48));
    // A source of (-2, -1) puts the bitmap's first pixel at (22, 21). All 8 x 8 = 64 pixels fit
    // into the 20 x 20 target, and nothing else in it is touched.
    m_context.DrawBitmap(bitmap, Rect(20, 20, 40, 40), Point(-2, -1));
    EXPECT_EQ(m_window.GetPixel(22, 21), 0xFFFF0000u);
    EXPECT_EQ(Inked(Rect(22, 21, 30, 29)), std::make_pair(64, 0));
    bitmap->Forget();
}

// The left two columns of the picture are fully transparent and the right two opaque blue. Over
// white, the transparent call leaves the left columns white, while the opaque call turns them
// black.
TEST_F(DrawContextTest, OpaqueBitmapDrawingLaysAlphaOverBlackTransparentBlends)
{
    const auto png = guitest::MakePng(4, 4, [](int x, int) { return x < 2 ? 0x00000000u : 0xFF0000FFu; });
    Bitmap* bitmap = Bitmap::FromPng(png.data(), png.size());
    ASSERT_NE(bitmap, nullptr);
    m_context.SetFillColor(kWhite);
    m_context.FillRect(Rect(0, 0, 64, 48));
    m_context.DrawBitmap(bitmap, Rect(0, 0, 4, 4), Point(), true);
    m_context.DrawBitmap(bitmap, Rect(10, 0, 14, 4), Point(), false);
    EXPECT_EQ(m_window.GetPixel(0, 0), kWhite.ToArgb());
    EXPECT_EQ(m_window.GetPixel(3, 0), 0xFF0000FFu);
    EXPECT_EQ(m_window.GetPixel(10, 0), kBlackPixel);
    bitmap->Forget();
}

// Tries both sides of each limit: 0 and 8193 fail, 1 and 8192 pass. The large sides are paired
// with 1 to keep the image small.
TEST(OffscreenContextTest, SidesOutsideOneTo8192MakeNone)
{
    struct Case
    {
        int32_t width;
        int32_t height;
        bool made;
    };
    const Case cases[] = {{0, 10, false},   {10, 0, false}, {-1, 10, false}, {8193, 1, false},
                          {1, 8193, false}, {1, 1, true},   {8192, 1, true}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(OffscreenContext::Create(c.width, c.height, kBlack) != nullptr, c.made)
            << c.width << " x " << c.height;
    }
}

TEST(OffscreenContextTest, CopyFromPutsThePictureIntoAnotherContext)
{
    auto offscreen = OffscreenContext::Create(10, 6, Color(1, 2, 3));
    ASSERT_NE(offscreen, nullptr);
    offscreen->SetOffset(Point(-30, -40)); // drawn in frame coordinates of a control at (30, 40)
    offscreen->SetFillColor(Color(200, 100, 50));
    // The offset moves this to rows 3 to 5 of the 10 x 6 picture, so its upper half keeps the
    // background colour.
    offscreen->FillRect(Rect(30, 43, 40, 46));
    HeadlessWindow window(64, 64);
    DrawContext target(window.GetImage(), &window);
    offscreen->CopyFrom(target, Rect(30, 40, 40, 46));
    // Samples the first and last pixels of the copy, one from the background half and one from the
    // filled half.
    EXPECT_EQ(window.GetPixel(30, 40), Color(1, 2, 3).ToArgb());
    EXPECT_EQ(window.GetPixel(39, 45), Color(200, 100, 50).ToArgb());
    EXPECT_EQ(window.GetPixel(40, 45), 0u); // the window's image outside the copy is untouched
}

// Covers wrong bytes, a null pointer with a non-zero size, ids with no picture, and a PNG cut off
// halfway; each must give null.
TEST(BitmapTest, UndecodableOrMissingPicturesMakeNoBitmap)
{
    // Begins like a PNG signature and then departs from it.
    const uint8_t garbage[] = {0x89, 'P', 'N', 'G', 0, 1, 2, 3};
    EXPECT_EQ(Bitmap::FromPng(garbage, sizeof garbage), nullptr);
    EXPECT_EQ(Bitmap::FromPng(nullptr, 10), nullptr);
    EXPECT_EQ(Bitmap::Load(0), nullptr);
    EXPECT_EQ(Bitmap::Load(-5), nullptr);
    EXPECT_EQ(Bitmap::Load(987654), nullptr);
    const auto png = guitest::MakePng(3, 2, [](int, int) { return 0xFF102030u; });
    // The first half of a valid file, so the header is good and decoding fails only later.
    const std::vector<uint8_t> truncated(png.begin(), png.begin() + long(png.size() / 2));
    EXPECT_EQ(Bitmap::FromPng(truncated.data(), truncated.size()), nullptr);
}

} // namespace
