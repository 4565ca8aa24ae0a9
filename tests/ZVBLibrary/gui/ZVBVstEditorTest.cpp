/*
 * Takes the plug-in editor through its life as a host sees it: asking for the size, opening,
 * idling, dragging controls, changing programs, closing and being destroyed while open. Values
 * flow both ways: a control sends gestures and automation to the host, whose calls are recorded in
 * a log, while a changed parameter reaches its controls in the next idle. Background changes and
 * rebuilds wait for the idle as well, so most tests alternate a change with Idle and then look.
 * Failures are provoked through switches in the test editor, and the editor must be able to open
 * again afterwards. The last tests add parameters of further kinds and compare rendered pictures.
 */
#include "ZVBEditorTestSupport.h"

#include <cairo.h>

#include <cmath>

#include "tests/platform/gui/GuiTestSupport.h"

#include "ZVBLibrary/ZVBAudioEffectX.h"

namespace ZVBTest
{
namespace
{

using platform::vst::effEditGetRect;
using platform::vst::effSetEditKnobMode;
using ZVBLibrary::kZVBFlagEditorOpen;

TEST(ZVBVstEditor, RectIsTheBackgroundAndOpenBuildsTheGui)
{
    EditorHost host;
    platform::vst::ERect* rect = nullptr;
    // The dispatcher is given the address of the pointer and fills it in; the rectangle itself is
    // not copied to the caller.
    ASSERT_EQ(host.hosted.Dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right, 300);
    EXPECT_EQ(rect->bottom, 450);
    EXPECT_EQ(host.hosted.Dispatch(effEditGetRect), 0); // null pointer: nothing written

    ASSERT_EQ(host.Open(), 1);
    EXPECT_NE(host.editor->GetFrame(), nullptr);
    EXPECT_NE(host.hosted.Effect().TestFlag(kZVBFlagEditorOpen), 0);
    EXPECT_EQ(host.editor->GetWrapper().GetTimerInterval(), ZVBLibrary::kZVBIdleMilliseconds);
    ASSERT_NE(host.editor->knob, nullptr);
    EXPECT_EQ(host.editor->GetConnectionCount(), 2);

    // The first idle brings every control up to date.
    host.Parameter(ZVBTestProduct::kDecay)->SetValue(290.0f);
    host.Idle();
    // Decay runs from 7 to 290, so 290 is the normalized value 1. Frames count from 0, which makes
    // the last one kKnobFrames - 1.
    EXPECT_FLOAT_EQ(host.editor->knob->GetValue(), 1.0f);
    EXPECT_EQ(host.editor->knob->GetFrameIndex(), artwork::kKnobFrames - 1);

    host.Close();
    EXPECT_EQ(host.editor->GetFrame(), nullptr);
    EXPECT_EQ(host.hosted.Effect().TestFlag(kZVBFlagEditorOpen), 0);
    // Closing takes back everything the opening set up: the frame, the editor flag and the
    // connections between parameters and controls.
    EXPECT_EQ(host.editor->GetConnectionCount(), 0);
}

TEST(ZVBVstEditor, ScriptedDragSendsOneBalancedGesture)
{
    EditorHost host;
    host.hosted.Dispatch(effSetEditKnobMode, 0, 2); // linear
    ASSERT_EQ(host.Open(), 1);
    host.Idle();
    const float before = host.Parameter(ZVBTestProduct::kDecay)->GetNormalized();
    // Reading the log also empties it, so the next read holds only what the drag causes.
    host.Log();

    host.Drag(kKnobAt.Offset(5, 5), kKnobAt.Offset(5, -95));

    const std::vector<std::string> log = EditorHost::Log();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log.front(), "begin 0");
    EXPECT_EQ(log.back(), "end 0");
    // Leaves out the first and the last entry, which are the begin and the end; everything between
    // must be automation of the same parameter.
    for (size_t i = 1; i + 1 < log.size(); ++i)
        EXPECT_EQ(log[i], "automate 0");
    const float after = host.Parameter(ZVBTestProduct::kDecay)->GetNormalized();
    // The pointer moves up from 5 to -95, which is 100 pixels. Decay's range is 290 - 7 = 283
    // steps, and in linear mode a pixel is one step, so the normalized change is 100 / 283, about
    // 0.353.
    EXPECT_NEAR(after - before, 100.0f / 283.0f, 1e-4f);
    EXPECT_FALSE(host.editor->knob->IsTracking());
}

TEST(ZVBVstEditor, PlainParametersAreSetWithoutGestureOrAutomation)
{
    EditorHost host;
    ASSERT_EQ(host.Open(), 1);
    host.Idle();
    host.Log();
    ASSERT_NE(host.editor->button, nullptr);
    // Start and end are the same point, so this drag is a plain click on the button.
    host.Drag(kButtonAt.Offset(2, 2), kButtonAt.Offset(2, 2));
    EXPECT_TRUE(EditorHost::Log().empty());
    EXPECT_FLOAT_EQ(host.Parameter(ZVBTestProduct::kLink)->GetValue(), 1.0f);
    host.Drag(kButtonAt.Offset(2, 2), kButtonAt.Offset(2, 2)); // wraps around
    // Link knows only 0 and 1, so a step up from 1 returns to 0.
    EXPECT_FLOAT_EQ(host.Parameter(ZVBTestProduct::kLink)->GetValue(), 0.0f);
}

TEST(ZVBVstEditor, ClosingEndsTheGestureAndClosesBothAssignmentViews)
{
    EditorHost host;
    ASSERT_EQ(host.Open(), 1);
    host.Idle();
    host.Log();
    // Pressed and not released, so the gesture is still open when the GUI closes. The close has to
    // send the missing end, or the host would go on treating the parameter as held.
    host.window.Press(kKnobAt.Offset(5, 5), gui::kLButton);
    host.Close();
    EXPECT_EQ(EditorHost::Log(), (std::vector<std::string>{"begin 0", "end 0"}));
    // The MIDI-learn view too, which the MIDI thread writes to.
    EXPECT_EQ(host.editor->keyViewCloses, 1);
    EXPECT_EQ(host.editor->midiViewCloses, 1);
}

TEST(ZVBVstEditor, ChangedParametersReachTheirControlsOncePerIdle)
{
    EditorHost host;
    ASSERT_EQ(host.Open(), 1);
    host.Idle();
    // Opening and the first idle have refreshed the control already, so later counts are measured
    // from here.
    const int refreshed = host.editor->refreshes[ZVBTestProduct::kDecay];
    host.hosted.SetParameter(ZVBTestProduct::kDecay, 0.25f);
    host.hosted.SetParameter(ZVBTestProduct::kDecay, 0.75f);
    host.Idle();
    // Two changes before one idle make a single refresh, and the knob shows the later value, 0.75.
    EXPECT_EQ(host.editor->refreshes[ZVBTestProduct::kDecay], refreshed + 1);
    EXPECT_NEAR(host.editor->knob->GetValue(), 0.75f, 1e-6f);
    host.Idle();
    // An idle with nothing changed refreshes nothing.
    EXPECT_EQ(host.editor->refreshes[ZVBTestProduct::kDecay], refreshed + 1);

    // A change that lands while the refresh runs is shown at the next idle, not lost.
    host.editor->onRefresh = [&host]
    {
        host.editor->onRefresh = nullptr;
        host.hosted.SetParameter(ZVBTestProduct::kDecay, 0.5f);
    };
    host.hosted.SetParameter(ZVBTestProduct::kDecay, 0.1f);
    // The first idle works on 0.1, and the hook sets 0.5 in the middle of it. The second idle
    // shows 0.5, provided the first did not clear the mark left by the newer change.
    host.Idle();
    host.Idle();
    EXPECT_NEAR(host.editor->knob->GetValue(), 0.5f, 1e-6f);
}

TEST(ZVBVstEditor, AFailingGuiLeavesTheEditorClosed)
{
    EditorHost host;
    host.editor->throwInCreate = true;
    EXPECT_EQ(host.Open(), 0);
    EXPECT_EQ(host.editor->GetFrame(), nullptr);
    EXPECT_FALSE(host.editor->isOpen());
    EXPECT_EQ(host.hosted.Effect().TestFlag(kZVBFlagEditorOpen), 0);
    // An interval of 0 means the timer is stopped again, so no idle can reach the half-built GUI.
    EXPECT_EQ(host.editor->GetWrapper().GetTimerInterval(), 0u);
    host.editor->throwInCreate = false;
    // The failure leaves nothing behind that would block a second try with the same editor.
    EXPECT_EQ(host.Open(), 1);
}

TEST(ZVBVstEditor, BackgroundsChangeInIdleAndMissingOnesAreDropped)
{
    EditorHost host;
    ASSERT_EQ(host.Open(), 1);
    EXPECT_EQ(host.editor->SetBackground(kBrokenId), 1);
    // SetBackground only notes the ID and answers 1 even for a picture that cannot be loaded.
    // Whether it can be used is decided in the idle.
    EXPECT_EQ(host.editor->GetPendingBackgroundId(), kBrokenId);
    host.Idle();
    // The request is given up and not tried again at each idle, and the old background stays in
    // place.
    EXPECT_EQ(host.editor->GetPendingBackgroundId(), -1);
    EXPECT_EQ(host.editor->GetBackgroundId(), kBackgroundId);

    // Pending across a close: applied by the first idle after the next open.
    host.editor->SetBackground(kStripId);
    host.Close();
    ASSERT_EQ(host.Open(), 1);
    host.Idle();
    EXPECT_EQ(host.editor->GetBackgroundId(), kStripId);
    int32_t width = 0;
    int32_t height = 0;
    host.editor->GetBackgroundSize(&width, &height);
    EXPECT_EQ(width, 10);
    // The strip holds its frames one below the other, each 10 high, so its height is ten times the
    // number of frames.
    EXPECT_EQ(height, 10 * artwork::kKnobFrames);
}

TEST(ZVBVstEditor, AChangeMadeWhileAControlTakesTheValueIsShownNextIdle)
{
    // Stands in for host automation on another thread landing between the control reading
    // the value and the flag being cleared.
    struct Interrupted : ZVBLibrary::ZVBAnimKnob
    {
        using ZVBAnimKnob::ZVBAnimKnob;
        bool UpdateFromParameter(ZVBLibrary::ZVBParameterBase* parameter) override
        {
            // The base class takes the value first and the hook runs after it. That order is the
            // point: the new value arrives when the old one has already been read.
            const bool taken = ZVBAnimKnob::UpdateFromParameter(parameter);
            if (interrupt)
            {
                interrupt();
                // Cleared after one call, so the second idle can take the value undisturbed.
                interrupt = nullptr;
            }
            return taken;
        }
        std::function<void()> interrupt;
    };
    EditorHost host;
    ASSERT_EQ(host.Open(), 1);
    // A second control on the same parameter as the editor's own knob, drawn with the same bitmap.
    auto* knob = new Interrupted(gui::Rect(100, 100, 110, 110), host.editor, ZVBTestProduct::kDecay,
                                 artwork::kKnobFrames, 10, host.editor->knob->GetBitmap(), gui::Point(), 0.0f,
                                 360.0f, 0);
    host.editor->AddControl(knob);
    host.Idle();
    knob->interrupt = [&host] { host.hosted.SetParameter(ZVBTestProduct::kDecay, 0.9f); };
    host.hosted.SetParameter(ZVBTestProduct::kDecay, 0.2f);
    host.Idle();
    // The first idle takes 0.2 while the hook writes 0.9. If the changed mark were cleared after
    // the read and not before it, 0.9 would be lost and this idle would do nothing.
    host.Idle();
    EXPECT_NEAR(knob->GetValue(), 0.9f, 1e-6f);
    // The ordinary knob on the same parameter has to end at the newer value as well, whichever of
    // the two was refreshed first.
    EXPECT_NEAR(host.editor->knob->GetValue(), 0.9f, 1e-6f);
}

TEST(ZVBVstEditor, AFailedRebuildLeavesTheGuiClosed)
{
    EditorHost host;
    ASSERT_EQ(host.Open(), 1);
    host.editor->SetRebuildOnChannelChange(true);
    // Reports 1 and 2 channels, which differ from the counts the GUI was built for, so a rebuild
    // becomes pending.
    host.editor->OnChannelsChanged(1, 2);
    host.editor->throwInCreate = true;
    host.Idle(); // nothing leaves the idle
    EXPECT_EQ(host.editor->GetFrame(), nullptr);
    EXPECT_EQ(host.editor->GetConnectionCount(), 0);
    // The request is used up even though it failed; otherwise each later idle would try the
    // failing rebuild again.
    EXPECT_FALSE(host.editor->IsRebuildPending());
    // An idle and a close on the GUI that is already gone must both do nothing.
    host.Idle();
    host.Close();
    host.editor->throwInCreate = false;
    EXPECT_EQ(host.Open(), 1);
}

TEST(ZVBVstEditor, AControlNotYetBoundIsAddedButNotConnected)
{
    EditorHost host;
    ASSERT_EQ(host.Open(), 1);
    // Made without an editor, only with a rectangle and the parameter's ID as its tag.
    auto* loose = new ZVBLibrary::ZVBControl(gui::Rect(200, 200, 210, 210), ZVBTestProduct::kDecay);
    EXPECT_EQ(host.editor->AddControl(loose), 1);
    // It joins the frame's views all the same, so it is drawn and owned there but is not refreshed
    // when Decay changes.
    EXPECT_EQ(loose->getParent(), host.editor->GetFrame());
    EXPECT_EQ(host.editor->FindConnection(ZVBTestProduct::kDecay)->GetControlCount(), 1); // the knob
    EXPECT_EQ(host.editor->AddControl(nullptr), 0);
}

TEST(ZVBVstEditor, RebuildsOnlyWhenAskedAndNeverInsideANestedIdle)
{
    EditorHost host;
    ASSERT_EQ(host.Open(), 1);
    host.editor->OnChannelsChanged(1, 2);
    EXPECT_FALSE(host.editor->IsRebuildPending()); // rebuilding disabled

    host.editor->SetRebuildOnChannelChange(true);
    host.editor->OnChannelsChanged(2, 2);
    EXPECT_FALSE(host.editor->IsRebuildPending()); // the built counts

    host.editor->OnChannelsChanged(1, 2);
    EXPECT_TRUE(host.editor->IsRebuildPending());
    // A modal loop inside a handler idles the host: the GUI must survive it.
    ZVBLibrary::ZVBAnimKnob* knob = host.editor->knob;
    // Starts at -1, so the check for 1 below also fails if the hook never ran.
    int nestedCreates = -1;
    host.editor->onRefresh = [&host, &nestedCreates]
    {
        host.editor->onRefresh = nullptr;
        host.Idle();
        nestedCreates = host.editor->creates;
    };
    host.hosted.SetParameter(ZVBTestProduct::kDecay, 0.3f);
    // Switched off while a request is still pending: the idle has to look at the setting again and
    // not only at the request.
    host.editor->SetRebuildOnChannelChange(false);
    host.Idle(); // rebuild is skipped (disabled) and cleared; the refresh nests an idle
    // Still the one GUI made by the opening, even seen from inside the nested idle.
    EXPECT_EQ(nestedCreates, 1);
    // The same pointer means the refresh that started the nested idle returned to a control that
    // still exists.
    EXPECT_EQ(host.editor->knob, knob);

    host.editor->SetRebuildOnChannelChange(true);
    host.editor->OnChannelsChanged(1, 2);
    // Now the setting is on and the idle is the outermost one, so the rebuild runs and the count
    // of created GUIs goes from 1 to 2.
    host.Idle();
    EXPECT_EQ(host.editor->creates, 2);
    EXPECT_NE(host.editor->GetFrame(), nullptr);
}

TEST(ZVBVstEditor, HostCallsInAnyOrderAreHarmless)
{
    EditorHost host;
    host.Idle();  // before open
    host.Close(); // before open
    // Opening without a parent window is refused with 0.
    EXPECT_EQ(host.hosted.Dispatch(platform::vst::effEditOpen, 0, 0, nullptr), 0);
    ASSERT_EQ(host.Open(), 1);
    ASSERT_EQ(host.Open(), 1); // the second open closes the first
    EXPECT_EQ(host.editor->creates, 2);
    EXPECT_EQ(host.editor->GetConnectionCount(), 2);
    // A point far outside the window with nearly every button and modifier bit set.
    host.window.Press(gui::Point(-500, 9000), 0x7fffffff);
    // A wheel distance that is not a number, then a huge one. Neither may get into the parameter,
    // whose value must end finite and within 7 to 290.
    host.window.Wheel(kKnobAt.Offset(5, 5), std::nanf(""));
    host.window.Wheel(kKnobAt.Offset(5, 5), 1e30f);
    host.Idle();
    host.window.Release();
    host.Idle();
    EXPECT_FALSE(host.editor->onWheel(std::nanf("")));
    const float value = host.Parameter(ZVBTestProduct::kDecay)->GetValue();
    EXPECT_TRUE(std::isfinite(value));
    EXPECT_GE(value, 7.0f);
    EXPECT_LE(value, 290.0f);
    host.Close();
    host.Close();
    host.Idle(); // after close
}

TEST(ZVBVstEditor, EffectDestroyedWithTheEditorStillOpen)
{
    // Hosts that skip effEditClose: the effect's end takes the open editor with it (the
    // sanitizer builds see any use of the dead frame or list).
    auto host = std::make_unique<EditorHost>();
    ASSERT_EQ(host->Open(), 1);
    host->Idle();
    host->window.Press(kKnobAt.Offset(5, 5), gui::kLButton);
    // Empties the log of the "begin 0" from the press, so that the entry left at the end comes
    // from the destruction.
    host->Log();
    host.reset();
    // The log is read through a static function because the host object no longer exists. The open
    // gesture is ended even on this path.
    EXPECT_EQ(EditorHost::Log(), (std::vector<std::string>{"end 0"}));
}

TEST(ZVBVstEditor, ToolTipsComeFromTheCountedTable)
{
    EditorHost host;
    static const ZVBLibrary::ZVBToolTipEntry kTips[] = {{7, "Seven"}, {8, nullptr}, {9, "Nine"}};
    host.editor->SetToolTipTable(kTips, 3);
    char text[4];
    EXPECT_EQ(host.editor->GetToolTipText(7, text, sizeof(text)), 1);
    // The buffer has 4 bytes: three characters and the terminator.
    EXPECT_STREQ(text, "Sev");                                        // cut to the buffer
    // An entry with a null text ends the search, so the one for 9 is not reached although the
    // count of 3 includes it.
    EXPECT_EQ(host.editor->GetToolTipText(9, text, sizeof(text)), 0); // after the null text
    // With a count of 1 only the entry for 7 belongs to the table.
    host.editor->SetToolTipTable(kTips, 1);
    EXPECT_EQ(host.editor->GetToolTipText(9, text, sizeof(text)), 0);

    ASSERT_EQ(host.Open(), 1);
    gui::View* view = host.editor->knob;
    EXPECT_EQ(host.editor->AttachToolTip(7, view), 1);
    // The tip hangs on the control as its companion view.
    EXPECT_NE(view->GetCompanion(), nullptr);
    EXPECT_EQ(host.editor->AttachToolTip(9, view), 0);
}

TEST(ZVBVstEditor, HostsThatDrawTheirOwnTipsGetNone)
{
    static const ZVBLibrary::ZVBToolTipEntry kTips[] = {{0, "Decay"}};
    // A reference to the host data all tests share, so its values are saved here and put back
    // below.
    ZVBTestProduct::Host& hostSide = ZVBTestProduct::GetHost();
    const std::string vendor = hostSide.vendor;
    const std::string product = hostSide.product;
    const int32_t hostVersion = hostSide.version;
    for (int32_t version : {3000, 4500, 6000})
    {
        hostSide.vendor = "Steinberg";
        hostSide.product = "WaveLab";
        hostSide.version = version;
        EditorHost host;
        // Restored as soon as the host is built, since the editor has the identity by then. A
        // failed assertion further down cannot leave the changed values to other tests.
        hostSide.vendor = vendor;
        hostSide.product = product;
        hostSide.version = hostVersion;
        ASSERT_EQ(host.Open(), 1);
        host.editor->SetToolTipTable(kTips, 1);
        EXPECT_EQ(host.editor->AttachToolTip(0, host.editor->knob), 0) << version;
        EXPECT_EQ(host.editor->knob->GetCompanion(), nullptr);
    }
}

TEST(ZVBVstEditor, ControlsConnectedTwiceAreDisconnectedFully)
{
    EditorHost host;
    ASSERT_EQ(host.Open(), 1);
    ZVBLibrary::ZVBAnimKnob* knob = host.editor->knob;
    // Opening has connected the knob once already, so the parameter now lists the same control
    // twice.
    host.editor->ConnectControl(knob, ZVBLibrary::kZVBConnectByTag);
    EXPECT_EQ(host.editor->FindConnection(ZVBTestProduct::kDecay)->GetControlCount(), 2);
    host.editor->DisconnectControl(knob);
    // Both entries have to go; one left over would point to the knob after its deletion.
    EXPECT_EQ(host.editor->FindConnection(ZVBTestProduct::kDecay)->GetControlCount(), 0);
}

TEST(ZVBVstEditor, PresetHandlingFollowsTheEditor)
{
    EditorHost host;
    static const int32_t kLayoutWords[27] = {};
    const auto* layout = reinterpret_cast<const ZVBLibrary::ZVBPresetLayout*>(kLayoutWords);
    // Without a layout the call throws a value of type long and leaves the editor with no handling
    // at all.
    EXPECT_THROW(host.editor->CreatePresetHandling(nullptr, nullptr), long);
    EXPECT_EQ(host.editor->GetPresetHandling(), nullptr);
    // Success is 0 here, unlike the calls on the editor that answer 1.
    ASSERT_EQ(host.editor->CreatePresetHandling(layout, nullptr), 0);
    // A reference to the editor's own list, so clearing it between steps leaves only the calls of
    // the next step.
    std::vector<std::string>& calls = host.editor->presetLog;

    ASSERT_EQ(host.Open(), 1);
    // The tool-bar has to be made before the contents are updated and the presets scanned.
    EXPECT_EQ(calls, (std::vector<std::string>{"toolbar", "update", "rescan"}));
    calls.clear();
    host.Idle();
    host.Log();

    // Every value change from a control reaches the handling after the effect, and the end of
    // each gesture on an existing parameter, with or without a host gesture.
    host.Drag(kButtonAt.Offset(2, 2), kButtonAt.Offset(2, 2));
    EXPECT_TRUE(EditorHost::Log().empty());
    // Parameter 5 is Link. The value is reported first and the end of the edit after it, although
    // the host's log stays empty.
    EXPECT_EQ(calls, (std::vector<std::string>{"parameter 5 1.000000", "edited 5"}));
    calls.clear();
    host.editor->ParameterChangedFromGUI(99, 0.5f);
    host.editor->endEdit(99);
    host.editor->RedrawToolbar(3, nullptr);
    // ID 99 has no parameter: its value change is still passed on, but the end of its edit is not.
    EXPECT_EQ(calls, (std::vector<std::string>{"parameter 99 0.500000", "redraw 3"}));
    calls.clear();

    host.hosted.Dispatch(platform::vst::effSetProgram, 0, 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"update", "rescan"}));
    calls.clear();
    host.Close();
    EXPECT_EQ(calls, (std::vector<std::string>{"clear"}));
    calls.clear();

    // A tool-bar that cannot be made fails the opening as a whole, and the handling forgets
    // the controls it made before the failure (they went with the frame).
    host.editor->lastHandling->failToolbar = true;
    EXPECT_EQ(host.Open(), 0);
    EXPECT_EQ(host.editor->GetFrame(), nullptr);
    EXPECT_EQ(host.hosted.Effect().TestFlag(kZVBFlagEditorOpen), 0);
    // The failed tool-bar is followed by a clear, with no update or scan in between.
    EXPECT_EQ(calls, (std::vector<std::string>{"toolbar", "clear"}));
}

