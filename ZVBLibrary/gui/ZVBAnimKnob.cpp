/*
 * Shows a value as one frame of a vertically stacked bitmap and turns presses, drags and wheel
 * moves into a new value between 0 and 1. Creation checks the bitmap, builds the control and
 * registers it with the editor, deleting it again if that is refused. A drag step takes a linear
 * or a rotary path; both end in SetValue followed by ReportChange, which passes the value on to
 * the parameter. The button shares the drawing but steps on a press and ignores drags. Rotary
 * setup is one shared global, so SetupRotary has to run before AngleAt.
 */
#include "ZVBLibrary/gui/ZVBAnimKnob.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "ZVBLibrary/ZVBParameter.h"
#include "ZVBLibrary/gui/ZVBMultiStateButton.h"
#include "ZVBLibrary/gui/ZVBPictureList.h"
#include "ZVBLibrary/gui/ZVBVstEditor.h"
#include "platform/gui/GuiDrawContext.h"

namespace ZVBLibrary
{

namespace gui = platform::gui;

namespace
{

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr int32_t kLinearKnobMode = 2;

// Holds what the last SetupRotary call left behind. Knobs share it, so a result of AngleAt belongs
// to whichever rectangle was set up last.
struct RotarySetup
{
    gui::Point centre;
    int32_t start = 0;
    int32_t end = 0;
    int32_t offset = 0;
    bool mirror = false;
};
RotarySetup g_rotary;

// The frame count the bitmap can hold: at least 1 and never more than its pixel rows.
bool FramesFit(const gui::Bitmap* bitmap, int32_t frames)
{
    // Callers divide the height by the frame count, so each frame needs at least one row: 100 rows
    // with 128 frames would give a frame height of 0.
    return bitmap != nullptr && frames <= bitmap->GetHeight();
}

} // namespace

void ZVBRotaryMapper::SetupRotary(const gui::Rect& rect, int32_t start, int32_t end, int32_t offset,
                                  bool mirror)
{
    g_rotary.centre =
        gui::Point(rect.left + (rect.right - rect.left) / 2, rect.top + (rect.bottom - rect.top) / 2);
    g_rotary.start = start;
    g_rotary.end = end;
    g_rotary.offset = offset;
    g_rotary.mirror = mirror;
}

int32_t ZVBRotaryMapper::AngleAt(gui::Point point)
{
    // Window y grows downwards, so a positive dy lies below the centre and angles increase
    // clockwise.
    double dx = static_cast<double>(point.x) - g_rotary.centre.x;
    const double dy = static_cast<double>(point.y) - g_rotary.centre.y;
    if (g_rotary.mirror)
        dx = -dx;
    double a = 0.0;
    // The arctangent covers only half a turn, so points left of the centre get another 180
    // degrees. A point straight above or below would divide by zero and is decided by the sign of
    // dy; the centre itself counts as down.
    if (dx != 0.0)
    {
        a = 90.0 + std::atan(dy / dx) * kDegreesPerRadian;
        if (dx < 0.0)
            a += 180.0;
    }
    else
        a = dy >= 0.0 ? 180.0 : 0.0;
    a -= g_rotary.offset;
    while (a < 0.0)
        a += 360.0;
    while (a >= 360.0)
        a -= 360.0;
    // Scales the turn to whole steps. With start 0, end 359 and offset -180, a point straight up
    // has a = 0 + 180, and trunc(359 * 180 / 360) + 1 gives 180; straight down wraps to 0 and
    // gives 1.
    const double span = static_cast<double>(g_rotary.end + 1) - (g_rotary.start + 1);
    return static_cast<int32_t>(std::trunc(span * a / 360.0)) + g_rotary.start + 1;
}

// ---- Knob ----

ZVBAnimKnob* ZVBAnimKnob::Create(ZVBVstEditor* editor, int32_t x, int32_t y, int32_t tag, int32_t bitmapId,
                                 int32_t frames, float startAngle, float endAngle, int32_t offsetX,
                                 int32_t offsetY, uint32_t flags)
{
    if (editor == nullptr)
        return nullptr;
    gui::Bitmap* bitmap = ZVBPictureList::GetBitmap(bitmapId);
    // Raising the count to 1 first keeps the division below from dividing by zero.
    frames = std::max(frames, 1);
    if (!FramesFit(bitmap, frames))
        return nullptr;
    const int32_t frameHeight = bitmap->GetHeight() / frames;
    const gui::Rect size(x, y, x + bitmap->GetWidth(), y + frameHeight);
    auto* knob = new ZVBAnimKnob(size, editor, tag, frames, frameHeight, bitmap, gui::Point(offsetX, offsetY),
                                 startAngle, endAngle, flags);
    // A result of 0 means the editor did not take the control, so it is still owned here and must
    // be deleted.
    if (editor->AddControl(knob) == 0)
    {
        delete knob;
        return nullptr;
    }
    return knob;
}

ZVBAnimKnob::ZVBAnimKnob(const gui::Rect& size, ZVBVstEditor* editor, int32_t tag, int32_t frames,
                         int32_t frameHeight, gui::Bitmap* bitmap, gui::Point offset, float startAngle,
                         float endAngle, uint32_t flags)
    : ZVBControl(size, tag), m_bitmap(bitmap), m_offset(offset), m_frames(std::max(frames, 1)),
      m_frameHeight(frameHeight), m_flags(flags)
{
    SetAngles(startAngle, endAngle);
    // Stores the editor, without which GetParameter finds nothing. The result is ignored, so a
    // knob whose tag has no parameter is still built.
    Attach(editor);
}

void ZVBAnimKnob::SetAngles(float start, float end)
{
    // A non-finite angle falls back to the full turn's limit on its side. A start at or above the
    // end is allowed and describes an arc that crosses zero; OnMouseDragKnob handles it.
    m_startAngle = std::isfinite(start) ? std::clamp(start, 0.0f, 360.0f) : 0.0f;
    m_endAngle = std::isfinite(end) ? std::clamp(end, 0.0f, 360.0f) : 360.0f;
}

bool ZVBAnimKnob::SetFlags(uint32_t mask, bool on)
{
    m_flags = on ? (m_flags | mask) : (m_flags & ~mask);
    return HasFlags(mask);
}

void ZVBAnimKnob::SetValue(float value)
{
    ZVBControl::SetValue(value);
    if (HasFlags(kZVBKnobInvalidate))
        InvalidateRect(getViewSize());
}

int32_t ZVBAnimKnob::GetFrameIndex() const
{
    // Rounds down, so the last frame appears only at the very end of the range: with 64 frames,
    // 0.5 gives floor(31.5) = 31 and only 1.0 gives 63. Reversed, 0 shows frame 63.
    const float v = HasFlags(kZVBKnobReverse) ? 1.0f - m_value : m_value;
    const int32_t frame = static_cast<int32_t>(std::floor(v * static_cast<float>(m_frames - 1)));
    return std::clamp(frame, 0, m_frames - 1);
}

void ZVBAnimKnob::draw(gui::DrawContext& context)
{
    if (isVisible())
        DrawKnob(context);
    setDirty(false);
}

void ZVBAnimKnob::DrawKnob(gui::DrawContext& context)
{
    if (!m_bitmap)
        return;
    // The frame height comes from the current bitmap rather than m_frameHeight, because
    // SetBitmapKnob may have put in a strip of another height. With 300 rows and 30 frames, frame
    // 7 starts 70 rows below the offset.
    const gui::Point source(m_offset.x, m_offset.y + GetFrameIndex() * (m_bitmap->GetHeight() / m_frames));
    context.DrawBitmap(m_bitmap.Get(), getViewSize(), source, HasFlags(kZVBKnobTransparent));
    m_oldValue = m_value;
}

int32_t ZVBAnimKnob::SetBitmapAt(int32_t index, gui::Bitmap* bitmap)
{
    return SetBitmapKnob(index, bitmap);
}

int32_t ZVBAnimKnob::SetBitmapKnob(int32_t index, gui::Bitmap* bitmap)
{
    if (index != 1)
        return kZVBErrBitmapNotSupported;
    // The new strip has to hold the existing frame count. The view keeps the size it was created
    // with.
    if (!FramesFit(bitmap, m_frames))
        return kZVBErrNoBitmap;
    m_bitmap = gui::BitmapRef(bitmap);
    return 0;
}

int32_t ZVBAnimKnob::OnMouseButton(gui::DrawContext& context, gui::Point where, int32_t down)
{
    return OnMouseButtonKnob(context, where, down);
}

int32_t ZVBAnimKnob::OnMouseButtonKnob(gui::DrawContext&, gui::Point, int32_t down)
{
    if (down == 1)
        m_pressValue = m_value;
    return 1;
}

int32_t ZVBAnimKnob::OnMouseDrag(gui::DrawContext& context, gui::Point where, gui::Point delta)
{
    if (GetParameter(-1) == nullptr)
        return 0;
    return OnMouseDragKnob(context, where, delta);
}

int32_t ZVBAnimKnob::OnMouseDragKnob(gui::DrawContext& context, gui::Point where, gui::Point delta)
{
    ZVBParameterBase* parameter = GetParameter(-1);
    if (parameter == nullptr)
        return 0;
    // Until SetPixelRange is called, m_pixelRange is 0 and the parameter's own span is used. An
    // empty or non-finite span is refused because both paths divide by it.
    const float range = m_pixelRange >= 1.0f ? m_pixelRange : parameter->GetMax() - parameter->GetMin();
    if (range == 0.0f || !std::isfinite(range))
        return 0;
    if (m_editor != nullptr && m_editor->GetKnobMode() == kLinearKnobMode)
    {
        // The delta is the movement since the previous step, and upwards is negative. With range
        // 100 and a stored 0.5, moving up 10 pixels gives 0.6.
        const float v = -static_cast<float>(delta.y) / range + m_pressValue;
        // Accumulates without limit: a drag past an end must come all the way back before
        // the value moves again.
        m_pressValue = v;
        SetValue(v);
        ReportChange(&context, true, parameter->GetID());
        return 1;
    }
    gui::Rect drag = getViewSize();
    // The rotary rectangle is relative to the view's top left corner; an empty one means the whole
    // view.
    if (m_rotaryRect.right - m_rotaryRect.left > 0 && m_rotaryRect.bottom - m_rotaryRect.top > 0)
        drag = gui::Rect(m_rotaryRect.left + drag.left, m_rotaryRect.top + drag.top,
                         m_rotaryRect.right + drag.left, m_rotaryRect.bottom + drag.top);
    ZVBRotaryMapper::SetupRotary(drag, 0, 359, -180, false);
    float angle = static_cast<float>(ZVBRotaryMapper::AngleAt(where));
    const float s = m_startAngle;
    const float e = m_endAngle;
    float f = 0.0f;
    if (s < e)
    {
        // Plain arc: with start 30, end 330 and range 100, an angle of 180 gives 150 / 300 * 100 =
        // 50 steps.
        angle = std::clamp(angle, s, e);
        f = (angle - s) / (e - s) * range;
    }
    else
    {
        // The arc crosses zero, so angles up to the end are moved one turn on. In the gap between
        // end and start, the half nearer the end snaps to the end and the rest clamps to the
        // start. With start 270 and end 90, an angle of 30 becomes 390, 120 becomes 450 (the end)
        // and 200 becomes 270 (the start).
        if (angle < s && angle <= e)
            angle += 360.0f;
        else if (angle > e && angle < s && angle < s - (s - e) / 2.0f)
            angle = e + 360.0f;
        angle = std::clamp(angle, s, e + 360.0f);
        const float span = e + 360.0f - s;
        f = span > 0.0f ? (angle - s) / span * range : 0.0f;
    }
    // Only whole steps of the range are reachable, so a range of 1 leaves just the two ends. A
    // negative range gives negative steps, and dividing by it brings the result back to 0..1.
    float steps = std::floor(f);
    steps = range > 0.0f ? std::clamp(steps, 0.0f, range) : std::clamp(steps, range, 0.0f);
    SetValue(steps / range);
    ReportChange(&context, true, m_tag);
    return 1;
}

bool ZVBAnimKnob::onWheel(gui::DrawContext& context, gui::Point where, float distance)
{
    if (m_wheelSteps <= 0.0f)
        return ZVBControl::onWheel(context, where, distance);
    ZVBParameterBase* parameter = GetParameter(-1);
    if (!getMouseEnabled() || parameter == nullptr || !std::isfinite(distance))
        return false;
    gui::Window* window = GetEditor() != nullptr ? GetEditor()->GetWindow() : nullptr;
    const bool command = window != nullptr && (window->GetButtons() & gui::kControl) != 0;
    // Control divides the number of steps, which makes each move larger: 100 steps with factor 5
    // leave 20, so a notch moves 0.05 instead of 0.01.
    const float n = command ? m_wheelSteps / m_wheelFactor : m_wheelSteps;
    const float d = std::clamp(distance, -1.0e6f, 1.0e6f);
    // Snaps to the grid of 1/n, starting from the parameter's value: 0.503 plus one notch at n =
    // 100 rounds 51.3 to 51 and gives 0.51.
    const float v = std::round((parameter->GetNormalized() + d / n) * n) / n;
    ApplyWheelValue(context, std::clamp(v, 0.0f, 1.0f));
    return true;
}

// ---- Multi-state button ----

ZVBMultiStateButton* ZVBMultiStateButton::Create(ZVBVstEditor* editor, int32_t x, int32_t y, int32_t tag,
                                                 int32_t bitmapId, int32_t states, uint32_t flags,
                                                 int32_t offsetX, int32_t offsetY)
{
    if (editor == nullptr)
        return nullptr;
    gui::Bitmap* bitmap = ZVBPictureList::GetBitmap(bitmapId);
    states = std::max(states, 1);
    if (!FramesFit(bitmap, states))
        return nullptr;
    const int32_t frameHeight = bitmap->GetHeight() / states;
    const gui::Rect size(x, y, x + bitmap->GetWidth(), y + frameHeight);
    auto* button = new ZVBMultiStateButton(size, editor, tag, states, frameHeight, bitmap,
                                           gui::Point(offsetX, offsetY), 0.0f, 360.0f, flags);
    if (editor->AddControl(button) == 0)
    {
        delete button;
        return nullptr;
    }
    // With text entry off, EditValueAsText returns 0, so a quick second press goes on to step the
    // button instead of opening the entry dialog.
    button->SetTextEntryEnabled(false);
    return button;
}

void ZVBMultiStateButton::SetValue(float value)
{
    ZVBControl::SetValue(value);
}

int32_t ZVBMultiStateButton::OnMouseDragKnob(gui::DrawContext&, gui::Point, gui::Point)
{
    return 1;
}

int32_t ZVBMultiStateButton::OnMouseButtonKnob(gui::DrawContext& context, gui::Point, int32_t down)
{
    if (down == 0)
    {
        if (m_showingPressed)
        {
            m_showingPressed = false;
            draw(context);
        }
        return 1;
    }
    ZVBParameterBase* parameter = GetParameter(-1);
    if (down != 1 || parameter == nullptr)
        return 1;
    const int32_t lo = static_cast<int32_t>(std::floor(parameter->GetMin()));
    const int32_t hi = static_cast<int32_t>(std::floor(parameter->GetMax()));
    const int32_t cur = static_cast<int32_t>(std::floor(parameter->GetValue()));
    // Steps up by one and wraps past the top: with states 0..3, 3 goes to 0, and 1 goes to 2, set
    // as 2/3. The clamp catches a current value outside the range.
    int32_t next = cur + 1 > hi ? lo : cur + 1;
    next = std::clamp(next, std::min(lo, hi), std::max(lo, hi));
    // A single-state parameter stays at 0 rather than dividing by an empty range.
    SetValue(hi != lo ? static_cast<float>(next - lo) / static_cast<float>(hi - lo) : 0.0f);
    ReportChange(&context, true, m_tag);
    if (m_pressed)
    {
        m_showingPressed = true;
        draw(context);
        if (HasFlags(kZVBKnobPressBriefly))
        {
            // Blocks the calling thread so that the pressed image is seen. Without the flag, the
            // image stays until the release reaches the branch above.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            m_showingPressed = false;
            draw(context);
        }
    }
    return 1;
}

void ZVBMultiStateButton::DrawKnob(gui::DrawContext& context)
{
    if (!m_showingPressed || !m_pressed)
    {
        ZVBAnimKnob::DrawKnob(context);
        return;
    }
    const gui::Point source(m_offset.x, m_offset.y + GetFrameIndex() * (m_pressed->GetHeight() / m_frames));
    context.DrawBitmap(m_pressed.Get(), getViewSize(), source, HasFlags(kZVBKnobTransparent));
    m_oldValue = m_value;
}

} // namespace ZVBLibrary
