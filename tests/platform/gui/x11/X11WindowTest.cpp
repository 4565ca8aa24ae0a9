// The editor in a real X11 window: a test effect of the test product whose editor is the
// framework's, opened through the dispatcher in a parent window that the test makes as a
// host does, driven by effEditIdle and by XTest input. Needs a display (the test command
// runs it under Xvfb); without one it fails.
#include "platform/gui/x11/X11Window.h"

#include "platform/gui/x11/X11ErrorTrap.h"
#include "tests/ZVBLibrary/gui/ZVBEditorTestSupport.h"
#include "tests/ZVBLibrary/gui/ZVBKeysTestSupport.h"
#include "tests/platform/gui/x11/X11TestSupport.h"

#include "tests/support/TempFolder.h"
#include <X11/Xatom.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

using namespace platform::gui;
using platform::gui::x11::X11Window;
using ZVBTest::kKnobAt;

namespace
{

constexpr int kWidth = 300;
constexpr int kHeight = 450;
constexpr int32_t kTipTag = ZVBTestProduct::kDecay;
const ZVBLibrary::ZVBToolTipEntry kTips[] = {{kTipTag, "Decay time"}};

// Starts at 2^32, so a time cut to 32 bits would read as 0 here. Tests only add to it and don't
// set it back, so time keeps growing from one test to the next.
std::atomic<uint64_t> g_clock{0x1'0000'0000ull};
uint64_t ManualClock()
{
    return g_clock.load();
}

// The factory is static state of the wrapper class, not of one editor. Both functions are set
// together, so that a window made by the X11 code is also destroyed by it.
void UseX11Windows()
{
    ZVBLibrary::ZVBEditorWrapper::SetWindowFactory(
        {&platform::gui::x11::CreateEditorWindow, &platform::gui::x11::DestroyEditorWindow});
}

// The test editor with a tip on its knob, recording key releases too.
class TipEditor : public ZVBTest::TestEditor
{
public:
    using TestEditor::TestEditor;
    // The base class builds the controls first, since the knob to decorate exists only after that.
    // If that fails, its result goes back unchanged and nothing is attached.
    CommonResult CreateGUI(int32_t inputs, int32_t outputs) override
    {
        const CommonResult result = TestEditor::CreateGUI(inputs, outputs);
        if (!CommonFailed(result) && knob != nullptr)
        {
            AttachToolTip(kTipTag, knob);
            // Gives the knob the menu entry that the right-click test picks and then finds in
            // assignLog as "key 0".
            knob->SetupContextMenu(ZVBLibrary::kZVBMenuKeyShortcut);
        }
        return result;
    }
    // Reports each release as handled. Presses are recorded separately, in the keys list that the
    // tests read beside this one.
    bool onKeyUp(platform::vst::VstKeyCode& key) override
    {
        keyUps.push_back(key);
        return true;
    }
    std::vector<platform::vst::VstKeyCode> keyUps;
};

// An effect of the test product with a TipEditor, and its host's window.
class Editor
{
public:
    // The old editor is fetched before the new one is built, because the new one takes its place
    // in the effect during construction. Afterwards getEditor would no longer give the object that
    // has to be deleted.
    Editor()
    {
        artwork::RegisterTestArtwork();
        ZVBTestProduct::Plugin& effect = hosted.Effect();
        platform::vst::VstEditorBase* old = effect.getEditor();
        editor = new TipEditor(&effect, ZVBTest::kBackgroundId);
        delete old;
        editor->SetToolTipTable(kTips, 1);
    }
    // Gives back the dispatcher's answer: 1 when the editor opened, 0 when the parent was refused.
    intptr_t Open(void* parent)
    {
        UseX11Windows();
        return hosted.Dispatch(platform::vst::effEditOpen, 0, 0, parent);
    }
    // The editor handles its waiting X events during effEditIdle, so input sent by a test has no
    // effect to check until this has run.
    void Idle(int times = 1) const
    {
        for (int i = 0; i < times; ++i)
            hosted.Dispatch(platform::vst::effEditIdle);
    }
    void Close() const { hosted.Dispatch(platform::vst::effEditClose); }
    // Null when no window is open, and also when the window came from a factory other than the X11
    // one.
    X11Window* Window() const { return dynamic_cast<X11Window*>(editor->GetWindow()); }

