/*
 * Runs a popup menu from a two-state picture button. OnMouseButton hands a press to
 * OnMouseButtonPopup, which sets the control value to 1, reports and draws it, opens the menu
 * through ShowMenu, then does the same with 0. That value is the link to the drawing side, where
 * draw calls DrawButton and GetFrameIndex turns the value into the picture to show.
 */
#include "ZVBLibrary/gui/ZVBPopupButton.h"

#include <algorithm>
#include <cmath>

#include "ZVBLibrary/gui/ZVBControlFactory.h"
#include "ZVBLibrary/gui/ZVBDrawContext.h"
#include "ZVBLibrary/gui/ZVBPictureList.h"
#include "ZVBLibrary/gui/ZVBVstEditor.h"

namespace ZVBLibrary
{

namespace gui = platform::gui;

ZVBPopupButton* ZVBPopupButton::Create(ZVBVstEditor* editor, int32_t x, int32_t y, int32_t tag,
                                       int32_t bitmapId, int32_t backgroundId, bool backgroundOffset,
                                       bool menuBelow)
{
    gui::Bitmap* bitmap = ZVBPictureList::GetBitmap(bitmapId);
    if (editor == nullptr || bitmap == nullptr)
        return nullptr;
    gui::Bitmap* background = backgroundId != 0 ? ZVBPictureList::GetBitmap(backgroundId) : nullptr;
    // With one bitmap for both frames the control is half as high as the picture: a bitmap 40 high
    // gives a control of 20, and the pressed frame starts at row 20.
    const int32_t height = backgroundId == 0 ? bitmap->GetHeight() / 2 : bitmap->GetHeight();
    auto* button = new ZVBPopupButton(gui::Rect::FromSize(x, y, bitmap->GetWidth(), height), editor, tag,
                                      bitmap, background, backgroundOffset, menuBelow);
    return ZVBRegisterControl(editor, button, false);
}

ZVBPopupButton::ZVBPopupButton(const gui::Rect& size, ZVBVstEditor* editor, int32_t tag, gui::Bitmap* bitmap,
                               gui::Bitmap* background, bool backgroundOffset, bool menuBelow)
    : ZVBControl(size, tag), m_bitmap(bitmap), m_background(background), m_backgroundOffset(backgroundOffset),
      m_menuBelow(menuBelow), m_menu(std::make_unique<ZVBPopupButtonItem>(""))
{
    Attach(editor);
    m_menu->SetWindow(GetWindow());
}

int32_t ZVBPopupButton::GetFrameIndex() const
{
    // Only two frames exist, whatever value a host or a builder leaves in the control.
    return std::clamp(static_cast<int32_t>(std::floor(m_value)), 0, 1);
}

void ZVBPopupButton::draw(gui::DrawContext& context)
{
    if (isVisible())
        DrawButton(context);
    // Cleared for a hidden button too, so it does not stay marked for redrawing.
    setDirty(false);
}

void ZVBPopupButton::DrawButton(gui::DrawContext& context)
{
    if (!isVisible() || !m_bitmap)
        return;
    const gui::Rect& rect = getViewSize();
    const int32_t frame = GetFrameIndex();
    // With the offset flag the background is read from the control's own position, so a button at
    // (30, 50) shows the part of a larger picture that starts at (30, 50). Without the flag it is
    // read from (0, 0).
    if (!m_background)
        context.DrawBitmap(m_bitmap.Get(), rect, gui::Point(0, frame * (m_bitmap->GetHeight() / 2)),
                           getTransparency());
    else if (frame == 0)
        context.DrawBitmap(m_background.Get(), rect, m_backgroundOffset ? rect.TopLeft() : gui::Point(),
                           getTransparency());
    else
        context.DrawBitmap(m_bitmap.Get(), rect, gui::Point(), getTransparency());
}

bool ZVBPopupButton::onWheel(gui::DrawContext&, gui::Point, float)
{
    return false;
}

int32_t ZVBPopupButton::OnMouseButton(gui::DrawContext& context, gui::Point where, int32_t down)
{
    return OnMouseButtonPopup(context, where, down);
}

int32_t ZVBPopupButton::OnMouseButtonPopup(gui::DrawContext& context, gui::Point where, int32_t down)
{
    if (!isVisible())
        return 0;
    // Other values of down count as handled but change nothing; the return to 0 belongs to the
    // press itself.
    if (down != 1)
        return 1;
    SetValue(1.0f);
    ReportChange(&context, true, m_tag);
    // The pressed picture has to be drawn before the menu opens, because ShowMenu holds this call
    // until the menu is closed.
    draw(context);
    ShowMenu(context, where);
    SetValue(0.0f);
    ReportChange(&context, true, m_tag);
    draw(context);
    return 1;
}

void ZVBPopupButton::ShowMenu(gui::DrawContext& context, gui::Point where)
{
    const gui::Rect& rect = getViewSize();
    ZVBDrawContext facade(&context);
    // Set again at each opening, so the menu uses the window the control has now, not the one it
    // had at construction.
    m_menu->SetWindow(GetWindow());
    m_menu->ShowAt(&facade, m_menuBelow ? gui::Point(rect.left, rect.bottom + kMenuGap) : where, this);
}

} // namespace ZVBLibrary
