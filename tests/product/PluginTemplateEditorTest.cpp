// The reverb's editor as a host shows it: the effect is started through its entry, driven
// through the dispatcher of our test host, and its editor opened on a headless window whose
// pixels the checks read. Pictures of what the checks saw go to snapshots/.
#include "product/PluginTemplateEditor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ZVBLibrary/ZVBAudioEffectX.h"
#include "ZVBLibrary/ZVBEntry.h"
#include "ZVBLibrary/ZVBPreset.h"
#include "ZVBLibrary/gui/ZVBAnimKnob.h"
#include "ZVBLibrary/gui/ZVBEditorWrapper.h"
#include "platform/gui/GuiBitmap.h"
#include "platform/gui/headless/HeadlessPlatform.h"
#include "platform/vst/VstEffectBase.h"
#include "product/InOutMeterIndexIO4.h"
#include "product/PluginTemplateEditorLayout.h"
#include "tests/platform/gui/GuiTestSupport.h"
#include "tests/support/TempFolder.h"
#include "tools/vst-host/VstHost.h"

using namespace ZVBLibrary;
using namespace platform::vst;
namespace gui = platform::gui;
using gui::headless::HeadlessWindow;
using zvb::vsthost::VstHost;

namespace
{

constexpr int32_t kWidth = 300;
constexpr int32_t kHeight = 450;

gui::BitmapRef Picture(int32_t id)
{
    return gui::BitmapRef::Adopt(gui::Bitmap::Load(id));
}

// Pixels of the window's area that differ from the picture at the same place.
int32_t DifferingPixels(const HeadlessWindow& window, const gui::Bitmap& picture, const gui::Rect& area)
{
    int32_t differing = 0;
    for (int32_t y = area.top; y < area.bottom; ++y)
        for (int32_t x = area.left; x < area.right; ++x)
            differing += window.GetPixel(x, y) != picture.GetPixel(x, y) ? 1 : 0;
    return differing;
}

// What lies under a knob: the pixel of a picture placed with its top-left corner at a
// point of the frame.
struct Ground
{
    const gui::Bitmap* picture;
    gui::Point origin;
    uint32_t At(int32_t x, int32_t y) const { return picture->GetPixel(x - origin.x, y - origin.y); }
};

// Frame k of a film strip laid over its ground, both 0xAARRGGBB with premultiplied colour as
// cairo keeps them, compared with what the window shows: the summed channel differences.
int64_t StripFrameDistance(const HeadlessWindow& window, const gui::Bitmap& strip, int32_t frame,
                           const Ground& ground, gui::Point at)
{
    const int32_t side = strip.GetWidth();
    int64_t distance = 0;
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x)
        {
            const uint32_t s = strip.GetPixel(x, frame * side + y);
            const uint32_t d = ground.At(at.x + x, at.y + y);
            const uint32_t w = window.GetPixel(at.x + x, at.y + y);
            const uint32_t alpha = s >> 24;
            for (int shift = 0; shift < 24; shift += 8)
            {
                const int32_t over =
                    int32_t((s >> shift) & 255) + int32_t(((d >> shift) & 255) * (255 - alpha) / 255);
                distance += std::abs(over - int32_t((w >> shift) & 255));
            }
        }
    return distance;
}

struct Shown
{
    int32_t frame = -1;
    int64_t distance = std::numeric_limits<int64_t>::max();
};

// The strip frame the window shows at the knob's place: the closest of all frames, and how
// far off it is (rounding of the blend only, when the strip is the one drawn).
Shown ShownFrameOf(const HeadlessWindow& window, int32_t stripId, const Ground& ground, gui::Point at)
{
    const gui::BitmapRef strip = Picture(stripId);
    Shown best;
    for (int32_t frame = 0; frame < kKnobFrames; ++frame)
    {
        const int64_t distance = StripFrameDistance(window, *strip, frame, ground, at);
        if (distance < best.distance)
            best = {frame, distance};
    }
    return best;
}

int32_t ShownFrame(const HeadlessWindow& window, int32_t stripId, int32_t backgroundId, gui::Point at)
{
    const gui::BitmapRef background = Picture(backgroundId);
    return ShownFrameOf(window, stripId, {background.Get(), {0, 0}}, at).frame;
}