    ZVBTest::HostedEffect hosted;
    // Not owned: the effect deletes its editor, so this pointer is good only while hosted lives.
    TipEditor* editor = nullptr;
};

// A VST host on X11 passes the window's id in the pointer argument of effEditOpen. The value is a
// number and must not be dereferenced.
void* AsParent(::Window window)
{
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(window));
}

class X11Editor : public ::testing::Test
{
protected:
    // A failed ASSERT here keeps the test body from running, so the bodies can use server.display
    // without checking it.
    void SetUp() override
    {
        ASSERT_NE(server.display, nullptr) << "no X display: run under xvfb-run";
        UseX11Windows();
    }
    // Runs after a failed ASSERT too, so the manual clock of one test doesn't stay in use for the
    // next.
    void TearDown() override { X11Window::SetClockForTests(nullptr); }

    // A parent window at (x, y) with the editor opened in it and idled once; the parent.
    ::Window OpenIn(Editor& editor, int x = 40, int y = 40)
    {
        // MakeParent returns after the window's first Expose, so the server knows the parent
        // before the editor looks it up from another connection.
        const ::Window parent = server.MakeParent(kWidth, kHeight, x, y);
        // ASSERT can't be used in a function that returns a value. A failed open is therefore only
        // recorded here, and callers check Window() before they use it.
        EXPECT_EQ(editor.Open(AsParent(parent)), 1);
        editor.Idle();
        return parent;
    }

    x11test::Server server;
};

} // namespace

TEST_F(X11Editor, BadParentsAndNoDisplayOpenNothing)
{
    EXPECT_EQ(X11Window::Create(0, kWidth, kHeight), nullptr);
    EXPECT_EQ(X11Window::Create(0x7ffffff0u, kWidth, kHeight), nullptr); // no such window
    const ::Window parent = server.MakeParent(kWidth, kHeight);
    EXPECT_EQ(X11Window::Create(parent, 0, kHeight), nullptr);
    // Xlib would send only the low 32 bits and open on the window those name.
    const std::uintptr_t high = std::uintptr_t{1} << (sizeof(std::uintptr_t) * 8 - 1);
    // With 64-bit pointers high is bit 63, so the low 32 bits still name the real parent. Only a
    // check of the full value can refuse it.
    EXPECT_EQ(X11Window::Create(parent | high, kWidth, kHeight), nullptr);
    // Bit 31 does fit into 32 bits, but X keeps the top three bits of resource ids clear, so this
    // is no window either.
    EXPECT_EQ(X11Window::Create(parent | 0x80000000u, kWidth, kHeight), nullptr);
    {
        // The parent is valid here, so the missing DISPLAY alone must make Create fail. The block
        // ends before the next open, which needs the variable again.
        zvb::test::ScopedEnv noDisplay("DISPLAY", std::nullopt);
        EXPECT_EQ(X11Window::Create(parent, kWidth, kHeight), nullptr);
    }
    Editor editor;
    // One Editor goes through a refused open, an idle and a close, and must then still open on a
    // good parent.
    EXPECT_EQ(editor.Open(AsParent(0x7ffffff0u)), 0);
    editor.Idle(); // nothing to drive, nothing touched
    editor.Close();
    EXPECT_EQ(editor.Open(AsParent(parent)), 1);
    editor.Close();
}

TEST_F(X11Editor, TheChildShowsExactlyTheHeadlessPixels)
{
    cairo_surface_t* expected = x11test::HeadlessEditorImage();
    const ::Window parent = server.MakeParent(kWidth, kHeight);
    Editor editor;
    ASSERT_EQ(editor.Open(AsParent(parent)), 1);
    editor.Idle(3);
    X11Window* window = editor.Window();
    ASSERT_NE(window, nullptr);
    // Host-driven: the host's idle requests keep reaching every editor of the process.
    EXPECT_FALSE(ZVBLibrary::ZVBEditorWrapper::IsEmbedded());
    EXPECT_TRUE(x11test::Shows(server.display, window->GetId(), expected, "editor-open"));
    // A repaint after the parent was covered and uncovered shows the same.
    XClearArea(server.display, parent, 0, 0, 0, 0, True);
    // Unmapping the parent hides the child too, and mapping it again makes the server ask for the
    // child to be repainted.
    XUnmapWindow(server.display, parent);
    XMapWindow(server.display, parent);
    XSync(server.display, False);
    // XSync covers the test's own connection only. The pause gives the Expose events time to reach
    // the editor's connection before the idles look for them.
    x11test::Pause(50);
    editor.Idle(2);
    EXPECT_TRUE(x11test::Shows(server.display, window->GetId(), expected, "editor-exposed"));
    cairo_surface_destroy(expected);
    editor.Close();
}

