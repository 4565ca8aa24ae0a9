#pragma once
// Text-showing controls. ZVBTextControl shows its parameter's display text (optionally
// with the unit) over a background bitmap and is dragged vertically or turned with the
// wheel like a fader, linearly or along a curve. ZVBVersionTextControl shows a fixed text
// that can be hidden by count and frozen while the left button is held. ZVBTextEdit is a
// text field whose text the control stores and which is typed through the value-entry
// dialog on a double click; a text wider than the field is drawn cut with an ellipsis, and
// then the field's tool tip (when it has one) shows the whole text. Main (editor) thread
// only.

#include <cstdint>
#include <string>

#include "ZVBLibrary/gui/ZVBControl.h"
#include "ZVBLibrary/gui/ZVBDrawContext.h"
#include "platform/gui/GuiBitmap.h"
#include "platform/gui/GuiColor.h"
#include "platform/gui/GuiDrawContext.h"

namespace ZVBLibrary
{

// Style flags of text controls.
enum ZVBTextStyle : uint32_t
{
    kZVBTextTransparent = 1,      // the text does not fill its rectangle
    kZVBTextBackgroundOffset = 2, // the bitmap is a whole editor picture, taken at the control
    kZVBTextIntegerRange = 16,    // the drag range is maximum + 1 - minimum
};

// A mapping between the normalised value and a drag position: direction 0 value to
// position, 1 position to value.
using ZVBTextCurve = float (*)(float value, int32_t direction);

// The logarithmic curve of a range n and an exponent e: position = (n / e) log2(1 + s x)
// with s = 2^e - 1, so 0 maps to 0 and 1 to n; the other direction inverts it; any other
// direction answers 0.
struct ZVBLogCurve
{
    float range = 0.0f;
    float exponent = 0.0f;
    float scale = 0.0f;

    // False (nothing set) unless n and e are finite and above 0.
    bool Set(float n, float e);
    float Map(float value, int32_t direction) const;
};

class ZVBTextControl : public ZVBControl
{
public:
    static constexpr float kDefaultDragRange = 100.0f;
    // The drag factor while the fine modifier (the Command role) is held.
    static constexpr float kFineFactor = 0.2f;

    // bitmap: the background (nothing is drawn without it). With kZVBTextIntegerRange and a
    // bound parameter the drag range is max(1, maximum + 1 - minimum).
    ZVBTextControl(const platform::gui::Rect& size, ZVBVstEditor* editor, int32_t tag,
                   platform::gui::Color fontColour, platform::gui::TextAlign alignment, int32_t fontId,
                   platform::gui::Bitmap* bitmap, uint32_t styleFlags, bool withUnit);

    void draw(platform::gui::DrawContext& context) override;
    bool onWheel(platform::gui::DrawContext& context, platform::gui::Point where, float distance) override;
    int32_t SetBitmapAt(int32_t index, platform::gui::Bitmap* bitmap) override;
    int32_t OnMouseButton(platform::gui::DrawContext& context, platform::gui::Point where,
                          int32_t down) override;
    int32_t OnMouseDrag(platform::gui::DrawContext& context, platform::gui::Point where,
                        platform::gui::Point delta) override;

    virtual void SetTextRect(const platform::gui::Rect& rect) { m_textRect = rect; }
    // A curve of the caller's; null goes back to the linear mapping.
    virtual void SetCurve(ZVBTextCurve curve);
    // This control's logarithmic curve; n <= 0 or e <= 0 (or not finite) is refused and the
    // control keeps its mapping (false).
    virtual bool SetLogCurve(float n, float e);
    // Units of vertical movement for the whole range; below 1 (and NaN) becomes 1.
    virtual void SetDragRange(float units);
    virtual int32_t OnMouseButtonText(platform::gui::DrawContext& context, platform::gui::Point where,
                                      int32_t down);
    virtual int32_t OnMouseDragText(platform::gui::DrawContext& context, platform::gui::Point where,
                                    platform::gui::Point delta);
    // Index 0 sets the background; others answer kZVBErrBitmapNotSupported.
    virtual int32_t SetBitmapText(int32_t index, platform::gui::Bitmap* bitmap);

    void SetInvert(bool invert) { m_invert = invert; }
    float GetDragRange() const { return m_dragRange; }
    const platform::gui::Rect& GetTextRect() const { return m_textRect; }
    bool HasCurve() const { return m_curve != nullptr || m_useLogCurve; }
    // The curve in use (the linear mapping answers value); for tests and builders.
    float MapCurve(float value, int32_t direction) const;
    // The start of a drag or wheel turn: the parameter's value on the curve's scale.
    float StartPosition();

protected:
    // Draws the background and text (null: the value text) through the draw-context guard;
    // a nested call while a drawing is under way is skipped.
    void DrawWithText(platform::gui::DrawContext& context, const char* text);
    // The value text, followed by the unit when asked for, into text (size bytes).
    void ComposeValueText(char* text, size_t size);

