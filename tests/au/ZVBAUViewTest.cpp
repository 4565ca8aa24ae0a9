/*
 * Drives ZVBAUView from the host's side and checks three things: which calls reach the effect's
 * editor, which status each request returns, and what stays installed in the window system. The
 * fixture opens a unit on the test effect and a 200 by 150 window. Create then opens a view and
 * shows it, and host.Send or host.AdvanceClock makes it act. The effect records its editor calls,
 * and a test empties that record between steps so that each check covers one action. The global
 * fake::g_config outlives a unit, so the tests that put a callback in it open a new unit
 * afterwards.
 */
#include "au/ZVBAUView.h"
#include "ZVBAUTestEffect.h"
#include "platform/ui/UiHost.h"

#include "../platform/au/AuToyUnit.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <random>

#include "tests/support/TestSeed.h"

using namespace platform::au;
namespace ui = platform::ui;
namespace vst = platform::vst;
using fake::EffectOf;
using zvbau::ZVBAUView;

namespace
{

// Where the view goes in the window. The two offsets differ, so swapped axes would fail the
// position checks.
constexpr int16_t kX = 10;
constexpr int16_t kY = 20;

// Binds the entry template to the view class, so these tests open the view in-process without
// loading a plug-in library.
OSStatus TestViewEntry(ComponentInstance* instance, int32_t selector, const ViewSelectorParams* params)
{
    return ViewEntryFor<ZVBAUView>(instance, selector, params);
}

// The event starts with no parameter bits set, so it counts as carrying no location, key or
// modifiers until a caller adds them.
ui::Event MakeEvent(uint32_t eventClass, uint32_t kind)
{
    ui::Event event{};
    event.eventClass = eventClass;
    event.eventKind = kind;
    return event;
}

// The point is in window coordinates, not the view's: with the view at (10, 20), a point at (15,
// 27) reaches the editor as (5, 7).
ui::Event At(uint32_t eventClass, uint32_t kind, int32_t x, int32_t y)
{
    ui::Event event = MakeEvent(eventClass, kind);
    event.parameters = ui::kParamMouseLocation;
    event.mouseLocation = ui::Point{x, y};
    return event;
}

// The bit is added with |= so that the location set by At stays. An event built with At alone is a
// wheel event whose delta is missing, and the view does not handle it.
ui::Event Wheel(int32_t x, int32_t y, int32_t delta)
{
    ui::Event event = At(ui::kEventClassMouse, ui::kEventMouseWheelMoved, x, y);
    event.parameters |= ui::kParamWheelDelta;
    event.wheelDelta = delta;
    return event;
}

// All three bits are set even when the values are zero, so modifiers of 0 mean that none is held,
// not that the host left them out.
ui::Event KeyDown(uint32_t keyCode, uint32_t character, uint32_t modifiers)
{
    ui::Event event = MakeEvent(ui::kEventClassKeyboard, ui::kEventRawKeyDown);
    event.parameters = ui::kParamKeyCode | ui::kParamCharacter | ui::kParamModifiers;
    event.keyCode = keyCode;
    event.character = character;
    event.modifiers = modifiers;
    return event;
}

struct ViewTest : testing::Test
{
    // Declared before the unit and the view, so it is destroyed after both: a closing view still
    // has a window system to take its timer, handlers and pane from.
    ui::HostUi host;
    std::unique_ptr<HostUnit> unit;
    ui::Window* window = nullptr;
    std::unique_ptr<HostView> view;

    void SetUp() override
    {
        // The configuration is global, so it is reset before the unit opens, or settings from an
        // earlier test could reach this effect.
        fake::g_config = fake::Config{};
        // The view chooses its event types by the process name; this one gives it the plain set,
        // and the Logic test replaces it before Create.
        host.SetProcessName("au-host");
        OSStatus status = kNoErr;
        unit = HostUnit::Open(fake::TestEntry, &status);
        ASSERT_TRUE(unit) << status;
        window = host.CreateWindow(200, 150, 0);
    }
    void TearDown() override
    {
        // A test's local variables are already gone here, while a callback it installed may still
        // receive the effEditClose this sends. Such a callback must look at the opcode before it
        // touches anything it captured.
        view.reset();
        unit.reset();
        fake::g_config = fake::Config{};
    }