TEST_F(X11Editor, AnXTestDragOnTheKnobIsOneGestureAndTheNewFrameShows)
{
    const ::Window parent = server.MakeParent(kWidth, kHeight);
    Editor editor;
    // In linear mode a straight upward drag turns the knob; a circular mode would follow the
    // pointer's angle around it.
    editor.hosted.Dispatch(platform::vst::effSetEditKnobMode, 0, 2); // linear
    ASSERT_EQ(editor.Open(AsParent(parent)), 1);
    editor.Idle(2);
    const ::Window child = editor.Window()->GetId();
    // Taking the log here drops what opening the editor recorded, so the first entry read below
    // belongs to the drag.
    ZVBTest::EditorHost::Log();

    server.MoveTo(child, kKnobAt.Offset(5, 5));
    editor.Idle();
    server.Button(1, true);
    editor.Idle();
    for (int step = 1; step <= 5; ++step)
    {
        // The offset from the knob runs from 5 to 5 - 100 = -95 in five moves. The gesture has to
        // go on after the pointer has left the knob, and the idle after each move lets the editor
        // handle the moves one at a time.
        server.MoveTo(child, kKnobAt.Offset(5, 5 - 20 * step));
        editor.Idle();
    }
    server.Button(1, false);
    editor.Idle(2);

    const std::vector<std::string> log = ZVBTest::EditorHost::Log();
    // A begin, at least one automate and an end. The number of automates is left open, as it
    // depends on how many moves change the value.
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log.front(), "begin 0");
    EXPECT_EQ(log.back(), "end 0");
    for (size_t i = 1; i + 1 < log.size(); ++i)
        EXPECT_EQ(log[i], "automate 0");
    // The value is read back, not predicted, so the image test below holds whatever distance the
    // knob needs for its full range.
    const float value =
        editor.hosted.Effect().GetCurrentProgram()->GetParameter(ZVBTestProduct::kDecay)->GetNormalized();

    // The window shows what the headless backend shows for that value.
    cairo_surface_t* expected = x11test::HeadlessEditorImage(
        [&](ZVBTest::EditorHost& host) { host.hosted.Effect().setParameter(ZVBTestProduct::kDecay, value); });
    EXPECT_TRUE(x11test::Shows(server.display, child, expected, "editor-dragged"));
    cairo_surface_destroy(expected);
    editor.Close();
}

TEST_F(X11Editor, WheelButtonsTurnTheControlUnderThePointer)
{
    Editor editor;
    OpenIn(editor);
    ASSERT_NE(editor.Window(), nullptr);
    const ::Window child = editor.Window()->GetId();
    // The middle of the range leaves room for the wheel in both directions.
    editor.hosted.Effect().setParameter(ZVBTestProduct::kDecay, 0.5f);
    const auto decay = [&] {
        return editor.hosted.Effect()
            .GetCurrentProgram()
            ->GetParameter(ZVBTestProduct::kDecay)
            ->GetNormalized();
    };
    // X reports one wheel notch as a press and release of a button, 4 for up and 5 for down. The
    // event acts where the pointer is, so MoveTo has to come first.
    const auto wheel = [&](unsigned button)
    {
        server.Button(button, true);
        server.Button(button, false);
        editor.Idle();
    };
    server.MoveTo(child, kKnobAt.Offset(5, 5));
    editor.Idle();
    wheel(4); // away from the user: up
    const float up = decay();
    EXPECT_GT(up, 0.5f);
    wheel(5);
    wheel(5);
    EXPECT_LT(decay(), up);
    // Off the knob the wheel turns nothing.
    const float before = decay();
    server.MoveTo(child, Point(250, 400));
    editor.Idle();
    wheel(4);
    // An exact comparison of floats is right here, because the value must not have been written at
    // all.
    EXPECT_EQ(decay(), before);
    editor.Close();
}