    platform::gui::BitmapRef m_bitmap;
    platform::gui::Rect m_textRect;
    platform::gui::TextAlign m_alignment;
    platform::gui::Color m_fontColour;
    int32_t m_fontId;
    uint32_t m_style;
    bool m_withUnit;
    bool m_invert = false;
    float m_pressValue = 0.0f;
    float m_dragRange = kDefaultDragRange;
    ZVBTextCurve m_curve = nullptr;
    ZVBLogCurve m_logCurve;
    bool m_useLogCurve = false;
    ZVBDrawContextGuard m_guard;
};

class ZVBVersionTextControl : public ZVBTextControl
{
public:
    // With kZVBTextBackgroundOffset the rectangle is (x, y, x + width, y + height), else the
    // bitmap's own size at (x, y). Null for a missing bitmap or a refused registration.
    static ZVBVersionTextControl* Create(ZVBVstEditor* editor, int32_t x, int32_t y, int32_t tag,
                                         int32_t width, int32_t height, int32_t bitmapId, const char* text,
                                         platform::gui::Color fontColour, platform::gui::TextAlign alignment,
                                         int32_t fontId, uint32_t styleFlags);

    ZVBVersionTextControl(const platform::gui::Rect& size, ZVBVstEditor* editor, int32_t tag,
                          const char* text, platform::gui::Color fontColour,
                          platform::gui::TextAlign alignment, int32_t fontId, platform::gui::Bitmap* bitmap,
                          uint32_t styleFlags);

    // Each marks the control dirty. Hidden while the count is above 0.
    virtual void HideText();
    virtual void ShowText();
    // Ignored while frozen; null is "".
    virtual void SetText(const char* text);
    virtual void SetHoldEnabled(bool hold) { m_hold = hold; }

    const char* GetText() const { return m_text.c_str(); }
    int32_t GetHideCount() const { return m_hideCount; }
    bool IsFrozen() const { return m_frozen; }

    void draw(platform::gui::DrawContext& context) override;
    // Presses are taken and dropped.
    platform::gui::MouseResult mouse(platform::gui::DrawContext& context, platform::gui::Point where,
                                     int32_t buttons) override;
    void update(platform::gui::DrawContext& context) override;
    // Only while hidden: then presses on the area stop here.
    bool hitTest(platform::gui::Point where, int32_t buttons) override;

private:
    std::string m_text;
    int32_t m_hideCount = 0;
    bool m_hold = false;
    bool m_frozen = false;
};

class ZVBTextEdit : public ZVBControl
{
public:
    // The sample text typed entry is sized for.
    static constexpr const char* kEntrySampleText = "123456789012345678901234";

    // The field over (origin, origin + size) with the bitmap taken at the field's position.
    // Null for a missing bitmap or a refused registration.
    static ZVBTextEdit* Create(ZVBVstEditor* editor, platform::gui::Point origin, int32_t tag,
                               platform::gui::Point size, int32_t bitmapId, platform::gui::Color fontColour,
                               platform::gui::Color backgroundColour, platform::gui::TextAlign alignment,
                               int32_t fontId);

    ZVBTextEdit(const platform::gui::Rect& size, ZVBVstEditor* editor, int32_t tag,
                platform::gui::Bitmap* bitmap);

    // The stored text.
    const char* GetText() const { return m_stored.c_str(); }
    // Null or "" stores the empty text; marks the field dirty.
    virtual void SetText(const char* text);
    // The text the field shows now (the typed one until the next update).
    const char* GetFieldText() const { return m_field.c_str(); }
    virtual void SetFieldText(const char* text);

    virtual void UpdateTextEdit(platform::gui::DrawContext& context);
    virtual void DrawTextEdit(platform::gui::DrawContext& context);

    // The field's look.
    void SetFontColour(platform::gui::Color colour) { m_fontColour = colour; }
    void SetBackgroundColour(platform::gui::Color colour) { m_backgroundColour = colour; }
    void SetAlignment(platform::gui::TextAlign alignment) { m_alignment = alignment; }
    void SetFont(int32_t fontId) { m_fontId = fontId; }
    void SetTextFace(int32_t faceBits) { m_faceBits = faceBits; }
    // The bitmap is drawn from this point.
    void SetBackgroundOffset(platform::gui::Point offset) { m_backgroundOffset = offset; }
    platform::gui::Point GetBackgroundOffset() const { return m_backgroundOffset; }

    void draw(platform::gui::DrawContext& context) override;
    void update(platform::gui::DrawContext& context) override { UpdateTextEdit(context); }
    // The field's text becomes the stored text, then the change is reported.
    void ReportChange(platform::gui::DrawContext* context, bool fromControl, int32_t tag) override;
    int32_t EditValueAsText(platform::gui::DrawContext& context, platform::gui::Point where) override;

private:
    // The tool tip companion shows the whole text while the field shows it cut, and the
    // editor's tip text for its tag otherwise.
    void ShowFullTextInTip(bool cut);

    platform::gui::BitmapRef m_bitmap;
    std::string m_stored;
    std::string m_field;
    platform::gui::Color m_fontColour{0, 0, 0, 0};
    platform::gui::Color m_backgroundColour{255, 255, 255, 0};
    platform::gui::TextAlign m_alignment = platform::gui::TextAlign::kLeft;
    int32_t m_fontId = platform::gui::kNormalFont;
    int32_t m_faceBits = 0;
    platform::gui::Point m_backgroundOffset;
};

} // namespace ZVBLibrary