    // Opens a view into the fixture's member and shows the unit in it, with a null window meaning
    // the fixture's own. The view stays in the member even when CreateUI refuses, so a test can
    // check that closing a refused view does nothing. Whatever view the member held before is
    // closed by the assignment, so a test that wants two must move the first one out.
    OSStatus Create(ui::Window* in = nullptr, int16_t x = kX, int16_t y = kY)
    {
        OSStatus status = kNoErr;
        view = HostView::Open(TestViewEntry, host.GetServices(), &status);
        if (!view)
            return status;
        return view->CreateUI(unit->Instance(), in ? in : window, x, y);
    }
    // Needs an open view in the member, whether or not CreateUI succeeded.
    ZVBAUView& Object() const { return *dynamic_cast<ZVBAUView*>(view->Object()); }
    // Looked up anew at each use, because the effect goes away with its unit and several tests
    // replace the unit.
    fake::Effect& Effect() const { return EffectOf(*unit); }
    // Looks in the fixture's window only. The checked at() turns a missing pane into a test
    // failure rather than a read past the end.
    ui::Pane* Pane() const { return host.PanesOf(window).at(0); }
    // Returns the opcodes recorded since the last call and clears the record. Calling it without
    // using the result discards what came before, such as the two calls that opening makes.
    std::vector<int32_t> Calls()
    {
        std::vector<int32_t> calls = Effect().EditorOpcodes();
        Effect().editorCalls.clear();
        return calls;
    }
    // Asks the adaptor directly instead of going through the property.
    ViewBase* Registered() { return fake::AdaptorOf(*unit).GetRegisteredView(); }
};

using Opcodes = std::vector<int32_t>;

TEST_F(ViewTest, CreateUiOpensTheEditorInThePlainWindowAndForwardsItsEvents)
{
    ASSERT_EQ(Create(), kNoErr);
    // The rectangle comes first: an editor that has none is then refused without being opened.
    EXPECT_EQ(Calls(), (Opcodes{vst::effEditGetRect, vst::effEditOpen}));
    EXPECT_TRUE(Effect().editorOpen);
    EXPECT_EQ(Registered(), view->Object());
    const ui::Rect pane = host.PaneBounds(Pane());
    EXPECT_EQ(pane.left, kX);
    EXPECT_EQ(pane.top, kY);
    // The pane takes its size, 80 by 60, from the editor's rectangle, not from the window.
    EXPECT_EQ(pane.right - pane.left, 80);
    EXPECT_EQ(pane.bottom - pane.top, 60);
    EXPECT_EQ(Object().GetNotificationInterval(), 0.1);
    EXPECT_FALSE(Object().HostIsLogic());

    const auto paneTypes = host.HandlersOn(Pane());
    // One handler carries the whole list of types. The comparison below also pins their order.
    ASSERT_EQ(paneTypes.size(), 1u);
    std::vector<std::pair<uint32_t, uint32_t>> kinds;
    for (const ui::EventTypeSpec& type : paneTypes[0])
        kinds.emplace_back(type.eventClass, type.eventKind);
    EXPECT_EQ(kinds, (std::vector<std::pair<uint32_t, uint32_t>>{{ui::kEventClassMouse, 10},
                                                                 {ui::kEventClassControl, 13},
                                                                 {ui::kEventClassControl, 12},
                                                                 {ui::kEventClassControl, 1001},
                                                                 {ui::kEventClassControl, 4}}));
    // Keys are installed on the window, while mouse and control events are installed on the pane.
    const auto windowTypes = host.HandlersOn(window);
    ASSERT_EQ(windowTypes.size(), 1u);
    ASSERT_EQ(windowTypes[0].size(), 1u);
    EXPECT_EQ(windowTypes[0][0].eventClass, ui::kEventClassKeyboard);
    EXPECT_EQ(windowTypes[0][0].eventKind, ui::kEventRawKeyDown);
}

TEST_F(ViewTest, EventsReachTheEditorOnlyInsideTheViewAndWithWhatTheyNeed)
{
    ASSERT_EQ(Create(), kNoErr);
    Calls();
    struct Row
    {
        const char* what;
        bool toPane;
        ui::Event event;
        OSStatus status;
        Opcodes calls;
        // The meaning depends on the opcode: x for a mouse call, the request for the wheel and the
        // character for a key.
        int32_t index; // of the first call
        // For a mouse call this is y, for a key the virtual key.
        intptr_t value;
    };
    // Right class and kind, but no location bit, so the view cannot tell whether the point is
    // inside and leaves the event alone.
    ui::Event noLocation = MakeEvent(ui::kEventClassControl, ui::kEventControlClick);
    ui::Event noDelta = At(ui::kEventClassMouse, ui::kEventMouseWheelMoved, 30, 40);
    // The modifiers field is 0 here and in the plain key row; only the missing bit differs, so it
    // alone causes the refusal.
    ui::Event noModifiers = KeyDown(123, 0, 0);
    noModifiers.parameters &= ~ui::kParamModifiers;
    // Points one pixel left of or above the view are refused, while the exact corner (10, 20) is
    // inside and becomes (0, 0). A click at (15, 27) arrives as (5, 7), after which the view
    // fetches the rectangle and draws. Wheel and key events cause no drawing of their own. Rows
    // that expect no calls leave the last two columns at zero, and these are not compared.
    const Row rows[] = {
        {"left of the view", true, At(ui::kEventClassControl, 13, kX - 1, 30), kEventNotHandledErr, {}, 0, 0},
        {"above the view", true, At(ui::kEventClassControl, 13, 30, kY - 1), kEventNotHandledErr, {}, 0, 0},
        {"click",
         true,
         At(ui::kEventClassControl, 13, kX + 5, kY + 7),
         kNoErr,
         {vst::effEditMouse, vst::effEditGetRect, vst::effEditDraw},
         5,
         7},
        {"corner",
         true,
         At(ui::kEventClassControl, 12, kX, kY),
         kNoErr,
         {vst::effEditMouse, vst::effEditGetRect, vst::effEditDraw},
         0,
         0},
        {"click without location", true, noLocation, kEventNotHandledErr, {}, 0, 0},
        {"draw",
         true,
         MakeEvent(ui::kEventClassControl, 4),
         kNoErr,
         {vst::effEditGetRect, vst::effEditDraw},
         0,
         0},
        {"wheel",
         true,
         Wheel(kX + 1, kY + 1, 3),
         kNoErr,
         {vst::effVendorSpecific},
         fake::kWheelRequest,
         vst::VstFourCC('W', 'h', 'e', 'e')},
        {"wheel left of the view", true, Wheel(kX - 1, kY + 1, 3), kEventNotHandledErr, {}, 0, 0},
        {"wheel without delta", true, noDelta, kEventNotHandledErr, {}, 0, 0},
        {"dispose", true, MakeEvent(ui::kEventClassControl, 1001), kEventNotHandledErr, {}, 0, 0},
        {"key", false, KeyDown(123, 0, 0), kNoErr, {vst::effEditKeyDown}, 0, 11},
        {"key without modifiers", false, noModifiers, kEventNotHandledErr, {}, 0, 0},
        {"key up (not installed)",
         false,
         MakeEvent(ui::kEventClassKeyboard, 3),
         kEventNotHandledErr,
         {},
         0,
         0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        // The cast gives both arms of the conditional a common type, since a pane and a window are
        // unrelated pointers.
        EXPECT_EQ(host.Send(row.toPane ? static_cast<void*>(Pane()) : window, row.event), row.status);
        // Copied first, because Calls on the next line empties the record.
        const std::vector<fake::EditorCall> calls = Effect().editorCalls;
        EXPECT_EQ(Calls(), row.calls);
        if (!calls.empty())
        {
            // Only the first call carries the event's data; the ones after it are the redraw.
            EXPECT_EQ(calls[0].index, row.index);
            EXPECT_EQ(calls[0].value, row.value);
        }
    }
    // The wheel's delta is the option; the effect's refusal is not handled.
    host.Send(Pane(), Wheel(kX + 1, kY + 1, -2));
    // The sign survives: the two wheel steps downwards arrive as -2.0.
    EXPECT_EQ(Effect().editorCalls.at(0).option, -2.0f);
    // With the effect answering 0, the view reports the wheel as not handled, so its status
    // follows the effect's answer.
    Effect().config.wheelAnswer = 0;
    EXPECT_EQ(host.Send(Pane(), Wheel(kX + 1, kY + 1, 1)), kEventNotHandledErr);
    // Every focus taken so far has been given back.
    EXPECT_EQ(Object().GetFocusDepth(), 0);
    // An editor that has no rectangle any more is not drawn.
    Calls();
    // The editor is already open when its rectangle disappears. Drawing stops after asking for it,
    // yet the event still counts as handled.
    Effect().config.hasEditor = false;
    EXPECT_EQ(host.Send(Pane(), MakeEvent(ui::kEventClassControl, 4)), kNoErr);
    EXPECT_EQ(Calls(), Opcodes{vst::effEditGetRect});
}

TEST_F(ViewTest, AViewAtANegativeOffsetTakesPointsTheEditorsCoordinatesHold)
{
    // The view's origin lies above and left of the window, so offsets are added: x is 5 + 20 = 25
    // and y is 7 + 10 = 17.
    ASSERT_EQ(Create(nullptr, -20, -10), kNoErr);
    Calls();
    EXPECT_EQ(host.Send(Pane(), At(ui::kEventClassControl, 13, 5, 7)), kNoErr);
    const std::vector<fake::EditorCall> calls = Effect().editorCalls;
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].opcode, vst::effEditMouse);
    EXPECT_EQ(calls[0].index, 25);
    EXPECT_EQ(calls[0].value, 17);
    Calls();
    // Subtracting the negative offset would pass the largest int32_t: INT32_MAX + 20 in x for the
    // first point, and INT32_MAX - 5 + 10 in y for the second. The other coordinate is valid each
    // time, so both axes are tested on their own.
    for (const ui::Point far : {ui::Point{INT32_MAX, 7}, ui::Point{5, INT32_MAX - 5}})
    {
        EXPECT_EQ(host.Send(Pane(), At(ui::kEventClassControl, 13, far.x, far.y)), kEventNotHandledErr);
        EXPECT_EQ(Calls(), Opcodes{});
    }
}
TEST_F(ViewTest, KeysGoAsTheVstKeyAndAModifierHeldAlone)
{
    ASSERT_EQ(Create(), kNoErr);
    Calls();
    struct Row
    {
        uint32_t keyCode;
        uint32_t modifiers;
        int32_t virtualKey;
        float modifier;
    };
    // The key codes follow no fixed offset: 123 becomes 11, but 124 becomes 13 and 126 becomes 12.
    // A code without a VST key gives 0, and the character is still sent. A modifier held alone
    // gives 1, 2, 4 or 8; two together give 0 and not their sum, so shift with command is 0, not
    // 9. Alpha lock is not counted, so shift with it is still 1.
    const Row rows[] = {
        {123, 0, 11, 0},
        {124, 0, 13, 0},
        {125, 0, 14, 0},
        {126, 0, 12, 0},
        {51, 0, 1, 0},
        {0, 0, 0, 0},
        {53, 0, 0, 0},
        {0, ui::kShiftKey, 0, 1},
        {0, ui::kOptionKey, 0, 2},
        {0, ui::kControlKey, 0, 4},
        {0, ui::kCmdKey, 0, 8},
        {0, ui::kShiftKey | ui::kCmdKey, 0, 0},
        {0, ui::kOptionKey | ui::kControlKey, 0, 0},
        {0, ui::kShiftKey | ui::kAlphaLock, 0, 1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.keyCode << " " << row.modifiers);
        EXPECT_EQ(host.Send(window, KeyDown(row.keyCode, 'a', row.modifiers)), kNoErr);
        // Exactly one call: a key triggers no redraw. The assertion also guards the index below
        // it.
        ASSERT_EQ(Effect().editorCalls.size(), 1u);
        const fake::EditorCall call = Effect().editorCalls[0];
        EXPECT_EQ(call.index, 'a');
        EXPECT_EQ(call.value, row.virtualKey);
        EXPECT_EQ(call.option, row.modifier);
        Calls();
    }
    // As with the wheel, an effect that answers 0 leaves the key unhandled.
    Effect().config.keyAnswer = 0;
    EXPECT_EQ(host.Send(window, KeyDown(123, 0, 0)), kEventNotHandledErr);
}

