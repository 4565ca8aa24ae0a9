#include <gtest/gtest.h>

#include <cmath>

#include "platform/gui/GuiBitmap.h"
#include "platform/gui/GuiView.h"
#include "platform/gui/headless/HeadlessPlatform.h"
#include "tests/platform/gui/GuiTestSupport.h"
#include "tests/tools/artwork-gen/EditorPreview.h"
#include "tools/artwork-gen/Artwork.h"
#include "tools/artwork-gen/ArtworkTable.h"

using namespace platform::gui;
using platform::gui::headless::HeadlessWindow;

namespace
{

class ArtworkGenTest : public testing::Test
{
protected:
    void SetUp() override
    {
        artwork::RegisterProductArtwork();
        artwork::RegisterTestArtwork();
    }
    static BitmapRef Picture(int32_t id) { return BitmapRef::Adopt(Bitmap::Load(id)); }
};

double Luminance(uint32_t argb)
{
    return 0.3 * ((argb >> 16) & 255) + 0.59 * ((argb >> 8) & 255) + 0.11 * (argb & 255);
}

// Every pixel of a (in a's coordinates) equals b's pixel moved by (dx, dy).
void ExpectSamePixels(const Bitmap& a, const Bitmap& b, const Rect& area, int dx, int dy)
{
    int differing = 0;
    for (int y = area.top; y < area.bottom; ++y)
    {
        for (int x = area.left; x < area.right; ++x)
        {
            differing += a.GetPixel(x, y) != b.GetPixel(x + dx, y + dy) ? 1 : 0;
        }
    }
    EXPECT_EQ(differing, 0) << a.GetResourceId() << " against " << b.GetResourceId();
}

TEST_F(ArtworkGenTest, EveryPictureOfTheTablesExistsAtItsSizeAndOpacity)
{
    auto check = [](const artwork::ArtworkEntry& entry)
    {
        SCOPED_TRACE(entry.name);
        BitmapRef picture = Picture(entry.id);
        ASSERT_TRUE(picture) << entry.id;
        EXPECT_EQ(picture->GetWidth(), entry.width);
        EXPECT_EQ(picture->GetHeight(), entry.height);
        int transparent = 0;
        for (int y = 0; y < entry.height; ++y)
        {
            for (int x = 0; x < entry.width; ++x)
            {
                transparent += (picture->GetPixel(x, y) >> 24) != 0xFF ? 1 : 0;
            }
        }
        EXPECT_EQ(transparent == 0, entry.opaque);
    };
    for (const artwork::ArtworkEntry& entry : artwork::kProductArtwork)
    {
        check(entry);
    }
    for (const artwork::ArtworkEntry& entry : artwork::kTestArtwork)
    {
        check(entry);
    }
    EXPECT_FALSE(Picture(artwork::kTestBrokenId));
}

// Each control's picture fits the room the editor's layout gives it (per frame, frames
// stacked), and every background is the one editor size, so no host is asked to resize.
TEST_F(ArtworkGenTest, PicturesFitTheirPlacesInTheLayout)
{
    struct Room
    {
        int32_t id;
        int32_t frames;
        int32_t maxWidth;
        int32_t maxHeight;
    };
    const Room rooms[] = {
        {3000, 101, 42, 43}, {3011, 101, 42, 43}, {1001, 1, 167, 69}, {1002, 1, 167, 69},
        {3010, 1, 43, 44},   {3012, 1, 43, 44},   {4001, 1, 7, 168},  {2000, 3, 47, 24},
        {2004, 2, 24, 24},   {2003, 2, 58, 24},   {2001, 2, 27, 10},  {2002, 2, 27, 10},
    };
    for (const Room& room : rooms)
    {
        const BitmapRef picture = Picture(room.id);
        ASSERT_TRUE(picture) << room.id;
        EXPECT_EQ(picture->GetHeight() % room.frames, 0) << room.id;
        EXPECT_LE(picture->GetWidth(), room.maxWidth) << room.id;
        EXPECT_LE(picture->GetHeight() / room.frames, room.maxHeight) << room.id;
    }
    const BitmapRef main = Picture(1000);
    EXPECT_GE(main->GetWidth(), 294);
    EXPECT_GE(main->GetHeight(), 445);
    for (const int32_t id : {1003, 1004, 1005})
    {
        EXPECT_EQ(Picture(id)->GetWidth(), main->GetWidth()) << id;
        EXPECT_EQ(Picture(id)->GetHeight(), main->GetHeight()) << id;
    }
}

TEST_F(ArtworkGenTest, BackgroundsAgreeWhereControlsDrawFromThem)
{
    const BitmapRef main = Picture(1000);
    const BitmapRef stereo = Picture(1004);
    const BitmapRef mono = Picture(1005);
    // The version text's area takes its background from whichever picture is current.
    for (const Bitmap* other : {stereo.Get(), mono.Get()})
    {
        ExpectSamePixels(*main, *other, Rect(170, 420, 294, 445), 0, 0);
        // Left meters draw their unlit part from 1000, right meters from 1004: all carry them.
        for (const int x : {40, 47, 262, 269})
        {
            ExpectSamePixels(*main, *other, Rect::FromSize(x, 33, 7, artwork::kMeterLength), 0, 0);
        }
    }
    // The tool-bar page shows 1001; the name field on it draws from 1000 at its own place.
    ExpectSamePixels(*Picture(1001), *main, Rect::FromSize(77 - 62, 65 - 33, 125, 13), 62, 33);
    ExpectSamePixels(*Picture(3012), *main, Rect(0, 0, 43, 44), 212, 285);
}

TEST_F(ArtworkGenTest, KnobPointerIsBrightAndTurnsClockwiseFromBelow)
{
    struct Case
    {
        int frame;
        double dx, dy; // the pointer's direction on screen
    };
    const Case cases[] = {{0, 0, 1}, {25, -1, 0}, {50, 0, -1}, {75, 1, 0}};
    for (const int32_t id : {3000, 3011})
    {
        const BitmapRef strip = Picture(id);
        for (const Case& c : cases)
        {
            const int top = c.frame * artwork::kKnobSide;
            const double centre = artwork::kKnobSide / 2.0;
            const auto at = [&](double r) {
                return strip->GetPixel(int(std::floor(centre + c.dx * r)),
                                       top + int(std::floor(centre + c.dy * r)));
            };
            EXPECT_GT(Luminance(at(10)), 200) << id << " frame " << c.frame;
            EXPECT_LT(Luminance(strip->GetPixel(int(centre - c.dx * 10), top + int(centre - c.dy * 10))), 110)
                << id << " frame " << c.frame;
        }
        EXPECT_EQ(strip->GetPixel(0, 0) >> 24, 0u); // corners are transparent
    }
}

TEST_F(ArtworkGenTest, LitMeterIsBrighterThanTheUnlitSlot)
{
    const BitmapRef lit = Picture(4001);
    const BitmapRef main = Picture(1000);
    for (int y = 0; y < artwork::kMeterLength; y += 3)
    {
        EXPECT_GT(Luminance(lit->GetPixel(3, y)), Luminance(main->GetPixel(40 + 3, 33 + y)) + 40) << y;
    }
}

// The editor as a musician sees it, put together from the pictures at the editor's
// positions, written for people to look at.
TEST_F(ArtworkGenTest, EditorPreviewIsWrittenForPeopleToLookAt)
{
    for (const int32_t background : {1004, 1003})
    {
        HeadlessWindow window(300, 450);
        Frame frame(Rect(0, 0, 300, 450), &window);
        artwork::preview::BuildEditorPreview(frame, background);
        window.Render();
        EXPECT_TRUE(window.SavePng(guitest::SnapshotPath("editor-preview-" + std::to_string(background))));
    }
}

} // namespace
