#pragma once
// ZVBPopupButton: a bitmap button that shows its pressed image, pops up its own menu while
// pressed and returns to rest; the bound parameter sees 1 before the menu and 0 after it.
// No wheel and no typed entry. Main (editor) thread only; the menu runs modally.

#include <cstdint>
#include <memory>

#include "ZVBLibrary/gui/ZVBControl.h"
#include "ZVBLibrary/gui/ZVBPopupMenu.h"
#include "platform/gui/GuiBitmap.h"

namespace ZVBLibrary
{

class ZVBPopupButton : public ZVBControl
{
public:
    // Pixels between the control's bottom and a menu opened below it.
    static constexpr int32_t kMenuGap = 5;

    // The button bitmap holds two frames (released above pressed) when backgroundId is 0,
    // and the height is then half the bitmap's; otherwise it is the pressed image over the
    // background bitmap. Null for a missing button bitmap or a refused registration.
    static ZVBPopupButton* Create(ZVBVstEditor* editor, int32_t x, int32_t y, int32_t tag, int32_t bitmapId,
                                  int32_t backgroundId, bool backgroundOffset, bool menuBelow);

    ZVBPopupButton(const platform::gui::Rect& size, ZVBVstEditor* editor, int32_t tag,
                   platform::gui::Bitmap* bitmap, platform::gui::Bitmap* background, bool backgroundOffset,
                   bool menuBelow);

    void draw(platform::gui::DrawContext& context) override;
    bool onWheel(platform::gui::DrawContext& context, platform::gui::Point where, float distance) override;
    int32_t OnMouseButton(platform::gui::DrawContext& context, platform::gui::Point where,
                          int32_t down) override;

    // Frame 0 (rest) or 1 (pressed) of the value, whatever the value is.
    virtual void DrawButton(platform::gui::DrawContext& context);
    // Shows the menu at the point, or below the control; runs the chosen item's listener.
    virtual void ShowMenu(platform::gui::DrawContext& context, platform::gui::Point where);
    virtual int32_t OnMouseButtonPopup(platform::gui::DrawContext& context, platform::gui::Point where,
                                       int32_t down);
    // The menu the builder fills.
    ZVBPopupButtonItem* GetMenu() const { return m_menu.get(); }
    int32_t GetFrameIndex() const;

private:
    platform::gui::BitmapRef m_bitmap;
    platform::gui::BitmapRef m_background;
    bool m_backgroundOffset;
    bool m_menuBelow;
    std::unique_ptr<ZVBPopupButtonItem> m_menu;
};

} // namespace ZVBLibrary