TEST_F(X11Editor, KeysArriveAsTheEditorsKeyCodes)
{
    Editor editor;
    OpenIn(editor);
    ASSERT_NE(editor.Window(), nullptr);
    const ::Window child = editor.Window()->GetId();
    // A click gives the window the focus.
    server.MoveTo(child, Point(150, 400));
    server.Button(1, true);
    server.Button(1, false);
    editor.Idle();
    // Only the presses are cleared. The three releases counted below therefore also show that the
    // click and the opening brought none.
    editor.editor->keys.clear();

    server.Type(XK_Escape);
    server.Key(XK_Shift_L, true);
    server.Type(XK_a);
    server.Key(XK_Shift_L, false);
    server.Type(XK_Insert); // no key of the editor's: nothing arrives
    editor.Idle();

    const auto& keys = editor.editor->keys;
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].character, 0);
    EXPECT_EQ(keys[0].virt, 6);
    EXPECT_EQ(keys[0].modifier, 0);
    // The modifier isn't compared here: X gives the state from before the event, so the press of
    // Shift doesn't carry Shift yet.
    EXPECT_EQ(keys[1].virt, 54); // Shift alone
    EXPECT_EQ(keys[2].character, 'A');
    EXPECT_EQ(keys[2].virt, 0);
    EXPECT_EQ(keys[2].modifier, 1);
    const auto& ups = editor.editor->keyUps;
    // Releases come in the order Escape, a, Shift, because Shift is held around the letter.
    ASSERT_EQ(ups.size(), 3u);
    EXPECT_EQ(ups[0].virt, 6);
    EXPECT_EQ(ups[2].virt, 54);
    // For the same reason the release of Shift still carries the Shift bit.
    EXPECT_EQ(ups[2].modifier, 1);
    editor.Close();
}

TEST_F(X11Editor, WindowKeysReachTheEditorsShortcutAssignment)
{
    artwork::RegisterTestArtwork();
    ZVBTest::HostedEffect hosted;
    ZVBTestProduct::Plugin& effect = hosted.Effect();
    platform::vst::VstEditorBase* old = effect.getEditor();
    // Built by hand, as the Editor helper would install a TipEditor. The X11 window factory comes
    // from SetUp, since Editor::Open isn't used here.
    auto* editor = new ZVBTest::KeysEditor(&effect, ZVBTest::kBackgroundId); // the effect deletes it
    delete old;
    editor->SetKeyAssignLayout(&ZVBTest::kPanel);
    const ::Window parent = server.MakeParent(kWidth, kHeight, 40, 40);
    ASSERT_EQ(hosted.Dispatch(platform::vst::effEditOpen, 0, 0, AsParent(parent)), 1);
    hosted.Dispatch(platform::vst::effEditIdle);
    auto* window = dynamic_cast<X11Window*>(editor->GetWindow());
    ASSERT_NE(window, nullptr);
    server.MoveTo(window->GetId(), Point(150, 20)); // a click gives the window the focus
    server.Button(1, true);
    server.Button(1, false);
    hosted.Dispatch(platform::vst::effEditIdle);

    ASSERT_EQ(editor->AssignKeyShortcut(ZVBTestProduct::kDecay), 1);
    server.Key(XK_Control_L, true);
    // An idle while only Control is down: the view must show the held modifier without taking it
    // as the finished shortcut.
    hosted.Dispatch(platform::vst::effEditIdle);
    ASSERT_NE(editor->GetKeyAssignView(), nullptr);
    EXPECT_EQ(editor->GetKeyAssignView()->GetNewText(), "Ctrl"); // the key the user holds
    server.Type(XK_F1);
    server.Key(XK_Control_L, false);
    hosted.Dispatch(platform::vst::effEditIdle);

    platform::vst::VstKeyCode controlF1;
    // 40 is the virtual key of F1, eleven below the 51 that the key map gives for F12. The
    // character keeps its default, since a virtual key comes without one.
    controlF1.virt = 40;
    controlF1.modifier = 8; // X Control in the Command role
    EXPECT_EQ(effect.GetCurrentProgram()->GetParameter(ZVBTestProduct::kDecay)->GetKeyAssignment(),
              controlF1);
    ASSERT_NE(editor->GetKeyAssignView(), nullptr);
    EXPECT_EQ(editor->GetKeyAssignView()->GetNewText(), "Ctrl+F1");
    hosted.Dispatch(platform::vst::effEditClose);
}

