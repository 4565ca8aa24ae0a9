#pragma once
// ZVBRadioButton: a bitmap on/off button with four behaviours: toggle, momentary, radio
// (writes a fixed plain value) and bit toggle (flips bits of an integer parameter). It is
// drawn from one bitmap holding off above on, or from two bitmaps. No wheel and no typed
// entry. Main (editor) thread only.

#include <cstdint>

#include "ZVBLibrary/gui/ZVBControl.h"
#include "platform/gui/GuiBitmap.h"

namespace ZVBLibrary
{

enum class ZVBRadioMode : int32_t
{
    kToggle = 0,
    kMomentary = 1,
    kRadio = 2,
    kBitToggle = 3,
};

class ZVBRadioButton : public ZVBControl
{
public:
    // offBitmapId 0: the on bitmap holds both states and the height is half of it. A mode
    // outside 0..3 makes a button that does nothing. Null for a missing on bitmap or a
    // refused registration; a missing off bitmap leaves the one-bitmap form.
    static ZVBRadioButton* Create(ZVBVstEditor* editor, int32_t x, int32_t y, int32_t tag, int32_t onBitmapId,
                                  int32_t offBitmapId, int32_t mode, bool backgroundOffset);

    ZVBRadioButton(const platform::gui::Rect& size, ZVBVstEditor* editor, int32_t tag,
                   platform::gui::Bitmap* onBitmap, platform::gui::Bitmap* offBitmap, int32_t mode,
                   bool backgroundOffset);

    void draw(platform::gui::DrawContext& context) override;
    bool onWheel(platform::gui::DrawContext& context, platform::gui::Point where, float distance) override;
    int32_t OnMouseButton(platform::gui::DrawContext& context, platform::gui::Point where,
                          int32_t down) override;
    int32_t SetBitmapAt(int32_t index, platform::gui::Bitmap* bitmap) override;

    virtual int32_t OnMouseButtonRadio(platform::gui::DrawContext& context, platform::gui::Point where,
                                       int32_t down);
    // 0 sets the off bitmap, 1 the on bitmap; others answer kZVBErrBitmapNotSupported.
    virtual int32_t SetBitmapRadio(int32_t index, platform::gui::Bitmap* bitmap);

    // The plain value a radio button writes, or the bits a bit button flips (-1 at first).
    void SetButtonValue(int32_t value) { m_buttonValue = value; }
    int32_t GetButtonValue() const { return m_buttonValue; }
    int32_t GetMode() const { return m_mode; }
    bool IsOn();

private:
    int32_t m_mode;
    bool m_backgroundOffset;
    int32_t m_buttonValue = -1;
    platform::gui::BitmapRef m_on;
    platform::gui::BitmapRef m_off;
};

} // namespace ZVBLibrary