TEST_F(ViewTest, ACompositingWindowGetsTheEditorWithNoHandlers)
{
    // Only its address matters: the window hands it out as the object to embed in, and the editor
    // must receive that same pointer.
    int embedded = 0;
    ui::Window* compositing = host.CreateWindow(200, 150, ui::kWindowCompositingAttribute, &embedded);
    ASSERT_EQ(Create(compositing), kNoErr);
    EXPECT_EQ(host.HandlerCount(), 0u);
    // The rectangle query is the first call and the open is the second, so index 1 holds the
    // pointer given to the editor.
    ASSERT_EQ(Effect().editorCalls.size(), 2u);
    EXPECT_EQ(Effect().editorCalls[1].ptr, &embedded);
    // The view has no handlers here but still runs its timer: the first idle is due at 50000
    // microseconds.
    host.AdvanceClock(60000);
    EXPECT_EQ(Calls().back(), vst::effEditIdle);
}

TEST_F(ViewTest, ALogicHostRoutesControlEventsThroughHandleEvent)
{
    // Must come before Create, which installs the handlers this name selects.
    host.SetProcessName("Logic Pro");
    ASSERT_EQ(Create(), kNoErr);
    EXPECT_TRUE(Object().HostIsLogic());
    Calls();
    const auto paneTypes = host.HandlersOn(Pane());
    ASSERT_EQ(paneTypes.size(), 1u);
    std::vector<uint32_t> paneKinds;
    for (const ui::EventTypeSpec& type : paneTypes[0])
        paneKinds.push_back(type.eventKind);
    EXPECT_EQ(paneKinds, (std::vector<uint32_t>{4, 1, 51, 1001}));
    const auto windowTypes = host.HandlersOn(window);
    ASSERT_EQ(windowTypes.size(), 1u);
    // Only the first of the two types is looked at here; the key sent at the end of the test shows
    // that the window still takes keys.
    ASSERT_EQ(windowTypes[0].size(), 2u);
    EXPECT_EQ(windowTypes[0][0].eventClass, ui::kEventClassMouse);
    EXPECT_EQ(windowTypes[0][0].eventKind, ui::kEventMouseUp);

    EXPECT_EQ(host.Send(Pane(), At(ui::kEventClassControl, ui::kEventControlHit, kX + 2, kY + 3)), kNoErr);
    EXPECT_EQ(Calls(), (Opcodes{vst::effEditMouse, vst::effEditGetRect, vst::effEditDraw}));
    // x is 8, left of the view. Unlike on a plain host, the event counts as handled, but nothing
    // reaches the editor.
    EXPECT_EQ(host.Send(Pane(), At(ui::kEventClassControl, ui::kEventControlTrack, kX - 2, kY + 3)), kNoErr);
    EXPECT_EQ(Calls(), Opcodes{});
    EXPECT_EQ(host.Send(Pane(), MakeEvent(ui::kEventClassControl, ui::kEventControlDispose)),
              kEventNotHandledErr);
    EXPECT_EQ(host.Send(window, At(ui::kEventClassMouse, ui::kEventMouseUp, kX + 2, kY + 3)),
              kEventNotHandledErr);
    EXPECT_EQ(host.Send(window, KeyDown(124, 0, 0)), kNoErr);
    // The record was last emptied before the dispose and mouse-up events, so this also shows that
    // neither made a call.
    EXPECT_EQ(Calls(), Opcodes{vst::effEditKeyDown});
}