// How high a meter column is lit, in rows from its bottom: the top of the run of rows whose
// middle pixel shows the lit picture, where lit and unlit rows can be told apart (the gaps
// between segments look alike in both).
int32_t LitRows(const HeadlessWindow& window, int32_t x)
{
    const gui::BitmapRef lit = Picture(kPictureMeterLit);
    const gui::BitmapRef unlit = Picture(1004);
    const int32_t length = lit->GetHeight();
    int32_t height = 0;
    for (int32_t row = 0; row < length; ++row)
    {
        const int32_t y = length - 1 - row;
        const uint32_t litPixel = lit->GetPixel(3, y);
        if (litPixel == unlit->GetPixel(x + 3, 33 + y))
            continue;
        if (window.GetPixel(x + 3, 33 + y) != litPixel)
            break;
        height = row + 1;
    }
    return height;
}

class ReverbEditor : public testing::Test
{
protected:
    void SetUp() override
    {
        ZVBEditorWrapper::SetWindowFactory({[](void* parent, int32_t, int32_t) -> gui::Window*
                                            { return static_cast<HeadlessWindow*>(parent); },
                                            nullptr});
        std::string error;
        m_host = VstHost::Start(&VSTPluginMain, zvb::vsthost::HostIdentity{}, error);
        ASSERT_NE(m_host, nullptr) << error;
        ASSERT_EQ(m_host->Open(), 0);
        m_host->SetBlockSize(64);
        SetRate(44100.0f);
    }
    void TearDown() override
    {
        if (m_host != nullptr)
            m_host->Dispatch(effEditClose);
    }

    ZVBAudioEffectX& Effect() const
    {
        return *static_cast<ZVBAudioEffectX*>(VstEffectBase::FromRecord(m_host->Effect()));
    }
    PluginTemplateEditor& Editor() const { return *static_cast<PluginTemplateEditor*>(Effect().getEditor()); }
    void SetRate(float rateHz)
    {
        m_host->Suspend();
        m_host->SetSampleRate(rateHz);
        m_host->Resume();
    }
    void SetChannels(int32_t inputs, int32_t outputs)
    {
        m_host->Suspend();
        m_host->SetConnectedPins(inputs, outputs);
        m_host->Resume();
    }
    // Opens the editor and paints the whole window, as the window system's first expose.
    intptr_t OpenEditor()
    {
        const intptr_t answer = m_host->Dispatch(effEditOpen, 0, 0, &m_window);
        m_window.Render();
        return answer;
    }
    // Idles as a host does (the editor redraws what changed), then paints the damage.
    void Idle(int32_t times = 1)
    {
        for (int32_t i = 0; i < times; ++i)
        {
            m_window.AdvanceClock(60);
            m_host->Dispatch(effEditIdle);
            m_window.Paint();
        }
    }
    // Idles while the host plays a sine of the amplitude into every input (0: silence).
    void IdlePlaying(float amplitude, int32_t idles)
    {
        std::vector<float> l(64), r(64), ol(64), orr(64);
        float* in[2] = {l.data(), r.data()};
        float* out[2] = {ol.data(), orr.data()};
        for (int32_t i = 0; i < idles; ++i)
        {
            for (int32_t block = 0; block < 40; ++block)
            {
                for (int32_t n = 0; n < 64; ++n)
                {
                    l[n] = r[n] =
                        amplitude * std::sin(2.0f * 3.14159265f * 441.0f * float(m_frames++) / 44100.0f);
                }
                m_host->ProcessReplacing(in, out, 64);
            }
            Idle();
        }
    }
    void Snapshot(const std::string& name) const
    {
        m_window.SavePng(guitest::SnapshotPath("reverb-editor-" + name));
    }
    float ABValue() const
    {
        return Effect().GetCurrentProgram()->GetParameter(Effect().GetToolbarParameterID(0))->GetNormalized();
    }
    void Click(gui::Point where)
    {
        m_window.Press(where, gui::kLButton);
        Idle();
        m_window.Release();
        Idle();
    }
    int32_t ViewCount() const
    {
        return Editor().GetFrame() != nullptr ? Editor().GetFrame()->getNbViews() : -1;
    }

    zvb::test::XdgSandbox m_sandbox; // preferences and preset folders
    HeadlessWindow m_window{kWidth, kHeight};
    std::unique_ptr<VstHost> m_host;
    int64_t m_frames = 0;
};

