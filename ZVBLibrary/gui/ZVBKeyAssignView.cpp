/*
 * Builds and paints the two assignment panels. Create works out the rectangle and bitmap through
 * PanelGeometry and constructs the panel; the text setters then mark it dirty on a change, and
 * update paints a dirty, visible panel through draw. The MIDI panel shares this path and differs
 * in its wording and in the editor call its click makes.
 */
#include "ZVBLibrary/gui/ZVBKeyAssignView.h"

#include <cstdio>

#include "ZVBLibrary/gui/ZVBPictureList.h"
#include "ZVBLibrary/gui/ZVBVstEditor.h"
#include "platform/gui/GuiDrawContext.h"

namespace ZVBLibrary
{

namespace gui = platform::gui;

namespace
{

// The rectangle and bitmap a layout gives; false when it gives none.
bool PanelGeometry(const ZVBAssignLayout& layout, gui::Rect& size, gui::Bitmap*& bitmap)
{
    bitmap = nullptr;
    // Without a bitmap the layout's own width and height count; with one they are ignored and the
    // bitmap's size is taken.
    if (layout.bitmapId == 0)
    {
        if (layout.width <= 0 || layout.height <= 0)
            return false;
        size = gui::Rect::FromSize(layout.x, layout.y, layout.width, layout.height);
        return true;
    }
    // An id whose bitmap is not found refuses the panel; it does not fall back to the filled
    // rectangle.
    bitmap = ZVBPictureList::GetBitmap(layout.bitmapId);
    if (bitmap == nullptr)
        return false;
    size = gui::Rect::FromSize(layout.x, layout.y, bitmap->GetWidth(), bitmap->GetHeight());
    return true;
}

template <class Panel> Panel* MakePanel(ZVBVstEditor* editor, const ZVBAssignLayout* layout)
{
    if (editor == nullptr || layout == nullptr)
        return nullptr;
    gui::Rect size;
    gui::Bitmap* bitmap = nullptr;
    // The geometry is settled before the allocation, so a refusal leaves nothing to free.
    if (!PanelGeometry(*layout, size, bitmap))
        return nullptr;
    return new Panel(editor, size, *layout, bitmap);
}

} // namespace

ZVBKeyAssignView* ZVBKeyAssignView::Create(ZVBVstEditor* editor, const ZVBAssignLayout* layout)
{
    return MakePanel<ZVBKeyAssignView>(editor, layout);
}

ZVBMidiAssignView* ZVBMidiAssignView::Create(ZVBVstEditor* editor, const ZVBAssignLayout* layout)
{
    return MakePanel<ZVBMidiAssignView>(editor, layout);
}

ZVBKeyAssignView::ZVBKeyAssignView(ZVBVstEditor* editor, const gui::Rect& size, const ZVBAssignLayout& layout,
                                   gui::Bitmap* bitmap)
    : gui::View(size), m_editor(editor),
      m_font(layout.font >= 0 && layout.font < gui::kFontCount ? layout.font : gui::kNormalFont),
      m_opaque(layout.transparent == 0), m_frameColour(gui::Color::FromArgb(layout.frameColour)),
      m_fontColour(gui::Color::FromArgb(layout.fontColour)), m_bitmap(bitmap)
{
    // Dirty from the start, so the first update paints a visible panel even if no text was set.
    setDirty(true);
}

// Compares contents, not pointers, so setting the same text repeatedly causes no repaint.
bool ZVBKeyAssignView::Store(std::string& stored, const char* text)
{
    const char* value = text != nullptr ? text : "";
    if (stored == value)
        return false;
    stored = value;
    return true;
}

bool ZVBKeyAssignView::SetCurrentText(const char* text)
{
    const bool changed = Store(m_currentText, text);
    if (changed)
        setDirty(true);
    return changed;
}

// A non-empty new text takes the current text's place in draw; setting it back to empty shows the
// current text again.
bool ZVBKeyAssignView::SetNewText(const char* text)
{
    const bool changed = Store(m_newText, text);
    if (changed)
        setDirty(true);
    return changed;
}

bool ZVBKeyAssignView::SetParameterName(const char* text)
{
    const bool changed = Store(m_parameterName, text);
    if (changed)
        setDirty(true);
    return changed;
}

void ZVBKeyAssignView::draw(gui::DrawContext& context)
{
    const gui::Rect& r = getViewSize();
    const int32_t left = r.left + 8;
    const int32_t top = r.top + 4;
    const int32_t right = r.right - 8;
    context.SetFontColor(m_fontColour);
    context.SetFrameColor(m_frameColour);
    context.SetFillColor(m_frameColour);
    if (m_bitmap)
        context.DrawBitmap(m_bitmap.Get(), r, gui::Point(), false);
    else
        context.FillRect(r);

    char title[320];
    // TitleFormat must keep exactly one %s, as one string is passed. A title over 319 characters
    // is cut to fit the buffer.
    std::snprintf(title, sizeof(title), TitleFormat(), m_parameterName.c_str());
    context.SetFont(gui::kNormalFontVeryBig);
    // Rows are placed from the panel's corner; the last one ends 4 + 96 = 100 pixels below the top
    // edge.
    context.DrawString(title, gui::Rect(left, top, right, top + 24), m_opaque, gui::TextAlign::kLeft);
    context.SetFont(gui::kNormalFont);
    context.DrawString(FirstLine(), gui::Rect(left, top + 32, right, top + 48), m_opaque,
                       gui::TextAlign::kLeft);
    context.DrawString(SecondLine(), gui::Rect(left, top + 56, right, top + 72), m_opaque,
                       gui::TextAlign::kLeft);
    const std::string& shown = !m_newText.empty() ? m_newText : m_currentText;
    if (!shown.empty())
    {
        // The layout's font applies to the assignment line alone; the title and instructions use
        // fixed fonts.
        context.SetFont(m_font, 0, gui::kBoldFace);
        context.DrawString(shown.c_str(), gui::Rect(left, top + 80, right, top + 96), m_opaque,
                           gui::TextAlign::kLeft);
    }
}

// Position and buttons are ignored. No member is read after the close call, so keep it last before
// the return.
gui::MouseResult ZVBKeyAssignView::mouse(gui::DrawContext&, gui::Point, int32_t)
{
    if (m_editor != nullptr)
        m_editor->CloseKeyAssignView();
    return gui::MouseResult::kHandled;
}

gui::MouseResult ZVBMidiAssignView::mouse(gui::DrawContext&, gui::Point, int32_t)
{
    if (m_editor != nullptr)
        m_editor->CloseMidiLearnView();
    return gui::MouseResult::kHandled;
}

void ZVBKeyAssignView::update(gui::DrawContext& context)
{
    if (!isDirty())
        return;
    if (isVisible())
        draw(context);
    setDirty(false);
}

} // namespace ZVBLibrary
