/*
 * Implements three text controls that share the base control's value and change reporting but draw
 * and edit differently. ZVBTextControl turns a drag or wheel movement into a position, maps it
 * back to a value through the chosen curve or linearly, and draws the result through DrawWithText.
 * ZVBVersionTextControl reuses that drawing with a text of its own and adds a hide count and a
 * freeze state, which update refreshes from the mouse buttons. ZVBTextEdit keeps a stored text and
 * a shown one; an update copies stored to shown, and ReportChange copies shown to stored.
 */
#include "ZVBLibrary/gui/ZVBTextControl.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "ZVBLibrary/ZVBParameter.h"
#include "ZVBLibrary/gui/ZVBControlFactory.h"
#include "ZVBLibrary/gui/ZVBEditDialog.h"
#include "ZVBLibrary/gui/ZVBPictureList.h"
#include "ZVBLibrary/gui/ZVBToolTipView.h"
#include "ZVBLibrary/gui/ZVBVstEditor.h"

namespace ZVBLibrary
{

namespace gui = platform::gui;

namespace
{

// Releases the guard on every way out of a drawing.
class GuardScope
{
public:
    // If Bind throws, the destructor does not run, so a binding that was never made is not
    // released.
    GuardScope(ZVBDrawContextGuard& guard, ZVBDrawContext* context, gui::View* control) : m_guard(guard)
    {
        m_guard.Bind(context, control);
    }
    ~GuardScope() { m_guard.Release(); }
    GuardScope(const GuardScope&) = delete;
    GuardScope& operator=(const GuardScope&) = delete;

private:
    ZVBDrawContextGuard& m_guard;
};

// The fine modifier of drags and wheel turns: the Command role.
bool IsFine(int32_t buttons)
{
    return (buttons & gui::kControl) != 0;
}

} // namespace

// ---- Logarithmic curve ----

bool ZVBLogCurve::Set(float n, float e)
{
    // An exponent of 0 would divide by zero (scale 0); the control keeps what it has.
    if (!(std::isfinite(n) && std::isfinite(e) && n > 0.0f && e > 0.0f))
        return false;
    // The scale is worked out in a local and checked before any field changes, so a refused call
    // leaves the earlier curve whole. The check matters even for valid input: an exponent of 128
    // overflows float to infinity, and one as small as 1e-9 gives exactly 0.
    const float s = std::exp2(e) - 1.0f;
    if (!(std::isfinite(s) && s > 0.0f))
        return false;
    range = n;
    exponent = e;
    scale = s;
    return true;
}

// With range 100 and exponent 4 the scale is 15. Value 0.2 gives log2(1 + 3) = 2 and so position
// 25 * 2 = 50; back again, 2^(4 * 50 / 100) - 1 = 3, and 3 / 15 = 0.2. Nothing is clamped: a
// position below 0 gives a negative value.
float ZVBLogCurve::Map(float value, int32_t direction) const
{
    if (direction == 0)
        return range / exponent * std::log2(1.0f + scale * value);
    if (direction == 1)
        return (std::exp2(exponent * value / range) - 1.0f) / scale;
    return 0.0f;
}

// ---- ZVBTextControl ----

ZVBTextControl::ZVBTextControl(const gui::Rect& size, ZVBVstEditor* editor, int32_t tag,
                               gui::Color fontColour, gui::TextAlign alignment, int32_t fontId,
                               gui::Bitmap* bitmap, uint32_t styleFlags, bool withUnit)
    : ZVBControl(size, tag), m_bitmap(bitmap), m_alignment(alignment), m_fontColour(fontColour),
      m_fontId(fontId), m_style(styleFlags), m_withUnit(withUnit)
{
    // The editor is attached before the parameter is looked up. For a parameter from 0 to 7 the
    // integer style then gives a drag range of 8. SetDragRange is virtual, but during construction
    // this class's own version runs, not a derived one.
    Attach(editor);
    ZVBParameterBase* parameter = GetParameter(-1);
    if ((m_style & kZVBTextIntegerRange) != 0 && parameter != nullptr)
        SetDragRange(parameter->GetMax() + 1.0f - parameter->GetMin());
}

// Exactly one mapping is in force: this clears the logarithmic flag, and SetLogCurve clears the
// pointer. MapCurve asks the pointer first, so a pointer left behind would hide the logarithmic
// curve.
void ZVBTextControl::SetCurve(ZVBTextCurve curve)
{
    m_curve = curve;
    m_useLogCurve = false;
}

bool ZVBTextControl::SetLogCurve(float n, float e)
{
    if (!m_logCurve.Set(n, e))
        return false;
    m_curve = nullptr;
    m_useLogCurve = true;
    return true;
}

void ZVBTextControl::SetDragRange(float units)
{
    // m_dragRange is a divisor in the drag and wheel code, so it must stay finite and at least 1.
    // Infinity also becomes 1.
    m_dragRange = std::isfinite(units) && units >= 1.0f ? units : 1.0f;
}

float ZVBTextControl::MapCurve(float value, int32_t direction) const
{
    if (m_curve != nullptr)
        return m_curve(value, direction);
    if (m_useLogCurve)
        return m_logCurve.Map(value, direction);
    return value;
}

float ZVBTextControl::StartPosition()
{
    ZVBParameterBase* parameter = GetParameter(-1);
    if (parameter == nullptr)
        return 0.0f;
    if (!HasCurve())
        return parameter->GetNormalized();
    // A curve starts from the plain value's linear place between minimum and maximum, not from
    // GetNormalized. With limits 20 and 220, a value of 60 gives 40 / 200 = 0.2. An empty or
    // infinite span counts as 0, which avoids a division by zero.
    const float span = parameter->GetMax() - parameter->GetMin();
    const float x =
        span != 0.0f && std::isfinite(span) ? (parameter->GetValue() - parameter->GetMin()) / span : 0.0f;
    return MapCurve(x, 0);
}

int32_t ZVBTextControl::OnMouseButton(gui::DrawContext& context, gui::Point where, int32_t down)
{
    return OnMouseButtonText(context, where, down);
}

int32_t ZVBTextControl::OnMouseButtonText(gui::DrawContext&, gui::Point, int32_t down)
{
    // Takes the position the drag starts from. OnMouseDragText adds to it, so without this a drag
    // would go on from where the last one ended.
    if (down == 1)
        m_pressValue = StartPosition();
    return 1;
}

int32_t ZVBTextControl::OnMouseDrag(gui::DrawContext& context, gui::Point where, gui::Point delta)
{
    return OnMouseDragText(context, where, delta);
}

int32_t ZVBTextControl::OnMouseDragText(gui::DrawContext& context, gui::Point, gui::Point delta)
{
    // Negated so that a falling y raises the value; m_invert turns that round.
    float d = -static_cast<float>(delta.y);
    if (m_invert)
        d = -d;
    if (IsFine(m_pressButtons))
        d *= kFineFactor;
    float value = 0.0f;
    if (HasCurve())
    {
        // On a curve the movement is added in position units and m_dragRange plays no part. With
        // range 100 and exponent 4, moving from 50 to 60 takes the value from 0.2 to about 0.285.
        m_pressValue += d;
        value = MapCurve(m_pressValue, 1);
    }
    else
    {
        // With the default range of 100, a movement of 10 changes the value by 0.1, or by 0.02
        // with the fine modifier. Only the result is clamped, not m_pressValue, so a drag that ran
        // past an end must come back by the same distance before the value moves again.
        m_pressValue += d / m_dragRange;
        value = std::clamp(m_pressValue, 0.0f, 1.0f);
    }
    SetValue(value);
    ReportChange(&context, true, m_tag);
    return 1;
}

bool ZVBTextControl::onWheel(gui::DrawContext& context, gui::Point, float distance)
{
    gui::Window* window = GetEditor() != nullptr ? GetEditor()->GetWindow() : nullptr;
    const int32_t buttons = window != nullptr ? window->GetButtons() : 0;
    // A turn that is not finite, or one made with edit modifiers held, is left unhandled and
    // changes nothing.
    if (!std::isfinite(distance) || CheckEditModifiers(buttons) != 0)
        return false;
    float d = std::clamp(distance, -1.0e6f, 1.0e6f);
    if (m_invert)
        d = -d;
    if (IsFine(buttons))
        d *= kFineFactor;
    // Each turn starts from the parameter's present value, not from m_pressValue, so no overshoot
    // is carried from one turn to the next.
    const float start = StartPosition();
    const float value = HasCurve() ? MapCurve(start + d, 1) : std::clamp(start + d / m_dragRange, 0.0f, 1.0f);
    ApplyWheelValue(context, value);
    return true;
}

int32_t ZVBTextControl::SetBitmapAt(int32_t index, gui::Bitmap* bitmap)
{
    return SetBitmapText(index, bitmap);
}

int32_t ZVBTextControl::SetBitmapText(int32_t index, gui::Bitmap* bitmap)
{
    if (index != 0)
        return kZVBErrBitmapNotSupported;
    // A null bitmap is accepted, and DrawWithText then draws nothing. The control is not marked
    // dirty here, so the new picture shows at the next drawing.
    m_bitmap = gui::BitmapRef(bitmap);
    return 0;
}

void ZVBTextControl::ComposeValueText(char* text, size_t size)
{
    GetValueText(text, size);
    ZVBParameterBase* parameter = GetParameter(-1);
    if (!m_withUnit || parameter == nullptr)
        return;
    char unit[32] = {};
    parameter->GetUnit(unit);
    // Ends the text in any case, since strncat below reads up to the terminator.
    unit[sizeof(unit) - 1] = '\0';
    // Bounded: a long value text keeps as much of the unit as fits.
    const size_t used = std::strlen(text);
    // The test also keeps the unsigned subtraction from wrapping. With size 256 and 250 characters
    // used, 5 characters of the unit fit, plus the terminator.
    if (used + 1 < size)
        std::strncat(text, unit, size - used - 1);
}

void ZVBTextControl::DrawWithText(gui::DrawContext& context, const char* text)
{
    // A drawing reached again from inside this one (a converter or a curve that draws) is
    // skipped: the guard holds one binding at a time, and binding twice would throw out of
    // the toolkit's drawing.
    if (!isVisible() || !m_bitmap || m_guard.GetContext() != nullptr)
        return;
    // The facade is declared before the scope so that it is destroyed after it: the guard lets go
    // of the context while the context still exists.
    ZVBDrawContext facade(&context);
    GuardScope scope(m_guard, &facade, this);
    char composed[256];
    if (text == nullptr)
    {
        // Composed only once the guard is bound, so that a converter which draws this control
        // again meets the check above.
        ComposeValueText(composed, sizeof(composed));
        text = composed;
    }
    const gui::Rect& rect = getViewSize();
    m_oldValue = m_value;
    // For a whole-editor picture the control's own corner is the source point, so the background
    // lines up with its surroundings; otherwise the bitmap is taken from its origin.
    facade.DrawBitmap(m_bitmap.Get(), rect,
                      (m_style & kZVBTextBackgroundOffset) != 0 ? rect.TopLeft() : gui::Point());
    facade.SetFont(m_fontId, 0);
    facade.SetFontColor(m_fontColour);
    facade.DrawString(text, rect, (m_style & kZVBTextTransparent) == 0, m_alignment);
}

void ZVBTextControl::draw(gui::DrawContext& context)
{
    // Cleared before drawing, so a change that marks the control dirty during the drawing is not
    // lost.
    setDirty(false);
    DrawWithText(context, nullptr);
}

// ---- ZVBVersionTextControl ----

ZVBVersionTextControl* ZVBVersionTextControl::Create(ZVBVstEditor* editor, int32_t x, int32_t y, int32_t tag,
                                                     int32_t width, int32_t height, int32_t bitmapId,
                                                     const char* text, gui::Color fontColour,
                                                     gui::TextAlign alignment, int32_t fontId,
                                                     uint32_t styleFlags)
{
    gui::Bitmap* bitmap = ZVBPictureList::GetBitmap(bitmapId);
    if (editor == nullptr || bitmap == nullptr)
        return nullptr;
    const gui::Rect rect = (styleFlags & kZVBTextBackgroundOffset) != 0
                               ? gui::Rect::FromSize(x, y, width, height).Normalized()
                               : gui::Rect::FromSize(x, y, bitmap->GetWidth(), bitmap->GetHeight());
    ZVBVersionTextControl* control = nullptr;
    // An exception from the constructor becomes a null result, so the caller has one kind of
    // failure to check.
    try
    {
        control = new ZVBVersionTextControl(rect, editor, tag, text, fontColour, alignment, fontId, bitmap,
                                            styleFlags);
    }
    catch (...)
    {
        return nullptr;
    }
    control->SetTextRect(rect);
    return ZVBRegisterControl(editor, control);
}

ZVBVersionTextControl::ZVBVersionTextControl(const gui::Rect& size, ZVBVstEditor* editor, int32_t tag,
                                             const char* text, gui::Color fontColour,
                                             gui::TextAlign alignment, int32_t fontId, gui::Bitmap* bitmap,
                                             uint32_t styleFlags)
    : ZVBTextControl(size, editor, tag, fontColour, alignment, fontId, bitmap, styleFlags, false),
      m_text(text != nullptr ? text : "")
{
}

// Calls nest: after two calls to HideText, two calls to ShowText are needed before the text
// returns. The count stops at INT32_MAX, because going past it would be signed overflow.
void ZVBVersionTextControl::HideText()
{
    if (m_hideCount < INT32_MAX)
        ++m_hideCount;
    setDirty(true);
    // What lies below shows only once the area is painted anew.
    invalidate();
}

void ZVBVersionTextControl::ShowText()
{
    // A surplus call is ignored at 0, so it cannot cancel a later HideText.
    if (m_hideCount > 0)
        --m_hideCount;
    setDirty(true);
    invalidate();
}

void ZVBVersionTextControl::SetText(const char* text)
{
    // A text set while frozen is dropped, not kept for later; the caller must set it again after
    // the release.
    if (m_frozen)
        return;
    m_text = text != nullptr ? text : "";
    setDirty(true);
}

void ZVBVersionTextControl::draw(gui::DrawContext& context)
{
    // Cleared even while hidden; otherwise update would call this again each time although there
    // is nothing to draw.
    setDirty(false);
    if (m_hideCount == 0)
        DrawWithText(context, m_text.c_str());
}

gui::MouseResult ZVBVersionTextControl::mouse(gui::DrawContext&, gui::Point, int32_t)
{
    return gui::MouseResult::kHandled;
}

void ZVBVersionTextControl::update(gui::DrawContext& context)
{
    if (isVisible() && m_hold)
    {
        gui::Window* window = GetEditor() != nullptr ? GetEditor()->GetWindow() : nullptr;
        const int32_t buttons = window != nullptr ? window->GetButtons() : 0;
        // Freezes only when the left button is the sole bit set and thaws only when no bit is set.
        // Any other state, such as left together with the Command role, keeps what was there. A
        // missing window counts as no buttons.
        if (buttons == gui::kLButton)
            m_frozen = true;
        else if (buttons == 0)
            m_frozen = false;
    }
    if (isDirty() && isVisible())
        draw(context);
}

bool ZVBVersionTextControl::hitTest(gui::Point where, int32_t)
{
    // All four edges belong to the area, the right and bottom ones included.
    const gui::Rect& area = getMouseableArea();
    return m_hideCount > 0 && where.x >= area.left && where.x <= area.right && where.y >= area.top &&
           where.y <= area.bottom;
}

// ---- ZVBTextEdit ----

ZVBTextEdit* ZVBTextEdit::Create(ZVBVstEditor* editor, gui::Point origin, int32_t tag, gui::Point size,
                                 int32_t bitmapId, gui::Color fontColour, gui::Color backgroundColour,
                                 gui::TextAlign alignment, int32_t fontId)
{
    gui::Bitmap* bitmap = ZVBPictureList::GetBitmap(bitmapId);
    if (editor == nullptr || bitmap == nullptr)
        return nullptr;
    auto* field = new ZVBTextEdit(gui::Rect::FromSize(origin.x, origin.y, size.x, size.y).Normalized(),
                                  editor, tag, bitmap);
    // The look is set only after registration succeeds, so a refused field is not touched again.
    if (ZVBRegisterControl(editor, field) == nullptr)
        return nullptr;
    field->SetFontColour(fontColour);
    field->SetBackgroundColour(backgroundColour);
    field->SetAlignment(alignment);
    field->SetFont(fontId);
    field->SetBackgroundOffset(origin);
    return field;
}

ZVBTextEdit::ZVBTextEdit(const gui::Rect& size, ZVBVstEditor* editor, int32_t tag, gui::Bitmap* bitmap)
    : ZVBControl(size, tag), m_bitmap(bitmap)
{
    Attach(editor);
}

void ZVBTextEdit::SetText(const char* text)
{
    m_stored = text != nullptr ? text : "";
    setDirty(true);
}

// Changes only the shown text. Unless ReportChange stores it, the next UpdateTextEdit finds the
// difference and puts the stored text back.
void ZVBTextEdit::SetFieldText(const char* text)
{
    m_field = text != nullptr ? text : "";
    setDirty(true);
}

void ZVBTextEdit::UpdateTextEdit(gui::DrawContext& context)
{
    TrackMouse(context);
    if (!isDirty() && m_field != m_stored)
        setDirty(true);
    if (isDirty())
    {
        // The stored text wins before each drawing made here, whereas a direct call to draw shows
        // m_field as it stands.
        m_field = m_stored;
        draw(context);
        setDirty(false);
    }
}

void ZVBTextEdit::draw(gui::DrawContext& context)
{
    DrawTextEdit(context);
    setDirty(false);
}

void ZVBTextEdit::DrawTextEdit(gui::DrawContext& context)
{
    if (!isVisible())
        return;
    const gui::Rect& rect = getViewSize();
    if (m_bitmap)
        context.DrawBitmap(m_bitmap.Get(), rect, m_backgroundOffset, getTransparency());
    else
    {
        context.SetFillColor(m_backgroundColour);
        context.FillRect(rect);
    }
    context.SetFont(m_fontId, 0, m_faceBits);
    context.SetFontColor(m_fontColour);
    // Cut to the field's width for display only; m_field stays whole, so comparing the two tells
    // whether anything was cut.
    const std::string shown = context.FitString(m_field.c_str(), rect.Width());
    context.DrawString(shown.c_str(), rect, false, m_alignment);
    ShowFullTextInTip(shown != m_field);
}

void ZVBTextEdit::ShowFullTextInTip(bool cut)
{
    auto* tip = dynamic_cast<ZVBToolTipView*>(GetCompanion());
    if (tip == nullptr)
        return;
    if (cut)
    {
        tip->SetToolTipText(m_field.c_str());
        return;
    }
    // Starts empty, so without an editor the tip gets an empty text rather than the field text
    // left from an earlier cut.
    char text[256] = {0};
    if (ZVBVstEditor* editor = GetEditor())
        editor->GetToolTipText(tip->GetTag(), text, sizeof(text));
    tip->SetToolTipText(text);
}

void ZVBTextEdit::ReportChange(gui::DrawContext* context, bool fromControl, int32_t tag)
{
    // Stored before the base class reports, so that code reached by the report reads the new text
    // from GetText.
    SetText(m_field.c_str());
    ZVBControl::ReportChange(context, fromControl, tag);
}

int32_t ZVBTextEdit::EditValueAsText(gui::DrawContext& context, gui::Point where)
{
    if (GetParameter(-1) == nullptr)
        return 0;
    ZVBEditDialog dialog(1);
    dialog.SetParentWindow(GetWindow());
    dialog.SetText(m_field.c_str());
    dialog.ResetState(1);
    const gui::Point offset = context.GetOffset();
    if (dialog.RunAt(where.x + offset.x, where.y + offset.y, 1.0f, kEntrySampleText) == kZVBEditAccepted)
    {
        // The typed text must be in the field before ReportChange, which takes it from there. The
        // parameter is looked up again after the dialog instead of reusing the earlier result, and
        // is marked changed before the report goes out.
        SetFieldText(dialog.GetText());
        if (ZVBParameterBase* parameter = GetParameter(-1))
            parameter->SetChanged(1);
        ReportChange(&context, true, m_tag);
    }
    // Cancelling the dialog also answers 1; only a field without a parameter answers 0.
    return 1;
}

} // namespace ZVBLibrary