TEST_F(X11Editor, TheTipShowsAtPointerPlusSixteenOnAManualClock)
{
    // Set before the editor opens, so all times that the window takes come from one clock.
    X11Window::SetClockForTests(&ManualClock);
    const ::Window parent = server.MakeParent(kWidth, kHeight, 100, 80);
    Editor editor;
    ASSERT_EQ(editor.Open(AsParent(parent)), 1);
    editor.Idle();
    X11Window* window = editor.Window();
    server.MoveTo(window->GetId(), kKnobAt.Offset(4, 6));
    editor.Idle(); // the wait starts
    // The two steps add up to 999 and then 1001, so the tip's delay must end between them. No real
    // time has to pass.
    g_clock += 999;
    editor.Idle();
    EXPECT_EQ(window->GetToolTipId(), 0u);
    g_clock += 2;
    editor.Idle();
    const auto tip = window->GetToolTipId();
    ASSERT_NE(tip, 0u);
    XWindowAttributes attributes{};
    ASSERT_NE(XGetWindowAttributes(server.display, tip, &attributes), 0);
    // The tip is a child of the root window, so its position is in screen coordinates. With the
    // parent at (100, 80) the expected x is the knob's x + 120 and the expected y is the knob's y
    // + 102.
    EXPECT_EQ(attributes.x, 100 + kKnobAt.x + 4 + 16);
    EXPECT_EQ(attributes.y, 80 + kKnobAt.y + 6 + 16);
    // Override-redirect keeps a window manager from moving or framing the tip.
    EXPECT_TRUE(attributes.override_redirect);
    EXPECT_EQ(attributes.map_state, IsViewable);
    cairo_surface_t* grabbed = server.Grab(tip);
    cairo_surface_write_to_png(grabbed, guitest::SnapshotPath("editor-tip-x11").c_str());
    cairo_surface_destroy(grabbed);

    server.MoveTo(window->GetId(), Point(250, 400)); // off the knob
    editor.Idle();
    // The clock hasn't moved since the tip appeared, so leaving the knob alone must take it away.
    EXPECT_EQ(window->GetToolTipId(), 0u);
    editor.Close();
}

TEST_F(X11Editor, ARightClickMenuOpensAndAnXTestClickPicksAnItem)
{
    Editor editor;
    OpenIn(editor);
    ASSERT_NE(editor.Window(), nullptr);
    const ::Window child = editor.Window()->GetId();
    server.MoveTo(child, kKnobAt.Offset(5, 5));
    // Press and release are both sent before the idle. The menu then runs its own loop inside that
    // idle, which blocks this thread, so the choice has to come from another one.
    server.Button(3, true);
    server.Button(3, false);

    // The user: waits for the menu on a connection of its own, picks its first item.
    Point menuAt(-1, -1);
    std::thread user(
        [&menuAt]
        {
            // Two threads must not use one Display unless Xlib is set up for threads, so the
            // fixture's connection stays with the main thread.
            x11test::Server mine;
            // Up to 150 tries with 20 ms between them, about 3 seconds. If no menu is found,
            // menuAt stays at (-1, -1) and the position checks fail.
            for (int i = 0; i < 150; ++i)
            {
                ::Window root = 0;
                ::Window up = 0;
                ::Window* children = nullptr;
                unsigned count = 0;
                XQueryTree(mine.display, DefaultRootWindow(mine.display), &root, &up, &children, &count);
                ::Window menu = 0;
                for (unsigned c = 0; c < count; ++c)
                {
                    XWindowAttributes a{};
                    // These two properties tell a menu from ordinary top-level windows such as the
                    // parent, which a window manager may handle.
                    if (XGetWindowAttributes(mine.display, children[c], &a) != 0 && a.override_redirect &&
                        a.map_state == IsViewable)
                    {
                        // The search goes on after a match. XQueryTree lists windows from bottom
                        // to top, so the topmost match is kept.
                        menu = children[c];
                        menuAt = Point(a.x, a.y);
                    }
                }
                if (children != nullptr)
                    XFree(children);
                if (menu != 0)
                {
                    // The window can be mapped before the menu's loop is ready for input, so the
                    // user waits a little before moving and clicking.
                    x11test::Pause(100);
                    mine.MoveTo(menu, Point(20, 12));
                    x11test::Pause(50);
                    mine.Button(1, true);
                    mine.Button(1, false);
                    return;
                }
                x11test::Pause(20);
            }
        });
    editor.Idle(); // the press opens the menu; its loop returns with the choice
    // The join also makes menuAt readable here without a race, as the thread has finished writing
    // it.
    user.join();
    editor.Idle();
    EXPECT_EQ(editor.editor->assignLog, (std::vector<std::string>{"key 0"}));
    // At the click in the editor's window (the parent lies at (40, 40) on the screen): the
    // menu's parent is the X11 window, not some other handle of it.
    EXPECT_EQ(menuAt.x, 40 + kKnobAt.x + 5 - 2);
    // The menu opens 2 pixels above and left of the click, so the pointer starts inside it. The
    // expected y is the knob's y + 43.
    EXPECT_EQ(menuAt.y, 40 + kKnobAt.y + 5 - 2);
    editor.Close();
}

