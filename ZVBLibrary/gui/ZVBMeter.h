#pragma once
// Bitmap level meters. A meter keeps a falling display level and a held peak in dB, maps
// both to 0..1 positions through a ZVBMeterIndex scale and redraws through an off-screen
// picture only when a drawn pixel position changes, at most once per timer interval.
// ZVBMeterHorizontal fills from the left, ZVBMeterVertical from the bottom. The tuning
// values are bound to parameters by tag: value 0 the display fall-back rate (dB/s), value 1
// the peak hold time (s), value 2 the peak fall rate (dB/s); the meter reads their plain
// values in every update.
//
// Main thread only. Levels come from the editor's idle, which takes them from the peaks the
// audio thread keeps; the meter never sees the audio thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "ZVBLibrary/gui/ZVBDrawContext.h"
#include "ZVBLibrary/gui/ZVBMultiControl.h"
#include "platform/gui/GuiBitmap.h"

namespace ZVBLibrary
{

// dB at rest and on reset.
inline constexpr float kZVBMeterFloorDb = -144.0f;
inline constexpr float kZVBMeterCeilingDb = 12.0f;
// The timer's interval until SetRefreshRate.
inline constexpr uint32_t kZVBMeterIntervalMs = 50;
// Tuning values at or above this stand for "endless": a hold time that never ends, a
// fall-back rate under which the display never falls.
inline constexpr float kZVBMeterEndless = 999.0f;

// The dB scale along a meter: six equal sixths with breaks at -96, -48, -36, -24, -12, -6
// and 0 dB. Products derive their own scales.
class ZVBMeterIndex
{
public:
    virtual ~ZVBMeterIndex() = default;
    // 0..1; NaN gives 0.
    virtual float DbToPosition(float db) const;
    virtual ZVBMeterIndex* Clone() const { return new ZVBMeterIndex(*this); }
};

// A millisecond interval timer over a clock the caller reads.
class ZVBMeterTimer
{
public:
    explicit ZVBMeterTimer(uint32_t intervalMs = kZVBMeterIntervalMs) { Init(intervalMs); }

    void Init(uint32_t intervalMs)
    {
        m_lastMs = 0;
        m_intervalMs = intervalMs;
    }
    void SetInterval(uint32_t intervalMs) { m_intervalMs = intervalMs; }
    uint32_t GetInterval() const { return m_intervalMs; }
    void Reset() {}
    // False while now lies within [last, last + interval]; else last = now and true, so a
    // clock that went backwards also counts as elapsed.
    bool IsElapsed(uint64_t nowMs);

private:
    uint64_t m_lastMs = 0;
    uint32_t m_intervalMs = kZVBMeterIntervalMs;
};

class ZVBMeterHorizontal : public ZVBMultiControl
{
public:
    // scale is cloned (null: the base scale). The unlit bitmap is drawn from the control's
    // own top-left when backgroundOffset is set (it is then a whole editor picture). Throws
    // kZVBErrValueCount (as long) for a count below 1; registers through Attach.
    ZVBMeterHorizontal(ZVBVstEditor* editor, const platform::gui::Rect& size, platform::gui::Bitmap* lit,
                       platform::gui::Bitmap* unlit, int32_t peakTag, const int32_t* tags, int32_t count,
                       int32_t peakMarkerSize, bool backgroundOffset, const ZVBMeterIndex* scale,
                       bool reversedScale, bool reversedBallistics);
    ~ZVBMeterHorizontal() override;

    // The toolkit passes: the update runs the ballistics; drawing goes through the
    // off-screen picture, which lives while the meter has a parent.
    void update(platform::gui::DrawContext& context) override;
    bool attached(platform::gui::View* parent) override;
    bool removed(platform::gui::View* parent) override;
    int32_t notify(platform::gui::View* sender, const char* message) override;
    // The own value holds the shown peak in dB: not clamped, non-finite ignored.
    void SetValue(float value) override;
    // The tuning is read from the parameters in every update; the own value stays the peak.
    bool UpdateFromParameter(ZVBParameterBase* parameter) override { return parameter != nullptr; }
    int32_t MouseContents(platform::gui::DrawContext&, platform::gui::Point, int32_t) override { return 0; }
    // A meter is no knob: presses and the wheel pass it by, so its dB value never reaches
    // the tuning parameters.
    platform::gui::MouseResult mouse(platform::gui::DrawContext&, platform::gui::Point, int32_t) override
    {
        return platform::gui::MouseResult::kNotHandled;
    }
    bool onWheel(platform::gui::DrawContext&, platform::gui::Point, float) override { return false; }