TEST_F(ViewTest, NothingIsForwardedToAnInvisibleWindow)
{
    ASSERT_EQ(Create(), kNoErr);
    Calls();
    host.SetVisible(window, false);
    EXPECT_EQ(host.Send(Pane(), At(ui::kEventClassControl, 13, kX + 5, kY + 5)), kEventNotHandledErr);
    EXPECT_EQ(host.Send(window, KeyDown(123, 0, 0)), kEventNotHandledErr);
    // The refusal sits in Draw itself and not just in the event path.
    EXPECT_EQ(Object().Draw(), kEventNotHandledErr);
    // In a visible window this span would hold eight idles, from 50000 to 190000.
    host.AdvanceClock(200000);
    EXPECT_EQ(Calls(), Opcodes{});
}

TEST_F(ViewTest, TheTimerIdlesFirstAfterFiftyThenEveryTwentyMilliseconds)
{
    std::vector<uint64_t> idles;
    // Set before the unit below is opened; the one from SetUp was opened without the callback.
    fake::g_config.onEditorCall = [&](int32_t opcode)
    {
        if (opcode == vst::effEditIdle)
            idles.push_back(host.NowMicroseconds());
    };
    unit = HostUnit::Open(fake::TestEntry);
    ASSERT_EQ(Create(), kNoErr);
    // The fifth idle falls at 50000 + 4 * 20000 = 130000, and the next is not due before 150000.
    host.AdvanceClock(131000);
    EXPECT_EQ(idles, (std::vector<uint64_t>{50000, 70000, 90000, 110000, 130000}));

    // A display update asked by the effect, from any thread, makes the next idle draw once.
    Calls();
    Effect().Host(vst::audioMasterUpdateDisplay);
    // The clock reaches 151000, which takes in the idle at 150000. The following step reaches
    // 171000 and takes in the one at 170000, by which time the request has been used up.
    host.AdvanceClock(20000);
    EXPECT_EQ(Calls(), (Opcodes{vst::effEditIdle, vst::effEditGetRect, vst::effEditDraw}));
    host.AdvanceClock(20000);
    EXPECT_EQ(Calls(), Opcodes{vst::effEditIdle});
}

