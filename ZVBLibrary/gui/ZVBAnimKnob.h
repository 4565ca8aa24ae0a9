#pragma once
// ZVBAnimKnob: a film-strip knob (frames stacked vertically in one bitmap) dragged around
// an arc, or linearly when the host asks for linear knobs, with stepped wheel moves.
// ZVBMultiStateButton steps through its parameter's integer states on each press.
// Main thread only.

#include <cstdint>

#include "ZVBLibrary/gui/ZVBControl.h"
#include "platform/gui/GuiBitmap.h"

namespace ZVBLibrary
{

// Knob flags.
enum ZVBKnobFlag : uint32_t
{
    kZVBKnobReverse = 1,      // value 1 shows frame 0
    kZVBKnobTransparent = 2,  // the bitmap is drawn with the transparent colour
    kZVBKnobInvalidate = 4,   // every value set invalidates the knob's area
    kZVBKnobPressBriefly = 8, // multi-state buttons show the pressed image for 100 ms only
};

// Maps a point to an angle around a centre; one mapper serves every knob (each drag step
// sets it up first).
class ZVBRotaryMapper
{
public:
    static void SetupRotary(const platform::gui::Rect& rect, int32_t start, int32_t end, int32_t offset,
                            bool mirror);
    // 0 up, 90 right, 180 down, 270 left before the offset; answers start+1 .. end+1 range.
    static int32_t AngleAt(platform::gui::Point point);
};

class ZVBAnimKnob : public ZVBControl
{
public:
    // Null for a missing bitmap, more frames than pixel rows or a refused registration.
    static ZVBAnimKnob* Create(ZVBVstEditor* editor, int32_t x, int32_t y, int32_t tag, int32_t bitmapId,
                               int32_t frames, float startAngle, float endAngle, int32_t offsetX,
                               int32_t offsetY, uint32_t flags);

    ZVBAnimKnob(const platform::gui::Rect& size, ZVBVstEditor* editor, int32_t tag, int32_t frames,
                int32_t frameHeight, platform::gui::Bitmap* bitmap, platform::gui::Point offset,
                float startAngle, float endAngle, uint32_t flags);

    void draw(platform::gui::DrawContext& context) override;
    void SetValue(float value) override;
    bool onWheel(platform::gui::DrawContext& context, platform::gui::Point where, float distance) override;

    int32_t SetBitmapAt(int32_t index, platform::gui::Bitmap* bitmap) override;
    int32_t OnMouseButton(platform::gui::DrawContext& context, platform::gui::Point where,
                          int32_t down) override;
    int32_t OnMouseDrag(platform::gui::DrawContext& context, platform::gui::Point where,
                        platform::gui::Point delta) override;

    virtual void DrawKnob(platform::gui::DrawContext& context);
    virtual int32_t OnMouseDragKnob(platform::gui::DrawContext& context, platform::gui::Point where,
                                    platform::gui::Point delta);
    virtual void SetRotaryRect(const platform::gui::Rect& rect) { m_rotaryRect = rect; }
    virtual platform::gui::Rect GetRotaryRect() const { return m_rotaryRect; }
    virtual int32_t OnMouseButtonKnob(platform::gui::DrawContext& context, platform::gui::Point where,
                                      int32_t down);
    virtual void SetAngles(float start, float end);
    virtual bool HasFlags(uint32_t mask) const { return (m_flags & mask) == mask; }
    virtual bool SetFlags(uint32_t mask, bool on);
    virtual void SetPixelRange(float range) { m_pixelRange = range > 0.0f ? range : 1.0f; }
    virtual void SetWheelSteps(float steps) { m_wheelSteps = steps > 0.0f ? steps : 1.0f; }
    virtual void SetWheelFactor(float factor) { m_wheelFactor = factor > 0.0f ? factor : 1.0f; }
    virtual int32_t SetBitmapKnob(int32_t index, platform::gui::Bitmap* bitmap);

    // The frame DrawKnob shows for the current value, 0..frames-1.
    int32_t GetFrameIndex() const;
    int32_t GetFrameCount() const { return m_frames; }
    float GetStartAngle() const { return m_startAngle; }
    float GetEndAngle() const { return m_endAngle; }
    platform::gui::Bitmap* GetBitmap() const { return m_bitmap.Get(); }

protected:
    platform::gui::BitmapRef m_bitmap;
    platform::gui::Point m_offset;
    int32_t m_frames;
    int32_t m_frameHeight;
    float m_startAngle = 0.0f;
    float m_endAngle = 360.0f;
    uint32_t m_flags;
    platform::gui::Rect m_rotaryRect;
    float m_pixelRange = 0.0f;
    float m_wheelSteps = 0.0f;
    float m_wheelFactor = 5.0f;
    float m_pressValue = 0.0f;
};

} // namespace ZVBLibrary