// The editor as a host meets it, over parameters of every kind: "Link" 0..1 plain, "Decay"
// 7..290 automatable and automated (flags 1 and 0x40), "Mode" 0..3 never reset (flag 256),
// "Fixed" with an empty range.
class ZVBVstEditorEndToEnd : public ::testing::Test
{
protected:
    struct AllParameters
    {
        // The option is read while the test product is built, so it must be on before the host
        // exists. The destructor turns it off for the tests that follow.
        AllParameters() { ZVBTestProduct::GetOptions().editorParameters = true; }
        ~AllParameters() { ZVBTestProduct::GetOptions().editorParameters = false; }
    };
    // Idles between press and release as well, so each half of the click is fully handled before
    // the next one.
    void Click(gui::Point where, int32_t buttons)
    {
        host.window.Press(where, buttons);
        host.Idle();
        host.window.Release();
        host.Idle();
    }
    float Value(int32_t id) const { return host.Parameter(id)->GetValue(); }
    // The knob frame the picture shows: frame k of the test strip is drawn in red k.
    int32_t FrameInSnapshot(const std::string& name)
    {
        // Goes the long way, through rendering, a PNG file and reading it back, so the result is
        // what a user would see and not the knob's own idea of its frame.
        host.window.Render();
        const std::string path = guitest::SnapshotPath(name);
        EXPECT_TRUE(host.window.SavePng(path));
        cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
        EXPECT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
        // Cairo asks for a flush before a surface's pixels are read directly.
        cairo_surface_flush(png);
        const auto* row = cairo_image_surface_get_data(png) +
                          static_cast<ptrdiff_t>(kKnobAt.y + 5) * cairo_image_surface_get_stride(png);
        // The row was found in bytes through the stride. From here the step is whole 32-bit
        // pixels, to a point 5 right of and 5 below the knob's corner.
        const uint32_t pixel = reinterpret_cast<const uint32_t*>(row)[kKnobAt.x + 5];
        // The pixel has been copied by now; the row pointer dies with the surface.
        cairo_surface_destroy(png);
        // Red lies in bits 16 to 23 of the pixel, so a value of 0x31 there means frame 49.
        return static_cast<int32_t>((pixel >> 16) & 0xff);
    }