TEST_F(X11Editor, CloseWorksAfterTheHostDestroyedTheParent)
{
    Editor editor;
    const ::Window parent = OpenIn(editor);
    ASSERT_NE(editor.Window(), nullptr);
    // Destroying a window destroys its children, so the editor's child goes too while the editor's
    // own connection stays open.
    server.Destroy(parent);
    editor.Close(); // Xlib's default handler would end the process on a BadWindow
    editor.Idle();  // after close: touches nothing

    const ::Window second = server.MakeParent(kWidth, kHeight);
    ASSERT_EQ(editor.Open(AsParent(second)), 1);
    editor.Idle();
    server.Destroy(second);
    editor.Idle(); // an idle between the destruction and the close
    // The idle has read the news of the destruction. In the first half the close came without such
    // an idle, so the editor had to cope without having been told.
    EXPECT_TRUE(editor.Window()->IsGone());
    editor.Close();
}

TEST_F(X11Editor, TwoInstancesOpenTogether)
{
    cairo_surface_t* expected = x11test::HeadlessEditorImage();
    const ::Window parentA = server.MakeParent(kWidth, kHeight, 10, 10);
    // The first parent ends at x = 10 + 300 = 310, so the two don't overlap. An overlap would put
    // one window's pixels into the grab of the other.
    const ::Window parentB = server.MakeParent(kWidth, kHeight, 400, 10);
    Editor a;
    Editor b;
    ASSERT_EQ(a.Open(AsParent(parentA)), 1);
    ASSERT_EQ(b.Open(AsParent(parentB)), 1);
    EXPECT_NE(a.Window()->GetDisplay(), b.Window()->GetDisplay());
    a.Idle(2);
    b.Idle(2);
    for (Editor* editor : {&a, &b})
    {
        EXPECT_TRUE(x11test::Shows(server.display, editor->Window()->GetId(), expected,
                                   editor == &a ? "editor-a" : "editor-b"));
    }
    a.Close();
    // The second editor must still run after the first has closed its connection.
    b.Idle();
    b.Close();
    cairo_surface_destroy(expected);
}