TEST_F(ViewTest, DrawingHappensInsideTheFocusAtTheViewAndLeavesTheWindowContextAsItWas)
{
    cairo_t* context = host.GetServices()->windowContext(host.GetServices()->context, window);
    // Stays at -1 if the editor is never drawn, so the check for depth 1 also proves that the
    // drawing took place.
    int32_t depthInDraw = -1;
    // The object exists only once Create has returned, so the callback has to cope with null until
    // then.
    ZVBAUView* drawing = nullptr;
    fake::g_config.onEditorCall = [&](int32_t opcode)
    {
        if (opcode != vst::effEditDraw)
            return;
        depthInDraw = drawing ? drawing->GetFocusDepth() : -1;
        cairo_set_source_rgb(context, 1.0, 0.0, 0.0);
        cairo_paint(context); // the clip keeps it in the view
        // The origin has been moved to the view, so (0, 0) here is the window's pixel (10, 20).
        cairo_rectangle(context, 0, 0, 1, 1);
        cairo_set_source_rgb(context, 0.0, 0.0, 1.0);
        cairo_fill(context); // the view's own top-left pixel
    };
    unit = HostUnit::Open(fake::TestEntry);
    ASSERT_EQ(Create(), kNoErr);
    drawing = &Object();
    EXPECT_EQ(host.Send(Pane(), MakeEvent(ui::kEventClassControl, 4)), kNoErr);
    EXPECT_EQ(depthInDraw, 1);
    EXPECT_EQ(Object().GetFocusDepth(), 0);
    // Pixels read as alpha, red, green, blue. The corner is blue, its right neighbour red, and
    // (89, 79), the last pixel of the 80 by 60 view, is red too.
    EXPECT_EQ(host.GetPixel(window, kX, kY), 0xFF0000FFu);
    EXPECT_EQ(host.GetPixel(window, kX + 1, kY), 0xFFFF0000u);
    EXPECT_EQ(host.GetPixel(window, kX + 79, kY + 59), 0xFFFF0000u);
    // One point just beyond each edge: left, top, right and bottom. Without the clip, the paint
    // would have turned them red.
    for (const ui::Point outside : {ui::Point{kX - 1, kY}, ui::Point{kX, kY - 1}, ui::Point{kX + 80, kY + 10},
                                    ui::Point{kX + 10, kY + 60}})
        EXPECT_EQ(host.GetPixel(window, outside.x, outside.y), 0u) << outside.x << "," << outside.y;
    // The translation and the clip must both be undone, or the next drawing in this window would
    // be shifted and cut to the view.
    cairo_matrix_t matrix;
    cairo_get_matrix(context, &matrix);
    EXPECT_EQ(matrix.x0, 0.0);
    EXPECT_EQ(matrix.y0, 0.0);
    double x1, y1, x2, y2;
    cairo_clip_extents(context, &x1, &y1, &x2, &y2);
    EXPECT_EQ(x2 - x1, 200.0);
    EXPECT_EQ(y2 - y1, 150.0);
}

