/*
 * Tests the key and MIDI assignment panels in two ways. For the drawing, a panel is rendered alone
 * into an offscreen picture and the pixels that differ from its fill colour are counted, which
 * tells whether a row band holds text without depending on glyph shapes. For the closing, the
 * editor opens its panels in a headless window and real presses are sent to them.
 */
#include <memory>
#include <string>

#include <cairo.h>

#include "ZVBLibrary/gui/ZVBKeyAssignView.h"
#include "tests/ZVBLibrary/gui/ZVBKeysTestSupport.h"

namespace ZVBTest
{
namespace
{

using ZVBLibrary::ZVBAssignLayout;
using ZVBLibrary::ZVBKeyAssignView;
using ZVBLibrary::ZVBMidiAssignView;

// Left 10, top 20, width 280 and height 110, so the panel covers (10, 20) to (290, 130) in the
// window.
constexpr ZVBAssignLayout kViewPanel{10, 20, 280, 110, 0x202830, 0xE0E0E0, 0, 3, 0};
// Must equal the fill colour in kViewPanel, or InkIn would count the bare panel as ink.
constexpr gui::Color kFrame = gui::Color::FromArgb(0x202830);

// Pixels of a band of rows inside the panel that are not the fill colour.
int32_t InkIn(const gui::OffscreenContext& picture, int32_t top, int32_t bottom)
{
    cairo_surface_t* image = picture.GetImage();
    // Cairo requires a flush before the pixels of a surface are read directly.
    cairo_surface_flush(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    // A row may be padded beyond its width times 4 bytes, so rows are stepped by the stride.
    const int32_t stride = cairo_image_surface_get_stride(image);
    int32_t ink = 0;
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = 0; x < picture.GetWidth(); ++x)
        {
            const uint32_t pixel = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
            // The mask drops the alpha byte, so only the colour decides.
            ink += (pixel & 0xFFFFFF) != (kFrame.ToArgb() & 0xFFFFFF) ? 1 : 0;
        }
    return ink;
}

class ViewHost : public KeysHost
{
public:
    // EXPECT and not ASSERT, because a fatal assertion returns from the function and cannot be
    // used in a constructor.
    ViewHost() { EXPECT_EQ(Open(), 1); }
    // The panel drawn alone into a picture of its size.
    std::unique_ptr<gui::OffscreenContext> Draw(ZVBKeyAssignView& view)
    {
        const gui::Rect& r = view.getViewSize();
        auto picture = gui::OffscreenContext::Create(r.Width(), r.Height(), gui::kBlack);
        // Shifts by (-10, -20) for kViewPanel, which puts the panel's corner at the picture's
        // origin. The row bands given to InkIn therefore count from the panel's top.
        picture->SetOffset(gui::Point(-r.left, -r.top));
        view.draw(*picture);
        return picture;
    }
};

TEST(ZVBKeyAssignView, FactoriesNeedASizeOrABitmap)
{
    ViewHost host;
    // Without a bitmap both sides must be positive. An unknown bitmap such as 4242 refuses the
    // panel even though the size is usable, while a known one supplies the size itself.
    const struct
    {
        ZVBAssignLayout layout;
        bool made;
        int32_t width;
        int32_t height;
    } cases[] = {
        {kViewPanel, true, 280, 110},
        {{10, 20, 0, 110, 0, 0, 0, 3, 0}, false, 0, 0},
        {{10, 20, 280, -4, 0, 0, 0, 3, 0}, false, 0, 0},
        {{10, 20, 280, 110, 0, 0, 4242, 3, 0}, false, 0, 0},
        {{10, 20, 0, 0, 0, 0, kButtonId, 3, 0}, true, 8, 8}, // the bitmap gives the size
    };
    for (const auto& c : cases)
    {
        std::unique_ptr<ZVBKeyAssignView> key(ZVBKeyAssignView::Create(host.editor, &c.layout));
        std::unique_ptr<ZVBMidiAssignView> midi(ZVBMidiAssignView::Create(host.editor, &c.layout));
        ASSERT_EQ(key != nullptr, c.made) << c.layout.width << "x" << c.layout.height;
        ASSERT_EQ(midi != nullptr, c.made);
        if (c.made)
        {
            EXPECT_EQ(key->getViewSize(), gui::Rect(10, 20, 10 + c.width, 20 + c.height));
        }
    }
    EXPECT_EQ(ZVBKeyAssignView::Create(host.editor, nullptr), nullptr);
    EXPECT_EQ(ZVBKeyAssignView::Create(nullptr, &kViewPanel), nullptr);
    // A font out of range is no reason to refuse the panel; it falls back to the normal font.
    ZVBAssignLayout oddFont = kViewPanel;
    oddFont.font = 99;
    std::unique_ptr<ZVBKeyAssignView> view(ZVBKeyAssignView::Create(host.editor, &oddFont));
    EXPECT_EQ(view->GetFont(), gui::kNormalFont);
}

TEST(ZVBKeyAssignView, TextsMarkThePanelDirtyOnlyWhenTheyChange)
{
    ViewHost host;
    std::unique_ptr<ZVBKeyAssignView> view(ZVBKeyAssignView::Create(host.editor, &kViewPanel));
    auto picture = host.Draw(*view);
    // Clears the dirty flag, so that what isDirty() says next comes from the text setter alone.
    view->update(*picture);
    EXPECT_FALSE(view->isDirty());
    EXPECT_TRUE(view->SetNewText("Shift+F1"));
    EXPECT_TRUE(view->isDirty());
    view->update(*picture);
    EXPECT_FALSE(view->SetNewText("Shift+F1"));
    EXPECT_FALSE(view->isDirty());
    EXPECT_FALSE(view->SetCurrentText(nullptr)); // null is ""
    EXPECT_TRUE(view->SetParameterName("Decay"));
}

// Title at T, instructions at T + 32 and T + 56, the assignment at T + 80 (T = top + 4):
// the new text when there is one, else the current one, else nothing.
TEST(ZVBKeyAssignView, DrawsTheFixedLinesAndTheAssignment)
{
    ViewHost host;
    std::unique_ptr<ZVBKeyAssignView> view(ZVBKeyAssignView::Create(host.editor, &kViewPanel));
    // With T = 4 the title lies in rows 4 to 28, the instructions start at 36 and 60, and the
    // assignment at 84. No text is set yet, so that last band is empty.
    auto empty = host.Draw(*view);
    EXPECT_GT(InkIn(*empty, 4, 28), 0);
    EXPECT_GT(InkIn(*empty, 36, 52), 0);
    EXPECT_GT(InkIn(*empty, 60, 76), 0);
    EXPECT_EQ(InkIn(*empty, 84, 100), 0);
    // The gap between title and instructions stays clean, so the title does not run over.
    EXPECT_EQ(InkIn(*empty, 28, 36), 0);

    view->SetCurrentText("none");
    const int32_t current = InkIn(*host.Draw(*view), 84, 100);
    EXPECT_GT(current, 0);
    view->SetNewText("Shift+Ctrl+Page down");
    view->SetParameterName("Decay");
    auto shown = host.Draw(*view);
    // The new text is longer than "none", so more ink shows that it has replaced the current text.
    EXPECT_GT(InkIn(*shown, 84, 100), current);
    EXPECT_EQ(cairo_surface_write_to_png(shown->GetImage(), "key_assign_view.png"), CAIRO_STATUS_SUCCESS);

    std::unique_ptr<ZVBMidiAssignView> midi(ZVBMidiAssignView::Create(host.editor, &kViewPanel));
    midi->SetParameterName("Decay");
    midi->SetNewText("CC 74");
    EXPECT_EQ(cairo_surface_write_to_png(host.Draw(*midi)->GetImage(), "midi_assign_view.png"),
              CAIRO_STATUS_SUCCESS);
}

TEST(ZVBKeyAssignView, AClickAnywhereClosesThePanel)
{
    ViewHost host;
    // Replaces the layout the host set up, so that the click positions below can be worked out
    // from kViewPanel.
    host.editor->SetKeyAssignLayout(&kViewPanel);
    host.editor->SetMidiLearnLayout(&kViewPanel);
    ASSERT_EQ(host.editor->AssignKeyShortcut(ZVBTestProduct::kDecay), 1);
    // Row 110 is 90 below the panel's top of 20, inside the assignment band of 84 to 100.
    host.window.Press(gui::Point(20, 110), gui::kLButton); // on the assignment text
    host.window.Release();
    EXPECT_EQ(host.editor->GetKeyAssignView(), nullptr);
    // The modal view has to go too, or later clicks would still be sent to the closed panel.
    EXPECT_EQ(host.editor->GetFrame()->getModalView(), nullptr);

    ASSERT_EQ(host.editor->AssignMidiController(ZVBTestProduct::kDecay), 1);
    // Just inside the far corner (290, 130), and with the other button: neither the place nor the
    // button matters.
    host.window.Press(gui::Point(285, 125), gui::kRButton); // a corner
    EXPECT_EQ(host.editor->GetMidiLearnView(), nullptr);
    // Closing the panel also ends the learning; -1 means that no parameter is waiting.
    EXPECT_EQ(host.editor->GetMidiLearnParameter(), -1);
}

} // namespace
} // namespace ZVBTest
