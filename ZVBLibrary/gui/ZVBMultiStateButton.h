#pragma once
// ZVBMultiStateButton: a film-strip button stepping through its parameter's integer states
// on each press (wrapping from the last to the first), with an optional pressed image.
// Main thread only.

#include "ZVBLibrary/gui/ZVBAnimKnob.h"

namespace ZVBLibrary
{

class ZVBMultiStateButton : public ZVBAnimKnob
{
public:
    static ZVBMultiStateButton* Create(ZVBVstEditor* editor, int32_t x, int32_t y, int32_t tag,
                                       int32_t bitmapId, int32_t states, uint32_t flags, int32_t offsetX,
                                       int32_t offsetY);

    using ZVBAnimKnob::ZVBAnimKnob;

    void SetValue(float value) override;
    int32_t OnMouseDragKnob(platform::gui::DrawContext& context, platform::gui::Point where,
                            platform::gui::Point delta) override;
    int32_t OnMouseButtonKnob(platform::gui::DrawContext& context, platform::gui::Point where,
                              int32_t down) override;
    void DrawKnob(platform::gui::DrawContext& context) override;
    virtual void SetPressedBitmap(platform::gui::Bitmap* bitmap)
    {
        m_pressed = platform::gui::BitmapRef(bitmap);
    }
    bool IsPressedShown() const { return m_showingPressed; }

private:
    platform::gui::BitmapRef m_pressed;
    bool m_showingPressed = false;
};

} // namespace ZVBLibrary
