// Meters end to end: the test host plays a known amplitude into the test product on its
// audio thread, the editor's idle takes the input peaks on a stepped clock and hands them
// to a vertical and a horizontal meter, and the lit pixels of the headless window are
// counted. The meters' menu is answered by the scripted presenter.
#include <algorithm>
#include <atomic>
#include <thread>

#include "ZVBLibrary/ZVBAudioEffectX.h"
#include "ZVBLibrary/gui/ZVBMeterPopUpMenu.h"
#include "tests/ZVBLibrary/ZVBAudioBuffers.h"
#include "tests/ZVBLibrary/gui/ZVBMeterTestSupport.h"
#include "tests/platform/gui/ScriptedDialogsFixture.h"

namespace ZVBTest
{
namespace
{

using ZVBLibrary::ZVBMeterHorizontal;
using ZVBLibrary::ZVBMeterPopUpMenu;
using ZVBLibrary::ZVBMeterVertical;

// Link tunes the fall-back rate (plain dB per second), Decay the hold time (seconds); no
// peak fall.
constexpr int32_t kTuning[] = {ZVBTestProduct::kLink, ZVBTestProduct::kDecay};
constexpr gui::Rect kHorizontal{100, 300, 108, 308};

class MeteredEditor : public ZVBLibrary::ZVBVstEditor
{
public:
    using ZVBVstEditor::ZVBVstEditor;

    CommonResult CreateGUI(int32_t inputs, int32_t outputs) override
    {
        const CommonResult result = ZVBVstEditor::CreateGUI(inputs, outputs);
        vertical =
            ZVBMeterVertical::Create(this, kVerticalAt.x, kVerticalAt.y, 0, kLitMeter, kProductBackground, -1,
                                     kTuning, 2, 2, true, nullptr, false, false);
        horizontal =
            new ZVBMeterHorizontal(this, kHorizontal, ZVBLibrary::ZVBPictureList::GetBitmap(kButtonId),
                                   ZVBLibrary::ZVBPictureList::GetBitmap(kProductBackground), -1, kTuning, 2,
                                   1, true, nullptr, false, false);
        horizontal->RegisterWith(this);
        menu = ZVBMeterPopUpMenu::Create(this, vertical->getViewSize(), kTuning, 2);
        menu->SetRightClickOnly(true);
        return result;
    }
    void RunIdle() override
    {
        float inputs[2] = {};
        float outputs[2] = {};
        GetPlugin()->GetMeterLevels(inputs, 2, outputs, 2);
        if (vertical != nullptr)
        {
            vertical->SetLevelLinear(inputs[0]);
            horizontal->SetLevelLinear(inputs[1]);
        }
        ZVBVstEditor::RunIdle();
    }

    ZVBMeterVertical* vertical = nullptr;
    ZVBMeterHorizontal* horizontal = nullptr;
    ZVBMeterPopUpMenu* menu = nullptr;
};

class ZVBMeterThreading : public ScriptedDialogsTest
{
protected:
    ZVBMeterThreading() : window(300, 450)
    {
        hosted.Start();
        platform::vst::VstEditorBase* old = hosted.Effect().getEditor();
        editor = new MeteredEditor(&hosted.Effect(), kProductBackground);
        delete old;
        hosted.Effect().SetGainStageActive(1);
    }

    // Plays amplitude on a second thread while the host idles every 60 ms.
    void PlayAndIdle(float amplitude, int32_t idles)
    {
        std::atomic<bool> stop{false};
        std::atomic<int32_t> blocks{0};
        std::thread audio(
            [&]
            {
                Buffers in(2, 128, amplitude);
                Buffers out(2, 128, 0.0f);
                while (!stop.load())
                {
                    hosted.Record()->processReplacing(hosted.Record(), in.Get(), out.Get(), 128);
                    blocks.fetch_add(1);
                }
            });
        while (idles-- > 0)
        {
            // Each idle comes after at least one more block, as in a host playing audio.
            const int32_t seen = blocks.load();
            while (blocks.load() == seen)
                std::this_thread::yield();
            window.AdvanceClock(60);
            hosted.Dispatch(platform::vst::effEditIdle);
        }
        stop.store(true);
        audio.join();
    }
    int32_t HorizontalLitColumns() const
    {
        const gui::Bitmap* lit = ZVBLibrary::ZVBPictureList::GetBitmap(kButtonId);
        int32_t columns = 0;
        for (int32_t x = 0; x < kHorizontal.Width(); ++x)
            columns +=
                window.GetPixel(kHorizontal.left + x, kHorizontal.top + 1) == lit->GetPixel(x, 1) ? 1 : 0;
        return columns;
    }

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
    HostedEffect hosted;
    MeteredEditor* editor = nullptr;
};

TEST_F(ZVBMeterThreading, LitPixelsShowThePlayedAmplitude)
{
    const struct
    {
        float amplitude;
        int32_t pixels;  // of the 150-pixel vertical meter
        int32_t columns; // of the 8-pixel horizontal one
    } cases[] = {{1e-10f, 0, 0}, {0.2515f, 100, 5}, {1.4125f, 150, 8}};
    ASSERT_EQ(hosted.Dispatch(platform::vst::effEditOpen, 0, 0, &window), 1);
    // The display does not fall: each case shows the highest level played so far, which is its own.
    hosted.Effect().GetCurrentProgram()->GetParameter(ZVBTestProduct::kLink)->SetValue(0.0f);
    for (const auto& c : cases)
    {
        PlayAndIdle(c.amplitude, 10);
        EXPECT_EQ(editor->vertical->GetDrawnLevelPixels(), c.pixels)
            << c.amplitude << " " << editor->vertical->GetDisplayLevel() << " "
            << editor->vertical->GetLevel();
        // The lit part; the peak marker lies on its top rows, and one column right of it.
        EXPECT_EQ(MeterRig::LitRows(window), MeterRig::BottomRows(c.pixels)) << c.amplitude;
        EXPECT_EQ(editor->horizontal->GetDrawnLevelPixels(), c.columns) << c.amplitude;
        EXPECT_EQ(HorizontalLitColumns(), std::min(c.columns + 1, 8)) << c.amplitude;
    }
    window.Render(); // the host repaints the window: the meters draw over the background
    EXPECT_TRUE(window.SavePng("meters_end_to_end.png"));
    hosted.Dispatch(platform::vst::effEditClose);
}

TEST_F(ZVBMeterThreading, TheMenuOverTheMeterTunesItsParameters)
{
    ASSERT_EQ(hosted.Dispatch(platform::vst::effEditOpen, 0, 0, &window), 1);
    hosted.Dispatch(platform::vst::effEditIdle);
    m_dialogs.PickMenu({"Decay", "Forever"});
    window.Press(kVerticalAt.Offset(3, 40), gui::kLButton); // right-click only: nothing
    window.Release();
    EXPECT_TRUE(m_dialogs.ShownMenus().empty());
    window.Press(kVerticalAt.Offset(3, 40), gui::kRButton);
    window.Release();
    EXPECT_FLOAT_EQ(
        hosted.Effect().GetCurrentProgram()->GetParameter(ZVBTestProduct::kDecay)->GetNormalized(), 1.0f);
    hosted.Dispatch(platform::vst::effEditClose);
}

} // namespace
} // namespace ZVBTest