    // Must stay above host: members are built in this order and destroyed in reverse, so the
    // option is on before the host is made and off only after it is gone.
    AllParameters parameters;
    EditorHost host;
};

TEST_F(ZVBVstEditorEndToEnd, AHostDrivesTheEditorThroughTheDispatcher)
{
    platform::vst::ERect* rect = nullptr;
    ASSERT_EQ(host.hosted.Dispatch(effEditGetRect, 0, 0, &rect), 1);
    EXPECT_EQ(rect->right - rect->left, 300);
    EXPECT_EQ(rect->bottom - rect->top, 450);
    ASSERT_EQ(host.Open(), 1);
    ASSERT_NE(host.editor->mode, nullptr);
    ASSERT_NE(host.editor->fixed, nullptr);
    host.Idle();
    host.Log();

    // A circular drag to straight above the knob's centre: half the range, in whole steps of
    // the plain range, as one gesture.
    host.Drag(kKnobAt.Offset(5, 8), kKnobAt.Offset(5, -40));
    std::vector<std::string> log = EditorHost::Log();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log.front(), "begin 0");
    EXPECT_EQ(log.back(), "end 0");
    for (size_t i = 1; i + 1 < log.size(); ++i)
        EXPECT_EQ(log[i], "automate 0");
    // Half of the 283 steps is 141.5. The drag moves in whole steps, so it stops at 141 above the
    // minimum, which gives 148.
    EXPECT_FLOAT_EQ(Value(ZVBTestProduct::kDecay), 7.0f + 141.0f);
    EXPECT_EQ(FrameInSnapshot("editor-knob-half"), host.editor->knob->GetFrameIndex());
    // 141 of 283 steps is about 0.498, just short of the middle, and falls on frame 49.
    EXPECT_EQ(host.editor->knob->GetFrameIndex(), 49);

    // The host's automation shows at the next idle, the frame with it.
    host.hosted.SetParameter(ZVBTestProduct::kDecay, 1.0f);
    host.Idle();
    EXPECT_EQ(FrameInSnapshot("editor-knob-full"), artwork::kKnobFrames - 1);

    // The wheel request turns the knob under the pointer by one step of the plain range.
    host.window.MovePointer(kKnobAt.Offset(5, 5));
    EXPECT_EQ(host.hosted.Dispatch(platform::vst::effVendorSpecific,
                                   platform::vst::VstFourCC('s', 't', 'C', 'A'),
                                   platform::vst::VstFourCC('W', 'h', 'e', 'e'), nullptr, -1.0f),
              1);
    // One step down from 290, where the host's automation had left it.
    EXPECT_FLOAT_EQ(Value(ZVBTestProduct::kDecay), 289.0f);
    // A wheel turn has no press or release, so each turn brings its own begin and end.
    EXPECT_EQ(EditorHost::Log(), (std::vector<std::string>{"begin 0", "automate 0", "end 0"}));

    // Plain parameters: values without gestures or automation. Mode steps and wraps; Alt+left
    // does not reset it (flag 256) but steps it like any press.
    const gui::Point mode = kModeAt.Offset(2, 1);
    // Mode starts at 1 and has the values 0 to 3: two presses reach 3, the third wraps to 0 and
    // the fourth comes back to 1.
    for (float expected : {2.0f, 3.0f, 0.0f, 1.0f})
    {
        // Puts a second of window time between the presses, so each one stands alone.
        host.window.AdvanceClock(1000);
        Click(mode, gui::kLButton);
        EXPECT_FLOAT_EQ(Value(ZVBTestProduct::kMode), expected);
    }
    host.window.AdvanceClock(1000);
    Click(mode, gui::kLButton | gui::kAlt);
    EXPECT_FLOAT_EQ(Value(ZVBTestProduct::kMode), 2.0f);
    // An empty range: drags and the wheel leave the value alone.
    host.Drag(kFixedAt.Offset(5, 8), kFixedAt.Offset(5, -40));
    host.window.Wheel(kFixedAt.Offset(5, 5), 3.0f);
    EXPECT_FLOAT_EQ(Value(ZVBTestProduct::kFixed), 4.0f);
    // Normalizing over an empty range would divide by zero, so the control's value is checked as
    // well as the parameter's.
    EXPECT_TRUE(std::isfinite(host.editor->fixed->GetValue()));
    // Covers everything since the wheel request: neither the clicks on Mode nor the attempts on
    // Fixed told the host anything.
    EXPECT_TRUE(EditorHost::Log().empty());

    EXPECT_EQ(host.hosted.Dispatch(platform::vst::effEditClose), 1);
    EXPECT_EQ(host.hosted.Effect().TestFlag(kZVBFlagEditorOpen), 0);
    host.Idle();
}

TEST_F(ZVBVstEditorEndToEnd, WindowActivationIsPassedOnOncePerChange)
{
    struct Listener : gui::View
    {
        Listener() : gui::View(gui::Rect(200, 200, 210, 210)) {}
        // Records every message in the order it arrives, so repeats would show up as extra
        // entries.
        int32_t notify(gui::View*, const char* message) override
        {
            messages.push_back(message);
            return 1;
        }
        std::vector<std::string> messages;
    };
    ASSERT_EQ(host.Open(), 1);
    auto* listener = new Listener;
    host.editor->GetFrame()->addView(listener);
    host.Idle();
    // Nothing has changed since the idle before, so this one must not send the message again.
    host.Idle();
    host.window.SetHighlighted(false);
    host.Idle();
    host.Idle();
    host.window.SetHighlighted(true);
    host.Idle();
    // Five idles but three entries: active at first, then one for each change of the window's
    // state.
    EXPECT_EQ(listener->messages, (std::vector<std::string>{"kNotifyWindowActive", "kNotifyWindowInactive",
                                                            "kNotifyWindowActive"}));
    EXPECT_TRUE(host.editor->IsWindowActive());
}

} // namespace
} // namespace ZVBTest
