#pragma once
// An editor without an effect over a headless window, whose current program holds the
// meters' tuning parameters (plain 0..999), a reset switch and a peak display parameter
// (dB), so meters and their menu are tested on their own. Pictures are the product's: the
// background and the lit 7 x 150 meter, whose unlit part is the background under it.

#include <gtest/gtest.h>

#include <vector>

#include "ZVBLibrary/ZVBPreset.h"
#include "ZVBLibrary/gui/ZVBMeter.h"
#include "ZVBLibrary/gui/ZVBVstEditor.h"
#include "platform/gui/headless/HeadlessPlatform.h"
#include "tests/ZVBLibrary/gui/ZVBEditorTestSupport.h"
#include "tools/artwork-gen/Artwork.h"
#include "tools/artwork-gen/ArtworkTable.h"

namespace ZVBTest
{

inline constexpr int32_t kProductBackground = 1000;
inline constexpr int32_t kLitMeter = 4001;
inline constexpr int32_t kFallTag = 100;
inline constexpr int32_t kHoldTag = 101;
inline constexpr int32_t kPeakFallTag = 102;
inline constexpr int32_t kResetTag = 103;
inline constexpr int32_t kPeakTag = 104;
inline constexpr int32_t kMeterTags[] = {kFallTag, kHoldTag, kPeakFallTag, kResetTag};
inline constexpr gui::Point kVerticalAt{40, 33};

class MeterEditor : public ZVBLibrary::ZVBVstEditor
{
public:
    MeterEditor() : ZVBVstEditor(nullptr, kProductBackground)
    {
        Add(kFallTag, "Fall-back", 0.0f, 999.0f, 10.0f);
        Add(kHoldTag, "Peak Hold", 0.0f, 999.0f, 1.0f);
        Add(kPeakFallTag, "Peak Fall", 0.0f, 999.0f, 30.0f);
        Add(kResetTag, "Reset Peak", 0.0f, 1.0f, 0.0f);
        Add(kPeakTag, "Peak", -144.0f, 12.0f, -144.0f);
    }
    ZVBLibrary::ZVBVstPreset* GetCurrentProgram() override { return &program; }
    ZVBLibrary::ZVBParameterBase* Parameter(int32_t id) { return program.GetParameter(id); }
    void SetPlain(int32_t id, float value) { Parameter(id)->SetValue(value); }

    ZVBLibrary::ZVBVstPreset program;

private:
    void Add(int32_t id, const char* name, float minimum, float maximum, float value)
    {
        auto* parameter =
            new ZVBLibrary::ZVBFloatParameter(id, value, minimum, maximum, name, "", "%.1f", "%f", 0u, 0u);
        parameter->SetValue(value);
        program.AddParameter(parameter);
    }
};

// The editor opened in a window of the background's size, every view painted once.
class MeterRig
{
public:
    MeterRig() : window(300, 450)
    {
        EXPECT_TRUE(editor.open(&window));
        window.Render();
    }
    ~MeterRig() { editor.close(); }

    // A vertical meter on the first count tuning tags.
    ZVBLibrary::ZVBMeterVertical* Vertical(int32_t count = 3, bool reversedScale = false,
                                           bool reversedBallistics = false)
    {
        auto* meter = ZVBLibrary::ZVBMeterVertical::Create(
            &editor, kVerticalAt.x, kVerticalAt.y, 0, kLitMeter, kProductBackground, kPeakTag, kMeterTags,
            count, 2, true, nullptr, reversedScale, reversedBallistics);
        EXPECT_NE(meter, nullptr);
        return meter;
    }
    // One editor idle after ms of time.
    void Step(uint64_t ms = 60)
    {
        window.AdvanceClock(ms);
        editor.idle();
    }

    // Rows of the vertical meter at kVerticalAt showing the lit picture (rows where the lit
    // and the unlit pictures differ), top row 0.
    std::vector<int32_t> LitRows() const { return LitRows(window); }
    static std::vector<int32_t> LitRows(const HeadlessWindow& window)
    {
        std::vector<int32_t> rows;
        for (int32_t row = 0; row < artwork::kMeterLength; ++row)
            if (IsLitRow(row) && window.GetPixel(kVerticalAt.x + 3, kVerticalAt.y + row) == LitPixel(row))
                rows.push_back(row);
        return rows;
    }
    // The rows LitRows shows when the bottom pixels rows are lit.
    static std::vector<int32_t> BottomRows(int32_t pixels)
    {
        std::vector<int32_t> rows;
        for (int32_t row = artwork::kMeterLength - pixels; row < artwork::kMeterLength; ++row)
            if (row >= 0 && IsLitRow(row))
                rows.push_back(row);
        return rows;
    }
    static uint32_t LitPixel(int32_t row)
    {
        return ZVBLibrary::ZVBPictureList::GetBitmap(kLitMeter)->GetPixel(3, row);
    }
    static bool IsLitRow(int32_t row)
    {
        const uint32_t unlit = ZVBLibrary::ZVBPictureList::GetBitmap(kProductBackground)
                                   ->GetPixel(kVerticalAt.x + 3, kVerticalAt.y + row);
        return LitPixel(row) != unlit;
    }

    // Pictures and windows are in place before the editor is made.
    struct Setup
    {
        Setup()
        {
            artwork::RegisterProductArtwork();
            artwork::RegisterTestArtwork();
            UseHeadlessWindows();
        }
    } setup;
    HeadlessWindow window;
    MeterEditor editor;
};

} // namespace ZVBTest