    virtual void SetValueAtMeter(int32_t index, float value) { SetValueAt(index, value); }
    // Non-finite amplitudes and dB values are ignored.
    virtual void SetLevelLinear(float amplitude);
    virtual void SetPeakLinear(float amplitude);
    virtual void SetLevel(float db);
    virtual void SetPeak(float db);
    virtual void ResetPeak();
    virtual void ResetLevel();
    virtual void SetPeakOptions(bool enabled, bool holdForever);
    virtual bool IsPeakEnabled() const { return m_peakEnabled; }
    // Updates per second: interval floor(1000 / r) ms, at least 1 and at most UINT32_MAX; 50 ms
    // unless r is finite and above 0.
    virtual void SetRefreshRate(float perSecond);
    virtual int32_t GetMeterLength() const;
    // 1 for "kNotifyParentAttached" (makes the off-screen picture) and
    // "kNotifyParentRemoved" (frees it), 0 for others.
    virtual int32_t NotifyMeter(const char* message);
    // False when the picture cannot be made; the meter then draws nothing.
    virtual bool CreateOffscreen();
    virtual void DeleteOffscreen();
    virtual float DbToFraction(float db) const;
    virtual float GetPeakReport() const { return m_lastReportedPeak; }
    // Writes the peak (plain dB) to the parameter with the peak tag.
    virtual void ReportPeak(float db);

    // The ballistics of one update at nowMs (the update pass calls it when the timer
    // elapsed); answers whether a drawn pixel position changed.
    bool RunBallistics(uint64_t nowMs);
    // Draws into the off-screen picture and copies it into context; nothing without one.
    void DrawMulti(platform::gui::DrawContext& context) override;
    void DrawContents(platform::gui::DrawContext& context) override;

    float GetLevel() const { return m_level; }
    float GetDisplayLevel() const { return m_displayLevel; }
    float GetPeak() const { return m_peak; }
    bool IsPeakFalling() const { return m_peakFalling; }
    bool HasOffscreen() const { return m_offscreen != nullptr; }
    uint32_t GetRefreshInterval() const { return m_timer.GetInterval(); }
    int32_t GetDrawnLevelPixels() const;
    int32_t GetDrawnPeakPixels() const;

protected:
    // The meter's parts in frame coordinates, clipped to the meter, with their source
    // points, for a level of lp and a peak of pp pixels.
    struct Part
    {
        platform::gui::Rect rect;
        platform::gui::Point source;
    };
    virtual Part LitPart(int32_t lp) const;
    virtual Part PeakPart(int32_t pp) const;
    // The unlit area.
    virtual platform::gui::Rect UnlitRect() const;
    float TuningValue(int32_t index, float missing);
    bool HasTuning(int32_t index);
    uint64_t NowMs();
    Part Clipped(const platform::gui::Rect& rect, platform::gui::Point source) const;

    platform::gui::BitmapRef m_lit;
    platform::gui::BitmapRef m_unlit;
    bool m_backgroundOffset;
    std::unique_ptr<ZVBMeterIndex> m_scale;
    float m_level = kZVBMeterFloorDb;
    float m_displayLevel = kZVBMeterFloorDb;
    float m_peak = kZVBMeterFloorDb;
    float m_drawnLevelPosition = 0.0f;
    float m_drawnPeakPosition = 0.0f;
    int32_t m_controlWidth;
    int32_t m_controlHeight;
    bool m_peakFalling = false;
    bool m_peakFallStarted = false;
    float m_lastReportedPeak = kZVBMeterFloorDb;
    int32_t m_peakTag;
    int32_t m_peakMarkerSize;
    bool m_peakEnabled = true;
    bool m_peakHoldForever = false;
    bool m_reversedScale;
    bool m_reversedBallistics;
    uint64_t m_lastUpdateMs;
    uint64_t m_peakHoldStartMs;
    ZVBMeterTimer m_timer;
    std::unique_ptr<ZVBOffscreenContext> m_offscreen;
};

class ZVBMeterVertical : public ZVBMeterHorizontal
{
public:
    // Null for a missing bitmap, a null tag array or a count below 1, or a refused
    // registration. The rectangle is (x, y) with the lit bitmap's size; reserved is unused.
    static ZVBMeterVertical* Create(ZVBVstEditor* editor, int32_t x, int32_t y, int32_t reserved,
                                    int32_t litId, int32_t unlitId, int32_t peakTag, const int32_t* tags,
                                    int32_t count, int32_t peakMarkerSize, bool backgroundOffset,
                                    const ZVBMeterIndex* scale, bool reversedScale, bool reversedBallistics);

    using ZVBMeterHorizontal::ZVBMeterHorizontal;

    int32_t GetMeterLength() const override;

protected:
    Part LitPart(int32_t lp) const override;
    Part PeakPart(int32_t pp) const override;
    platform::gui::Rect UnlitRect() const override;
};

} // namespace ZVBLibrary