// Each editor installs the dialog set of its own connection; a closed editor's set never
// stays in use, and the set from before the first editor is back after the last.
TEST_F(X11Editor, TheDialogSetFromBeforeComesBackWhicheverEditorClosesLast)
{
    // Kept as a reference because the checks compare addresses: the same object has to come back,
    // not an equal one.
    DialogServices& before = GetDialogServices();
    // The two passes close the editors in both orders, which catches a plain save and restore: if
    // the first editor closed first, the second would later put back the first one's dead set.
    for (const bool firstClosesFirst : {true, false})
    {
        Editor a;
        Editor b;
        OpenIn(a, 10, 10);
        OpenIn(b, 400, 10);
        EXPECT_NE(&GetDialogServices(), &before);
        (firstClosesFirst ? a : b).Close();
        // The open editor's set (ASan sees a closed one's freed set being used).
        EXPECT_NE(&GetDialogServices(), &before);
        // Measuring text really uses the installed set, which comparing addresses alone wouldn't
        // do.
        EXPECT_GT(GetDialogServices().Entry().Measure("Decay", 0).width, 0);
        (firstClosesFirst ? b : a).Close();
        EXPECT_EQ(&GetDialogServices(), &before);
    }
}

TEST_F(X11Editor, HighlightedFollowsTheActiveWindowWhenOneIsAnnounced)
{
    const ::Window parent = server.MakeParent(kWidth, kHeight);
    const ::Window other = server.MakeParent(50, 50, 500, 500);
    Editor editor;
    ASSERT_EQ(editor.Open(AsParent(parent)), 1);
    editor.Idle();
    EXPECT_TRUE(editor.Window()->IsHighlighted()); // no window manager announces one
    // False creates the atom if it doesn't exist yet, as may be the case when no window manager
    // runs.
    const Atom active = XInternAtom(server.display, "_NET_ACTIVE_WINDOW", False);
    const auto announce = [&](::Window window)
    {
        // Xlib takes property data of format 32 as an array of long, even where long has 64 bits.
        // A uint32_t here would make it read past the variable.
        const unsigned long id = window;
        XChangeProperty(server.display, DefaultRootWindow(server.display), active, XA_WINDOW, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&id), 1);
        XSync(server.display, False);
        editor.Idle();
    };
    announce(other);
    EXPECT_FALSE(editor.Window()->IsHighlighted());
    // The parent is announced, not the editor's child, because a window manager names top-level
    // windows.
    announce(parent);
    EXPECT_TRUE(editor.Window()->IsHighlighted());
    // A property of the root window outlives the test's windows, and later tests would find an
    // active window announced.
    XDeleteProperty(server.display, DefaultRootWindow(server.display), active);
    XSync(server.display, False);
    editor.Close();
}

TEST_F(X11Editor, ANewBackgroundResizesTheChildAfterTheHostsSizeRequest)
{
    Editor editor;
    OpenIn(editor);
    ASSERT_NE(editor.Window(), nullptr);
    editor.editor->SetBackground(ZVBTest::kButtonId); // 8 x 8
    editor.Idle(2);
    XWindowAttributes attributes{};
    ASSERT_NE(XGetWindowAttributes(server.display, editor.Window()->GetId(), &attributes), 0);
    EXPECT_EQ(attributes.width, editor.Window()->GetWidth());
    EXPECT_EQ(attributes.height, editor.Window()->GetHeight());
    // Without this check, a window that kept its old size on both sides would pass the two
    // comparisons above.
    EXPECT_NE(attributes.width, kWidth);
    editor.Close();
}