TEST(InOutMeterIndexIO4, PositionsAlongTheMeter)
{
    struct Case
    {
        float db;
        float position;
    };
    const Case cases[] = {
        {-200.0f, 0.0f}, {-70.0f, 0.0f},        {-69.999f, 0.0142896f}, {-60.0f, 0.05324675f},
        {-48.0f, 0.1f},  {-24.0f, 0.34285715f}, {-12.0f, 0.6714286f},   {-0.0001f, 0.99999726f},
        {0.0f, 1.0f},    {6.0f, 1.0f},
    };
    const InOutMeterIndexIO4 scale;
    for (const Case& c : cases)
        EXPECT_NEAR(scale.DbToPosition(c.db), c.position, 2e-7f) << c.db;
    EXPECT_EQ(scale.DbToPosition(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_EQ(scale.DbToPosition(-std::numeric_limits<float>::infinity()), 0.0f);
    EXPECT_EQ(scale.DbToPosition(std::numeric_limits<float>::infinity()), 1.0f);
    const std::unique_ptr<ZVBMeterIndex> clone(scale.Clone());
    EXPECT_NE(dynamic_cast<InOutMeterIndexIO4*>(clone.get()), nullptr);
    EXPECT_EQ(clone->DbToPosition(-24.0f), scale.DbToPosition(-24.0f));
}

// A peak the audio thread leaves as NaN or infinity would pass a plain clamp.
TEST(PluginTemplateEditorMeters, PeaksThatAreNoNumberCountAsSilence)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float cases[][2] = {{nan, 0.0f},  {inf, 0.0f},  {-inf, 0.0f}, {-1.0f, 0.0f},
                              {0.5f, 0.5f}, {1.0f, 1.0f}, {3.0f, 1.0f}};
    for (const auto& c : cases)
        EXPECT_EQ(PluginTemplateEditor::MeterLevelOf(c[0]), c[1]) << c[0];
}

TEST_F(ReverbEditor, BackgroundFollowsChannelsAndHaltedState)
{
    struct Case
    {
        int32_t inputs, outputs, id;
    };
    const Case cases[] = {{-1, -1, 1003}, {1, 1, 1005},  {2, 2, 1004}, {1, 2, 1000}, {2, 1, 1000},
                          {0, 0, 1000},   {-1, 2, 1000}, {3, 8, 1000}, {8, 8, 1000}};
    for (const Case& c : cases)
        EXPECT_EQ(Editor().GetBackgroundId(c.inputs, c.outputs), c.id)
            << c.inputs << " in " << c.outputs << " out";
    SetRate(32000.0f);
    EXPECT_EQ(Editor().GetBackgroundId(2, 2), 1003);
    EXPECT_EQ(Editor().GetBackgroundId(1, 1), 1003);
}

TEST_F(ReverbEditor, HostSeesTheEditorSizeAndOpensItOnItsWindow)
{
    ERect* rect = nullptr;
    ASSERT_EQ(m_host->Dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_GE(rect->right - rect->left, 294);
    EXPECT_GE(rect->bottom - rect->top, 445);
    EXPECT_EQ(OpenEditor(), 1);
    Idle(3);
    // The editor stays the size it told the host: every background is that size.
    m_host->Dispatch(effEditGetRect, 0, 0, &rect);
    EXPECT_EQ(rect->right, kWidth);
    EXPECT_EQ(rect->bottom, kHeight);
    EXPECT_EQ(Editor().GetBackgroundId(), 1004);
    EXPECT_FALSE(Editor().IsHaltedShown());
    Snapshot("stereo");
}

TEST_F(ReverbEditor, EachKnobShowsTheFrameOfItsValueAndFollowsTheHost)
{
    struct Knob
    {
        int32_t tag;
        gui::Point at;
    };
    const Knob knobs[] = {{kTagPreDelay, {43, 201}}, {kTagDecayTime, {117, 201}}, {kTagColor, {213, 201}}};
    ASSERT_EQ(OpenEditor(), 1);
    Idle(2);
    for (const Knob& knob : knobs)
    {
        const float value = m_host->GetParameter(knob.tag);
        EXPECT_EQ(ShownFrame(m_window, kPictureKnob, 1004, knob.at), int32_t(std::floor(100.0f * value)))
            << "tag " << knob.tag << " at " << value;
    }
    // Values from the host reach the knobs at the next idle.
    const float values[] = {0.0f, 0.257f, 1.0f};
    for (size_t i = 0; i < std::size(knobs); ++i)
        m_host->SetParameter(knobs[i].tag, values[i]);
    Idle();
    for (size_t i = 0; i < std::size(knobs); ++i)
    {
        const float value = m_host->GetParameter(knobs[i].tag);
        EXPECT_EQ(ShownFrame(m_window, kPictureKnob, 1004, knobs[i].at), int32_t(std::floor(100.0f * value)))
            << "tag " << knobs[i].tag << " at " << value;
    }
    Snapshot("knobs");
}

TEST_F(ReverbEditor, MixKnobTakesTheLookOfKillDry)
{
    ASSERT_EQ(OpenEditor(), 1);
    const gui::Point mix{213, 286};
    for (const float killDry : {1.0f, 0.0f, 1.0f})
    {
        m_host->SetParameter(kTagKillDry, killDry);
        m_host->SetParameter(kTagWetDryMix, 0.42f);
        Idle(2);
        const int32_t page = killDry >= 0.5f ? kPictureKillDryOn : kPictureKillDryOff;
        const gui::BitmapRef ground = Picture(page);
        const float value = m_host->GetParameter(kTagWetDryMix);
        const Shown killed = ShownFrameOf(m_window, kPictureMixKnobKilled, {ground.Get(), {212, 285}}, mix);
        const Shown normal = ShownFrameOf(m_window, kPictureKnob, {ground.Get(), {212, 285}}, mix);
        const Shown& shown = killDry >= 0.5f ? killed : normal;
        const Shown& other = killDry >= 0.5f ? normal : killed;
        EXPECT_EQ(shown.frame, int32_t(std::floor(100.0f * value))) << "Kill Dry " << killDry;
        EXPECT_LT(shown.distance * 4, other.distance) << "Kill Dry " << killDry;
    }
    Snapshot("kill-dry");
}

TEST_F(ReverbEditor, SineLightsTheMetersAndSilenceKeepsThemDark)
{
    ASSERT_EQ(OpenEditor(), 1);
    IdlePlaying(0.0f, 4);
    const gui::BitmapRef stereo = Picture(1004);
    for (const int32_t x : {40, 47, 262, 269})
        EXPECT_EQ(DifferingPixels(m_window, *stereo, gui::Rect::FromSize(x, 33, 7, 150)), 0) << x;

    // -6 dBFS: the input meters stand at the scale's position of -6 dB.
    IdlePlaying(0.5f, 8);
    m_window.Render();
    Snapshot("sine");
    const int32_t expected = int32_t(150 * InOutMeterPosition(20.0f * std::log10(0.5f)));
    for (const int32_t x : {40, 47})
        EXPECT_NEAR(LitRows(m_window, x), expected, 2) << x;
    for (const int32_t x : {262, 269})
        EXPECT_GT(LitRows(m_window, x), 30) << x;

    // Silence: the meters fall back to dark.
    IdlePlaying(0.0f, 60);
    for (const int32_t x : {40, 47, 262, 269})
        EXPECT_EQ(LitRows(m_window, x), 0) << x;
}

TEST_F(ReverbEditor, MonoLeavesTheRightMetersUnlit)
{
    SetChannels(1, 1);
    ASSERT_EQ(OpenEditor(), 1);
    IdlePlaying(0.5f, 8);
    m_window.Render();
    Snapshot("mono-sine");
    EXPECT_EQ(Editor().GetMeter(PluginTemplateEditor::kInputRight), nullptr);
    EXPECT_EQ(Editor().GetMeter(PluginTemplateEditor::kOutputRight), nullptr);
    const gui::BitmapRef mono = Picture(1005);
    for (const int32_t x : {47, 269})
        EXPECT_EQ(DifferingPixels(m_window, *mono, gui::Rect::FromSize(x, 33, 7, 150)), 0) << x;
    EXPECT_GT(LitRows(m_window, 40), 100);
    EXPECT_GT(LitRows(m_window, 262), 30);
}

// The tool-bar lives on page 0 of the "Power Off" page control: left in the frame under the
// page control, it would be drawn over and its presses taken.
TEST_F(ReverbEditor, ToolbarSitsOnThePowerPageAndTakesItsPresses)
{
    ASSERT_EQ(OpenEditor(), 1);
    Idle(2);
    ASSERT_NE(Editor().GetPowerPage(), nullptr);
    EXPECT_EQ(ABValue(), 0.0f);
    // A turn of the decay knob arms A; a press on A/B then switches to B.
    m_window.Press({138, 205}, gui::kLButton);
    Idle();
    m_window.MovePointer({138, 160});
    Idle();
    m_window.Release();
    Idle();
    EXPECT_EQ(ABValue(), 0.5f);
    Click({131 + 20, 41 + 10});
    EXPECT_EQ(ABValue(), 1.0f);
    // Mem puts the setting into both memories and switches A/B off.
    Click({178 + 12, 41 + 10});
    EXPECT_EQ(ABValue(), 0.0f);
    Snapshot("toolbar");
}

TEST_F(ReverbEditor, NameFieldShowsTheProgramNameInItsColour)
{
    m_host->Dispatch(effSetProgram, 0, 14);
    ASSERT_EQ(OpenEditor(), 1);
    Idle(2);
    m_window.Render();
    int32_t named = 0;
    for (int32_t y = 65; y < 78; ++y)
        for (int32_t x = 77; x < 202; ++x)
            named += m_window.GetPixel(x, y) == 0xFF26B6EFu ? 1 : 0;
    EXPECT_GT(named, 20);
    Snapshot("hall-1");
}

TEST_F(ReverbEditor, UnsupportedRateShowsOnlyTheHaltedPictureAndTheEditorComesBack)
{
    ASSERT_EQ(OpenEditor(), 1);
    Idle(2);
    const int32_t fullViews = ViewCount();
    EXPECT_GT(fullViews, 0);
    SetRate(32000.0f);
    Idle(2);
    EXPECT_TRUE(Editor().IsHaltedShown());
    EXPECT_EQ(ViewCount(), 0);
    m_window.Render();
    EXPECT_EQ(DifferingPixels(m_window, *Picture(1003), gui::Rect(0, 0, kWidth, kHeight)), 0);
    Snapshot("halted");
    // Idling on in the halted state rebuilds nothing.
    const ZVBFrame* haltedFrame = Editor().GetFrame();
    Idle(3);
    EXPECT_EQ(Editor().GetFrame(), haltedFrame);

    SetRate(44100.0f);
    Idle(2);
    EXPECT_FALSE(Editor().IsHaltedShown());
    EXPECT_EQ(ViewCount(), fullViews);
    EXPECT_EQ(Editor().GetBackgroundId(), 1004);
    m_window.Render();
    EXPECT_EQ(ShownFrame(m_window, kPictureKnob, 1004, {117, 201}),
              int32_t(std::floor(100.0f * m_host->GetParameter(kTagDecayTime))));
}

// Each observed change of the halted state rebuilds once; a rate that goes and comes back
// between two idles rebuilds nothing. A mark left on a knob tells a rebuilt GUI (whose
// views may reuse the old addresses) from the same one.
TEST_F(ReverbEditor, HaltedStateTogglingBetweenIdlesRebuildsOncePerChange)
{
    constexpr float kMark = -5.0f;
    const auto mark = [this]
    { Editor().GetKnob(PluginTemplateEditor::kKnobColor)->SetWheelIncrement(kMark); };
    const auto marked = [this]
    {
        ZVBAnimKnob* knob = Editor().GetKnob(PluginTemplateEditor::kKnobColor);
        return knob != nullptr && knob->GetWheelIncrement() == kMark;
    };
    ASSERT_EQ(OpenEditor(), 1);
    Idle(2);
    mark();
    SetRate(32000.0f);
    SetRate(48000.0f);
    Idle(2);
    EXPECT_TRUE(marked());
    SetRate(32000.0f);
    Idle();
    EXPECT_TRUE(Editor().IsHaltedShown());
    EXPECT_EQ(ViewCount(), 0);
    SetRate(96000.0f);
    Idle();
    EXPECT_FALSE(Editor().IsHaltedShown());
    ASSERT_NE(Editor().GetKnob(PluginTemplateEditor::kKnobColor), nullptr);
    mark();
    Idle(3);
    EXPECT_TRUE(marked());
}

TEST_F(ReverbEditor, MonoShowsItsOwnBackground)
{
    SetChannels(1, 1);
    ASSERT_EQ(OpenEditor(), 1);
    Idle(2);
    EXPECT_EQ(Editor().GetBackgroundId(), 1005);
    m_window.Render();
    // The badge under the knobs tells mono from stereo; nothing draws over it.
    EXPECT_EQ(DifferingPixels(m_window, *Picture(1005), gui::Rect(20, 415, 130, 436)), 0);
    Snapshot("mono");
    SetChannels(2, 2);
    Idle(2);
    EXPECT_EQ(Editor().GetBackgroundId(), 1004);
}

TEST_F(ReverbEditor, PointerOverTheVersionTextTurnsToolTipsOnAndLeavingTurnsThemOff)
{
    ASSERT_EQ(OpenEditor(), 1);
    m_window.MovePointer({10, 10});
    Idle(2);
    EXPECT_FALSE(Editor().AreToolTipsOn());
    struct Step
    {
        gui::Point pointer;
        bool on;
    };
    // Left and top edges are inside, right and bottom outside.
    const Step steps[] = {{{170, 420}, true},  {{293, 444}, true}, {{294, 430}, false}, {{200, 445}, false},
                          {{169, 430}, false}, {{250, 430}, true}, {{250, 419}, false}};
    for (const Step& step : steps)
    {
        m_window.MovePointer(step.pointer);
        Idle();
        EXPECT_EQ(Editor().AreToolTipsOn(), step.on) << step.pointer.x << ", " << step.pointer.y;
    }
}

// The pointer already resting over the version text when the editor opens turns tips on.
TEST_F(ReverbEditor, PointerRestingOverTheVersionTextAtOpeningTurnsToolTipsOn)
{
    m_window.MovePointer({200, 430});
    ASSERT_EQ(OpenEditor(), 1);
    Idle();
    EXPECT_TRUE(Editor().AreToolTipsOn());
}

TEST_F(ReverbEditor, EditorCallsOutOfOrderChangeNothing)
{
    ERect* rect = nullptr;
    EXPECT_EQ(m_host->Dispatch(effEditIdle), 1);
    EXPECT_EQ(m_host->Dispatch(effEditClose), 1);
    EXPECT_EQ(m_host->Dispatch(effEditGetRect, 0, 0, &rect), 1);
    EXPECT_EQ(m_host->Dispatch(effEditOpen, 0, 0, nullptr), 0);
    EXPECT_EQ(Effect().TestFlag(kZVBFlagEditorOpen), 0);
    EXPECT_EQ(Editor().GetFrame(), nullptr);

    ASSERT_EQ(OpenEditor(), 1);
    ASSERT_EQ(OpenEditor(), 1); // a second open rebuilds on the same window
    Idle(2);
    EXPECT_GT(ViewCount(), 0);
    m_host->Dispatch(effEditClose);
    m_host->Dispatch(effEditClose);
    EXPECT_EQ(Editor().GetFrame(), nullptr);
    EXPECT_EQ(Effect().TestFlag(kZVBFlagEditorOpen), 0);
    EXPECT_EQ(m_host->Dispatch(effEditIdle), 1);
    // Closing forgets every control and the preset handling: nothing is fed or scanned
    // while the editor is closed, and a program change finds nothing to update.
    EXPECT_EQ(Editor().GetKnob(PluginTemplateEditor::kKnobDecayTime), nullptr);
    EXPECT_EQ(Editor().GetMeter(PluginTemplateEditor::kInputLeft), nullptr);
    EXPECT_EQ(Editor().GetPowerPage(), nullptr);
    EXPECT_EQ(Editor().GetPresetHandling(), nullptr);
    m_host->Dispatch(effSetProgram, 0, 3);
    EXPECT_EQ(m_host->Dispatch(effEditIdle), 1);
    EXPECT_EQ(Editor().GetPresetHandling(), nullptr);
}

TEST_F(ReverbEditor, ChannelCountsOutsideTheConfigurationsKeepTheRuleAndTheEditorWorking)
{
    ASSERT_EQ(OpenEditor(), 1);
    for (const auto& [inputs, outputs] : {std::pair{0, 0}, {3, 3}, {8, 8}, {1, 2}, {2, 1}})
    {
        SetChannels(inputs, outputs);
        Idle(2);
        EXPECT_EQ(Editor().GetBackgroundId(),
                  Editor().GetBackgroundId(Effect().GetNumInputs(), Effect().GetNumOutputs()))
            << inputs << " in " << outputs << " out";
        EXPECT_NE(Editor().GetFrame(), nullptr);
    }
}

} // namespace
