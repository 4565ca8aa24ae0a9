/*
 * Drives the level meters through their dB scale, refresh timer, ballistics, peak marker and
 * drawing, with a simulated clock and a headless window in place of a real host. A typical test
 * builds a MeterRig, asks it for a vertical meter, sets tuning parameters in plain units, feeds a
 * level and calls Step, which advances the clock and idles the editor so that the meter updates
 * and repaints. Step's default of 60 ms lies just above the meter's default 50 ms interval, so one
 * Step is enough for one update. Results are read both from the meter's getters and from window
 * pixels, which catches a meter whose numbers are right but whose picture is not. Parameters must
 * be set before the Step that is meant to use them, because elapsed time is turned into decibels
 * during that update.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "ZVBLibrary/gui/ZVBPictureList.h"
#include "tests/ZVBLibrary/gui/ZVBMeterTestSupport.h"

namespace ZVBTest
{
namespace
{

using ZVBLibrary::ZVBMeterHorizontal;
using ZVBLibrary::ZVBMeterIndex;
using ZVBLibrary::ZVBMeterTimer;
using ZVBLibrary::ZVBMeterVertical;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
// Full scale in pixels; a vertical meter at position p lights about p * kL rows, counted from the
// bottom.
constexpr int32_t kL = artwork::kMeterLength;

TEST(ZVBMeterIndex, SixEqualSixthsBetweenTheBreaks)
{
    // The breaks lie at -96, -48, -36, -24, -12, -6 and 0 dB, and each gap between neighbours
    // covers one sixth of the length whatever its width in dB. Inside a gap the scale is linear:
    // -72 is halfway from -96 to -48, giving 1/12, and -9 is halfway from -12 to -6, giving 4.5/6.
    // Input outside the breaks is clamped to 0 or 1, and NaN must land on 0 so that it can never
    // become a pixel count.
    const struct
    {
        float db;
        float position;
    } cases[] = {{-200.0f, 0.0f},    {-96.0f, 0.0f},     {-72.0f, 1.0f / 12}, {-48.0f, 1.0f / 6},
                 {-36.0f, 2.0f / 6}, {-30.0f, 2.5f / 6}, {-24.0f, 3.0f / 6},  {-12.0f, 4.0f / 6},
                 {-9.0f, 4.5f / 6},  {-6.0f, 5.0f / 6},  {0.0f, 1.0f},        {3.0f, 1.0f},
                 {kNaN, 0.0f},       {-kInf, 0.0f},      {kInf, 1.0f}};
    const ZVBMeterIndex scale;
    for (const auto& c : cases)
        EXPECT_NEAR(scale.DbToPosition(c.db), c.position, 1e-6f) << c.db;
    // The clone is handed over to the caller, hence the unique_ptr, and must give the same mapping
    // as its source.
    std::unique_ptr<ZVBMeterIndex> clone(scale.Clone());
    EXPECT_NEAR(clone->DbToPosition(-12.0f), 4.0f / 6, 1e-6f);
}

TEST(ZVBMeterTimer, ElapsesAfterTheIntervalAndWhenTheClockGoesBack)
{
    // The comparison is strict: exactly 50 ms after the last accepted time is still too early, 51
    // ms is enough. A call that answers true also becomes the new reference time.
    ZVBMeterTimer timer(50);
    EXPECT_TRUE(timer.IsElapsed(HeadlessWindow::kClockStart)); // last 0: the first update runs
    EXPECT_FALSE(timer.IsElapsed(HeadlessWindow::kClockStart + 50));
    EXPECT_TRUE(timer.IsElapsed(HeadlessWindow::kClockStart + 51));
    // A clock that steps back would otherwise block updates until it caught up again. The earlier
    // time is accepted and becomes the reference, which is why the same time asked again is
    // refused.
    EXPECT_TRUE(timer.IsElapsed(HeadlessWindow::kClockStart + 10)); // backwards
    EXPECT_FALSE(timer.IsElapsed(HeadlessWindow::kClockStart + 10));
}

TEST(ZVBMeter, RefreshRateGivesTheInterval)
{
    MeterRig rig;
    ZVBMeterVertical* meter = rig.Vertical();
    EXPECT_EQ(meter->GetRefreshInterval(), 50u);
    // The interval is 1000 / rate in whole milliseconds: 30 gives 33 and 0.5 gives 2000. Rates
    // that are zero, negative or not finite give the default 50, not the interval set before them.
    // Very fast rates stop at 1 ms, and very slow ones saturate: 1e-7 would need 1e10 ms, more
    // than a uint32_t holds.
    const struct
    {
        float rate;
        uint32_t ms;
    } cases[] = {{30.0f, 33u},  {0.0f, 50u}, {-5.0f, 50u},  {kNaN, 50u},         {kInf, 50u},
                 {1000.0f, 1u}, {1e9f, 1u},  {0.5f, 2000u}, {1e-7f, UINT32_MAX}, {1e-38f, UINT32_MAX}};
    for (const auto& c : cases)
    {
        meter->SetRefreshRate(c.rate);
        EXPECT_EQ(meter->GetRefreshInterval(), c.ms) << c.rate;
    }
}

TEST(ZVBMeter, FactoryRefusesMissingPicturesAndTags)
{
    MeterRig rig;
    using ZVBLibrary::ZVBMeterVertical;
    // Each refused call changes one argument of an otherwise valid set: an unusable lit picture,
    // an unknown background id, no tag array, no editor, and a tag count of zero. Create answers
    // nullptr in these cases, so callers have to check the result.
    EXPECT_EQ(ZVBMeterVertical::Create(&rig.editor, 0, 0, 0, kBrokenId, kProductBackground, -1, kMeterTags, 3,
                                       2, true, nullptr, false, false),
              nullptr);
    EXPECT_EQ(ZVBMeterVertical::Create(&rig.editor, 0, 0, 0, kLitMeter, 4242, -1, kMeterTags, 3, 2, true,
                                       nullptr, false, false),
              nullptr);
    EXPECT_EQ(ZVBMeterVertical::Create(&rig.editor, 0, 0, 0, kLitMeter, kProductBackground, -1, nullptr, 3, 2,
                                       true, nullptr, false, false),
              nullptr);
    EXPECT_EQ(ZVBMeterVertical::Create(nullptr, 0, 0, 0, kLitMeter, kProductBackground, -1, kMeterTags, 3, 2,
                                       true, nullptr, false, false),
              nullptr);
    EXPECT_EQ(ZVBMeterVertical::Create(&rig.editor, 0, 0, 0, kLitMeter, kProductBackground, -1, kMeterTags, 0,
                                       2, true, nullptr, false, false),
              nullptr);
    // One tag, the fall-back rate, is the smallest set accepted. The view takes its size from the
    // 7-pixel-wide lit picture, placed at the given corner.
    ZVBMeterVertical* meter = ZVBMeterVertical::Create(&rig.editor, 5, 6, 0, kLitMeter, kProductBackground,
                                                       -1, kMeterTags, 1, 2, true, nullptr, false, false);
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(meter->getViewSize().right, 5 + 7);
    EXPECT_EQ(meter->getViewSize().bottom, 6 + kL);
    EXPECT_EQ(meter->GetMeterLength(), kL);
}

// The lit part follows the display level: nothing at -200 dB, everything at +3 dB,
// four sixths at -12 dB.
TEST(ZVBMeter, LitPixelsFollowTheLevel)
{
    // With 150 rows, -12 dB sits at 4/6 and lights 100 rows, while -48 dB sits at 1/6 and lights
    // 25.
    const struct
    {
        float db;
        int32_t pixels;
    } cases[] = {{-200.0f, 0}, {3.0f, kL}, {-12.0f, kL * 4 / 6}, {-48.0f, kL / 6}};
    for (const auto& c : cases)
    {
        // A new rig for each case, since a display that has shown +3 dB would only fall back
        // slowly towards the -12 dB of the next one.
        MeterRig rig;
        ZVBMeterVertical* meter = rig.Vertical();
        // Without the peak marker the lit rows are the level alone, so they can be compared
        // exactly with BottomRows.
        meter->SetPeakOptions(false, false);
        meter->SetLevel(c.db);
        rig.Step();
        EXPECT_EQ(meter->GetDrawnLevelPixels(), c.pixels) << c.db;
        EXPECT_EQ(rig.LitRows(), MeterRig::BottomRows(c.pixels)) << c.db;
    }
}

TEST(ZVBMeter, DisplayFallsBackAtTheRateAndNeverFallsAtTheEndlessRate)
{
    MeterRig rig;
    ZVBMeterVertical* meter = rig.Vertical();
    rig.editor.SetPlain(kFallTag, 10.0f);
    meter->SetPeakOptions(false, false);
    meter->SetLevel(-12.0f);
    rig.Step();
    EXPECT_FLOAT_EQ(meter->GetDisplayLevel(), -12.0f);
    EXPECT_FLOAT_EQ(meter->GetLevel(), ZVBLibrary::kZVBMeterFloorDb); // the latch restarts
    // 10 dB per second over 0.5 s is 5 dB, so the display goes from -12 to -17.
    rig.Step(500);
    EXPECT_NEAR(meter->GetDisplayLevel(), -17.0f, 1e-4f);
    EXPECT_EQ(rig.LitRows(), MeterRig::BottomRows(meter->GetDrawnLevelPixels()));

    // 999, the top of the parameter's range, means no fall at all rather than a very fast one;
    // even 5 s leave the display at -17.
    rig.editor.SetPlain(kFallTag, 999.0f);
    rig.Step(5000);
    EXPECT_NEAR(meter->GetDisplayLevel(), -17.0f, 1e-4f);
    meter->SetLevel(-6.0f); // a higher level still shows at once
    rig.Step();
    EXPECT_FLOAT_EQ(meter->GetDisplayLevel(), -6.0f);
}

TEST(ZVBMeter, PeakHoldsThenFallsAndIsReported)
{
    MeterRig rig;
    ZVBMeterVertical* meter = rig.Vertical();
    // The fast fall of 100 dB per second drops the display well below the peak, so that the marker
    // can be told apart from the lit part later on.
    rig.editor.SetPlain(kFallTag, 100.0f);
    rig.editor.SetPlain(kHoldTag, 1.0f);
    rig.editor.SetPlain(kPeakFallTag, 10.0f);
    meter->SetLevel(-6.0f);
    rig.Step();
    EXPECT_FLOAT_EQ(meter->GetPeak(), -6.0f);
    EXPECT_FLOAT_EQ(meter->GetValue(), -6.0f); // the own value holds dB, unclamped
    EXPECT_FLOAT_EQ(rig.editor.Parameter(kPeakTag)->GetValue(), -6.0f);
    EXPECT_FLOAT_EQ(meter->GetPeakReport(), -6.0f);

    rig.Step(500); // held
    EXPECT_FLOAT_EQ(meter->GetPeak(), -6.0f);
    EXPECT_FALSE(meter->IsPeakFalling());
    // 500 + 600 ms exceed the 1 s hold. This update only switches to falling, so the peak still
    // reads -6 and the next 500 ms at 10 dB per second bring it to -11.
    rig.Step(600); // the hold ran out: falling starts, nothing reported in that update
    EXPECT_TRUE(meter->IsPeakFalling());
    EXPECT_FLOAT_EQ(meter->GetPeak(), -6.0f);
    rig.Step(500);
    EXPECT_NEAR(meter->GetPeak(), -11.0f, 1e-4f);
    // The peak parameter keeps the highest value reported; a falling marker does not pull it down.
    EXPECT_FLOAT_EQ(rig.editor.Parameter(kPeakTag)->GetValue(), -6.0f);
    // The marker is drawn at the peak, above the lit part.
    const int32_t pp = meter->GetDrawnPeakPixels();
    EXPECT_GT(pp, meter->GetDrawnLevelPixels());
    const std::vector<int32_t> rows = rig.LitRows();
    // The marker is two rows thick and starts at row kL - pp. Rows where both pictures have the
    // same colour cannot show whether they are lit, so IsLitRow leaves them out.
    for (int32_t row = kL - pp; row < kL - pp + 2; ++row)
    {
        if (MeterRig::IsLitRow(row))
        {
            EXPECT_NE(std::find(rows.begin(), rows.end(), row), rows.end()) << row;
        }
    }

    rig.Step(5000); // fell onto the display level, which it then follows
    EXPECT_FALSE(meter->IsPeakFalling() && meter->GetPeak() < meter->GetDisplayLevel());
    EXPECT_GE(meter->GetPeak(), meter->GetDisplayLevel());
}

TEST(ZVBMeter, HoldZeroFallsInTheFirstUpdateAndNoFallParameterJumpsToTheLevel)
{
    {
        MeterRig rig;
        ZVBMeterVertical* meter = rig.Vertical();
        rig.editor.SetPlain(kHoldTag, 0.0f);
        meter->SetLevel(-6.0f);
        rig.Step();
        // A new higher peak starts a hold of its own; with a hold of zero it runs out in the very
        // next update.
        meter->SetPeak(-3.0f);
        EXPECT_FALSE(meter->IsPeakFalling());
        rig.Step();
        EXPECT_TRUE(meter->IsPeakFalling());
        rig.editor.SetPlain(kHoldTag, 1.0f);
        // Raising the peak again ends the fall, and with the hold now at 1 s the 60 ms of the next
        // Step do not restart it.
        meter->SetPeak(0.0f);
        rig.Step();
        EXPECT_FALSE(meter->IsPeakFalling());
    }
    {
        MeterRig rig;
        ZVBMeterVertical* meter = rig.Vertical(2); // no peak-fall parameter
        rig.editor.SetPlain(kFallTag, 10.0f);
        rig.editor.SetPlain(kHoldTag, 0.0f);
        meter->SetLevel(-6.0f);
        rig.Step();
        // One second at 10 dB per second takes the display from -6 to -16. With no peak-fall tag
        // there is no rate for the peak, so once the hold is over it drops straight to the display
        // level.
        rig.Step(1000);
        EXPECT_NEAR(meter->GetDisplayLevel(), -16.0f, 1e-4f);
        EXPECT_FLOAT_EQ(meter->GetPeak(), meter->GetDisplayLevel());
    }
}

TEST(ZVBMeter, HoldForeverKeepsThePeak)
{
    // There are two ways to hold forever: the option flag, which overrides a finite hold of 1 s,
    // and a hold parameter at its maximum of 999. The 100 s step is far beyond the finite hold.
    for (const bool byOption : {true, false})
    {
        MeterRig rig;
        ZVBMeterVertical* meter = rig.Vertical();
        rig.editor.SetPlain(kHoldTag, byOption ? 1.0f : 999.0f);
        meter->SetPeakOptions(true, byOption);
        meter->SetLevel(-6.0f);
        rig.Step();
        rig.Step(100000);
        EXPECT_FALSE(meter->IsPeakFalling());
        EXPECT_FLOAT_EQ(meter->GetPeak(), -6.0f);
    }
}

TEST(ZVBMeter, NonFiniteLevelsAreIgnored)
{
    MeterRig rig;
    ZVBMeterVertical* meter = rig.Vertical();
    meter->SetLevel(-20.0f);
    // Both the linear and the dB setters must drop these values; a NaN or infinity stored in the
    // latch or the peak would spoil later comparisons.
    for (const float bad : {kNaN, kInf, -kInf})
    {
        meter->SetLevelLinear(bad);
        meter->SetPeakLinear(bad);
        meter->SetLevel(bad);
        meter->SetPeak(bad);
    }
    EXPECT_FLOAT_EQ(meter->GetLevel(), -20.0f);
    EXPECT_FLOAT_EQ(meter->GetPeak(), -20.0f);
    // 20 * log10(0.5) is -6.0206 dB, which is above the latched -20 and replaces it.
    meter->SetLevelLinear(0.5f);
    EXPECT_NEAR(meter->GetLevel(), -6.0206f, 0.01f);
    // 1e-9 is -180 dB. The latch keeps the highest level since the last update, so the lower one
    // changes nothing.
    meter->SetLevelLinear(1e-9f);
    EXPECT_NEAR(meter->GetLevel(), -6.0206f, 0.01f);
}

TEST(ZVBMeter, UnattachedMeterReportsItsPeakAndDrawsNothing)
{
    MeterRig rig;
    auto* lit = ZVBLibrary::ZVBPictureList::GetBitmap(kLitMeter);
    auto* unlit = ZVBLibrary::ZVBPictureList::GetBitmap(kProductBackground);
    // Built directly and not attached, so it gets no offscreen picture. Declared after the rig, it
    // is destroyed while the editor it points to still exists.
    ZVBMeterHorizontal meter(&rig.editor, gui::Rect(0, 0, 7, kL), lit, unlit, kPeakTag, kMeterTags, 3, 2,
                             true, nullptr, false, false);
    meter.SetLevel(-6.0f);
    const uint32_t before = rig.window.GetPixel(0, 0);
    gui::DrawContext context(rig.window.GetImage(), &rig.window);
    rig.window.AdvanceClock(60);
    // Ballistics and peak reporting run even though there is nothing to draw into; only the
    // painting is left out.
    meter.update(context);
    EXPECT_FALSE(meter.HasOffscreen());
    EXPECT_FLOAT_EQ(rig.editor.Parameter(kPeakTag)->GetValue(), -6.0f);
    EXPECT_EQ(rig.window.GetPixel(0, 0), before);
}

TEST(ZVBMeter, OffscreenLivesWhileTheMeterHasAParent)
{
    MeterRig rig;
    ZVBMeterVertical* meter = rig.Vertical();
    EXPECT_TRUE(meter->HasOffscreen());
    // Losing the parent releases the offscreen picture and gaining one makes it again; both
    // messages answer 1 as handled. Between the two, updates must cope with having no picture, so
    // even 0 dB lights no row.
    EXPECT_EQ(meter->notify(nullptr, "kNotifyParentRemoved"), 1);
    EXPECT_FALSE(meter->HasOffscreen());
    meter->SetLevel(0.0f);
    rig.Step();
    EXPECT_TRUE(rig.LitRows().empty());
    EXPECT_EQ(meter->notify(nullptr, "kNotifyParentAttached"), 1);
    EXPECT_TRUE(meter->HasOffscreen());
    // Messages the meter does not handle, and a null message, answer 0.
    EXPECT_EQ(meter->NotifyMeter("kNotifyWindowActive"), 0);
    EXPECT_EQ(meter->NotifyMeter(nullptr), 0);

    // A picture that cannot be made (a side above the limit) leaves the meter blank.
    auto* lit = ZVBLibrary::ZVBPictureList::GetBitmap(kLitMeter);
    auto* huge = new ZVBMeterHorizontal(&rig.editor, gui::Rect(0, 0, 9000, 10), lit, lit, -1, kMeterTags, 1,
                                        2, false, nullptr, false, false);
    EXPECT_TRUE(rig.editor.GetFrame()->addView(huge));
    EXPECT_FALSE(huge->HasOffscreen());
    // Idling with the blank meter in the frame checks that a missing offscreen picture is
    // tolerated.
    rig.Step();
}

TEST(ZVBMeter, PressesAndTheWheelLeaveTheTuningAlone)
{
    MeterRig rig;
    ZVBMeterVertical* meter = rig.Vertical();
    meter->SetLevel(-12.0f);
    rig.Step();
    // A point within the 7 x 150 meter; the press, the 80-pixel drag and the wheel all start on
    // it. The expected 10 and 1 are the values MeterEditor gives the two parameters.
    const gui::Point inside = kVerticalAt.Offset(3, 100);
    rig.window.Press(inside, gui::kLButton);
    rig.window.MovePointer(inside.Offset(0, -80));
    rig.Step();
    rig.window.Release();
    rig.window.Wheel(inside, 5.0f);
    rig.Step();
    EXPECT_FLOAT_EQ(rig.editor.Parameter(kFallTag)->GetValue(), 10.0f);
    EXPECT_FLOAT_EQ(rig.editor.Parameter(kHoldTag)->GetValue(), 1.0f);
}

TEST(ZVBMeter, RedrawsOnlyWhenAPixelPositionChanges)
{
    MeterRig rig;
    ZVBMeterVertical* meter = rig.Vertical();
    // With a rate of zero the display does not fall, so the slightly lower -12.01 dB cannot move
    // it.
    rig.editor.SetPlain(kFallTag, 0.0f);
    meter->SetPeakOptions(false, false);
    meter->SetLevel(-12.0f);
    // RunBallistics answers whether a redraw is needed. It is called directly with explicit times,
    // so the answer is not consumed by an editor idle.
    EXPECT_TRUE(meter->RunBallistics(HeadlessWindow::kClockStart + 100));
    meter->SetLevel(-12.01f); // the same pixel
    EXPECT_FALSE(meter->RunBallistics(HeadlessWindow::kClockStart + 200));
    meter->SetLevel(-6.0f);
    EXPECT_TRUE(meter->RunBallistics(HeadlessWindow::kClockStart + 300));
}

// The peak marker at either end stays inside the meter and its picture.
TEST(ZVBMeter, PeakMarkerIsClippedToTheMeter)
{
    MeterRig rig;
    ZVBMeterVertical* meter = rig.Vertical();
    // The first row under the meter, sampled before the update; an unclipped two-row marker at pp
    // = 0 would cover it.
    const uint32_t below = rig.window.GetPixel(kVerticalAt.x + 3, kVerticalAt.y + kL);
    meter->ResetPeak(); // pp = 0: the marker would lie below the bottom
    rig.Step();
    EXPECT_EQ(meter->GetDrawnPeakPixels(), 0);
    EXPECT_EQ(rig.window.GetPixel(kVerticalAt.x + 3, kVerticalAt.y + kL), below);

    // A horizontal meter with its peak at the far end: nothing right of it changes.
    auto* lit = ZVBLibrary::ZVBPictureList::GetBitmap(kButtonId); // 8 x 8
    auto* unlit = ZVBLibrary::ZVBPictureList::GetBitmap(kProductBackground);
    auto* wide = new ZVBMeterHorizontal(&rig.editor, gui::Rect(100, 300, 108, 308), lit, unlit, -1,
                                        kMeterTags, 3, 3, true, nullptr, false, false);
    ASSERT_TRUE(wide->Attach(&rig.editor));
    // The first column right of the 8-pixel meter. At +6 dB the position is clamped to 1, so pp is
    // 8 and a three-column marker would begin exactly here.
    const uint32_t right = rig.window.GetPixel(108, 303);
    wide->SetLevel(6.0f);
    rig.Step();
    EXPECT_EQ(wide->GetDrawnPeakPixels(), 8);
    EXPECT_EQ(rig.window.GetPixel(108, 303), right);
    // The last column inside the meter still shows the lit picture.
    EXPECT_EQ(rig.window.GetPixel(107, 303), lit->GetPixel(7, 3));
}

TEST(ZVBMeter, ReversedMetersRestHighAndTakeTheLowestLevel)
{
    MeterRig rig;
    ZVBMeterVertical* meter = rig.Vertical(3, true, true);
    EXPECT_FLOAT_EQ(meter->GetDisplayLevel(), ZVBLibrary::kZVBMeterCeilingDb);
    rig.editor.SetPlain(kFallTag, 10.0f);
    // Reversed ballistics swap the roles of high and low: the latch rests at the ceiling and keeps
    // the lowest level since the last update.
    meter->SetLevel(-12.0f);
    meter->SetLevel(-6.0f); // the lowest wins
    EXPECT_FLOAT_EQ(meter->GetLevel(), -12.0f);
    rig.Step();
    EXPECT_FLOAT_EQ(meter->GetDisplayLevel(), -12.0f);
    // 10 dB per second over 0.5 s moves the display up from -12 to -7, back towards its resting
    // place.
    rig.Step(500);
    EXPECT_NEAR(meter->GetDisplayLevel(), -7.0f, 1e-4f); // rises back
    // The lit part runs from the top down to the level's position.
    const int32_t lp = meter->GetDrawnLevelPixels();
    // BottomRows does not fit a reversed scale, so the expected rows are collected from row 0 down
    // to lp, again without rows where the pictures agree.
    std::vector<int32_t> top;
    for (int32_t row = 0; row < lp; ++row)
        if (MeterRig::IsLitRow(row))
            top.push_back(row);
    std::vector<int32_t> lit = rig.LitRows();
    // The peak marker (at the peak, from the top) may light two rows more.
    lit.erase(std::remove_if(lit.begin(), lit.end(), [&](int32_t row) { return row >= lp; }), lit.end());
    EXPECT_EQ(lit, top);
    meter->ResetPeak();
    EXPECT_FLOAT_EQ(meter->GetPeak(), ZVBLibrary::kZVBMeterCeilingDb);
    // Resetting also restarts the reported peak, at a value far below the scale, separately from
    // the marker's resting place at the ceiling.
    EXPECT_FLOAT_EQ(meter->GetPeakReport(), -1e8f);
    meter->ResetLevel();
    EXPECT_FLOAT_EQ(meter->GetLevel(), ZVBLibrary::kZVBMeterCeilingDb);
}

TEST(ZVBMeter, SnapshotOfAFallingMeter)
{
    MeterRig rig;
    ZVBMeterVertical* meter = rig.Vertical();
    rig.editor.SetPlain(kFallTag, 20.0f);
    rig.editor.SetPlain(kHoldTag, 6.0f);
    meter->SetLevel(-3.0f);
    rig.Step();
    // At 20 dB per second, 0.6 s bring the display from -3 to -15 while the 6 s hold keeps the
    // peak at -3, so the picture has a gap between the lit part and the marker. Only the saving
    // itself is checked.
    rig.Step(600);
    EXPECT_TRUE(rig.window.SavePng("meter_vertical.png"));
}

} // namespace
} // namespace ZVBTest
