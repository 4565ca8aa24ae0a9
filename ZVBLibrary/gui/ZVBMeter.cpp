/*
 * Turns incoming dB values into a moving bar and peak marker. The level and peak setters latch
 * extremes between updates; the timed update pass runs RunBallistics, which moves the display
 * level and peak and stores their positions, and DrawContents paints from those stored positions
 * alone. The picture it paints into is made on attach and freed on removal, and without it or the
 * bitmaps nothing is drawn. The vertical meter reuses this whole path and replaces the geometry,
 * adding a factory that also registers the meter.
 */
#include "ZVBLibrary/gui/ZVBMeter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "ZVBLibrary/ZVBParameter.h"
#include "ZVBLibrary/ZVBPreset.h"
#include "ZVBLibrary/gui/ZVBPictureList.h"
#include "ZVBLibrary/gui/ZVBVstEditor.h"
#include "common/CommonTime.h"
#include "platform/gui/GuiDrawContext.h"

namespace ZVBLibrary
{

namespace gui = platform::gui;

namespace
{

// The colour an off-screen picture starts with, before the bitmaps cover it.
constexpr gui::Color kOffscreenBackground = gui::kBlack;

// A clock that went backwards counts as no time passed; the unsigned subtraction would otherwise
// wrap to a huge span.
double SecondsBetween(uint64_t fromMs, uint64_t toMs)
{
    return toMs > fromMs ? static_cast<double>(toMs - fromMs) / 1000.0 : 0.0;
}

// Truncates, so a partly covered pixel does not count: length 101 at position 0.5 gives 50. Redraw
// test and drawing both use this, so they agree on what has moved.
int32_t Pixels(int32_t length, float position)
{
    return static_cast<int32_t>(std::trunc(static_cast<float>(length) * position));
}

} // namespace

// ---- Scale and timer ----

float ZVBMeterIndex::DbToPosition(float x) const
{
    // NaN fails each comparison below and would pass through the clamp, ending in an undefined
    // float to integer conversion in Pixels.
    if (std::isnan(x))
        return 0.0f;
    // Counted in sixths of the scale, with neighbouring segments meeting at the breaks. For -18
    // dB: (-18 + 24) / 12 + 3 = 3.5 sixths, a position of about 0.583. The clamp handles values
    // below -96 or above 0 dB.
    float sixths = 0.0f;
    if (x < -48.0f)
        sixths = (x + 96.0f) / 48.0f;
    else if (x < -36.0f)
        sixths = (x + 48.0f) / 12.0f + 1.0f;
    else if (x < -24.0f)
        sixths = (x + 36.0f) / 12.0f + 2.0f;
    else if (x < -12.0f)
        sixths = (x + 24.0f) / 12.0f + 3.0f;
    else if (x < -6.0f)
        sixths = (x + 12.0f) / 6.0f + 4.0f;
    else
        sixths = (x + 6.0f) / 6.0f + 5.0f;
    return std::clamp(sixths / 6.0f, 0.0f, 1.0f);
}

bool ZVBMeterTimer::IsElapsed(uint64_t nowMs)
{
    if (nowMs >= m_lastMs && nowMs - m_lastMs <= m_intervalMs)
        return false;
    // Restarts from now, not from the last time plus the interval, so a late call does not lead to
    // a burst of catch-up updates.
    m_lastMs = nowMs;
    return true;
}

// ---- Horizontal meter ----

ZVBMeterHorizontal::ZVBMeterHorizontal(ZVBVstEditor* editor, const gui::Rect& size, gui::Bitmap* lit,
                                       gui::Bitmap* unlit, int32_t peakTag, const int32_t* tags,
                                       int32_t count, int32_t peakMarkerSize, bool backgroundOffset,
                                       const ZVBMeterIndex* scale, bool reversedScale,
                                       bool reversedBallistics)
    : ZVBMultiControl(size, editor, tags, count), m_lit(lit), m_unlit(unlit),
      m_backgroundOffset(backgroundOffset), m_scale(scale != nullptr ? scale->Clone() : new ZVBMeterIndex()),
      m_controlWidth(size.Width()), m_controlHeight(size.Height()), m_peakTag(peakTag),
      m_peakMarkerSize(std::max(peakMarkerSize, 0)), m_reversedScale(reversedScale),
      m_reversedBallistics(reversedBallistics)
{
    SetTextEntryEnabled(false);
    // The rest value is the end of the scale at which the lit part is empty: the far end when the
    // scale is reversed.
    const float rest = reversedScale ? kZVBMeterCeilingDb : kZVBMeterFloorDb;
    m_level = m_displayLevel = m_peak = rest;
    ZVBControl::m_value = rest;
    // These two fields have no initialisers in the class; starting them at now keeps the first
    // elapsed times small.
    m_lastUpdateMs = m_peakHoldStartMs = NowMs();
}

ZVBMeterHorizontal::~ZVBMeterHorizontal() = default;

uint64_t ZVBMeterHorizontal::NowMs()
{
    return GetTicks();
}

// Stores without marking the meter dirty; redraws for new levels come from the pixel comparison in
// RunBallistics.
void ZVBMeterHorizontal::SetValue(float value)
{
    if (std::isfinite(value))
        ZVBControl::m_value = value;
}

void ZVBMeterHorizontal::SetLevelLinear(float amplitude)
{
    // This guards the input; the converted dB value is checked again in SetLevel, which matters
    // for amplitudes with no finite logarithm.
    if (std::isfinite(amplitude))
        SetLevel(CommonMath::LinearToDecibel(amplitude));
}

void ZVBMeterHorizontal::SetPeakLinear(float amplitude)
{
    if (std::isfinite(amplitude))
        SetPeak(CommonMath::LinearToDecibel(amplitude));
}

// Keeps the highest value (lowest, reversed) since the latch last restarted, so a short spike
// between updates is not lost: -20, -6, -12 leaves -6. The value goes to the peak as well, so
// callers need no separate SetPeak.
void ZVBMeterHorizontal::SetLevel(float db)
{
    if (!std::isfinite(db))
        return;
    if (m_reversedBallistics ? db < m_level : db > m_level)
        m_level = db;
    SetPeak(db);
}

void ZVBMeterHorizontal::SetPeak(float db)
{
    if (!std::isfinite(db))
        return;
    // The comparison is strict: a value equal to the held peak does not restart the hold time. A
    // more extreme one also cancels a fall in progress.
    if (m_reversedBallistics ? db < m_peak : db > m_peak)
    {
        m_peak = db;
        m_peakFalling = false;
        m_peakFallStarted = false;
        // The hold time counts from the moment the peak was taken.
        m_peakHoldStartMs = NowMs();
    }
}

void ZVBMeterHorizontal::ResetPeak()
{
    m_peak = m_reversedScale ? kZVBMeterCeilingDb : kZVBMeterFloorDb;
    m_drawnPeakPosition = m_reversedScale ? 1.0f : 0.0f;
    m_peakFalling = false;
    m_peakFallStarted = false;
    // Lies far outside the meter's range, so the next settled peak differs from it and is reported
    // again, even if it equals the one reported before the reset.
    m_lastReportedPeak = -1e8f;
}

// Sets the display level along with the latch, so the bar drops to rest at the next run of the
// ballistics instead of falling there at the fall-back rate.
void ZVBMeterHorizontal::ResetLevel()
{
    m_level = m_displayLevel = m_reversedScale ? kZVBMeterCeilingDb : kZVBMeterFloorDb;
}

// Disabling the peak hides the marker and skips its hold and fall, but SetPeak still latches new
// values.
void ZVBMeterHorizontal::SetPeakOptions(bool enabled, bool holdForever)
{
    m_peakEnabled = enabled;
    m_peakHoldForever = holdForever;
}

void ZVBMeterHorizontal::SetRefreshRate(float perSecond)
{
    uint32_t interval = kZVBMeterIntervalMs;
    if (std::isfinite(perSecond) && perSecond > 0.0f)
    {
        // Fewer than one update in about 49 days is an interval beyond uint32_t: the longest is
        // kept, since converting it would be undefined.
        const double ms = std::floor(1000.0 / static_cast<double>(perSecond));
        constexpr double kLongestMs = static_cast<double>(std::numeric_limits<uint32_t>::max());
        // Examples: 30 per second gives floor(33.3) = 33 ms; 5000 per second gives floor(0.2) = 0,
        // raised to 1 ms.
        interval = ms >= kLongestMs ? std::numeric_limits<uint32_t>::max()
                                    : static_cast<uint32_t>(std::max(1.0, ms));
    }
    m_timer.SetInterval(interval);
}

// The length runs along the axis the bar grows on; the vertical meter returns the height instead.
int32_t ZVBMeterHorizontal::GetMeterLength() const
{
    return m_lit ? m_lit->GetWidth() : 0;
}

float ZVBMeterHorizontal::DbToFraction(float db) const
{
    return m_scale->DbToPosition(db);
}

void ZVBMeterHorizontal::ReportPeak(float db)
{
    if (m_peakTag < 0 || GetEditor() == nullptr || !std::isfinite(db))
        return;
    // Looked up on each report, so the value goes to whichever program is current at that moment.
    ZVBVstPreset* program = GetEditor()->GetCurrentProgram();
    if (ZVBParameterBase* parameter = program != nullptr ? program->GetParameter(m_peakTag) : nullptr)
        parameter->SetValue(db);
}

// Gives the fallback for an absent parameter and for a non-finite value, which would otherwise
// spread into the level and peak for good.
float ZVBMeterHorizontal::TuningValue(int32_t index, float missing)
{
    if (!HasTuning(index))
        return missing;
    const float value = GetParameterAt(index)->GetValue();
    return std::isfinite(value) ? value : missing;
}

// The range is checked before the lookup. RunBallistics also uses this to tell an absent peak fall
// rate from a rate of 0.
bool ZVBMeterHorizontal::HasTuning(int32_t index)
{
    return index >= 0 && index < GetValueCount() && GetParameterAt(index) != nullptr;
}

// ---- Ballistics ----

void ZVBMeterHorizontal::update(gui::DrawContext& context)
{
    TrackMouse(context);
    // The timer test comes first, so the ballistics do not run between intervals. A dirty meter is
    // still redrawn then, from the positions of the last run.
    const bool moved = m_timer.IsElapsed(NowMs()) && RunBallistics(NowMs());
    if (moved || isDirty())
        DrawMulti(context);
}

// Moves the display level, then the peak, since the peak is held against the level just computed;
// then reports the peak and compares pixel positions. Call it with a clock from the same source as
// NowMs, because SetPeak stamps the hold start with that one.
bool ZVBMeterHorizontal::RunBallistics(uint64_t nowMs)
{
    const double dt = SecondsBetween(m_lastUpdateMs, nowMs);
    double dh = SecondsBetween(m_peakHoldStartMs, nowMs);
    m_lastUpdateMs = nowMs;

    // The display level falls (rises, reversed) towards the latch, which restarts once caught up.
    const float rate = TuningValue(0, 1.0f);
    // Scaled by the real time since the last run, so the fall speed does not depend on the refresh
    // rate: 20 dB/s over 50 ms is 1 dB.
    const float step = rate >= kZVBMeterEndless ? 0.0f : static_cast<float>(dt * rate);
    if (!m_reversedBallistics)
    {
        m_displayLevel -= step;
        // A louder latch is taken at once, a quieter one is fallen towards. With a step of 1 dB,
        // display -10 and latch -6 give -6 and the latch restarts; display -10 and latch -20 give
        // -11 and the latch stays.
        if (m_displayLevel < m_level)
        {
            m_displayLevel = m_level;
            m_level = kZVBMeterFloorDb;
        }
    }
    else
    {
        m_displayLevel += step;
        if (m_displayLevel > m_level)
        {
            m_displayLevel = m_level;
            m_level = kZVBMeterCeilingDb;
        }
    }

    if (m_peakEnabled)
    {
        const float hold = TuningValue(1, 0.0f);
        const bool forever = m_peakHoldForever || hold >= kZVBMeterEndless;
        // The hold has run out. Zeroing the elapsed time makes the first fall step 0, so the hold
        // time itself is not charged as falling time.
        if (dh >= hold && !m_peakFalling && !forever)
        {
            m_peakFalling = true;
            m_peakFallStarted = true;
            dh = 0.0;
        }
        if (m_peakFalling)
        {
            // While falling, the hold start serves as the time of the last step. Without this line
            // each run would subtract the whole time since the fall began again.
            m_peakHoldStartMs = nowMs;
            if (HasTuning(2))
            {
                // At 10 dB/s and 50 ms between runs the peak moves 0.5 dB per run. Without a
                // fall-rate parameter it jumps straight to the display level.
                const float drop = static_cast<float>(dh * TuningValue(2, 0.0f));
                m_peak += m_reversedBallistics ? drop : -drop;
            }
            else
                m_peak = m_displayLevel;
        }
        // The peak never passes the level shown: the latch has restarted by now.
        if (m_reversedScale ? m_peak >= m_displayLevel : m_peak <= m_displayLevel)
        {
            m_peak = m_displayLevel;
            // Ends the fall. The hold start was set to this run while falling, so the peak gets a
            // full hold time from here.
            m_peakFalling = false;
        }
    }

    // A settled peak is shown as it is; the run that starts a fall shows the display level, and
    // later falling runs repeat the last reported value. The parameter therefore gets settled
    // peaks and not the steps of a fall.
    const float shown = !m_peakFalling ? m_peak : (m_peakFallStarted ? m_displayLevel : m_lastReportedPeak);
    SetValue(shown);
    if (shown != m_lastReportedPeak && !m_peakFallStarted)
    {
        ReportPeak(shown);
        m_lastReportedPeak = shown;
    }
    // Marks a single run; it must be cleared after the report test above, which relies on it.
    m_peakFallStarted = false;

    const int32_t length = GetMeterLength();
    const float levelPosition = DbToFraction(m_displayLevel);
    const float peakPosition = DbToFraction(m_peak);
    // Compares whole pixels, so small changes cost no redraw: at length 200, moving from 0.500 to
    // 0.503 stays at pixel 100.
    const bool moved = Pixels(length, levelPosition) != Pixels(length, m_drawnLevelPosition) ||
                       Pixels(length, peakPosition) != Pixels(length, m_drawnPeakPosition);
    m_drawnLevelPosition = levelPosition;
    m_drawnPeakPosition = peakPosition;
    return moved;
}

int32_t ZVBMeterHorizontal::GetDrawnLevelPixels() const
{
    return Pixels(GetMeterLength(), m_drawnLevelPosition);
}

int32_t ZVBMeterHorizontal::GetDrawnPeakPixels() const
{
    return Pixels(GetMeterLength(), m_drawnPeakPosition);
}

// ---- Drawing ----

ZVBMeterHorizontal::Part ZVBMeterHorizontal::Clipped(const gui::Rect& rect, gui::Point source) const
{
    // An inverted rectangle is turned round and its source shifted to match: left 10 and right 4
    // become left 4, with the source x reduced by 6.
    const gui::Rect ordered = rect.Normalized();
    if (rect.left > rect.right)
        source.x -= rect.left - rect.right;
    if (rect.top > rect.bottom)
        source.y -= rect.top - rect.bottom;
    gui::Rect clipped = ordered.Intersect(getViewSize());
    // What the view cuts off at the left or top is skipped in the bitmap too, so the visible
    // pixels keep their place.
    source = source.Offset(clipped.left - ordered.left, clipped.top - ordered.top);
    // Nothing is read from before the bitmap's origin or past its edges.
    if (source.x < 0)
    {
        clipped.left -= source.x;
        source.x = 0;
    }
    if (source.y < 0)
    {
        clipped.top -= source.y;
        source.y = 0;
    }
    if (m_lit)
    {
        // Limits the part to what the bitmap still holds: 100 pixels wide, read from x 98, leaves
        // 2 pixels of a 4 pixel marker.
        clipped.right = std::min(clipped.right, clipped.left + m_lit->GetWidth() - source.x);
        clipped.bottom = std::min(clipped.bottom, clipped.top + m_lit->GetHeight() - source.y);
    }
    if (clipped.IsEmpty())
        return {gui::Rect(), gui::Point()};
    return {clipped, source};
}

// Sized by the lit bitmap, not the unlit one, which may be a whole editor picture.
gui::Rect ZVBMeterHorizontal::UnlitRect() const
{
    const gui::Rect& r = getViewSize();
    const int32_t height = m_lit ? m_lit->GetHeight() : 0;
    return gui::Rect(r.left, r.top, r.left + GetMeterLength(), r.top + height);
}

ZVBMeterHorizontal::Part ZVBMeterHorizontal::LitPart(int32_t lp) const
{
    const gui::Rect& r = getViewSize();
    const int32_t length = GetMeterLength();
    const int32_t height = m_lit ? m_lit->GetHeight() : 0;
    // Source and destination shift together, so the bitmap seems to stand still while its edge
    // moves. At 30 of 100 pixels the normal scale shows columns 0 to 30, the reversed one 30 to
    // 100.
    if (m_reversedScale)
        return Clipped(gui::Rect(r.left + lp, r.top, r.left + length, r.top + height), gui::Point(lp, 0));
    return Clipped(gui::Rect(r.left, r.top, r.left + lp, r.top + height), gui::Point(0, 0));
}

ZVBMeterHorizontal::Part ZVBMeterHorizontal::PeakPart(int32_t pp) const
{
    const gui::Rect& r = getViewSize();
    const int32_t height = m_lit ? m_lit->GetHeight() : 0;
    // The marker is a slice of the lit bitmap. For a peak at 40 and size 3 it covers 40 to 43, or
    // 37 to 40 reversed; size 0 gives an empty part.
    const int32_t m = m_peakMarkerSize;
    if (m_reversedScale)
        return Clipped(gui::Rect(r.left + pp - m, r.top, r.left + pp, r.top + height), gui::Point(pp - m, 0));
    return Clipped(gui::Rect(r.left + pp, r.top, r.left + pp + m, r.top + height), gui::Point(pp, 0));
}

void ZVBMeterHorizontal::DrawMulti(gui::DrawContext& context)
{
    if (!m_offscreen || m_offscreen->GetOffscreen() == nullptr || !m_lit || !m_unlit)
        return;
    ZVBMultiControl::DrawMulti(context);
}

void ZVBMeterHorizontal::DrawContents(gui::DrawContext& context)
{
    gui::OffscreenContext* picture = m_offscreen ? m_offscreen->GetOffscreen() : nullptr;
    if (picture == nullptr || !m_lit || !m_unlit)
        return;
    const gui::Rect& r = getViewSize();
    // The parts are in frame coordinates while the picture starts at 0, so a meter at (100, 50)
    // needs the offset (-100, -50). It is taken back before the copy.
    picture->SetOffset(gui::Point(-r.left, -r.top));
    const gui::Point unlitSource = m_backgroundOffset ? r.TopLeft() : gui::Point();
    // Order matters: the unlit bitmap covers the previous bar, the lit part goes over it, and the
    // marker comes last so that nothing hides it.
    picture->DrawBitmap(m_unlit.Get(), UnlitRect().Normalized(), unlitSource, false);
    const Part lit = LitPart(GetDrawnLevelPixels());
    if (!lit.rect.IsEmpty())
        picture->DrawBitmap(m_lit.Get(), lit.rect, lit.source, false);
    if (m_peakEnabled)
    {
        const Part peak = PeakPart(GetDrawnPeakPixels());
        if (!peak.rect.IsEmpty())
            picture->DrawBitmap(m_lit.Get(), peak.rect, peak.source, false);
    }
    picture->SetOffset(gui::Point());
    picture->CopyFrom(context, r, gui::Point());
}

// ---- The off-screen picture ----

bool ZVBMeterHorizontal::attached(gui::View* parent)
{
    // The base class attaches first, because CreateOffscreen asks for the frame.
    const bool result = ZVBMultiControl::attached(parent);
    CreateOffscreen();
    return result;
}

bool ZVBMeterHorizontal::removed(gui::View* parent)
{
    DeleteOffscreen();
    return ZVBMultiControl::removed(parent);
}

int32_t ZVBMeterHorizontal::notify(gui::View* sender, const char* message)
{
    // A message handled here stops here and is not passed to the base class.
    if (NotifyMeter(message) != 0)
        return 1;
    return ZVBMultiControl::notify(sender, message);
}

int32_t ZVBMeterHorizontal::NotifyMeter(const char* message)
{
    if (message == nullptr)
        return 0;
    if (std::strcmp(message, "kNotifyParentAttached") == 0)
    {
        CreateOffscreen();
        return 1;
    }
    if (std::strcmp(message, "kNotifyParentRemoved") == 0)
    {
        DeleteOffscreen();
        return 1;
    }
    return 0;
}

bool ZVBMeterHorizontal::CreateOffscreen()
{
    // Both attached and the parent notification lead here; the second request keeps the existing
    // picture.
    if (m_offscreen)
        return true;
    try
    {
        // Uses the size taken at construction, so a later change of the view's rectangle does not
        // resize the picture.
        m_offscreen = std::make_unique<ZVBOffscreenContext>(getFrame(), m_controlWidth, m_controlHeight,
                                                            kOffscreenBackground);
    }
    catch (...)
    {
        // A picture that cannot be made leaves the meter blank, never the attach unwound.
        m_offscreen.reset();
        return false;
    }
    // A fresh picture holds no meter yet, so a redraw is forced even if no pixel position changes.
    setDirty(true);
    return true;
}

void ZVBMeterHorizontal::DeleteOffscreen()
{
    m_offscreen.reset();
}

// ---- Vertical meter ----

ZVBMeterVertical* ZVBMeterVertical::Create(ZVBVstEditor* editor, int32_t x, int32_t y, int32_t, int32_t litId,
                                           int32_t unlitId, int32_t peakTag, const int32_t* tags,
                                           int32_t count, int32_t peakMarkerSize, bool backgroundOffset,
                                           const ZVBMeterIndex* scale, bool reversedScale,
                                           bool reversedBallistics)
{
    if (editor == nullptr || count < 1 || tags == nullptr)
        return nullptr;
    gui::Bitmap* lit = ZVBPictureList::GetBitmap(litId);
    gui::Bitmap* unlit = ZVBPictureList::GetBitmap(unlitId);
    if (lit == nullptr || unlit == nullptr)
        return nullptr;
    const gui::Rect size(x, y, x + lit->GetWidth(), y + lit->GetHeight());
    ZVBMeterVertical* meter = nullptr;
    // Exceptions from the constructor, such as a failed allocation, become a null result here.
    try
    {
        meter = new ZVBMeterVertical(editor, size, lit, unlit, peakTag, tags, count, peakMarkerSize,
                                     backgroundOffset, scale, reversedScale, reversedBallistics);
    }
    catch (...)
    {
        return nullptr;
    }
    // Registration follows construction. If it is refused, the meter still belongs to this
    // function and must be deleted.
    if (!meter->Attach(editor))
    {
        delete meter;
        return nullptr;
    }
    return meter;
}

int32_t ZVBMeterVertical::GetMeterLength() const
{
    return m_lit ? m_lit->GetHeight() : 0;
}

gui::Rect ZVBMeterVertical::UnlitRect() const
{
    const gui::Rect& r = getViewSize();
    const int32_t width = m_lit ? m_lit->GetWidth() : 0;
    return gui::Rect(r.left, r.top, r.left + width, r.top + GetMeterLength());
}

ZVBMeterHorizontal::Part ZVBMeterVertical::LitPart(int32_t lp) const
{
    const gui::Rect& r = getViewSize();
    const int32_t length = GetMeterLength();
    const int32_t width = m_lit ? m_lit->GetWidth() : 0;
    // The bar grows upwards, so rows are counted back from the bottom: 30 of 100 pixels covers
    // rows 70 to 100, read from source row 70. Reversed, it is the top 30 rows.
    if (m_reversedScale)
        return Clipped(gui::Rect(r.left, r.top, r.left + m_controlWidth, r.top + lp), gui::Point(0, 0));
    return Clipped(gui::Rect(r.left, r.top + length - lp, r.left + width, r.top + length),
                   gui::Point(0, length - lp));
}

ZVBMeterHorizontal::Part ZVBMeterVertical::PeakPart(int32_t pp) const
{
    const gui::Rect& r = getViewSize();
    const int32_t length = GetMeterLength();
    const int32_t width = m_lit ? m_lit->GetWidth() : 0;
    const int32_t m = m_peakMarkerSize;
    // Under the reversed scale the lit part is measured from the top, so the marker is too:
    // it sits on the lit part's lower edge, as the normal marker sits on its upper edge.
    if (m_reversedScale)
        return Clipped(gui::Rect(r.left, r.top + pp - m, r.left + width, r.top + pp), gui::Point(0, pp - m));
    // For a peak at 40 of 100 and size 3 the marker covers rows 60 to 63, reaching down from the
    // peak. At 0 it would start below the bitmap and is clipped to nothing.
    return Clipped(gui::Rect(r.left, r.top + length - pp, r.left + width, r.top + length - pp + m),
                   gui::Point(0, length - pp));
}

} // namespace ZVBLibrary