TEST_F(X11Editor, OddEventsAreClippedOrIgnored)
{
    cairo_surface_t* expected = x11test::HeadlessEditorImage();
    const ::Window parent = server.MakeParent(kWidth, kHeight);
    const ::Window elsewhere = server.MakeParent(20, 20, 600, 600);
    Editor editor;
    ASSERT_EQ(editor.Open(AsParent(parent)), 1);
    editor.Idle();
    const ::Window child = editor.Window()->GetId();
    ZVBTest::EditorHost::Log();
    // Takes the event by value, so setting the window leaves the caller's copy alone. With an
    // event mask of 0 the server sends the event to the client that created the window, which is
    // the editor's connection.
    const auto send = [&](XEvent event)
    {
        event.xany.window = child;
        XSendEvent(server.display, child, False, 0, &event);
    };
    XEvent event{};
    event.type = Expose;
    // The areas are an empty one, one far larger than the window, and one that starts at x = 310,
    // right of the window's last column.
    for (const Rect& area : {Rect::FromSize(0, 0, 0, 0), Rect::FromSize(-20, -20, 40000, 40000),
                             Rect::FromSize(kWidth + 10, 5, 100, 100)})
    {
        event.xexpose.x = area.left;
        event.xexpose.y = area.top;
        event.xexpose.width = area.Width();
        event.xexpose.height = area.Height();
        send(event);
    }
    // XEvent is a union, so it is cleared between kinds; otherwise fields of the last event would
    // show through as fields of the next.
    event = XEvent{};
    event.type = ConfigureNotify;
    event.xconfigure.event = child;
    event.xconfigure.x = -32000;
    event.xconfigure.y = 32000;
    event.xconfigure.width = 0;
    event.xconfigure.height = 0;
    send(event);
    for (const unsigned button : {6u, 7u, 9u}) // tilt and extra buttons
    {
        event = XEvent{};
        event.type = ButtonPress;
        event.xbutton.button = button;
        // The position is on the knob, so the button number alone can be the reason for ignoring
        // the press.
        event.xbutton.x = kKnobAt.x + 5;
        event.xbutton.y = kKnobAt.y + 5;
        send(event);
    }
    event = XEvent{};
    event.type = KeyPress;
    event.xkey.keycode = 255; // no symbol in the map
    send(event);
    event = XEvent{};
    event.type = FocusIn;
    event.xfocus.window = elsewhere;
    // Sent without the helper, which would overwrite the window field with the child and lose the
    // mismatch being tested.
    XSendEvent(server.display, child, False, 0, &event); // for another window
    // XSendEvent only queues. This one sync gets all the events to the server before the editor
    // looks for them.
    XSync(server.display, False);
    editor.Idle(2);

    EXPECT_TRUE(ZVBTest::EditorHost::Log().empty());
    EXPECT_TRUE(editor.editor->keys.empty());
    EXPECT_TRUE(x11test::Shows(server.display, child, expected, "editor-odd-events"));
    cairo_surface_destroy(expected);
    editor.Close();
}

// Global because an Xlib error handler gets no user data pointer. Xlib ignores the handler's
// return value.
int g_otherErrors = 0;
int CountOtherError(Display*, XErrorEvent*)
{
    ++g_otherErrors;
    return 0;
}

TEST_F(X11Editor, ATrapTakesOnlyItsOwnConnectionsErrorsAndPutsTheHandlerBack)
{
    // Xlib has one error handler for the whole process, not one per connection. It is set before
    // the trap, so it is the one the trap must pass foreign errors to and put back.
    const auto previous = XSetErrorHandler(&CountOtherError);
    Display* ours = platform::gui::x11::OpenDisplayConnection();
    ASSERT_NE(ours, nullptr);
    {
        platform::gui::x11::X11ErrorTrap trap(ours);
        XMapWindow(ours, 0x7ffffff0u); // no such window
        XMapWindow(server.display, 0x7ffffff0u);
        // Errors arrive later than the request that caused them. This sync brings in the other
        // connection's error while the trap is still in place.
        XSync(server.display, False);
        // The test doesn't sync the trapped connection, so Failed has to fetch the outstanding
        // error itself before it answers.
        EXPECT_TRUE(trap.Failed());
        EXPECT_EQ(g_otherErrors, 1); // the other connection's error went on
    }
    // The trap's block has ended by now, since the trap must not outlive the connection it was
    // made for.
    XCloseDisplay(ours);
    // XSetErrorHandler returns the handler it replaces, so one call cleans up and shows that the
    // trap had put CountOtherError back.
    EXPECT_EQ(XSetErrorHandler(previous), &CountOtherError);
}

TEST_F(X11Editor, AHundredOpenCloseCyclesLeaveNothingBehind)
{
    const ::Window parent = server.MakeParent(kWidth, kHeight);
    // One Editor serves all the cycles, so state left over from a close would also disturb the
    // next open.
    Editor editor;
    for (int i = 0; i < 100; ++i)
    {
        ASSERT_EQ(editor.Open(AsParent(parent)), 1);
        editor.Idle();
        editor.Close();
    }
    ::Window root = 0;
    ::Window up = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    // Asked over the test's connection, so the count is the server's view of the parent and not
    // the editor's own bookkeeping.
    XQueryTree(server.display, parent, &root, &up, &children, &count);
    EXPECT_EQ(count, 0u); // every child went
    if (children != nullptr)
        XFree(children);
}