TEST_F(ViewTest, ClosingTheViewFirstClosesTheEditorAndUninstallsEverything)
{
    ASSERT_EQ(Create(), kNoErr);
    Calls();
    view.reset();
    // Exactly one close is sent. The unit is still open, so its effect can be asked.
    EXPECT_EQ(Calls(), Opcodes{vst::effEditClose});
    EXPECT_FALSE(Effect().editorOpen);
    EXPECT_EQ(Registered(), nullptr);
    EXPECT_EQ(host.HandlerCount(), 0u);
    EXPECT_EQ(host.TimerCount(), 0u);
    EXPECT_TRUE(host.PanesOf(window).empty());
}

TEST_F(ViewTest, ClosingTheUnitFirstLeavesAViewThatTouchesNothingOfIt)
{
    ASSERT_EQ(Create(), kNoErr);
    unit.reset(); // the effect and its editor are gone
    // The unit's close makes the view forget it, and the calls below rely on that null.
    EXPECT_EQ(Object().GetEditedUnit(), nullptr);
    host.AdvanceClock(100000);
    EXPECT_EQ(Object().Idle(), kEventNotHandledErr);
    // The pane and the handlers belong to the view and outlive the unit, so events still arrive
    // and have to be refused.
    EXPECT_EQ(host.Send(Pane(), At(ui::kEventClassControl, 13, kX + 5, kY + 5)), kEventNotHandledErr);
    EXPECT_EQ(host.Send(Pane(), Wheel(kX + 5, kY + 5, 1)), kEventNotHandledErr);
    EXPECT_EQ(host.Send(window, KeyDown(123, 0, 0)), kEventNotHandledErr);
    EXPECT_EQ(host.Send(Pane(), MakeEvent(ui::kEventClassControl, 4)), kEventNotHandledErr);
    view.reset(); // closes nothing more (the sanitizer sees any touch of the freed effect)
    EXPECT_EQ(host.HandlerCount(), 0u);
    EXPECT_EQ(host.TimerCount(), 0u);
}

// The registered view is a property the host may set: it moves neither which view the unit's
// close detaches nor which one keeps a second view out.
TEST_F(ViewTest, AHostSettingTheRegisteredViewStillHasTheShowingViewDetachedAtTheUnitsClose)
{
    ASSERT_EQ(Create(), kNoErr);
    ViewBase* none = nullptr;
    ASSERT_EQ(unit->Set(zvbau::kPropertyRegisteredView, kScopeGlobal, 0, none), kNoErr);
    // Moved out first, since Create would otherwise close the showing view when it assigns the new
    // one.
    std::unique_ptr<HostView> first = std::move(view);
    Calls();
    // Refused although the property now reads null, so the property is not what guards the editor.
    EXPECT_EQ(Create(), kErrInitialized);
    EXPECT_EQ(Calls(), Opcodes{});
    // Closing the refused view must not end the first view's tie to the unit, which the next lines
    // depend on.
    view.reset();
    unit.reset(); // deletes the effect: the first view must let go of it
    EXPECT_EQ(first->Object()->GetEditedUnit(), nullptr);
    host.AdvanceClock(100000); // idles of a view still holding the effect would touch freed memory
    EXPECT_EQ(host.Send(host.PanesOf(window).at(0), At(ui::kEventClassControl, 13, kX + 5, kY + 5)),
              kEventNotHandledErr);
    first.reset();
}

TEST_F(ViewTest, ASecondViewIsRefusedWhileTheFirstShowsTheEditor)
{
    ASSERT_EQ(Create(), kNoErr);
    std::unique_ptr<HostView> first = std::move(view);
    Calls();
    EXPECT_EQ(Create(), kErrInitialized);
    EXPECT_EQ(Calls(), Opcodes{});
    EXPECT_EQ(Registered(), first->Object());
    // The refused view left no pane of its own behind.
    EXPECT_EQ(host.PanesOf(window).size(), 1u);
    view.reset();
    // A view that never opened the editor must not close it under the one that shows it.
    EXPECT_EQ(Calls(), Opcodes{});
    EXPECT_TRUE(Effect().editorOpen);
    first.reset();
    EXPECT_EQ(Calls(), Opcodes{vst::effEditClose});
    // Once the first is gone, a new view shows the editor again.
    EXPECT_EQ(Create(), kNoErr);
    EXPECT_EQ(Registered(), view->Object());
}

TEST_F(ViewTest, CreateUiFailsWithNothingOpenedForAnEditorlessEffectAWindowUnknownOrNoPane)
{
    struct Row
    {
        const char* what;
        std::function<void(ViewTest&)> arrange;
        // A plain function pointer is enough, as these lambdas capture nothing.
        ui::Window* (*window)(ViewTest&);
        OSStatus status;
    };
    auto own = [](ViewTest& t) { return t.window; };
    // The unknown window is the test object's own address in disguise, so the host may compare it
    // but must not read through it.
    const Row rows[] = {
        {"no editor", [](ViewTest& t) { t.Effect().config.hasEditor = false; }, own,
         kErrFailedInitialization},
        {"editor does not open", [](ViewTest& t) { t.Effect().config.editorOpens = false; }, own,
         kErrFailedInitialization},
        {"unknown window", [](ViewTest&) {}, [](ViewTest& t) { return reinterpret_cast<ui::Window*>(&t); },
         kParamErr},
        {"no pane", [](ViewTest& t) { t.host.SetPanesFail(true); }, own, kMemFullErr},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        // Each row changes its effect's configuration, so each starts with a new unit. The view
        // was closed at the end of the previous row.
        unit = HostUnit::Open(fake::TestEntry);
        host.SetPanesFail(false);
        row.arrange(*this);
        EXPECT_EQ(Create(row.window(*this)), row.status);
        EXPECT_FALSE(Effect().editorOpen);
        EXPECT_EQ(Registered(), nullptr);
        EXPECT_TRUE(host.PanesOf(window).empty());
        EXPECT_EQ(host.HandlerCount(), 0u);
        // Discards what the failed attempt itself called, such as the rectangle query, so that the
        // check after the close sees only the close.
        Calls();
        view.reset();
        EXPECT_EQ(Calls(), Opcodes{}); // nothing to close
    }
}

// A unit whose adaptor property answers what the row says.
struct AdaptorAnswer
{
    OSStatus status;
    // Kept apart from the pointer so that an answer can claim fewer bytes than a pointer has.
    uint32_t size;
    void* pointer;
};
// Global because the property call is a plain function and cannot carry the row's data.
AdaptorAnswer g_answer;

OSStatus AnswerAdaptor(ComponentInstance*, PropertyId id, Scope, Element, void* data, uint32_t* size)
{
    if (id != zvbau::kPropertyAdaptor)
        return kErrInvalidProperty;
    if (g_answer.status == kNoErr)
    {
        // Never writes beyond the room the caller gave, and then reports the row's own size. For
        // the short answer, 4 of the pointer's 8 bytes are copied. On an error, neither the data
        // nor the size is touched.
        std::memcpy(data, &g_answer.pointer, std::min<uint32_t>(g_answer.size, *size));
        *size = g_answer.size;
    }
    return g_answer.status;
}

TEST_F(ViewTest, CreateUiKeepsOnlyAnAdaptorOfThisLibraryBehindTheUnit)
{
    ComponentCalls calls{};
    // The other calls stay null, so CreateUI may ask this unit for properties and nothing else.
    calls.getProperty = AnswerAdaptor;
    ComponentInstance strange{};
    strange.calls = &calls;
    int garbage = 0;
    // A real adaptor of this library, but it belongs to the fixture's unit and not to the strange
    // one that will name it.
    void* adaptor = &fake::AdaptorOf(*unit);
    struct Row
    {
        const char* what;
        AdaptorAnswer answer;
        OSStatus status;
    };
    const Row rows[] = {
        {"error", {kErrInvalidProperty, 8, nullptr}, kErrInvalidProperty},
        {"short answer", {kNoErr, 4, adaptor}, kErrInvalidPropertyValue},
        {"not an adaptor", {kNoErr, 8, &garbage}, kErrInvalidPropertyValue},
        {"another unit's adaptor", {kNoErr, 8, adaptor}, kErrInvalidPropertyValue},
        {"null", {kNoErr, 8, nullptr}, kErrInvalidPropertyValue},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        g_answer = row.answer;
        view = HostView::Open(TestViewEntry, host.GetServices());
        EXPECT_EQ(view->CreateUI(&strange, window, kX, kY), row.status);
        // The fixture's effect stays untouched, even in the row that hands out its adaptor.
        EXPECT_EQ(Effect().editorCalls.size(), 0u);
        EXPECT_EQ(Registered(), nullptr);
        EXPECT_TRUE(host.PanesOf(window).empty());
        view.reset();
    }
    // A unit of another kind answers it has no such property.
    std::unique_ptr<HostUnit> toy = HostUnit::Open(toy::ToyEntry);
    view = HostView::Open(TestViewEntry, host.GetServices());
    EXPECT_NE(view->CreateUI(toy->Instance(), window, kX, kY), kNoErr);
    EXPECT_TRUE(host.PanesOf(window).empty());
}

TEST_F(ViewTest, TheViewEntryAnswersUnknownSelectorsAndMissingParameters)
{
    view = HostView::Open(TestViewEntry, host.GetServices());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->Call(77, nullptr), kBadComponentSelector);
    EXPECT_EQ(view->Call(kViewCreateSelect, nullptr), kParamErr);
    EXPECT_EQ(view->CreateUI(nullptr, window, 0, 0), kParamErr);
    // A host without a window system: the view opens, but shows nothing.
    std::unique_ptr<HostView> blind = HostView::Open(TestViewEntry, nullptr);
    ASSERT_TRUE(blind);
    EXPECT_EQ(blind->CreateUI(unit->Instance(), window, 0, 0), kParamErr);
}

TEST_F(ViewTest, GesturesOfTheEditorReachTheHostsListenerThroughTheView)
{
    ASSERT_EQ(Create(), kNoErr);
    std::vector<ViewEventId> heard;
    view->SetEventListener(
        [](void* data, ComponentInstance*, const AudioUnitParameter* parameter, ViewEventId event,
           const void*)
        {
            // The listener captures nothing, so the list travels through the data pointer.
            if (parameter->parameter == 2)
                static_cast<std::vector<ViewEventId>*>(data)->push_back(event);
        },
        &heard);
    Effect().Host(vst::audioMasterBeginEdit, 2);
    // A repeated begin is not passed on: two begins and one end give one mouse down and one mouse
    // up.
    Effect().Host(vst::audioMasterBeginEdit, 2);
    Effect().Host(vst::audioMasterEndEdit, 2);
    EXPECT_EQ(heard,
              (std::vector<ViewEventId>{ViewEventId::MouseDownInControl, ViewEventId::MouseUpInControl}));
}

// Events, timer steps, closes and re-opens in a seeded order: nothing crashes, nothing leaks
// (ASan), and every close leaves the host with what it had.
TEST_F(ViewTest, ASeededRandomSequenceOfEventsTimersAndClosesBreaksNothing)
{
    const uint32_t seed = zvb::test::TestSeed(2609);
    std::mt19937 random(seed);
    // The remainder is used because std::uniform_int_distribution may give different numbers in
    // different standard libraries, while the generator's own output is fixed; a seed thus repeats
    // its steps anywhere.
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); };
    std::unique_ptr<HostView> spare; // a second view of the same unit, kept open beside
    for (int step = 0; step < 3000; ++step)
    {
        if (!unit && pick(4) == 0)
            unit = HostUnit::Open(fake::TestEntry);
        // May well be refused, when the spare shows the editor or the effect has none. The view
        // then stays open with nothing in it.
        if (!view && unit && pick(3) == 0)
            Create();
        // Runs from -10 to 109, while the view covers 10 to 89 across and 20 to 79 down, so points
        // fall on both sides of its edges.
        const int32_t x = pick(120) - 10;
        const int32_t y = pick(120) - 10;
        // Looked up at each step, because closing a view removes its pane.
        void* pane = host.PanesOf(window).empty() ? nullptr : host.PanesOf(window)[0];
        switch (pick(14))
        {
        case 0:
            if (pane)
                host.Send(pane, At(ui::kEventClassControl, 13, x, y));
            break;
        case 1:
            if (pane)
                host.Send(pane, Wheel(x, y, pick(7) - 3));
            break;
        case 2:
            host.Send(window, KeyDown(static_cast<uint32_t>(pick(130)), static_cast<uint32_t>(pick(128)),
                                      static_cast<uint32_t>(pick(0x2000))));
            break;
        case 3:
            if (pane)
                host.Send(pane, MakeEvent(ui::kEventClassControl, static_cast<uint32_t>(pick(20))));
            break;
        case 4:
        case 5:
            // Up to 59999 microseconds, so a step may hold no idle or several.
            host.AdvanceClock(static_cast<uint64_t>(pick(60000)));
            break;
        case 6:
            if (unit)
                EffectOf(*unit).Host(vst::audioMasterUpdateDisplay);
            break;
        case 7:
            host.SetVisible(window, pick(2) == 0);
            break;
        case 8:
            view.reset();
            break;
        case 9:
            // Closes the unit under any open views, so later steps send events and timer ticks to
            // views without a unit.
            if (pick(3) == 0)
                unit.reset();
            break;
        case 10:
            if (unit)
                EffectOf(*unit).config.hasEditor = pick(4) != 0;
            break;
        case 11:
            spare.reset();
            break;
        case 12:
            if (unit)
            {
                // The host sets the registered view: to none, or to a view that may not show it.
                ViewBase* registered = pick(2) == 0 || !view ? nullptr : view->Object();
                unit->Set(zvbau::kPropertyRegisteredView, kScopeGlobal, 0, registered);
            }
            break;
        default:
            if (unit && view && !spare)
            {
                // Moving the view out keeps it open while Create makes the second one.
                spare = std::move(view);
                Create(); // refused while the first shows the editor
            }
            break;
        }
        // Checked only when both views are closed, since either may hold a timer, handlers and a
        // pane. Whether the unit is open makes no difference.
        if (!view && !spare)
        {
            EXPECT_EQ(host.HandlerCount(), 0u) << "seed " << seed << " step " << step;
            EXPECT_EQ(host.TimerCount(), 0u) << "seed " << seed << " step " << step;
            EXPECT_TRUE(host.PanesOf(window).empty()) << "seed " << seed << " step " << step;
        }
    }
}

} // namespace
